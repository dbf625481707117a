// The real symmetric eigensolver driver.
#include "lapack/symmetric/syevd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "blas/dispatch/level1.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/scale.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/norms.h"
#include "lapack/symmetric/reduce.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"

namespace qel {

void qel_lapack_dsyevd(char jobz, char uplo, Int n, double* a, Int lda, double* w, double* work, Int lwork,
                       Int* iwork, Int liwork, Int& info) {
  const bool wantz = qel_serv_lsame(jobz, 'V'), lower = qel_serv_lsame(uplo, 'L');
  const bool lquery = lwork == -1 || liwork == -1;
  info = 0;
  Int lwmin = 1, liwmin = 1, lopt = 1;
  if (n > 1) {
    if (wantz) {
      lwmin = 1 + 6 * n + 2 * n * n;
      liwmin = 3 + 5 * n;
      lopt = lwmin;
    } else {
      lwmin = 2 * n + 1;
      liwmin = 1;
      Int sub = 0;
      qel_lapack_dsytrd('U', n, a, n, w, work, work, work, -1, sub);
      lopt = 2 * n + std::max<Int>(1, static_cast<Int>(work[0]));
    }
  }
  if (!wantz && !qel_serv_lsame(jobz, 'N')) {
    info = -1;
  } else if (!lower && !qel_serv_lsame(uplo, 'U')) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (lwork < lwmin && !lquery) {
    info = -8;
  } else if (liwork < liwmin && !lquery) {
    info = -10;
  }
  if (info != 0) {
    qel_serv_xerbla("DSYEVD", -info);
    return;
  }
  const auto answer = [&] {
    work[0] = static_cast<double>(lopt);
    iwork[0] = liwmin;
  };
  answer();
  if (lquery || n == 0) return;
  if (n == 1) {
    w[0] = a[0];
    if (wantz) a[0] = 1.0;
    return;
  }
  const double safmin = qel_lapack_dlamch('S'), eps = qel_lapack_dlamch('P');
  const double smlnum = safmin / eps, bignum = 1.0 / smlnum;
  const double rmin = std::sqrt(smlnum), rmax = std::sqrt(bignum);
  const double anrm = qel_lapack_dlansy('M', lower ? Uplo::Lower : Uplo::Upper, n, a, lda, work);
  if (!std::isfinite(anrm)) {
    // A NaN or an infinity would reach the iteration and the sort; report it instead.
    std::fill_n(w, n, std::numeric_limits<double>::quiet_NaN());
    info = 1;
    answer();
    return;
  }
  double sigma = 1.0;
  bool scaled = false;
  if (anrm > 0.0 && anrm < rmin) {
    scaled = true;
    sigma = rmin / anrm;
  } else if (anrm > rmax) {
    scaled = true;
    sigma = rmax / anrm;
  }
  if (scaled) qel_lapack_dlascl(uplo, 0, 0, 1.0, sigma, n, n, a, lda, info);
  double* const e = work;
  double* const tau = work + n;
  double* const rest = work + 2 * n;
  Int sub = 0;
  qel_lapack_dsytrd(uplo, n, a, lda, w, e, tau, rest, lwork - 2 * n, sub);
  lopt = static_cast<Int>(2 * n + rest[0]);
  if (!wantz) {
    qel_lapack_dsterf(n, w, e, info);
  } else {
    double* const zmat = rest;
    double* const wrk = rest + n * n;
    const Int lwrk = lwork - n * n - 2 * n;
    qel_lapack_dstedc('I', n, w, e, zmat, n, wrk, lwrk, iwork, liwork, info);
    qel_lapack_dormtr('L', uplo, 'N', n, n, a, lda, tau, zmat, n, wrk, lwrk, sub);
    qel_lapack_dlacpy('A', n, n, zmat, n, a, lda);
    lopt = std::max(1 + 6 * n + 2 * n * n, lopt);
  }
  if (scaled) qel_blas_xdscal(n, 1.0 / sigma, w, 1);
  answer();
}

}  // namespace qel
