// Complete-pivoting LU of a small matrix and its two users. The factorization searches the whole
// trailing block for each pivot and never fails: a pivot below smin is replaced by smin. The
// estimator of Dif either looks one step ahead at each entry of L's forward sweep to choose +1
// or -1, or takes the null vector that the condition estimator leaves behind.
#include "lapack/generalized/complete_lu.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/linear/gecon.h"
#include "lapack/linear/getrf.h"

namespace qel {

namespace {

void small_numbers(double& eps, double& smlnum, double& bignum) {
  eps = qel_lapack_dlamch('P');
  smlnum = qel_lapack_dlamch('S') / eps;
  bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
}

}  // namespace

void qel_lapack_dgetc2(Int n, double* a, Int lda, Int* ipiv, Int* jpiv, Int& info) {
  info = 0;
  if (n < 2) return;  // the callers solve orders 2, 4 and 8
  double eps, smlnum, bignum;
  small_numbers(eps, smlnum, bignum);
  const MatrixView<double> A{a, lda};
  double smin = 0.0;
  for (Int i = 1; i <= n - 1; ++i) {
    // The search starts at (i, i), so a block without a comparable entry (all NaN) pivots in place.
    Int ipv = i, jpv = i;
    double xmax = 0.0;
    for (Int ip = i; ip <= n; ++ip)
      for (Int jp = i; jp <= n; ++jp)
        if (std::fabs(A(ip, jp)) >= xmax) {
          xmax = std::fabs(A(ip, jp));
          ipv = ip;
          jpv = jp;
        }
    if (i == 1) smin = std::max(eps * xmax, smlnum);
    if (ipv != i) qel_blas_xdswap(n, A.at(ipv, 1), lda, A.at(i, 1), lda);
    ipiv[i - 1] = ipv;
    if (jpv != i) qel_blas_xdswap(n, A.at(1, jpv), 1, A.at(1, i), 1);
    jpiv[i - 1] = jpv;
    if (std::fabs(A(i, i)) < smin) {
      info = i;
      A(i, i) = smin;
    }
    for (Int j = i + 1; j <= n; ++j) A(j, i) = A(j, i) / A(i, i);
    qel_blas_xdger(n - i, n - i, -1.0, A.at(i + 1, i), 1, A.at(i, i + 1), lda, A.at(i + 1, i + 1), lda);
  }
  if (std::fabs(A(n, n)) < smin) {
    info = n;
    A(n, n) = smin;
  }
}

void qel_lapack_dgesc2(Int n, const double* a, Int lda, double* rhs, const Int* ipiv, const Int* jpiv,
                       double& scale) {
  double eps, smlnum, bignum;
  small_numbers(eps, smlnum, bignum);
  const MatrixView<double> A{const_cast<double*>(a), lda};
  qel_lapack_dlaswp(1, rhs, lda, 1, n - 1, ipiv, 1);
  for (Int i = 1; i <= n - 1; ++i)
    for (Int j = i + 1; j <= n; ++j) rhs[j - 1] -= A(j, i) * rhs[i - 1];
  scale = 1.0;
  const Int imax = qel_blas_xidamax(n, rhs, 1);
  if (2.0 * smlnum * std::fabs(rhs[imax - 1]) > std::fabs(A(n, n))) {
    const double temp = 0.5 / std::fabs(rhs[imax - 1]);
    qel_blas_xdscal(n, temp, rhs, 1);
    scale *= temp;
  }
  for (Int i = n; i >= 1; --i) {
    const double temp = 1.0 / A(i, i);
    rhs[i - 1] *= temp;
    for (Int j = i + 1; j <= n; ++j) rhs[i - 1] -= rhs[j - 1] * (A(i, j) * temp);
  }
  qel_lapack_dlaswp(1, rhs, lda, 1, n - 1, jpiv, -1);
}

void qel_lapack_dlatdf(Int ijob, Int n, const double* z, Int ldz, double* rhs, double& rdsum, double& rdscal,
                       const Int* ipiv, const Int* jpiv) {
  constexpr Int maxdim = 8;
  double xp[maxdim], xm[maxdim], work[4 * maxdim];
  Int iwork[maxdim];
  const MatrixView<double> Z{const_cast<double*>(z), ldz};

  if (ijob != 2) {
    qel_lapack_dlaswp(1, rhs, ldz, 1, n - 1, ipiv, 1);
    double pmone = -1.0;
    for (Int j = 1; j <= n - 1; ++j) {
      const double bp = rhs[j - 1] + 1.0, bm = rhs[j - 1] - 1.0;
      double splus = 1.0 + qel_blas_xddot(n - j, Z.at(j + 1, j), 1, Z.at(j + 1, j), 1);
      const double sminu = qel_blas_xddot(n - j, Z.at(j + 1, j), 1, rhs + j, 1);
      splus *= rhs[j - 1];
      if (splus > sminu) {
        rhs[j - 1] = bp;
      } else if (sminu > splus) {
        rhs[j - 1] = bm;
      } else {
        // A tie (or a NaN): -1 the first time, +1 after that.
        rhs[j - 1] += pmone;
        pmone = 1.0;
      }
      qel_blas_xdaxpy(n - j, -rhs[j - 1], Z.at(j + 1, j), 1, rhs + j, 1);
    }
    qel_blas_xdcopy(n - 1, rhs, 1, xp, 1);
    xp[n - 1] = rhs[n - 1] + 1.0;
    rhs[n - 1] -= 1.0;
    double splus = 0.0, sminu = 0.0;
    for (Int i = n; i >= 1; --i) {
      const double temp = 1.0 / Z(i, i);
      xp[i - 1] *= temp;
      rhs[i - 1] *= temp;
      for (Int k = i + 1; k <= n; ++k) {
        xp[i - 1] -= xp[k - 1] * (Z(i, k) * temp);
        rhs[i - 1] -= rhs[k - 1] * (Z(i, k) * temp);
      }
      splus += std::fabs(xp[i - 1]);
      sminu += std::fabs(rhs[i - 1]);
    }
    if (splus > sminu) qel_blas_xdcopy(n, xp, 1, rhs, 1);
    qel_lapack_dlaswp(1, rhs, ldz, 1, n - 1, jpiv, -1);
    qel_lapack_dlassq(n, rhs, 1, rdscal, rdsum);
    return;
  }

  // The approximate null vector that the condition estimator leaves in its workspace.
  double rcond;
  lu_condition(Norm::Inf, n, z, ldz, 1.0, rcond, work, iwork);
  qel_blas_xdcopy(n, work + n, 1, xm, 1);
  qel_lapack_dlaswp(1, xm, ldz, 1, n - 1, ipiv, -1);
  const double temp = 1.0 / std::sqrt(qel_blas_xddot(n, xm, 1, xm, 1));
  qel_blas_xdscal(n, temp, xm, 1);
  qel_blas_xdcopy(n, xm, 1, xp, 1);
  qel_blas_xdaxpy(n, 1.0, rhs, 1, xp, 1);
  qel_blas_xdaxpy(n, -1.0, xm, 1, rhs, 1);
  double scale;
  qel_lapack_dgesc2(n, z, ldz, rhs, ipiv, jpiv, scale);
  qel_lapack_dgesc2(n, z, ldz, xp, ipiv, jpiv, scale);
  if (qel_blas_xdasum(n, xp, 1) > qel_blas_xdasum(n, rhs, 1)) qel_blas_xdcopy(n, xp, 1, rhs, 1);
  qel_lapack_dlassq(n, rhs, 1, rdscal, rdsum);
}

}  // namespace qel
