// The real drivers. Each scales a matrix with extreme entries into range first, and a matrix that
// is not finite is answered at once with NaN eigenvalues: no iteration could converge on it, and
// trying costs the full iteration limit.
#include "lapack/nonsymmetric/real_drivers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/scale.h"
#include "lapack/nonsymmetric/balance.h"
#include "lapack/nonsymmetric/hessenberg.h"
#include "lapack/nonsymmetric/hessenberg_qr.h"
#include "lapack/nonsymmetric/real_eigenvectors.h"
#include "lapack/nonsymmetric/schur_reorder.h"
#include "service/error.h"

namespace qel {

namespace {

/// The scaling of a matrix with extreme entries: anrm, the target cscale and whether to scale.
struct Scaling {
  // cscale is the value the largest entry is scaled to. smlnum is kept so that a later step can
  // tell scaling up (cscale equals smlnum) from scaling down.
  double anrm = 0.0, cscale = 1.0, smlnum = 0.0;
  bool scalea = false;
};

// The largest |entry| decides. Below smlnum the matrix is scaled up to it, above bignum down to
// it, and a zero matrix is left alone. With the usual double constants smlnum is about 1.5e-154 /
// 2.2e-16 = 6.7e-139 and bignum about 1.5e138, so a matrix whose largest entry is 1e-200 is scaled
// up, while one of 1e100 stays as it is.
Scaling choose_scaling(Int n, const double* a, Int lda) {
  const double eps = qel_lapack_dlamch('P');
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  smlnum = std::sqrt(smlnum) / eps;
  bignum = 1.0 / smlnum;
  Scaling s;
  s.smlnum = smlnum;
  s.anrm = qel_lapack_dlange('M', n, n, a, lda, nullptr);
  if (s.anrm > 0.0 && s.anrm < smlnum) {
    s.scalea = true, s.cscale = smlnum;
  } else if (s.anrm > bignum) {
    s.scalea = true, s.cscale = bignum;
  }
  return s;
}

void fill_nan(Int n, double* wr, double* wi) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::fill(wr, wr + n, nan);
  std::fill(wi, wi + n, nan);
}

// Multiplies the m entries of x by to / from. Undoing a Scaling therefore passes cscale first and
// anrm second.
void rescale(double from, double to, Int m, double* x, Int ld) {
  Int ierr = 0;
  qel_lapack_dlascl('G', 0, 0, from, to, m, 1, x, ld, ierr);
}

/// Unit 2-norm, and for a pair the largest component made real by a rotation.
void normalize(Int n, MatrixView<double> V, const double* wi, double* scratch) {
  for (Int i = 1; i <= n; ++i) {
    if (wi[i - 1] == 0.0) {
      qel_blas_xdscal(n, 1.0 / qel_blas_xdnrm2(n, V.at(1, i), 1), V.at(1, i), 1);
    } else if (wi[i - 1] > 0.0) {
      // The pair shares one factor taken from the joint norm of both columns. The column with
      // negative wi is skipped, since it was handled together with its partner.
      const double scl =
          1.0 / qel_lapack_dlapy2(qel_blas_xdnrm2(n, V.at(1, i), 1), qel_blas_xdnrm2(n, V.at(1, i + 1), 1));
      qel_blas_xdscal(n, scl, V.at(1, i), 1);
      qel_blas_xdscal(n, scl, V.at(1, i + 1), 1);
      for (Int k = 1; k <= n; ++k) scratch[k - 1] = V(k, i) * V(k, i) + V(k, i + 1) * V(k, i + 1);
      const Int k = qel_blas_xidamax(n, scratch, 1);
      double cs, sn, r;
      // The rotation multiplies the complex vector by a number of modulus 1, so it stays a unit
      // eigenvector. Components 3 and 4 give cs = 0.6 and sn = 0.8, hence 5 and 0; the zero is
      // then stored exactly, free of rounding.
      qel_lapack_dlartg(V(k, i), V(k, i + 1), cs, sn, r);
      qel_blas_xdrot(n, V.at(1, i), 1, V.at(1, i + 1), 1, cs, sn);
      V(k, i + 1) = 0.0;
    }
  }
}

}  // namespace

