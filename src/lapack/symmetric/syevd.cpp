// The symmetric and Hermitian eigensolver driver, one body for both.
//
// The real driver keeps e and tau in work; the complex one e in rwork and tau in work, and above
// order 25 solves the tridiagonal eigenvectors in real arithmetic inside the complex solver.
#include "lapack/symmetric/syevd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "blas/dispatch/level1.h"
#include "lapack/base/arguments.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/scale.h"
#include "lapack/base/work_size.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/norms.h"
#include "lapack/symmetric/reduce.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"

namespace qel {

template <Scalar T>
void syevd(char jobz, char uplo, Int n, T* a, Int lda, double* w, T* work, Int lwork, double* rwork,
           Int lrwork, Int* iwork, Int liwork, Int& info) {
  constexpr bool cplx = is_complex<T>;
  const bool wantz = qel_serv_lsame(jobz, 'V');
  Uplo ul = Uplo::Upper;
  const bool uplo_ok = read_uplo(uplo, ul);
  const bool lquery = lwork == -1 || liwork == -1 || (cplx && lrwork == -1);
  info = 0;
  Int lwmin = 1, lrwmin = 1, liwmin = 1, lopt = 1;
  if (n > 1) {
    if (wantz) {
      // Past the range for the largest orders: the sizes stop at its end.
      const WorkSize order = n;
      liwmin = (3 + 5 * order).value();
      if constexpr (cplx) {
        lwmin = (2 * order + order * order).value();
        lrwmin = (1 + 5 * order + 2 * order * order).value();
        apply_tridiag_q<T>(Side::Left, Uplo::Upper, Op::NoTrans, n, n, a, n, work, work, n, work, -1);
        lopt = (order + order * order + std::max<Int>(static_cast<Int>(real(work[0])), n)).value();
      } else {
        lwmin = (1 + 6 * order + 2 * order * order).value();
        lopt = lwmin;
      }
    } else {
      lwmin = cplx ? n + 1 : 2 * n + 1;
      lrwmin = n;
      reduce_tridiag<T>(Uplo::Upper, n, a, n, w, rwork, work, work, -1);
      lopt = (cplx ? n : 2 * n) + std::max<Int>(1, static_cast<Int>(real(work[0])));
    }
  }
  if (!wantz && !qel_serv_lsame(jobz, 'N')) {
    info = -1;
  } else if (!uplo_ok) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (lwork < lwmin && !lquery) {
    info = -8;
  } else if (cplx && lrwork < lrwmin && !lquery) {
    info = -10;
  } else if (liwork < liwmin && !lquery) {
    info = cplx ? -12 : -10;
  }
  if (info != 0) {
    qel_serv_xerbla(cplx ? "ZHEEVD" : "DSYEVD", -info);
    return;
  }
  const auto answer = [&] {
    work[0] = T{static_cast<double>(lopt)};
    if constexpr (cplx) rwork[0] = static_cast<double>(lrwmin);
    iwork[0] = liwmin;
  };
  answer();
  if (lquery || n == 0) return;
  if (n == 1) {
    w[0] = real(a[0]);
    if (wantz) a[0] = T{1.0};
    return;
  }
  const double safmin = qel_lapack_dlamch('S'), eps = qel_lapack_dlamch('P');
  const double smlnum = safmin / eps, bignum = 1.0 / smlnum;
  const double rmin = std::sqrt(smlnum), rmax = std::sqrt(bignum);
  double* const norm_work = cplx ? rwork : reinterpret_cast<double*>(work);
  const double anrm = lansy<T>(Norm::Max, ul, n, a, lda, norm_work);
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
  if (scaled)
    lascl<T>(ul == Uplo::Lower ? MatrixKind::Lower : MatrixKind::Upper, 0, 0, 1.0, sigma, n, n, a, lda, info);
  // The pieces of the workspace.
  const Int head = cplx ? n : 2 * n;  // e and tau (real), tau (complex)
  double* const e = cplx ? rwork : reinterpret_cast<double*>(work);
  T* const tau = cplx ? work : work + n;
  T* const rest = work + head;
  reduce_tridiag<T>(ul, n, a, lda, w, e, tau, rest, lwork - head);
  if constexpr (cplx) {
    lopt = std::max(static_cast<Int>(n + real(rest[0])), lopt);
  } else {
    lopt = static_cast<Int>(2 * n + rest[0]);
  }
  if (!wantz) {
    qel_lapack_dsterf(n, w, e, info);
  } else {
    T* const zmat = rest;
    T* const wrk = rest + n * n;
    const Int lwrk = lwork - n * n - head;
    if constexpr (cplx) {
      tridiag_divide_conquer(VectorJob::FromIdentity, n, w, e, zmat, n, wrk, lwrk, rwork + n, lrwork - n,
                             iwork, liwork, info);
    } else {
      tridiag_divide_conquer(VectorJob::FromIdentity, n, w, e, zmat, n, wrk, lwrk, iwork, liwork, info);
    }
    apply_tridiag_q<T>(Side::Left, ul, Op::NoTrans, n, n, a, lda, tau, zmat, n, wrk, lwrk);
    lacpy<T>(Region::Full, n, n, zmat, n, a, lda);
    if constexpr (cplx) {
      lopt = std::max(lopt, n + n * n + static_cast<Int>(real(wrk[0])));
    } else {
      lopt = std::max(lwmin, lopt);
    }
  }
  if (scaled) {
    // The complex driver rescales only the eigenvalues before a failure; the failure code of
    // divide and conquer can exceed n.
    const Int count = cplx && info != 0 ? std::min(info - 1, n) : n;
    qel_blas_xdscal(count, 1.0 / sigma, w, 1);
  }
  answer();
}

template void syevd<double>(char, char, Int, double*, Int, double*, double*, Int, double*, Int, Int*, Int,
                            Int&);
template void syevd<zcomplex>(char, char, Int, zcomplex*, Int, double*, zcomplex*, Int, double*, Int, Int*,
                              Int, Int&);

}  // namespace qel
