// The CPU type 0 triangular solve and multiply: the levels of their blocked sweeps and their
// diagonal-block kernels, by name, as the single-thread drivers call them.
//
// The drivers `qel_blas_dtrsm_def` and `qel_blas_dtrmm_def` are declared with the dispatched
// families (blas/dispatch/level3r.h). The levels below them take the same list; they do not read
// alpha (solve) or apply it block by block (multiply). The left kernels take (diag, m, n, alpha,
// a, lda, b, ldb); `_1` serves blocks of even sizes only, `_2` any sizes.
#pragma once

#include "core/types.h"

namespace qel {

void qel_blas_def_dtrsm_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                            const double* a, Int lda, double* b, Int ldb);
void qel_blas_def_dtrsm_inner(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                              const double* a, Int lda, double* b, Int ldb);
void qel_blas_def_dtrsm_kernel_right(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                     const double* a, Int lda, double* b, Int ldb);

using trxm_left_kernel_fn = void(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b,
                                 Int ldb);
trxm_left_kernel_fn qel_blas_def_dtrsm_kernel_lun_1, qel_blas_def_dtrsm_kernel_lun_2,
    qel_blas_def_dtrsm_kernel_lln_1, qel_blas_def_dtrsm_kernel_lln_2, qel_blas_def_dtrsm_kernel_lut_1,
    qel_blas_def_dtrsm_kernel_lut_2, qel_blas_def_dtrsm_kernel_llt_1, qel_blas_def_dtrsm_kernel_llt_2;

void qel_blas_def_dtrmm_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                            const double* a, Int lda, double* b, Int ldb);
void qel_blas_def_dtrmm_diag(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                             const double* a, Int lda, double* b, Int ldb);
void qel_blas_def_dtrmm_kernel_right(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                     const double* a, Int lda, double* b, Int ldb);
trxm_left_kernel_fn qel_blas_def_dtrmm_kernel_lun_1, qel_blas_def_dtrmm_kernel_lun_2,
    qel_blas_def_dtrmm_kernel_lln_1, qel_blas_def_dtrmm_kernel_lln_2, qel_blas_def_dtrmm_kernel_lut_1,
    qel_blas_def_dtrmm_kernel_lut_2, qel_blas_def_dtrmm_kernel_llt_1, qel_blas_def_dtrmm_kernel_llt_2;

}  // namespace qel
