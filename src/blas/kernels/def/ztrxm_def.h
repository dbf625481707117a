// The CPU type 0 complex triangular solve and multiply: diagonal-block solvers, blocked diagonal
// routine and kernels by name, as the single-thread drivers call them.
//
// The drivers `qel_blas_ztrsm_def` and `qel_blas_ztrmm_def` are declared with the dispatched
// families (blas/dispatch/ztrxm.h). The solvers take the triangular list and read neither side
// nor alpha; the right-side ones serve CPU type 1 too. The multiply's kernels take
// (m, n, alpha, a, lda, b, ldb, upper, nonunit).
#pragma once

#include "blas/dispatch/ztrxm.h"
#include "core/types.h"

namespace qel {

ztrxm_fn qel_blas_def_ztrsm_rn, qel_blas_def_ztrsm_rtc;
ztrxm_fn qel_blas_def_ztrsm_lun, qel_blas_def_ztrsm_lln, qel_blas_def_ztrsm_ltc;

ztrxm_fn qel_blas_def_ztrmm_diagblk;
using ztrmm_diag_kernel_fn = void(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b,
                                  Int ldb, bool upper, bool nonunit);
ztrmm_diag_kernel_fn qel_blas_def_ztrmm_kernel_ln, qel_blas_def_ztrmm_kernel_lc, qel_blas_def_ztrmm_kernel_lt,
    qel_blas_def_ztrmm_kernel_rn, qel_blas_def_ztrmm_kernel_rc, qel_blas_def_ztrmm_kernel_rt;

}  // namespace qel
