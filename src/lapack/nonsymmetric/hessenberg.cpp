// Hessenberg reduction, blocked and unblocked, and the generation of its orthogonal factor.
#include "lapack/nonsymmetric/hessenberg.h"

#include <algorithm>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

/// The shared checks of the reduction routines: n, ilo, ihi and lda at positions 1, 2, 3, 5.
Int reduction_args(Int n, Int ilo, Int ihi, Int lda) {
  if (n < 0) return -1;
  if (ilo < 1 || ilo > std::max<Int>(1, n)) return -2;
  if (ihi < std::min(ilo, n) || ihi > n) return -3;
  if (lda < std::max<Int>(1, n)) return -5;
  return 0;
}

constexpr Int nbmax = 64;
constexpr Int ldt = nbmax + 1;

}  // namespace

void qel_lapack_dgehd2(Int n, Int ilo, Int ihi, double* a, Int lda, double* tau, double* work, Int& info) {
  info = reduction_args(n, ilo, ihi, lda);
  if (info != 0) {
    qel_serv_xerbla("DGEHD2", -info);
    return;
  }
  const MatrixView<double> A{a, lda};
  for (Int i = ilo; i <= ihi - 1; ++i) {
    qel_lapack_dlarfg(ihi - i, A(i + 1, i), A.at(std::min(i + 2, n), i), 1, tau[i - 1]);
    const double aii = A(i + 1, i);
    A(i + 1, i) = 1.0;
    qel_lapack_dlarf(Side::Right, ihi, ihi - i, A.at(i + 1, i), 1, tau[i - 1], A.at(1, i + 1), lda, work);
    qel_lapack_dlarf(Side::Left, ihi - i, n - i, A.at(i + 1, i), 1, tau[i - 1], A.at(i + 1, i + 1), lda,
                     work);
    A(i + 1, i) = aii;
  }
}

void qel_lapack_dlahr2(Int n, Int k, Int nb, double* a, Int lda, double* tau, double* t, Int ldt_, double* y,
                       Int ldy) {
  if (n <= 1) return;
  const MatrixView<double> A{a, lda}, T{t, ldt_}, Y{y, ldy};
  double ei = 0.0;
  for (Int i = 1; i <= nb; ++i) {
    if (i > 1) {
      // Bring column i up to date with the panel's reflectors 1..i-1: first the right update,
      // then (I - V T V^T)^T from the left, with T(1:i-1, nb) as the scratch vector w.
      qel_blas_xdgemv(Op::NoTrans, n - k, i - 1, -1.0, Y.at(k + 1, 1), ldy, A.at(k + i - 1, 1), lda, 1.0,
                      A.at(k + 1, i), 1);
      double* w = T.at(1, nb);
      double* b1 = A.at(k + 1, i);
      double* b2 = A.at(k + i, i);
      qel_blas_xdcopy(i - 1, b1, 1, w, 1);
      qel_blas_xdtrmv(Uplo::Lower, Op::Trans, Diag::Unit, i - 1, A.at(k + 1, 1), lda, w, 1);
      qel_blas_xdgemv(Op::Trans, n - k - i + 1, i - 1, 1.0, A.at(k + i, 1), lda, b2, 1, 1.0, w, 1);
      qel_blas_xdtrmv(Uplo::Upper, Op::Trans, Diag::NonUnit, i - 1, t, ldt_, w, 1);
      qel_blas_xdgemv(Op::NoTrans, n - k - i + 1, i - 1, -1.0, A.at(k + i, 1), lda, w, 1, 1.0, b2, 1);
      qel_blas_xdtrmv(Uplo::Lower, Op::NoTrans, Diag::Unit, i - 1, A.at(k + 1, 1), lda, w, 1);
      qel_blas_xdaxpy(i - 1, -1.0, w, 1, b1, 1);
      A(k + i - 1, i - 1) = ei;
    }
    qel_lapack_dlarfg(n - k - i + 1, A(k + i, i), A.at(std::min(k + i + 1, n), i), 1, tau[i - 1]);
    ei = A(k + i, i);
    A(k + i, i) = 1.0;
    const double* v = A.at(k + i, i);
    qel_blas_xdgemv(Op::NoTrans, n - k, n - k - i + 1, 1.0, A.at(k + 1, i + 1), lda, v, 1, 0.0,
                    Y.at(k + 1, i), 1);
    qel_blas_xdgemv(Op::Trans, n - k - i + 1, i - 1, 1.0, A.at(k + i, 1), lda, v, 1, 0.0, T.at(1, i), 1);
    qel_blas_xdgemv(Op::NoTrans, n - k, i - 1, -1.0, Y.at(k + 1, 1), ldy, T.at(1, i), 1, 1.0, Y.at(k + 1, i),
                    1);
    qel_blas_xdscal(n - k, tau[i - 1], Y.at(k + 1, i), 1);
    qel_blas_xdscal(i - 1, -tau[i - 1], T.at(1, i), 1);
    qel_blas_xdtrmv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, i - 1, t, ldt_, T.at(1, i), 1);
    T(i, i) = tau[i - 1];
  }
  A(k + nb, nb) = ei;
  // The top k rows of Y = A(1:k, :) * V * T.
  qel_lapack_dlacpy('A', k, nb, A.at(1, 2), lda, y, ldy);
  qel_blas_dtrmm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::Unit, k, nb, 1.0, A.at(k + 1, 1), lda, y, ldy);
  if (n > k + nb) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, k, nb, n - k - nb, 1.0, A.at(1, nb + 2), lda,
                   A.at(k + nb + 1, 1), lda, 1.0, y, ldy);
  }
  qel_blas_dtrmm(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, k, nb, 1.0, t, ldt_, y, ldy);
}

