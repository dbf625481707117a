// The calls of the tridiagonal reduction by element type, so that one template body serves the
// real routine and its Hermitian twin. The complex overloads of the reflector generator and of
// the reflector appliers join with those routines.
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/sym_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/zsym_omp.h"
#include "core/types.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/copy.h"
#include "lapack/base/norms.h"
#include "lapack/orthogonal/reflector.h"
#include "lapack/symmetric/tridiag_kernels.h"

namespace qel::trd {

// The scalars: 1, -1 (complex with a negative-zero imaginary part), the reflector's unit
// element and a restored off-diagonal value.
using qel::from_real;
using typed::minus_one;
using typed::one;

using qel::lacgv;
using qel::make_real;

/// The transposing option of the correction products: the conjugate transpose for both types
/// (the real multiply reads it as the transpose).
inline constexpr Op op_c = Op::ConjTrans;

inline void symv_blk(Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                     double beta, double* y) {
  qel_lapack_xdsymv_blk(uplo, m, n, alpha, a, lda, x, beta, y);
}
inline void symv_blk(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                     zcomplex beta, zcomplex* y) {
  qel_lapack_xzhemv_blk(uplo, m, n, alpha, a, lda, x, beta, y);
}
inline void syr2_blk(Uplo uplo, Int m, Int n, double alpha, const double* x, const double* y, double* a,
                     Int lda) {
  qel_lapack_xdsyr2_blk(uplo, m, n, alpha, x, y, a, lda);
}
inline void syr2_blk(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* x, const zcomplex* y,
                     zcomplex* a, Int lda) {
  qel_lapack_xzher2_blk(uplo, m, n, alpha, x, y, a, lda);
}
inline void syr2k_blk(Uplo uplo, Int m, Int k, Int n, const double* a, Int lda, const double* b, Int ldb,
                      double* c, Int ldc) {
  qel_lapack_xdsyr2k_blk(uplo, m, k, n, a, lda, b, ldb, c, ldc);
}
inline void syr2k_blk(Uplo uplo, Int m, Int k, Int n, const zcomplex* a, Int lda, const zcomplex* b, Int ldb,
                      zcomplex* c, Int ldc) {
  qel_lapack_xzher2k_blk(uplo, m, k, n, a, lda, b, ldb, c, ldc);
}

/// x^H y, on unit strides.
template <Scalar T>
T dotc(Int n, const T* x, const T* y) {
  return typed::dotc(n, x, 1, y, 1);
}
inline void axpy(Int n, double alpha, const double* x, double* y) { qel_blas_xdaxpy(n, alpha, x, 1, y, 1); }
inline void axpy(Int n, zcomplex alpha, const zcomplex* x, zcomplex* y) {
  qel_blas_xzaxpy(n, alpha, x, 1, y, 1);
}
inline void scal(Int n, double alpha, double* x) { qel_blas_xdscal(n, alpha, x, 1); }
inline void scal(Int n, zcomplex alpha, zcomplex* x) { qel_blas_xzscal(n, alpha, x, 1); }
inline void gemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                 double beta, double* y) {
  qel_blas_xdgemv(trans == Op::ConjTrans ? Op::Trans : trans, m, n, alpha, a, lda, x, incx, beta, y, 1);
}
inline void gemv(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                 Int incx, zcomplex beta, zcomplex* y) {
  qel_blas_xzgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, 1);
}
inline void gemm_nc(Int m, Int n, Int k, const double* a, Int lda, const double* b, Int ldb, double* c,
                    Int ldc) {
  qel_blas_dgemm(Op::NoTrans, Op::Trans, m, n, k, -1.0, a, lda, b, ldb, 1.0, c, ldc);
}
inline void gemm_nc(Int m, Int n, Int k, const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c,
                    Int ldc) {
  qel_blas_zgemm(Op::NoTrans, Op::ConjTrans, m, n, k, minus_one<zcomplex>, a, lda, b, ldb, one<zcomplex>, c,
                 ldc);
}
/// The trailing update of the one-thread blocked reduction: C := C - A*W^H - W*A^H on uplo.
inline void syr2k(Uplo uplo, Int n, Int k, const double* a, Int lda, const double* w, Int ldw, double* c,
                  Int ldc) {
  qel_blas_dsyr2k(uplo, Op::NoTrans, n, k, -1.0, a, lda, w, ldw, 1.0, c, ldc);
}
inline void syr2k(Uplo uplo, Int n, Int k, const zcomplex* a, Int lda, const zcomplex* w, Int ldw,
                  zcomplex* c, Int ldc) {
  qel_blas_zher2k(uplo, Op::NoTrans, n, k, zcomplex{-1.0, 0.0}, a, lda, w, ldw, 1.0, c, ldc);
}
inline void larfg(Int n, double& alpha, double* x, Int incx, double& tau) {
  qel_lapack_dlarfg(n, alpha, x, incx, tau);
}
inline void larfg(Int n, zcomplex& alpha, zcomplex* x, Int incx, zcomplex& tau) {
  qel_lapack_zlarfg(n, alpha, x, incx, tau);
}

}  // namespace qel::trd
