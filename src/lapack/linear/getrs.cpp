// LU solve and simple driver. One real right-hand side takes the level-2 triangular solves of the
// calling thread; several, and every complex solve, take the threaded level-3 solve.
#include "lapack/linear/getrs.h"

#include <algorithm>

#include "blas/dispatch/level2.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "lapack/base/arguments.h"
#include "lapack/linear/getrf.h"
#include "service/error.h"

namespace qel {
namespace {

/// Solves op(T)*X = B for the triangle T of the real factors.
void triangular(Uplo uplo, Op op, Diag diag, Int n, Int nrhs, const double* a, Int lda, double* b, Int ldb) {
  if (nrhs == 1) {
    qel_blas_xdtrsv(uplo, op, diag, n, a, lda, b, 1);
  } else {
    qel_blas_dtrsm(Side::Left, uplo, op, diag, n, nrhs, 1.0, a, lda, b, ldb);
  }
}
/// The complex factors always take the level-3 solve.
void triangular(Uplo uplo, Op op, Diag diag, Int n, Int nrhs, const zcomplex* a, Int lda, zcomplex* b,
                Int ldb) {
  qel_blas_ztrsm(Side::Left, uplo, op, diag, n, nrhs, {1.0, 0.0}, a, lda, b, ldb);
}

/// The interchanges of rows 1..n on the nrhs columns of B, in order (incx 1) or undone (-1).
void swap_rows(Int nrhs, double* b, Int ldb, Int n, const Int* ipiv, Int incx) {
  qel_lapack_dlaswp(nrhs, b, ldb, 1, n, ipiv, incx);
}
void swap_rows(Int nrhs, zcomplex* b, Int ldb, Int n, const Int* ipiv, Int incx) {
  qel_lapack_zlaswp(nrhs, b, ldb, 1, n, ipiv, incx);
}

}  // namespace

template <Scalar T>
void getrs(char trans, Int n, Int nrhs, const T* a, Int lda, const Int* ipiv, T* b, Int ldb, Int& info) {
  info = 0;
  Op op = Op::NoTrans;
  Int bad = 0;
  if (!read_trans<T>(trans, op)) {
    bad = 1;
  } else if (n < 0) {
    bad = 2;
  } else if (nrhs < 0) {
    bad = 3;
  } else if (lda < std::max<Int>(1, n)) {
    bad = 5;
  } else if (ldb < std::max<Int>(1, n)) {
    bad = 8;
  }
  if (bad != 0) {
    info = -bad;
    qel_serv_xerbla(is_complex<T> ? "ZGETRS" : "DGETRS", bad);
    return;
  }
  if (n == 0 || nrhs == 0) return;
  if (op == Op::NoTrans) {
    swap_rows(nrhs, b, ldb, n, ipiv, 1);
    triangular(Uplo::Lower, Op::NoTrans, Diag::Unit, n, nrhs, a, lda, b, ldb);
    triangular(Uplo::Upper, Op::NoTrans, Diag::NonUnit, n, nrhs, a, lda, b, ldb);
  } else {
    // The real transpose serves "C" too; the complex solve keeps the caller's choice.
    triangular(Uplo::Upper, op, Diag::NonUnit, n, nrhs, a, lda, b, ldb);
    triangular(Uplo::Lower, op, Diag::Unit, n, nrhs, a, lda, b, ldb);
    swap_rows(nrhs, b, ldb, n, ipiv, -1);
  }
}

template <Scalar T>
void gesv(Int n, Int nrhs, T* a, Int lda, Int* ipiv, T* b, Int ldb, Int& info) {
  Int bad = 0;
  if (n < 0) {
    bad = 1;
  } else if (nrhs < 0) {
    bad = 2;
  } else if (lda < std::max<Int>(1, n)) {
    bad = 4;
  } else if (ldb < std::max<Int>(1, n)) {
    bad = 7;
  }
  if (bad != 0) {
    info = -bad;
    qel_serv_xerbla(is_complex<T> ? "ZGESV " : "DGESV ", bad);
    return;
  }
  info = 0;
  getrf<T>(n, n, a, lda, ipiv, info);
  if (info == 0) getrs<T>('N', n, nrhs, a, lda, ipiv, b, ldb, info);
}

template void getrs<double>(char, Int, Int, const double*, Int, const Int*, double*, Int, Int&);
template void getrs<zcomplex>(char, Int, Int, const zcomplex*, Int, const Int*, zcomplex*, Int, Int&);
template void gesv<double>(Int, Int, double*, Int, Int*, double*, Int, Int&);
template void gesv<zcomplex>(Int, Int, zcomplex*, Int, Int*, zcomplex*, Int, Int&);

}  // namespace qel