void qel_lapack_dgehrd(Int n, Int ilo, Int ihi, double* a, Int lda, double* tau, double* work, Int lwork,
                       Int& info) {
  Int nb = std::min(nbmax, qel_lapack_ilaenv(1, "DGEHRD", " ", n, ilo, ihi, -1));
  const Int lwkopt = n * nb;
  const bool lquery = lwork == -1;
  info = reduction_args(n, ilo, ihi, lda);
  if (info == 0 && lwork < std::max<Int>(1, n) && !lquery) info = -8;
  if (info != 0) {
    work[0] = static_cast<double>(lwkopt);
    qel_serv_xerbla("DGEHRD", -info);
    return;
  }
  work[0] = static_cast<double>(lwkopt);
  if (lquery) return;
  for (Int i = 1; i <= ilo - 1; ++i) tau[i - 1] = 0.0;
  for (Int i = std::max<Int>(1, ihi); i <= n - 1; ++i) tau[i - 1] = 0.0;
  const Int nh = ihi - ilo + 1;
  if (nh <= 1) {
    work[0] = 1.0;
    return;
  }
  nb = std::min(nbmax, qel_lapack_ilaenv(1, "DGEHRD", " ", n, ilo, ihi, -1));
  Int nbmin = 2, iws = 1, nx = 0;
  if (nb > 1 && nb < nh) {
    nx = std::max(nb, qel_lapack_ilaenv(3, "DGEHRD", " ", n, ilo, ihi, -1));
    if (nx < nh) {
      iws = n * nb;
      if (lwork < iws) {
        nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, "DGEHRD", " ", n, ilo, ihi, -1));
        nb = lwork >= n * nbmin ? lwork / n : 1;
      }
    }
  }
  const Int ldwork = n;
  const MatrixView<double> A{a, lda};
  Int i = ilo;
  if (nb >= nbmin && nb < nh) {
    double t[ldt * nbmax];
    for (; i <= ihi - 1 - nx; i += nb) {
      const Int ib = std::min(nb, ihi - i);
      qel_lapack_dlahr2(ihi, i, ib, A.at(1, i), lda, tau + i - 1, t, ldt, work, ldwork);
      const double ei = A(i + ib, i + ib - 1);
      A(i + ib, i + ib - 1) = 1.0;
      qel_blas_dgemm(Op::NoTrans, Op::Trans, ihi, ihi - i - ib + 1, ib, -1.0, work, ldwork, A.at(i + ib, i),
                     lda, 1.0, A.at(1, i + ib), lda);
      A(i + ib, i + ib - 1) = ei;
      qel_blas_dtrmm(Side::Right, Uplo::Lower, Op::Trans, Diag::Unit, i, ib - 1, 1.0, A.at(i + 1, i), lda,
                     work, ldwork);
      for (Int j = 0; j <= ib - 2; ++j) qel_blas_xdaxpy(i, -1.0, work + ldwork * j, 1, A.at(1, i + j + 1), 1);
      qel_lapack_dlarfb(Side::Left, Op::Trans, Direct::Forward, Storev::Columnwise, ihi - i, n - i - ib + 1,
                        ib, A.at(i + 1, i), lda, t, ldt, A.at(i + 1, i + ib), lda, work, ldwork);
    }
  }
  Int iinfo = 0;
  qel_lapack_dgehd2(n, i, ihi, a, lda, tau, work, iinfo);
  work[0] = static_cast<double>(iws);
}

void qel_lapack_dorghr(Int n, Int ilo, Int ihi, double* a, Int lda, const double* tau, double* work,
                       Int lwork, Int& info) {
  const Int nh = ihi - ilo;
  const bool lquery = lwork == -1;
  info = reduction_args(n, ilo, ihi, lda);
  if (info == 0 && lwork < std::max<Int>(1, nh) && !lquery) info = -8;
  if (info != 0) {
    qel_serv_xerbla("DORGHR", -info);
    return;
  }
  const Int nb = qel_lapack_ilaenv(1, "DORGQR", " ", nh, nh, nh, -1);
  const Int lwkopt = std::max<Int>(1, nh) * nb;
  if (lquery) {
    work[0] = static_cast<double>(lwkopt);
    return;
  }
  if (n == 0) {
    work[0] = 1.0;
    return;
  }
  const MatrixView<double> A{a, lda};
  // Move the reflector vectors one column to the right, framing them with the identity.
  for (Int j = ihi; j >= ilo + 1; --j) {
    for (Int r = 1; r <= j - 1; ++r) A(r, j) = 0.0;
    for (Int r = j + 1; r <= ihi; ++r) A(r, j) = A(r, j - 1);
    for (Int r = ihi + 1; r <= n; ++r) A(r, j) = 0.0;
  }
  for (Int j = 1; j <= ilo; ++j) {
    for (Int r = 1; r <= n; ++r) A(r, j) = 0.0;
    A(j, j) = 1.0;
  }
  for (Int j = ihi + 1; j <= n; ++j) {
    for (Int r = 1; r <= n; ++r) A(r, j) = 0.0;
    A(j, j) = 1.0;
  }
  if (nh > 0) {
    Int iinfo = 0;
    qel_lapack_dorgqr(nh, nh, nh, A.at(ilo + 1, ilo + 1), lda, tau + ilo - 1, work, lwork, iinfo);
  }
  work[0] = static_cast<double>(lwkopt);
}

}  // namespace qel
