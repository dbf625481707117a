// The CPU type 1 complex triangular solve and multiply: the left case drivers and kernels of the
// solve, the multiply's blocked diagonal routine and kernels, by name.
//
// The drivers `qel_blas_ztrsm_sse3` and `qel_blas_ztrmm_sse3` are declared with the dispatched
// families (blas/dispatch/ztrxm.h). The case drivers and kernels take (diag, m, n, a, lda, b,
// ldb) on a B already scaled by alpha; the recursive halves solve one block of any height 16
// rows at a time from the walk's start; the kernels solve blocks of at most 16 rows.
#pragma once

#include "blas/kernels/def/ztrxm_def.h"
#include "core/types.h"

namespace qel {

using ztrsm_left_fn = void(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb);
ztrsm_left_fn qel_blas_sse3_ztrsm_lun, qel_blas_sse3_ztrsm_lln, qel_blas_sse3_ztrsm_lut,
    qel_blas_sse3_ztrsm_luc, qel_blas_sse3_ztrsm_llt, qel_blas_sse3_ztrsm_llc;
ztrsm_left_fn qel_blas_sse3_ztrsm_lun_rec, qel_blas_sse3_ztrsm_lln_rec, qel_blas_sse3_ztrsm_lut_rec,
    qel_blas_sse3_ztrsm_luc_rec, qel_blas_sse3_ztrsm_llt_rec, qel_blas_sse3_ztrsm_llc_rec;
ztrsm_left_fn qel_blas_sse3_ztrsm_kernel_lun, qel_blas_sse3_ztrsm_kernel_lln, qel_blas_sse3_ztrsm_kernel_lut,
    qel_blas_sse3_ztrsm_kernel_luc, qel_blas_sse3_ztrsm_kernel_llt, qel_blas_sse3_ztrsm_kernel_llc;

ztrxm_fn qel_blas_sse3_ztrmm_diagblk;
ztrmm_diag_kernel_fn qel_blas_sse3_ztrmm_kernel_ln, qel_blas_sse3_ztrmm_kernel_lc,
    qel_blas_sse3_ztrmm_kernel_lt, qel_blas_sse3_ztrmm_kernel_rn, qel_blas_sse3_ztrmm_kernel_rc,
    qel_blas_sse3_ztrmm_kernel_rt;

}  // namespace qel
