// The real generalized Schur driver. As the eigenvalue driver: A and B scaled into the safe
// range, permuted (never scaled), B triangularized by QR with the reflectors applied to A, the
// pair reduced to Hessenberg-triangular form and iterated to Schur form. Then the selected
// eigenvalues are moved to the top, the Schur vectors un-permuted, and the eigenvalues scaled
// back with care for complex pairs whose parts would leave the range, before the selection is
// checked once more on the final eigenvalues.
#include "lapack/generalized/gges.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/ggbal.h"
#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/tgsen.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/qr.h"
#include "service/error.h"

namespace qel {

namespace {

// x/safmax > big or safmin/x > small: the part x of an eigenvalue would leave the range when
// scaled back. A zero x cannot, and its second test, which would divide by it, is skipped.
bool leaves_range(double x, double safmin, double safmax, double big, double small) {
  return x / safmax > big || (x != 0.0 && safmin / x > small);
}

}  // namespace

void qel_lapack_dgges(char jobvsl, char jobvsr, char sort, dselect3_body selctg, Int n, double* a, Int lda,
                      double* b, Int ldb, Int& sdim, double* alphar, double* alphai, double* beta,
                      double* vsl, Int ldvsl, double* vsr, Int ldvsr, double* work, Int lwork, Int* bwork,
                      Int& info) {
  VectorJob jobl = VectorJob::None, jobr = VectorJob::None;
  const bool okl = generalized::read_driver_job(jobvsl, jobl),
             okr = generalized::read_driver_job(jobvsr, jobr);
  const bool ilvsl = jobl == VectorJob::Update, ilvsr = jobr == VectorJob::Update;
  const bool wantst = qel_serv_lsame(sort, 'S');
  const bool lquery = lwork == -1;
  info = 0;
  if (!okl) {
    info = -1;
  } else if (!okr) {
    info = -2;
  } else if (!wantst && !qel_serv_lsame(sort, 'N')) {
    info = -3;
  } else if (n < 0) {
    info = -5;
  } else if (lda < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -9;
  } else if (ldvsl < 1 || (ilvsl && ldvsl < n)) {
    info = -15;
  } else if (ldvsr < 1 || (ilvsr && ldvsr < n)) {
    info = -17;
  }
  Int minwrk = 1, maxwrk = 1;
  if (info == 0 && (lwork >= 1 || lquery)) {
    minwrk = 7 * (n + 1) + 16;
    const Int nb = qel_lapack_ilaenv(1, "DGEQRF", " ", n, 1, n, 0);
    maxwrk = 7 * (n + 1) + n * nb + 16;
    if (ilvsl) {
      const Int nb2 = qel_lapack_ilaenv(1, "DORGQR", " ", n, 1, n, -1);
      maxwrk = std::max(maxwrk, 7 * (n + 1) + n * nb2);
    }
    work[0] = static_cast<double>(maxwrk);
  }
  if (lwork < minwrk && !lquery) info = -19;
  if (info != 0) {
    qel_serv_xerbla("DGGES ", -info);
    return;
  }
  // A query and a bad argument, the non-finite entries below included, leave sdim as the caller
  // set it; every other return writes it.
  if (lquery) return;
  if (n == 0) {
    sdim = 0;
    return;
  }

  const double eps = qel_lapack_dlamch('P');
  double safmin = qel_lapack_dlamch('S'), safmax = 1.0 / safmin;
  qel_lapack_dlabad(safmin, safmax);
  const double smlnum = std::sqrt(safmin) / eps, bignum = 1.0 / smlnum;

  // An infinity or a NaN would keep the iteration from converging: report it as a bad argument.
  const double anrm = qel_lapack_dlange(Norm::Max, n, n, a, lda, work);
  const double bnrm = qel_lapack_dlange(Norm::Max, n, n, b, ldb, work);
  if (!std::isfinite(anrm) || !std::isfinite(bnrm)) {
    info = std::isfinite(anrm) ? -8 : -6;
    qel_serv_xerbla("DGGES ", -info);
    return;
  }
  sdim = 0;
  Int ierr = 0;
  double anrmto = 0.0, bnrmto = 0.0;
  const bool ilascl = safe_scale(anrm, smlnum, bignum, anrmto);
  if (ilascl) lascl<double>(MatrixKind::General, 0, 0, anrm, anrmto, n, n, a, lda, ierr);
  const bool ilbscl = safe_scale(bnrm, smlnum, bignum, bnrmto);
  if (ilbscl) lascl<double>(MatrixKind::General, 0, 0, bnrm, bnrmto, n, n, b, ldb, ierr);
  // Eigenvalues first..n back to the caller's scale, entry by entry.
  const auto unscale = [&](Int first) {
    const Int count = n + 1 - first;
    if (ilascl) {
      lascl<double>(MatrixKind::General, 0, 0, anrmto, anrm, count, 1, alphar + (first - 1), count, ierr);
      lascl<double>(MatrixKind::General, 0, 0, anrmto, anrm, count, 1, alphai + (first - 1), count, ierr);
    }
    if (ilbscl)
      lascl<double>(MatrixKind::General, 0, 0, bnrmto, bnrm, count, 1, beta + (first - 1), count, ierr);
  };

  // The workspace: the two permutation records, then the QR scalars and the callees' space.
  const Int ileft = 1, iright = n + 1;
  double* const lscale = work + (ileft - 1);
  double* const rscale = work + (iright - 1);
  Int ilo = 1, ihi = n;
  balance_pencil<double>(BalanceJob::Permute, n, a, lda, b, ldb, ilo, ihi, lscale, rscale, work + 2 * n);

  const MatrixView<double> A{a, lda}, B{b, ldb}, VSL{vsl, ldvsl};
  const Int irows = ihi + 1 - ilo, icols = n + 1 - ilo;
  const Int itau = 2 * n + 1, iwrk = itau + irows;
  double* const tau = work + (itau - 1);
  qel_lapack_dgeqrf(irows, icols, B.at(ilo, ilo), ldb, tau, work + (iwrk - 1), lwork + 1 - iwrk, ierr);
  apply_blocked<double, ReflectorLayout::QR>(Side::Left, Op::Trans, irows, icols, irows, B.at(ilo, ilo), ldb,
                                             tau, A.at(ilo, ilo), lda, work + (iwrk - 1), lwork + 1 - iwrk);
  if (ilvsl) {
    qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, vsl, ldvsl);
    if (irows > 1)
      qel_lapack_dlacpy(Region::Lower, irows - 1, irows - 1, B.at(ilo + 1, ilo), ldb, VSL.at(ilo + 1, ilo),
                        ldvsl);
    qel_lapack_dorgqr(irows, irows, irows, VSL.at(ilo, ilo), ldvsl, tau, work + (iwrk - 1), lwork + 1 - iwrk,
                      ierr);
  }
  if (ilvsr) qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, vsr, ldvsr);

  reduce_hessenberg_triangular<double>(jobl, jobr, n, ilo, ihi, a, lda, b, ldb, vsl, ldvsl, vsr, ldvsr);
  qz_iteration(SchurJob::Schur, jobl, jobr, n, ilo, ihi, a, lda, b, ldb, alphar, alphai, beta, vsl, ldvsl,
               vsr, ldvsr, work + (itau - 1), lwork + 1 - itau, ierr);
  if (ierr != 0) {
    // The QZ iteration stopped: eigenvalues ierr+1..n are correct, and are given unscaled.
    info = ierr;
    if (ierr < n) unscale(ierr + 1);
    work[0] = static_cast<double>(maxwrk);
    return;
  }

  if (wantst) {
    // The selection sees the eigenvalues at the caller's scale; the reordering recomputes them
    // from the (scaled) pair.
    unscale(1);
    for (Int i = 0; i < n; ++i) bwork[i] = selctg(alphar + i, alphai + i, beta + i);
    double pvsl = 0.0, pvsr = 0.0, dif[2] = {0.0, 0.0};
    Int idum = 0;
    qel_lapack_dtgsen(0, ilvsl, ilvsr, bwork, n, a, lda, b, ldb, alphar, alphai, beta, vsl, ldvsl, vsr, ldvsr,
                      sdim, pvsl, pvsr, dif, work + (itau - 1), lwork - 2 * n, &idum, 1, ierr);
    if (ierr == 1) info = n + 3;
  }

  if (ilvsl)
    undo_pencil_balance<double>(BalanceJob::Permute, Side::Left, n, ilo, ihi, lscale, rscale, n, vsl, ldvsl);
  if (ilvsr)
    undo_pencil_balance<double>(BalanceJob::Permute, Side::Right, n, ilo, ihi, lscale, rscale, n, vsr, ldvsr);

  // A complex pair whose parts would leave the range when scaled back is first rescaled by the
  // factor that brings its part to the size of the matching entry of the pair; a factor that is
  // zero or not finite is not applied.
  const auto rescale = [&](Int i, double f) {
    if (!std::isfinite(f) || f == 0.0) return;
    work[0] = f;
    beta[i - 1] *= f;
    alphar[i - 1] *= f;
    alphai[i - 1] *= f;
  };
  if (ilascl) {
    const double big = anrmto / anrm, small = anrm / anrmto;
    for (Int i = 1; i <= n; ++i) {
      if (alphai[i - 1] == 0.0) continue;
      if (leaves_range(alphar[i - 1], safmin, safmax, big, small))
        rescale(i, std::fabs(A(i, i) / alphar[i - 1]));
      else if (leaves_range(alphai[i - 1], safmin, safmax, big, small))
        rescale(i, std::fabs(A(i, i + 1) / alphai[i - 1]));
    }
  }
  if (ilbscl) {
    const double big = bnrmto / bnrm, small = bnrm / bnrmto;
    for (Int i = 1; i <= n; ++i) {
      if (alphai[i - 1] == 0.0) continue;
      if (leaves_range(beta[i - 1], safmin, safmax, big, small)) rescale(i, std::fabs(B(i, i) / beta[i - 1]));
    }
  }
  if (ilascl) {
    lascl<double>(MatrixKind::Hessenberg, 0, 0, anrmto, anrm, n, n, a, lda, ierr);
    lascl<double>(MatrixKind::General, 0, 0, anrmto, anrm, n, 1, alphar, n, ierr);
    lascl<double>(MatrixKind::General, 0, 0, anrmto, anrm, n, 1, alphai, n, ierr);
  }
  if (ilbscl) {
    lascl<double>(MatrixKind::Upper, 0, 0, bnrmto, bnrm, n, n, b, ldb, ierr);
    lascl<double>(MatrixKind::General, 0, 0, bnrmto, bnrm, n, 1, beta, n, ierr);
  }

  if (wantst) {
    // Count the selected eigenvalues again on the final values; a selected one behind an
    // unselected one means rounding in the reordering changed the selection.
    bool lastsl = true, lst2sl = true;
    Int ip = 0;
    sdim = 0;
    for (Int i = 0; i < n; ++i) {
      bool cursl = (selctg(alphar + i, alphai + i, beta + i) & 1) != 0;
      if (alphai[i] == 0.0) {
        if (cursl) ++sdim;
        ip = 0;
        if (cursl && !lastsl) info = n + 2;
      } else if (ip == 1) {
        cursl = cursl || lastsl;
        lastsl = cursl;
        if (cursl) sdim += 2;
        ip = -1;
        if (cursl && !lst2sl) info = n + 2;
      } else {
        ip = 1;
      }
      lst2sl = lastsl;
      lastsl = cursl;
    }
  }
  work[0] = static_cast<double>(maxwrk);
}

}  // namespace qel
