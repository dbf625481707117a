// Reordering with condition estimates. The selected blocks are moved to the top one by one; s
// comes from the solution R of T11 R - R T22 = T12, and sep from a 1-norm estimate of the inverse
// of the Sylvester operator, applied by reverse communication.
#include "lapack/nonsymmetric/schur_reorder.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/linear/gecon.h"
#include "lapack/nonsymmetric/schur_swap.h"
#include "lapack/nonsymmetric/sylvester.h"
#include "service/error.h"

namespace qel {

void qel_lapack_dtrsen(char job, char compq, const Int* select, Int n, double* t, Int ldt, double* q, Int ldq,
                       double* wr, double* wi, Int& m, double& s, double& sep, double* work, Int lwork,
                       Int* iwork, Int liwork, Int& info) {
  const bool wantbh = qel_serv_lsame(job, 'B');
  const bool wants = qel_serv_lsame(job, 'E') || wantbh;
  const bool wantsp = qel_serv_lsame(job, 'V') || wantbh;
  const bool wantq = qel_serv_lsame(compq, 'V');
  const bool lquery = lwork == -1 || liwork == -1;
  const MatrixView<double> T{t, ldt};
  info = 0;
  if (!qel_serv_lsame(job, 'N') && !wants && !wantsp) {
    info = -1;
  } else if (!qel_serv_lsame(compq, 'N') && !wantq) {
    info = -2;
  } else if (n < 0) {
    info = -4;
  } else if (ldt < std::max<Int>(1, n)) {
    info = -6;
  } else if (ldq < 1 || (wantq && ldq < n)) {
    info = -8;
  }
  Int lwmin = 1, liwmin = 1;
  if (info == 0) {
    m = 0;
    for (Int k = 1; k <= n; ++k) {
      if (k < n && T(k + 1, k) != 0.0) {
        if ((select[k - 1] & 1) || (select[k] & 1)) m += 2;
        ++k;
      } else if (select[k - 1] & 1) {
        ++m;
      }
    }
    const Int nn = m * (n - m);
    if (wantsp) {
      lwmin = std::max<Int>(1, 2 * nn), liwmin = std::max<Int>(1, nn);
    } else if (wants) {
      lwmin = std::max<Int>(1, nn);
    } else {
      lwmin = std::max<Int>(1, n);
    }
    if (lwork < lwmin && !lquery) {
      info = -15;
    } else if (liwork < liwmin && !lquery) {
      info = -17;
    }
  }
  if (info != 0) {
    qel_serv_xerbla("DTRSEN", -info);
    return;
  }
  if (lquery) {
    work[0] = static_cast<double>(lwmin);
    iwork[0] = liwmin;
    return;
  }
  const Int n1 = m, n2 = n - m, nn = n1 * n2;
  const auto finish = [&] {
    for (Int k = 1; k <= n; ++k) wr[k - 1] = T(k, k), wi[k - 1] = 0.0;
    for (Int k = 1; k <= n - 1; ++k) {
      if (T(k + 1, k) != 0.0) {
        wi[k - 1] = std::sqrt(std::fabs(T(k, k + 1))) * std::sqrt(std::fabs(T(k + 1, k)));
        wi[k] = -wi[k - 1];
      }
    }
    work[0] = static_cast<double>(lwmin);
    iwork[0] = liwmin;
  };
  if (m == n || m == 0) {
    if (wants) s = 1.0;
    if (wantsp) sep = qel_lapack_dlange('1', n, n, t, ldt, work);
    finish();
    return;
  }
  Int ks = 0;
  for (Int k = 1; k <= n; ++k) {
    const bool pair = k < n && T(k + 1, k) != 0.0;
    const bool chosen = (select[k - 1] & 1) || (pair && (select[k] & 1));
    if (chosen) {
      ++ks;
      if (k != ks) {
        Int ifst = k, ilst = ks, ierr = 0;
        qel_lapack_dtrexc(compq, n, t, ldt, q, ldq, ifst, ilst, work, ierr);
        if (ierr == 1 || ierr == 2) {
          info = 1;
          if (wants) s = 0.0;
          if (wantsp) sep = 0.0;
          finish();
          return;
        }
      }
      if (pair) ++ks;
    }
    if (pair) ++k;
  }
  double scale = 1.0;
  Int ierr = 0;
  if (wants) {
    qel_lapack_dlacpy('F', n1, n2, T.at(1, n1 + 1), ldt, work, n1);
    qel_lapack_dtrsyl('N', 'N', -1, n1, n2, t, ldt, T.at(n1 + 1, n1 + 1), ldt, work, n1, scale, ierr);
    const double rnorm = qel_lapack_dlange('F', n1, n2, work, n1, work);
    s = rnorm == 0.0 ? 1.0 : scale / (std::sqrt(scale * scale / rnorm + rnorm) * std::sqrt(rnorm));
  }
  if (wantsp) {
    double est = 0.0;
    Int kase = 0, j = 0, step = 0, iter = 0;
    for (;;) {
      qel_lapack_dlacn2(nn, work + nn, work, iwork, est, kase, j, step, iter);
      if (kase == 0) break;
      const char tr = kase == 1 ? 'N' : 'T';
      qel_lapack_dtrsyl(tr, tr, -1, n1, n2, t, ldt, T.at(n1 + 1, n1 + 1), ldt, work, n1, scale, ierr);
    }
    sep = scale / est;
  }
  finish();
}

}  // namespace qel
