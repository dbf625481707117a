// LU solve and simple driver. One right-hand side takes the level-2 triangular solves of the
// calling thread; several take the threaded level-3 solve.
#include "lapack/linear/getrs.h"

#include <algorithm>

#include "blas/dispatch/level2.h"
#include "blas/drivers/trxm_omp.h"
#include "lapack/base/machine.h"
#include "lapack/linear/getrf.h"
#include "service/error.h"

namespace qel {
namespace {

/// Solves op(T)*X = B for the triangle T of the factors.
void triangular(Uplo uplo, Op op, Diag diag, Int n, Int nrhs, const double* a, Int lda, double* b, Int ldb) {
  if (nrhs == 1) {
    qel_blas_xdtrsv(uplo, op, diag, n, a, lda, b, 1);
  } else {
    qel_blas_dtrsm(Side::Left, uplo, op, diag, n, nrhs, 1.0, a, lda, b, ldb);
  }
}

}  // namespace

void qel_lapack_dgetrs(char trans, Int n, Int nrhs, const double* a, Int lda, const Int* ipiv, double* b,
                       Int ldb, Int& info) {
  info = 0;
  const bool notran = qel_serv_lsame(trans, 'N');
  Int bad = 0;
  if (!notran && !qel_serv_lsame(trans, 'T') && !qel_serv_lsame(trans, 'C')) {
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
    qel_serv_xerbla("DGETRS", bad);
    return;
  }
  if (n == 0 || nrhs == 0) return;
  if (notran) {
    qel_lapack_dlaswp(nrhs, b, ldb, 1, n, ipiv, 1);
    triangular(Uplo::Lower, Op::NoTrans, Diag::Unit, n, nrhs, a, lda, b, ldb);
    triangular(Uplo::Upper, Op::NoTrans, Diag::NonUnit, n, nrhs, a, lda, b, ldb);
  } else {
    triangular(Uplo::Upper, Op::Trans, Diag::NonUnit, n, nrhs, a, lda, b, ldb);
    triangular(Uplo::Lower, Op::Trans, Diag::Unit, n, nrhs, a, lda, b, ldb);
    qel_lapack_dlaswp(nrhs, b, ldb, 1, n, ipiv, -1);
  }
}

void qel_lapack_dgesv(Int n, Int nrhs, double* a, Int lda, Int* ipiv, double* b, Int ldb, Int& info) {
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
    qel_serv_xerbla("DGESV ", bad);
    return;
  }
  info = 0;
  qel_lapack_dgetrf(n, n, a, lda, ipiv, info);
  if (info == 0) qel_lapack_dgetrs('N', n, nrhs, a, lda, ipiv, b, ldb, info);
}

}  // namespace qel
