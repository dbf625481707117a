// The real generalized eigenvalue driver. A and B are scaled into the safe range, permuted (never
// scaled) to isolate eigenvalues, B is triangularized by QR with the reflectors applied to A,
// the pair is reduced to Hessenberg-triangular form and iterated to Schur form, and the
// eigenvectors of the Schur pair are multiplied back, un-permuted and normalized.
#include "lapack/generalized/ggev.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/generalized/ggbal.h"
#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/tgevc.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/qr.h"
#include "service/error.h"

namespace qel {

namespace {

// 1 for 'N', 2 for 'V', 0 otherwise.
int job_code(char c) { return qel_serv_lsame(c, 'N') ? 1 : qel_serv_lsame(c, 'V') ? 2 : 0; }

// Scales each real eigenvector (or pair of columns) of v to largest |re| + |im| = 1, unless that
// largest entry is below smlnum.
void normalize_columns(Int n, const double* alphai, double* v, Int ldv, double smlnum) {
  const MatrixView<double> V{v, ldv};
  for (Int jc = 1; jc <= n; ++jc) {
    if (alphai[jc - 1] < 0.0) continue;
    const bool pair = alphai[jc - 1] > 0.0;
    double temp = 0.0;
    for (Int jr = 1; jr <= n; ++jr)
      temp = std::max(temp, std::fabs(V(jr, jc)) + (pair ? std::fabs(V(jr, jc + 1)) : 0.0));
    if (temp < smlnum) continue;
    const double inv = 1.0 / temp;
    for (Int jr = 1; jr <= n; ++jr) {
      V(jr, jc) *= inv;
      if (pair) V(jr, jc + 1) *= inv;
    }
  }
}

// Scale factor into [smlnum, bignum] for a matrix whose largest entry is nrm; false when none.
bool safe_scale(double nrm, double smlnum, double bignum, double& to) {
  if (nrm > 0.0 && nrm < smlnum) {
    to = smlnum;
    return true;
  }
  if (nrm > bignum) {
    to = bignum;
    return true;
  }
  return false;
}

}  // namespace

void qel_lapack_dggev(char jobvl, char jobvr, Int n, double* a, Int lda, double* b, Int ldb, double* alphar,
                      double* alphai, double* beta, double* vl, Int ldvl, double* vr, Int ldvr, double* work,
                      Int lwork, Int& info) {
  const int ijobvl = job_code(jobvl), ijobvr = job_code(jobvr);
  const bool ilvl = ijobvl == 2, ilvr = ijobvr == 2, ilv = ilvl || ilvr;
  const bool lquery = lwork == -1;
  info = 0;
  if (ijobvl == 0) {
    info = -1;
  } else if (ijobvr == 0) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldvl < 1 || (ilvl && ldvl < n)) {
    info = -12;
  } else if (ldvr < 1 || (ilvr && ldvr < n)) {
    info = -14;
  }
  Int minwrk = 1, maxwrk = 1;
  if (info == 0 && (lwork >= 1 || lquery)) {
    const Int nb = qel_lapack_ilaenv(1, "DGEQRF", " ", n, 1, n, 0);
    maxwrk = n * (nb + 7);
    minwrk = std::max<Int>(1, 8 * n);
    work[0] = static_cast<double>(maxwrk);
  }
  if (lwork < minwrk && !lquery) info = -16;
  if (info != 0) {
    qel_serv_xerbla("DGGEV ", -info);
    return;
  }
  if (lquery) return;
  if (n == 0) {
    work[0] = 0.0;
    return;
  }

  const double eps = qel_lapack_dlamch('P');
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  smlnum = std::sqrt(smlnum) / eps;
  bignum = 1.0 / smlnum;

  // An infinity or a NaN would keep the iteration from converging: report it as a bad argument.
  const double anrm = qel_lapack_dlange('M', n, n, a, lda, work);
  const double bnrm = qel_lapack_dlange('M', n, n, b, ldb, work);
  if (!std::isfinite(anrm) || !std::isfinite(bnrm)) {
    info = std::isfinite(anrm) ? -6 : -4;
    qel_serv_xerbla("DGGEV ", -info);
    return;
  }
  Int ierr = 0;
  double anrmto = 0.0, bnrmto = 0.0;
  const bool ilascl = safe_scale(anrm, smlnum, bignum, anrmto);
  if (ilascl) qel_lapack_dlascl('G', 0, 0, anrm, anrmto, n, n, a, lda, ierr);
  const bool ilbscl = safe_scale(bnrm, smlnum, bignum, bnrmto);
  if (ilbscl) qel_lapack_dlascl('G', 0, 0, bnrm, bnrmto, n, n, b, ldb, ierr);

