// The complex triangular solve of CPU types 2 (ssse3) and 3 (sse42): the routines below the
// single-thread drivers, by name, as the drivers, recursions, case drivers, steps and leaves call
// them. The drivers `qel_blas_ztrsm_ssse3` and `qel_blas_ztrsm_sse42` are declared with the
// dispatched families (blas/dispatch/ztrxm.h).
//
// Type 3 scales B once and walks a three-level plan with the real solve's recursions; their leaves
// hand at most 8 columns (right) or 16 rows (left) to one narrow kernel. Type 2 scales B and runs a
// case driver on the left; on the right it calls the narrow kernel on up to 8 columns, and walks
// 128-column panels with a diagonal step each beyond. Kernel names end in side, triangle and op
// letters; the type 2 and type 3 kernels of one case are the same template.
#pragma once

#include "blas/kernels/common/trxm/plan.h"
#include "core/types.h"

namespace qel {

/// A narrow kernel: X*op(A) = alpha*B on the right, op(A)*X = B on the left (alpha not read).
using ztrxm_kernel_fn = void(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b,
                             Int ldb);
/// A type 2 left case driver or left kernel: op(A)*X = B, B already scaled.
using ztrxm_case_fn = void(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb);
/// A type 2 right diagonal step; abuf is the packing area it may overwrite.
using ztrxm_step_fn = void(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b,
                           Int ldb, zcomplex* abuf);

// CPU type 3.
ztrxm_rec_fn qel_blas_sse42_ztrsm_rec_left, qel_blas_sse42_ztrsm_rec_right;
ztrxm_rec_fn qel_blas_sse42_ztrsm_leaf_left, qel_blas_sse42_ztrsm_leaf_right;
ztrxm_kernel_fn qel_blas_sse42_ztrsm_kernel_run, qel_blas_sse42_ztrsm_kernel_rln,
    qel_blas_sse42_ztrsm_kernel_rut, qel_blas_sse42_ztrsm_kernel_rlt, qel_blas_sse42_ztrsm_kernel_ruc,
    qel_blas_sse42_ztrsm_kernel_rlc;
ztrxm_kernel_fn qel_blas_sse42_ztrsm_kernel_lun, qel_blas_sse42_ztrsm_kernel_lln,
    qel_blas_sse42_ztrsm_kernel_lut, qel_blas_sse42_ztrsm_kernel_llt, qel_blas_sse42_ztrsm_kernel_luc,
    qel_blas_sse42_ztrsm_kernel_llc;

// CPU type 2. The conjugate right kernels write out widths 1 to 4 only.
ztrxm_case_fn qel_blas_ssse3_ztrsm_lun, qel_blas_ssse3_ztrsm_lln, qel_blas_ssse3_ztrsm_lut,
    qel_blas_ssse3_ztrsm_llt, qel_blas_ssse3_ztrsm_luc, qel_blas_ssse3_ztrsm_llc;
ztrxm_case_fn qel_blas_ssse3_ztrsm_kernel_lun, qel_blas_ssse3_ztrsm_kernel_lln,
    qel_blas_ssse3_ztrsm_kernel_lut, qel_blas_ssse3_ztrsm_kernel_llt, qel_blas_ssse3_ztrsm_kernel_luc,
    qel_blas_ssse3_ztrsm_kernel_llc;
ztrxm_kernel_fn qel_blas_ssse3_ztrsm_kernel_run, qel_blas_ssse3_ztrsm_kernel_rln,
    qel_blas_ssse3_ztrsm_kernel_rut, qel_blas_ssse3_ztrsm_kernel_rlt, qel_blas_ssse3_ztrsm_kernel_ruc,
    qel_blas_ssse3_ztrsm_kernel_rlc;
ztrxm_step_fn qel_blas_ssse3_ztrsm_step_run, qel_blas_ssse3_ztrsm_step_rln, qel_blas_ssse3_ztrsm_step_rut,
    qel_blas_ssse3_ztrsm_step_rlt, qel_blas_ssse3_ztrsm_step_ruc, qel_blas_ssse3_ztrsm_step_rlc;

}  // namespace qel
