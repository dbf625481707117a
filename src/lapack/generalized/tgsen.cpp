// Reordering with condition estimates. The selected blocks are moved to the top one at a time by
// the block mover; pl and pr come from the solution (R, L) of the generalized Sylvester equation
// that couples the two diagonal blocks, Difu and Difl either from the Sylvester solver's own
// estimator or from a 1-norm estimate of the inverse of the Sylvester operator, applied by
// reverse communication. Finally the eigenvalues are read off the reordered pair.
#include "lapack/generalized/tgsen.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/fsign.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/generalized/pencil2.h"
#include "lapack/generalized/reorder_real.h"
#include "lapack/generalized/tgsyl.h"
#include "lapack/linear/gecon.h"
#include "service/error.h"

namespace qel {

namespace {

bool picked(const Int* select, Int k) { return (select[k - 1] & 1) != 0; }

// The projection norm 1 / sqrt(1 + ||X||_F^2), from the Sylvester solution X scaled by dscale.
double projection(Int count, const double* x, double dscale) {
  double rdscal = 0.0, dsum = 1.0;
  qel_lapack_dlassq(count, x, 1, rdscal, dsum);
  const double t = rdscal * std::sqrt(dsum);
  return t == 0.0 ? 1.0 : dscale / (std::sqrt(dscale * dscale / t + t) * std::sqrt(t));
}

}  // namespace

void qel_lapack_dtgsen(Int ijob, bool wantq, bool wantz, const Int* select, Int n, double* a, Int lda,
                       double* b, Int ldb, double* alphar, double* alphai, double* beta, double* q, Int ldq,
                       double* z, Int ldz, Int& m, double& pl, double& pr, double* dif, double* work,
                       Int lwork, Int* iwork, Int liwork, Int& info) {
  const bool lquery = lwork == -1 || liwork == -1;
  info = 0;
  if (ijob < 0 || ijob > 5) {
    info = -1;
  } else if (n < 0) {
    info = -5;
  } else if (lda < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -9;
  } else if (ldq < 1 || (wantq && ldq < n)) {
    info = -14;
  } else if (ldz < 1 || (wantz && ldz < n)) {
    info = -16;
  }
  if (info != 0) {
    qel_serv_xerbla("DTGSEN", -info);
    return;
  }
  const double eps = qel_lapack_dlamch('P');
  const double smlnum = qel_lapack_dlamch('S') / eps;
  const bool wantp = ijob == 1 || ijob >= 4;
  const bool wantd1 = ijob == 2 || ijob == 4;
  const bool wantd2 = ijob == 3 || ijob == 5;
  const bool wantd = wantd1 || wantd2;
  const MatrixView<double> A{a, lda}, B{b, ldb}, Q{q, ldq};

  // The size of the cluster: a 2-by-2 block counts twice when either of its entries is set.
  m = 0;
  for (Int k = 1; k <= n; ++k) {
    if (k < n && A(k + 1, k) != 0.0) {
      if (picked(select, k) || picked(select, k + 1)) m += 2;
      ++k;
    } else if (picked(select, k)) {
      ++m;
    }
  }
  // The Sylvester solves work behind two vectors of 2m(n-m) entries (x and v of the 1-norm
  // estimator) or behind R and L, with at least one entry of their own; their integer scratch
  // lies behind the estimator's sign vector.
  const Int mn2 = 2 * m * (n - m);
  Int lwmin = std::max<Int>(1, 4 * n + 16), liwmin = 1;
  if (ijob == 1 || ijob == 2 || ijob == 4) {
    lwmin = std::max(lwmin, mn2 + 1);
    liwmin = std::max<Int>(1, n + 6);
  } else if (ijob == 3 || ijob == 5) {
    lwmin = std::max(lwmin, 2 * mn2 + 1);
    liwmin = std::max<Int>(1, mn2 + n + 6);
  }
  work[0] = static_cast<double>(lwmin);
  iwork[0] = liwmin;
  if (lwork < lwmin && !lquery) {
    info = -22;
  } else if (liwork < liwmin && !lquery) {
    info = -24;
  }
  if (info != 0) {
    qel_serv_xerbla("DTGSEN", -info);
    return;
  }
  if (lquery) return;

  const auto eigenvalues = [&] {
    const double safmin = smlnum * eps;
    for (Int k = 1; k <= n; ++k) {
      if (k < n && A(k + 1, k) != 0.0) {
        work[0] = A(k, k), work[1] = A(k + 1, k), work[2] = A(k, k + 1), work[3] = A(k + 1, k + 1);
        work[4] = B(k, k), work[5] = B(k + 1, k), work[6] = B(k, k + 1), work[7] = B(k + 1, k + 1);
        qel_lapack_dlag2(work, 2, work + 4, 2, safmin, beta[k - 1], beta[k], alphar[k - 1], alphar[k],
                         alphai[k - 1]);
        alphai[k] = -alphai[k - 1];
        ++k;
        continue;
      }
      if (fsign(1.0, B(k, k)) < 0.0) {
        for (Int i = 1; i <= n; ++i) {
          A(k, i) = 0.0 - A(k, i);
          B(k, i) = 0.0 - B(k, i);
          if (wantq) Q(i, k) = 0.0 - Q(i, k);
        }
      }
      alphar[k - 1] = A(k, k);
      alphai[k - 1] = 0.0;
      beta[k - 1] = B(k, k);
    }
    work[0] = static_cast<double>(lwmin);
    iwork[0] = liwmin;
  };

  if (m == 0 || m == n) {
    if (wantp) pl = pr = 1.0;
    if (wantd) {
      double dscale = 0.0, dsum = 1.0;
      for (Int i = 1; i <= n; ++i) {
        qel_lapack_dlassq(n, A.at(1, i), 1, dscale, dsum);
        qel_lapack_dlassq(n, B.at(1, i), 1, dscale, dsum);
      }
      dif[0] = dif[1] = dscale * std::sqrt(dsum);
    }
    eigenvalues();
    return;
  }

  // Collect the selected blocks at the top-left corner.
  Int ks = 0;
  for (Int k = 1; k <= n; ++k) {
    const bool pair = k < n && A(k + 1, k) != 0.0;
    if (picked(select, k) || (pair && picked(select, k + 1))) {
      ++ks;
      if (k != ks) {
        Int kk = k, ierr = 0;
        qel_lapack_dtgexc(wantq, wantz, n, a, lda, b, ldb, q, ldq, z, ldz, kk, ks, work, lwork, ierr);
        if (ierr > 0) {
          info = 1;
          if (wantp) pl = pr = 0.0;
          if (wantd) dif[0] = dif[1] = 0.0;
          eigenvalues();
          return;
        }
      }
      if (pair) ++ks;
    }
    if (pair) ++k;
  }

  const Int n1 = m, n2 = n - m, nn = n1 * n2, i = n1 + 1;
  double dscale = 1.0, unused = 0.0;
  Int ierr = 0;
  if (wantp) {
    // (R, L) of A11 R - L A22 = A12, B11 R - L B22 = B12.
    qel_lapack_dlacpy(Region::Full, n1, n2, A.at(1, i), lda, work, n1);
    qel_lapack_dlacpy(Region::Full, n1, n2, B.at(1, i), ldb, work + nn, n1);
    generalized_sylvester(Op::NoTrans, 0, n1, n2, a, lda, A.at(i, i), lda, work, n1, b, ldb, B.at(i, i), ldb,
                          work + nn, n1, dscale, unused, work + 2 * nn, lwork - 2 * nn, iwork, ierr);
    pl = projection(nn, work, dscale);
    pr = projection(nn, work + nn, dscale);
  }
  if (wantd1) {
    generalized_sylvester(Op::NoTrans, 3, n1, n2, a, lda, A.at(i, i), lda, work, n1, b, ldb, B.at(i, i), ldb,
                          work + nn, n1, dscale, dif[0], work + 2 * nn, lwork - 2 * nn, iwork, ierr);
    generalized_sylvester(Op::NoTrans, 3, n2, n1, A.at(i, i), lda, a, lda, work, n2, B.at(i, i), ldb, b, ldb,
                          work + nn, n2, dscale, dif[1], work + 2 * nn, lwork - 2 * nn, iwork, ierr);
  }
  if (wantd2) {
    // ||inv(Z)||_1 of the Sylvester operator Z on (A11, B11), (A22, B22) and then on the blocks
    // exchanged; x and v of the estimator fill work(1..2*mn2).
    double* const x = work;
    double* const v = work + mn2;
    double* const syl_work = work + 2 * mn2;
    Int* const isgn = iwork;
    Int* const syl_iwork = iwork + mn2;
    const auto estimate = [&](Int d1, Int d2, const double* a11, const double* a22, const double* b11,
                              const double* b22, double& est) {
      Int kase = 0, jcell = 0, stepcell = 0, itercell = 0;
      for (;;) {
        qel_lapack_dlacn2(mn2, v, x, isgn, est, kase, jcell, stepcell, itercell);
        if (kase == 0) break;
        generalized_sylvester(kase == 1 ? Op::NoTrans : Op::Trans, 0, d1, d2, a11, lda, a22, lda, x, d1, b11,
                              ldb, b22, ldb, x + d1 * d2, d1, dscale, unused, syl_work, lwork - 2 * mn2,
                              syl_iwork, ierr);
      }
      est = dscale / est;
    };
    estimate(n1, n2, a, A.at(i, i), b, B.at(i, i), dif[0]);
    estimate(n2, n1, A.at(i, i), a, B.at(i, i), b, dif[1]);
  }
  eigenvalues();
}

}  // namespace qel
