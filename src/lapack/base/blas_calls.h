// The BLAS calls of the LAPACK routines overloaded on the element type, so that one template body
// serves a real routine and its complex twin. Level 1 and 2 go to the single-thread dispatchers of
// the CPU type, level 3 to the threaded fronts (which run on the calling thread inside a parallel
// region). Each family takes what it calls into its own namespace with using-declarations.
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "core/types.h"

namespace qel::typed {

/// The scalars the calls pass: 1, and -1 with a negative-zero imaginary part for complex data;
/// `from_real` (core) makes any other.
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

/// The transposing option of the reflector and factor algebra: the conjugate transpose for complex
/// data, the plain transpose for real data.
template <Scalar T>
inline constexpr Op op_c = is_complex<T> ? Op::ConjTrans : Op::Trans;

// Level 1.
/// The first element of largest magnitude (complex: |re| + |im|), counted from 1.
inline Int iamax(Int n, const double* x, Int incx) { return qel_blas_xidamax(n, x, incx); }
inline Int iamax(Int n, const zcomplex* x, Int incx) { return qel_blas_xizamax(n, x, incx); }
inline void swap(Int n, double* x, Int incx, double* y, Int incy) { qel_blas_xdswap(n, x, incx, y, incy); }
inline void swap(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy) {
  qel_blas_xzswap(n, x, incx, y, incy);
}
inline void scal(Int n, double alpha, double* x, Int incx) { qel_blas_xdscal(n, alpha, x, incx); }
inline void scal(Int n, zcomplex alpha, zcomplex* x, Int incx) { qel_blas_xzscal(n, alpha, x, incx); }
/// Scaling by a real number.
inline void rscal(Int n, double alpha, double* x, Int incx) { qel_blas_xdscal(n, alpha, x, incx); }
inline void rscal(Int n, double alpha, zcomplex* x, Int incx) { qel_blas_xzdscal(n, alpha, x, incx); }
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
/// x^H y, the first vector conjugated (real data: x^T y).
inline double dotc(Int n, const double* x, Int incx, const double* y, Int incy) {
  return qel_blas_xddot(n, x, incx, y, incy);
}
inline zcomplex dotc(Int n, const zcomplex* x, Int incx, const zcomplex* y, Int incy) {
  zcomplex r{};
  qel_blas_xzdotc(&r, n, x, incx, y, incy);
  return r;
}
/// x^T y, without conjugation.
inline double dotu(Int n, const double* x, Int incx, const double* y, Int incy) {
  return qel_blas_xddot(n, x, incx, y, incy);
}
inline zcomplex dotu(Int n, const zcomplex* x, Int incx, const zcomplex* y, Int incy) {
  zcomplex r{};
  qel_blas_xzdotu(&r, n, x, incx, y, incy);
  return r;
}

// Level 2.
inline void gemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                 double beta, double* y, Int incy) {
  qel_blas_xdgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
inline void gemv(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                 Int incx, zcomplex beta, zcomplex* y, Int incy) {
  qel_blas_xzgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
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
inline void trsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                 Int lda, double* b, Int ldb) {
  qel_blas_dtrsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
inline void trsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a,
                 Int lda, zcomplex* b, Int ldb) {
  qel_blas_ztrsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                 Int lda, double* b, Int ldb) {
  qel_blas_dtrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
inline void trmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a,
                 Int lda, zcomplex* b, Int ldb) {
  qel_blas_ztrmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel::typed