  // The workspace: the two permutation records, then the QR scalars and the callees' space.
  const Int ileft = 1, iright = n + 1;
  double* const lscale = work + (ileft - 1);
  double* const rscale = work + (iright - 1);
  Int ilo = 1, ihi = n;
  qel_lapack_dggbal('P', n, a, lda, b, ldb, ilo, ihi, lscale, rscale, work + 2 * n, ierr);

  const MatrixView<double> A{a, lda}, B{b, ldb}, VL{vl, ldvl};
  const Int irows = ihi + 1 - ilo, icols = ilv ? n + 1 - ilo : irows;
  const Int itau = 2 * n + 1, iwrk = itau + irows;
  double* const tau = work + (itau - 1);
  qel_lapack_dgeqrf(irows, icols, B.at(ilo, ilo), ldb, tau, work + (iwrk - 1), lwork + 1 - iwrk, ierr);
  qel_lapack_dormqr('L', 'T', irows, icols, irows, B.at(ilo, ilo), ldb, tau, A.at(ilo, ilo), lda,
                    work + (iwrk - 1), lwork + 1 - iwrk, ierr);
  if (ilvl) {
    qel_lapack_dlaset('F', n, n, 0.0, 1.0, vl, ldvl);
    if (irows > 1)
      qel_lapack_dlacpy('L', irows - 1, irows - 1, B.at(ilo + 1, ilo), ldb, VL.at(ilo + 1, ilo), ldvl);
    qel_lapack_dorgqr(irows, irows, irows, VL.at(ilo, ilo), ldvl, tau, work + (iwrk - 1), lwork + 1 - iwrk,
                      ierr);
  }
  if (ilvr) qel_lapack_dlaset('F', n, n, 0.0, 1.0, vr, ldvr);

  if (ilv)
    qel_lapack_dgghrd(jobvl, jobvr, n, ilo, ihi, a, lda, b, ldb, vl, ldvl, vr, ldvr, ierr);
  else
    qel_lapack_dgghrd('N', 'N', irows, 1, irows, A.at(ilo, ilo), lda, B.at(ilo, ilo), ldb, vl, ldvl, vr, ldvr,
                      ierr);

  qel_lapack_dhgeqz(ilv ? 'S' : 'E', jobvl, jobvr, n, ilo, ihi, a, lda, b, ldb, alphar, alphai, beta, vl,
                    ldvl, vr, ldvr, work + (itau - 1), lwork + 1 - itau, ierr);
  const auto unscale = [&](Int first) {
    // Eigenvalues first..n back to the caller's scale.
    const Int count = n + 1 - first;
    if (ilascl) {
      qel_lapack_dlascl('G', 0, 0, anrmto, anrm, count, 1, alphar + (first - 1), count, ierr);
      qel_lapack_dlascl('G', 0, 0, anrmto, anrm, count, 1, alphai + (first - 1), count, ierr);
    }
    if (ilbscl) qel_lapack_dlascl('G', 0, 0, bnrmto, bnrm, count, 1, beta + (first - 1), count, ierr);
  };
  if (ierr != 0) {
    // The QZ iteration stopped: eigenvalues ierr+1..n are correct, and are given unscaled.
    info = ierr;
    if (ierr < n) unscale(ierr + 1);
    work[0] = static_cast<double>(maxwrk);
    return;
  }

  if (ilv) {
    const char side = ilvl ? (ilvr ? 'B' : 'L') : 'R';
    Int in = 0;
    qel_lapack_dtgevc(side, 'B', nullptr, n, a, lda, b, ldb, vl, ldvl, vr, ldvr, n, in, work + (itau - 1),
                      ierr);
    if (ierr != 0) {
      info = n + 2;
      work[0] = static_cast<double>(maxwrk);
      return;
    }
    if (ilvl) {
      qel_lapack_dggbak('P', 'L', n, ilo, ihi, lscale, rscale, n, vl, ldvl, ierr);
      normalize_columns(n, alphai, vl, ldvl, smlnum);
    }
    if (ilvr) {
      qel_lapack_dggbak('P', 'R', n, ilo, ihi, lscale, rscale, n, vr, ldvr, ierr);
      normalize_columns(n, alphai, vr, ldvr, smlnum);
    }
  }
  unscale(1);
  work[0] = static_cast<double>(maxwrk);
}

}  // namespace qel
