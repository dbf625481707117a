// The level-1 and level-2 calls of the Cholesky family, by element type, so that one template
// body serves the real routine and its complex twin; all go to the single-thread dispatchers.
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "core/types.h"

namespace qel::lin {

/// The transposing option of the factor: the conjugate transpose, which the real BLAS reads as
/// the transpose.
template <Scalar T>
inline constexpr Op op_c = is_complex<T> ? Op::ConjTrans : Op::Trans;

/// The scalars of the level-3 steps: 1 and -1, the complex -1 as (-1.0, -0.0).
template <Scalar T>
inline constexpr T one = T{1.0};
template <Scalar T>
inline constexpr T minus_one = [] {
  if constexpr (is_complex<T>) {
    return T{-1.0, -0.0};
  } else {
    return -1.0;
  }
}();

// Single-thread level-1 and level-2 operations through the CPU type's dispatchers.
inline double dotc(Int n, const double* x, Int incx, const double* y, Int incy) {
  return qel_blas_xddot(n, x, incx, y, incy);
}
inline void axpy(Int n, double alpha, const double* x, Int incx, double* y, Int incy) {
  qel_blas_xdaxpy(n, alpha, x, incx, y, incy);
}
inline void copy(Int n, const double* x, Int incx, double* y, Int incy) {
  qel_blas_xdcopy(n, x, incx, y, incy);
}
inline void rscal(Int n, double alpha, double* x, Int incx) { qel_blas_xdscal(n, alpha, x, incx); }
inline void scal(Int n, double alpha, double* x, Int incx) { qel_blas_xdscal(n, alpha, x, incx); }
inline void gemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                 double beta, double* y, Int incy) {
  qel_blas_xdgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
inline void tpsv(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  qel_blas_xdtpsv(uplo, trans, diag, n, ap, x, incx);
}
inline void tpmv(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  qel_blas_xdtpmv(uplo, trans, diag, n, ap, x, incx);
}
/// The packed rank-1 update ap := alpha*x*x^H + ap with a real alpha.
inline void hpr(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* ap) {
  qel_blas_xdspr(uplo, n, alpha, x, incx, ap);
}

}  // namespace qel::lin
