// The level-3 calls of the Cholesky family, by element type. Each forwards to the library's
// threaded front, which runs on one thread when it is called inside a parallel region in dynamic
// mode.
#pragma once

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "lapack/linear/blas_calls.h"

namespace qel::lin {

inline void gemm(Op ta, Op tb, Int m, Int n, Int k, double alpha, const double* a, Int lda, const double* b,
                 Int ldb, double beta, double* c, Int ldc) {
  qel_blas_dgemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

inline void trsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                 Int lda, double* b, Int ldb) {
  qel_blas_dtrsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                 Int lda, double* b, Int ldb) {
  qel_blas_dtrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

inline void gemm(Op ta, Op tb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                 const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  qel_blas_zgemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

inline void trsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a,
                 Int lda, zcomplex* b, Int ldb) {
  qel_blas_ztrsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a,
                 Int lda, zcomplex* b, Int ldb) {
  qel_blas_ztrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel::lin