void qel_lapack_dgeev(char jobvl, char jobvr, Int n, double* a, Int lda, double* wr, double* wi, double* vl,
                      Int ldvl, double* vr, Int ldvr, double* work, Int lwork, Int& info) {
  info = 0;
  const bool lquery = lwork == -1;
  const bool wantvl = qel_serv_lsame(jobvl, 'V'), wantvr = qel_serv_lsame(jobvr, 'V');
  if (!wantvl && !qel_serv_lsame(jobvl, 'N')) {
    info = -1;
  } else if (!wantvr && !qel_serv_lsame(jobvr, 'N')) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (ldvl < 1 || (wantvl && ldvl < n)) {
    info = -9;
  } else if (ldvr < 1 || (wantvr && ldvr < n)) {
    info = -11;
  }
  Int minwrk = 1, maxwrk = 1;
  if (info == 0) {
    if (n > 0) {
      maxwrk = 2 * n + n * qel_lapack_ilaenv(1, "DGEHRD", " ", n, 1, n, 0);
      Int ierr = 0;
      if (wantvl || wantvr) {
        // The first n entries of work hold the balancing data until the end, and dtrevc needs 3n
        // behind them. Without vectors 3n is enough: balancing data, tau, and n for the reduction.
        minwrk = 4 * n;
        maxwrk = std::max(maxwrk, 2 * n + (n - 1) * qel_lapack_ilaenv(1, "DORGHR", " ", n, 1, n, -1));
        double* v = wantvl ? vl : vr;
        const Int ldv = wantvl ? ldvl : ldvr;
        qel_lapack_dhseqr('S', 'V', n, 1, n, a, lda, wr, wi, v, ldv, work, -1, ierr);
        const auto hswork = static_cast<Int>(work[0]);
        maxwrk = std::max({maxwrk, n + 1, n + hswork, 4 * n});
      } else {
        minwrk = 3 * n;
        qel_lapack_dhseqr('E', 'N', n, 1, n, a, lda, wr, wi, vr, ldvr, work, -1, ierr);
        const auto hswork = static_cast<Int>(work[0]);
        maxwrk = std::max({maxwrk, n + 1, n + hswork});
      }
      maxwrk = std::max(maxwrk, minwrk);
    }
    // The size is stored before lwork is judged, so a call with too short a work array still
    // learns the best length.
    work[0] = static_cast<double>(maxwrk);
    if (lwork < minwrk && !lquery) info = -13;
  }
  if (info != 0) {
    qel_serv_xerbla("DGEEV ", -info);
    return;
  }
  if (lquery || n == 0) return;
  if (!all_finite(n, n, a, lda)) {
    fill_nan(n, wr, wi);
    info = n;
    return;
  }
  const Scaling sc = choose_scaling(n, a, lda);
  Int ierr = 0;
  if (sc.scalea) qel_lapack_dlascl('G', 0, 0, sc.anrm, sc.cscale, n, n, a, lda, ierr);
  Int ilo = 0, ihi = 0;
  qel_lapack_dgebal('B', n, a, lda, ilo, ihi, work, ierr);
  // work is split into balancing data (n), tau (n) and scratch. Once the reflections have been
  // applied tau is no longer needed, and later calls take their scratch from work + n.
  double* tau = work + n;
  qel_lapack_dgehrd(n, ilo, ihi, a, lda, tau, work + 2 * n, lwork - 2 * n, ierr);
  char side = 'N';
  if (wantvl || wantvr) {
    double* v = wantvl ? vl : vr;
    const Int ldv = wantvl ? ldvl : ldvr;
    side = wantvl ? (wantvr ? 'B' : 'L') : 'R';
    // The reflection vectors lie below the subdiagonal of a. They must be copied out before dhseqr
    // overwrites a; dorghr then turns them into Q, which dhseqr updates to the Schur vectors.
    qel_lapack_dlacpy('L', n, n, a, lda, v, ldv);
    qel_lapack_dorghr(n, ilo, ihi, v, ldv, tau, work + 2 * n, lwork - 2 * n, ierr);
    qel_lapack_dhseqr('S', 'V', n, ilo, ihi, a, lda, wr, wi, v, ldv, work + n, lwork - n, info);
    // Both sides start from the same Schur vectors, because dtrevc overwrites vl and vr with its
    // back-transformed results.
    if (wantvl && wantvr) qel_lapack_dlacpy('F', n, n, vl, ldvl, vr, ldvr);
  } else {
    qel_lapack_dhseqr('E', 'N', n, ilo, ihi, a, lda, wr, wi, vr, ldvr, work + n, lwork - n, info);
  }
  if (info == 0 && side != 'N') {
    Int m = 0;
    qel_lapack_dtrevc(side, 'B', nullptr, n, a, lda, vl, ldvl, vr, ldvr, n, m, work + n, ierr);
    if (wantvl) {
      // Balancing is undone before normalizing, since it rescales rows and so changes the norms.
      qel_lapack_dgebak('B', 'L', n, ilo, ihi, work, n, vl, ldvl, ierr);
      normalize(n, {vl, ldvl}, wi, work + n);
    }
    if (wantvr) {
      qel_lapack_dgebak('B', 'R', n, ilo, ihi, work, n, vr, ldvr, ierr);
      normalize(n, {vr, ldvr}, wi, work + n);
    }
  }
  if (sc.scalea) {
    // Eigenvalues scale with the matrix, eigenvectors do not. After a failure the converged values
    // start at info + 1: with n = 5 and info = 2, entries 3..5 are rescaled.
    rescale(sc.cscale, sc.anrm, n - info, wr + info, std::max<Int>(n - info, 1));
    rescale(sc.cscale, sc.anrm, n - info, wi + info, std::max<Int>(n - info, 1));
    if (info > 0) {
      // Entries 1..ilo-1 were isolated by balancing and are valid even when the iteration failed.
      rescale(sc.cscale, sc.anrm, ilo - 1, wr, n);
      rescale(sc.cscale, sc.anrm, ilo - 1, wi, n);
    }
  }
  work[0] = static_cast<double>(maxwrk);
}

