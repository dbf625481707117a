// The BLAS calls of the orthogonal factorizations, by element type, so that one template body
// serves a real routine and its complex twin. Level 1 and 2 go to the single-thread dispatchers of
// the CPU type, level 3 to the threaded fronts (which run on the calling thread inside a region).
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "core/types.h"
#include "lapack/base/copy.h"
#include "lapack/base/norms.h"

namespace qel::orth {

/// The transposing form of the reflector algebra: the conjugate transpose for complex data, the
/// plain transpose for real data (what the real routines have always passed).
template <Scalar T>
inline constexpr Op op_c = is_complex<T> ? Op::ConjTrans : Op::Trans;

template <Scalar T>
inline constexpr T zero = T{};
template <Scalar T>
inline constexpr T one = T{1.0};
template <Scalar T>
inline constexpr T minus_one = T{-1.0};

/// The element type's value of a workspace size, as work(1) returns it (complex: imaginary 0).
template <Scalar T>
constexpr T size_value(Int n) {
  return T{static_cast<double>(n)};
}

/// 1 - x, the complex one with the imaginary part negated rather than subtracted from 0.
constexpr double one_minus(double x) { return 1.0 - x; }
constexpr zcomplex one_minus(zcomplex x) { return {1.0 - x.re, -x.im}; }

/// |x|: the absolute value, the modulus of a complex number without needless overflow.
inline double magnitude(double x) { return x < 0.0 ? -x : x; }
inline double magnitude(zcomplex x) { return modulus(x); }

inline bool is_zero(double x) { return x == 0.0; }
inline bool is_zero(zcomplex x) { return x.re == 0.0 && x.im == 0.0; }

// Level 1.
inline double nrm2(Int n, const double* x, Int incx) { return qel_blas_xdnrm2(n, x, incx); }
inline double nrm2(Int n, const zcomplex* x, Int incx) { return qel_blas_xdznrm2(n, x, incx); }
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
inline void swap(Int n, double* x, Int incx, double* y, Int incy) { qel_blas_xdswap(n, x, incx, y, incy); }
inline void swap(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy) {
  qel_blas_xzswap(n, x, incx, y, incy);
}
/// Conjugates x in place; nothing for real data.
inline void lacgv(Int, double*, Int) {}
inline void lacgv(Int n, zcomplex* x, Int incx) { qel_lapack_zlacgv(n, x, incx); }

// Level 2.
inline void gemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                 double beta, double* y, Int incy) {
  qel_blas_xdgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
inline void gemv(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                 Int incx, zcomplex beta, zcomplex* y, Int incy) {
  qel_blas_xzgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
/// A := alpha*x*y^H + A (real: alpha*x*y^T + A).
inline void gerc(Int m, Int n, double alpha, const double* x, Int incx, const double* y, Int incy, double* a,
                 Int lda) {
  qel_blas_xdger(m, n, alpha, x, incx, y, incy, a, lda);
}
inline void gerc(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy,
                 zcomplex* a, Int lda) {
  qel_blas_xzgerc(m, n, alpha, x, incx, y, incy, a, lda);
}
inline void trmv(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x, Int incx) {
  qel_blas_xdtrmv(uplo, trans, diag, n, a, lda, x, incx);
}
inline void trmv(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  qel_blas_xztrmv(uplo, trans, diag, n, a, lda, x, incx);
}

// Level 3.
inline void gemm(Op ta, Op tb, Int m, Int n, Int k, double alpha, const double* a, Int lda, const double* b,
                 Int ldb, double beta, double* c, Int ldc) {
  qel_blas_dgemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
inline void gemm(Op ta, Op tb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                 const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  qel_blas_zgemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                 Int lda, double* b, Int ldb) {
  qel_blas_dtrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a,
                 Int lda, zcomplex* b, Int ldb) {
  qel_blas_ztrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel::orth
