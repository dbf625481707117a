// The CPU type 1 triangular solve and multiply: case drivers, levels and kernels by name, as the
// single-thread drivers `qel_blas_dtrsm_sse3` and `qel_blas_dtrmm_sse3` call them.
//
// The left solve's case drivers and kernels take (diag, m, n, a, lda, b, ldb) on a B already
// scaled by alpha; the multiply's left kernels take (diag, m, n, alpha, a, lda, b, ldb).
#pragma once

#include "core/types.h"

namespace qel {

using trsm_left_fn = void(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb);
trsm_left_fn qel_blas_sse3_dtrsm_lun, qel_blas_sse3_dtrsm_lln, qel_blas_sse3_dtrsm_lut,
    qel_blas_sse3_dtrsm_llt;
/// The recursive steps of the case drivers on one row block (at most 64 rows from the driver).
trsm_left_fn qel_blas_sse3_dtrsm_lun_rec, qel_blas_sse3_dtrsm_lln_rec, qel_blas_sse3_dtrsm_lut_rec,
    qel_blas_sse3_dtrsm_llt_rec;
trsm_left_fn qel_blas_sse3_dtrsm_kernel_lun, qel_blas_sse3_dtrsm_kernel_lln, qel_blas_sse3_dtrsm_kernel_lut,
    qel_blas_sse3_dtrsm_kernel_llt;

void qel_blas_sse3_dtrsm_right_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                   const double* a, Int lda, double* b, Int ldb);
void qel_blas_sse3_dtrsm_right_inner(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                     const double* a, Int lda, double* b, Int ldb);
void qel_blas_sse3_dtrsm_kernel_right(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                      const double* a, Int lda, double* b, Int ldb);

void qel_blas_sse3_dtrmm_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                             const double* a, Int lda, double* b, Int ldb);
void qel_blas_sse3_dtrmm_diag(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                              const double* a, Int lda, double* b, Int ldb);
void qel_blas_sse3_dtrmm_kernel_right(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                      const double* a, Int lda, double* b, Int ldb);
using trmm_left_kernel_fn = void(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b,
                                 Int ldb);
trmm_left_kernel_fn qel_blas_sse3_dtrmm_kernel_lun_1, qel_blas_sse3_dtrmm_kernel_lun_2,
    qel_blas_sse3_dtrmm_kernel_lln_1, qel_blas_sse3_dtrmm_kernel_lln_2, qel_blas_sse3_dtrmm_kernel_lut_1,
    qel_blas_sse3_dtrmm_kernel_lut_2, qel_blas_sse3_dtrmm_kernel_llt_1, qel_blas_sse3_dtrmm_kernel_llt_2;

}  // namespace qel
