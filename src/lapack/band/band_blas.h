// The BLAS calls of the band LU and solve, overloaded on the element type, so that one template
// serves real and complex; and the constants they pass. Level 1 and 2 go through the dispatchers
// (single-thread kernels), level 3 through the threaded fronts, the interchanges through the
// dense LU's row-interchange routine.
#pragma once

#include "blas/dispatch/band.h"
#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "core/types.h"
#include "lapack/linear/getrf.h"

namespace qel::bandops {

template <Scalar T>
inline constexpr T one = T{1};
template <>
inline constexpr zcomplex one<zcomplex> = {1.0, 0.0};
template <Scalar T>
inline constexpr T minus_one = T{-1};
template <>
inline constexpr zcomplex minus_one<zcomplex> = {-1.0, -0.0};

inline Int iamax(Int n, const double* x, Int incx) { return qel_blas_xidamax(n, x, incx); }
inline Int iamax(Int n, const zcomplex* x, Int incx) { return qel_blas_xizamax(n, x, incx); }
inline void swap(Int n, double* x, Int incx, double* y, Int incy) { qel_blas_xdswap(n, x, incx, y, incy); }
inline void swap(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy) {
  qel_blas_xzswap(n, x, incx, y, incy);
}
inline void scal(Int n, double alpha, double* x, Int incx) { qel_blas_xdscal(n, alpha, x, incx); }
inline void scal(Int n, zcomplex alpha, zcomplex* x, Int incx) { qel_blas_xzscal(n, alpha, x, incx); }
inline void copy(Int n, const double* x, Int incx, double* y, Int incy) {
  qel_blas_xdcopy(n, x, incx, y, incy);
}
inline void copy(Int n, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  qel_blas_xzcopy(n, x, incx, y, incy);
}
inline void axpy(Int n, double alpha, const double* x, Int incx, double* y, Int incy) {
  qel_blas_xdaxpy(n, alpha, x, incx, y, incy);
}
inline void axpy(Int n, zcomplex alpha, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  qel_blas_xzaxpy(n, alpha, x, incx, y, incy);
}
/// The unconjugated rank-1 update A := A + alpha*x*y^T.
inline void geru(Int m, Int n, double alpha, const double* x, Int incx, const double* y, Int incy, double* a,
                 Int lda) {
  qel_blas_xdger(m, n, alpha, x, incx, y, incy, a, lda);
}
inline void geru(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy,
                 zcomplex* a, Int lda) {
  qel_blas_xzgeru(m, n, alpha, x, incx, y, incy, a, lda);
}
inline void gemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                 double beta, double* y, Int incy) {
  qel_blas_xdgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
inline void gemv(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                 Int incx, zcomplex beta, zcomplex* y, Int incy) {
  qel_blas_xzgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
inline void tbsv(Uplo uplo, Op trans, Diag diag, Int n, Int k, const double* ab, Int ldab, double* x,
                 Int incx) {
  qel_blas_xdtbsv(uplo, trans, diag, n, k, ab, ldab, x, incx);
}
inline void tbsv(Uplo uplo, Op trans, Diag diag, Int n, Int k, const zcomplex* ab, Int ldab, zcomplex* x,
                 Int incx) {
  qel_blas_xztbsv(uplo, trans, diag, n, k, ab, ldab, x, incx);
}
inline void gemm(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                 const double* b, Int ldb, double beta, double* c, Int ldc) {
  qel_blas_dgemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
inline void trsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                 Int lda, double* b, Int ldb) {
  qel_blas_dtrsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                 Int lda, double* b, Int ldb) {
  qel_blas_dtrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

inline void gemm(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                 const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  qel_blas_zgemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
inline void trsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a,
                 Int lda, zcomplex* b, Int ldb) {
  qel_blas_ztrsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a,
                 Int lda, zcomplex* b, Int ldb) {
  qel_blas_ztrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

/// The row interchanges ipiv(k1..k2) on n columns.
inline void laswp(Int n, double* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx) {
  qel_lapack_dlaswp(n, a, lda, k1, k2, ipiv, incx);
}
inline void laswp(Int n, zcomplex* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx) {
  qel_lapack_zlaswp(n, a, lda, k1, k2, ipiv, incx);
}

}  // namespace qel::bandops