void qel_lapack_dgees(char jobvs, char sort, dselect2_body select, Int n, double* a, Int lda, Int& sdim,
                      double* wr, double* wi, double* vs, Int ldvs, double* work, Int lwork, Int* bwork,
                      Int& info) {
  info = 0;
  const bool lquery = lwork == -1;
  const bool wantvs = qel_serv_lsame(jobvs, 'V'), wantst = qel_serv_lsame(sort, 'S');
  if (!wantvs && !qel_serv_lsame(jobvs, 'N')) {
    info = -1;
  } else if (!wantst && !qel_serv_lsame(sort, 'N')) {
    info = -2;
  } else if (n < 0) {
    info = -4;
  } else if (lda < std::max<Int>(1, n)) {
    info = -6;
  } else if (ldvs < 1 || (wantvs && ldvs < n)) {
    info = -11;
  }
  Int minwrk = 1, maxwrk = 1;
  if (info == 0) {
    if (n > 0) {
      maxwrk = 2 * n + n * qel_lapack_ilaenv(1, "DGEHRD", " ", n, 1, n, 0);
      minwrk = 3 * n;
      Int ieval = 0;
      qel_lapack_dhseqr('S', jobvs, n, 1, n, a, lda, wr, wi, vs, ldvs, work, -1, ieval);
      const auto hswork = static_cast<Int>(work[0]);
      if (wantvs) {
        maxwrk = std::max(
            {maxwrk, 2 * n + (n - 1) * qel_lapack_ilaenv(1, "DORGHR", " ", n, 1, n, -1), n + hswork});
      } else {
        maxwrk = std::max(maxwrk, n + hswork);
      }
    }
    work[0] = static_cast<double>(maxwrk);
    if (lwork < minwrk && !lquery) info = -13;
  }
  if (info != 0) {
    qel_serv_xerbla("DGEES ", -info);
    return;
  }
  if (lquery) return;
  // Set after the query return, so a workspace query leaves sdim untouched.
  sdim = 0;
  if (n == 0) return;
  if (!all_finite(n, n, a, lda)) {
    fill_nan(n, wr, wi);
    info = n;
    return;
  }
  const Scaling sc = choose_scaling(n, a, lda);
  Int ierr = 0;
  if (sc.scalea) qel_lapack_dlascl('G', 0, 0, sc.anrm, sc.cscale, n, n, a, lda, ierr);
  Int ilo = 0, ihi = 0;
  // Permutation alone keeps the transformation orthogonal; diagonal scaling would spoil the
  // orthogonal Schur vectors.
  qel_lapack_dgebal('P', n, a, lda, ilo, ihi, work, ierr);
  double* tau = work + n;
  qel_lapack_dgehrd(n, ilo, ihi, a, lda, tau, work + 2 * n, lwork - 2 * n, ierr);
  if (wantvs) {
    qel_lapack_dlacpy('L', n, n, a, lda, vs, ldvs);
    qel_lapack_dorghr(n, ilo, ihi, vs, ldvs, tau, work + 2 * n, lwork - 2 * n, ierr);
  }
  Int ieval = 0;
  qel_lapack_dhseqr('S', jobvs, n, ilo, ihi, a, lda, wr, wi, vs, ldvs, work + n, lwork - n, ieval);
  // ieval is kept apart from info, because the rescaling below needs the QR result even after info
  // has taken a reordering code.
  if (ieval > 0) info = ieval;
  if (wantst && info == 0) {
    if (sc.scalea) {
      // select has to judge the eigenvalues in the caller's units. T itself stays scaled, and
      // dtrsen sets wr and wi from it again, so they are back in scaled units afterwards.
      rescale(sc.cscale, sc.anrm, n, wr, n);
      rescale(sc.cscale, sc.anrm, n, wi, n);
    }
    for (Int i = 0; i < n; ++i) bwork[i] = select(wr + i, wi + i);
    double s = 0.0, sep = 0.0;
    Int idum = 0, icond = 0;
    qel_lapack_dtrsen('N', jobvs, bwork, n, a, lda, vs, ldvs, wr, wi, sdim, s, sep, work + n, lwork - n,
                      &idum, 1, icond);
    if (icond > 0) info = n + icond;
  }
  if (wantvs) qel_lapack_dgebak('P', 'R', n, ilo, ihi, work, n, vs, ldvs, ierr);
  if (sc.scalea) {
    // The Schur form has nothing below its subdiagonal, so the Hessenberg part is enough. wr is
    // then read off the diagonal, with stride lda + 1.
    qel_lapack_dlascl('H', 0, 0, sc.cscale, sc.anrm, n, n, a, lda, ierr);
    qel_blas_xdcopy(n, a, lda + 1, wr, 1);
    if (sc.cscale == sc.smlnum) {
      // Scaling back toward underflow may zero one off-diagonal entry of a 2 x 2 block.
      const MatrixView<double> A{a, lda}, VS{vs, ldvs};
      Int i1, i2;
      // Rows to inspect: after a QR failure the converged ones, after sorting the whole matrix
      // since blocks may have moved, otherwise the balanced range ilo..ihi.
      if (ieval > 0) {
        i1 = ieval + 1, i2 = ihi - 1;
        rescale(sc.cscale, sc.anrm, ilo - 1, wi, std::max<Int>(ilo - 1, 1));
      } else if (wantst) {
        i1 = 1, i2 = n - 1;
      } else {
        i1 = ilo, i2 = ihi - 1;
      }
      Int inxt = i1 - 1;
      for (Int i = i1; i <= i2; ++i) {
        if (i < inxt) continue;
        if (wi[i - 1] == 0.0) {
          inxt = i + 1;
          continue;
        }
        // With a zero subdiagonal the block is already triangular, and its two eigenvalues have
        // become real.
        if (A(i + 1, i) == 0.0) {
          wi[i - 1] = 0.0, wi[i] = 0.0;
        } else if (A(i, i + 1) == 0.0) {
          wi[i - 1] = 0.0, wi[i] = 0.0;
          // The zero is above the diagonal, so swapping rows and columns i and i+1 makes the block
          // upper triangular: (a 0; c a) becomes (a c; 0 a). The diagonal entries of a
          // standardized block are equal and need no swap. The Schur vectors swap the same columns
          // to keep a = Z T Z^T.
          if (i > 1) qel_blas_xdswap(i - 1, A.at(1, i), 1, A.at(1, i + 1), 1);
          if (n > i + 1) qel_blas_xdswap(n - i - 1, A.at(i, i + 2), lda, A.at(i + 1, i + 2), lda);
          if (wantvs) qel_blas_xdswap(n, VS.at(1, i), 1, VS.at(1, i + 1), 1);
          A(i, i + 1) = A(i + 1, i);
          A(i + 1, i) = 0.0;
        }
        // Both rows of the block are done, so the next pass is skipped.
        inxt = i + 2;
      }
    }
    // Comes after the loop, which relies on nonzero wi to find the blocks and clears the entries
    // of those that split.
    rescale(sc.cscale, sc.anrm, n - ieval, wi + ieval, std::max<Int>(n - ieval, 1));
  }
  if (wantst && info == 0) {
    // Rescaling and rounding can change what select answers, so the final eigenvalues are counted
    // again. A selected value behind an unselected one sets n + 2: real values judged yes, no, yes
    // give sdim = 2 and info = n + 2.
    bool lastsl = true, lst2sl = true;
    sdim = 0;
    Int ip = 0;
    for (Int i = 0; i < n; ++i) {
      bool cursl = (select(wr + i, wi + i) & 1) != 0;
      if (wi[i] == 0.0) {
        if (cursl) ++sdim;
        ip = 0;
        if (cursl && !lastsl) info = n + 2;
      } else if (ip == 1) {
        // ip is 1 on the second row of a pair. The pair counts as selected if either row is, and
        // lst2sl then holds the answer for the entry before the pair.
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
