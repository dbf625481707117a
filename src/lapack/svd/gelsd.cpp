// The least-squares driver and the bidiagonal least-squares solver.
#include "lapack/svd/gelsd.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/fsign.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/base/sort.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/svd/bdsqr.h"
#include "lapack/svd/bidiag_factors.h"
#include "lapack/svd/bidiagonal_rotation.h"
#include "lapack/svd/compact.h"
#include "lapack/svd/gebrd.h"
#include "lapack/svd/lasdq.h"
#include "lapack/symmetric/norms.h"
#include "service/error.h"

namespace qel {

namespace {

/// Levels of the compact tree for order k with leaves of at most smlsiz rows.
Int tree_levels(Int k, Int smlsiz) {
  // The quotient's base-2 logarithm is cut to an integer and raised by one: k = 100 with smlsiz =
  // 25 gives r = 3.85, log2 = 1.94 and so 2 levels. Far below one leaf the logarithm is negative,
  // and the maximum turns the result into 0.
  const double r = static_cast<double>(k) / static_cast<double>(smlsiz + 1);
  return std::max<Int>(0, static_cast<Int>(std::log(r) / 0.6931471805599453) + 1);
}

Int idamax(Int n, const double* x) { return qel_blas_xidamax(n, x, 1); }

}  // namespace

// The 3 * mn * nlvl entries are perm (one column per level) and givcol (two per level) of
// `qel_lapack_dlalsd`. Of the 11 * mn, four go to its starts, sizes, k and givptr; the rest is
// scratch from iwk on. For m = 200, n = 100 and smlsiz = 25 there are 2 levels, hence 600 + 1100 =
// 1700 entries.
Int qel_lapack_dgelsd_liwork(Int m, Int n) {
  const Int smlsiz = qel_lapack_ilaenv(9, "DGELSD", " ", 0, 0, 0, 0);
  // Levels from the column count, never below those of the solver's min(m, n).
  const double r = static_cast<double>(n) / static_cast<double>(smlsiz + 1);
  Int nlvl = 1;
  if (r >= 2.0) {
    nlvl = 2;
    while (!(r < std::ldexp(1.0, static_cast<int>(nlvl)))) nlvl += 1;
  }
  // A negative dimension counts as zero here, since this function reports no argument errors.
  const Int mn = std::max<Int>(0, std::min(m, n));
  return 3 * mn * nlvl + 11 * mn;
}

// Solves the bidiagonal problem by B := V * S^+ * U^T * B, leaving the singular values in dp in
// decreasing order and destroying ep. The matrix is scaled to largest entry 1 and made upper; then
// either one small SVD does it all, or negligible off-diagonals cut it into pieces that are
// factored one by one and share a single rank cutoff.
void qel_lapack_dlalsd(Uplo uplo, Int smlsiz, Int n, Int nrhs, double* dp, double* ep, double* b, Int ldb,
                       double rcond, Int& rank, double* work, Int* iwork, Int& info) {
  if (n < 0) {
    info = -3;
  } else if (nrhs < 1) {
    // Zero right-hand sides are an error here, unlike in the driver, which therefore takes its
    // values-only route for nrhs = 0 and does not call this function.
    info = -4;
  } else if (ldb < 1 || ldb < n) {
    info = -8;
  } else {
    info = 0;
  }
  if (info != 0) {
    qel_serv_xerbla("DLALSD", -info);
    return;
  }
  const double eps = qel_lapack_dlamch('E');
  // A cutoff outside the open interval (0, 1), NaN included, falls back to machine epsilon.
  const double rcnd = (rcond > 0.0 && rcond < 1.0) ? rcond : eps;
  rank = 0;
  const MatrixView<double> B{b, ldb};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  const VectorView<double> w{work};
  const VectorView<Int> iw{iwork};
  if (n == 0) return;
  // A single nonzero entry has rank 1 whatever rcond says. The division uses the signed entry, so
  // it must come before the absolute value: d = -4 and b = 8 give b = -2, then d = 4.
  if (n == 1) {
    if (d(1) == 0.0) {
      qel_lapack_dlaset(Region::Full, 1, nrhs, 0.0, 0.0, b, ldb);
    } else {
      rank = 1;
      lascl<double>(MatrixKind::General, 0, 0, d(1), 1.0, 1, nrhs, b, ldb, info);
      d(1) = std::fabs(d(1));
    }
    return;
  }
  // With one right-hand side each rotation is applied as soon as it is made. With more, the pairs
  // are kept in w(1..2n-2) and replayed down each column in the order they were made; work holds
  // nothing else yet at this point.
  if (uplo == Uplo::Lower) {
    // Rotations from the left make it upper; B takes them.
    for (Int i = 1; i <= n - 1; ++i) {
      double cs, sn;
      svd::bidiagonal_rotation(d, e, i, cs, sn);
      if (nrhs == 1) {
        qel_blas_xdrot(1, B.at(i, 1), 1, B.at(i + 1, 1), 1, cs, sn);
      } else {
        w(2 * i - 1) = cs;
        w(2 * i) = sn;
      }
    }
    if (nrhs > 1)
      for (Int j = 1; j <= nrhs; ++j)
        for (Int i = 1; i <= n - 1; ++i)
          qel_blas_xdrot(1, B.at(i, j), 1, B.at(i + 1, j), 1, w(2 * i - 1), w(2 * i));
  }
  const Int nm1 = n - 1;
  const double orgnrm = qel_lapack_dlanst(Norm::Max, n, dp, ep);
  // A zero matrix has the zero vector as its minimum-norm solution; rank keeps the 0 set above,
  // and the division by orgnrm is avoided.
  if (orgnrm == 0.0) {
    qel_lapack_dlaset(Region::Full, n, nrhs, 0.0, 0.0, b, ldb);
    return;
  }
  // With the largest entry brought to 1, the fixed eps tests on d and e below act as tests
  // relative to the matrix. The solution of the scaled system is orgnrm times too large, so each
  // exit that delivers a solution divides B by orgnrm and multiplies d by it.
  lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, n, 1, dp, n, info);
  lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, nm1, 1, ep, nm1, info);

  if (n <= smlsiz) {
    // The right vectors (n x n), then the solver's work and the product.
    double* const vt = w.at(1);
    double* const nwork = w.at(1 + n * n);
    qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, vt, n);
    // The right-hand sides go in as the matrix to be multiplied by U^T, so U itself is not formed:
    // its count is 0 and vt merely fills the argument. B returns as U^T * B.
    small_bidiag_svd(Uplo::Upper, 0, n, n, 0, nrhs, dp, ep, vt, n, vt, n, b, ldb, nwork, info);
    if (info != 0) return;
    const double tol = rcnd * std::fabs(d(idamax(n, dp)));
    for (Int i = 1; i <= n; ++i) {
      if (d(i) <= tol) {
        // Dropping a component at or below the cutoff, instead of dividing by it, gives the
        // minimum-norm solution of the truncated problem.
        qel_lapack_dlaset(Region::Full, 1, nrhs, 0.0, 0.0, B.at(i, 1), ldb);
      } else {
        lascl<double>(MatrixKind::General, 0, 0, d(i), 1.0, 1, nrhs, B.at(i, 1), ldb, info);
        rank += 1;
      }
    }
    // The product needs an output separate from its input, so V * B is built in nwork (n x nrhs)
    // and copied back. vt holds V^T, hence the transpose.
    qel_blas_dgemm(Op::Trans, Op::NoTrans, n, nrhs, n, 1.0, vt, n, b, ldb, 0.0, nwork, n);
    qel_lapack_dlacpy(Region::Full, n, nrhs, nwork, n, b, ldb);
    lascl<double>(MatrixKind::General, 0, 0, 1.0, orgnrm, n, 1, dp, n, info);
    sort_values(SortOrder::Decreasing, n, dp);
    lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, n, nrhs, b, ldb, info);
    return;
  }

  // The compact trees of all pieces side by side, leading dimension n, each piece's arrays from
  // its first row on; the pieces' first rows and sizes, and BX, the right-hand sides in the
  // basis of the singular vectors.
  const Int nlvl = tree_levels(n, smlsiz);
  // The vt block is one column wider than the u block, because a leaf of the tree can have one
  // more column than rows.
  const Int smlszp = smlsiz + 1;
  // Up to nwork the arrays take 2 * n * smlsiz + 3n + 8 * n * nlvl + n * nrhs entries. The size
  // formula in `lsd_sizes` adds 6n + (smlsiz + 1)^2 for the scratch from nwork on, so a change to
  // this layout has to be made there and in wl of the driver too.
  const Int u = 1, vt = u + smlsiz * n, difl = vt + smlszp * n, difr = difl + nlvl * n,
            z = difr + 2 * nlvl * n, c = z + nlvl * n, s = c + n, poles = s + n,
            givnum = poles + 2 * nlvl * n, bx = givnum + 2 * nlvl * n, nwork = bx + n * nrhs;
  const Int starts = 1, sizei = starts + n, k = sizei + n, givptr = k + n, perm = givptr + n,
            givcol = perm + nlvl * n, iwk = givcol + 2 * nlvl * n;
  const VectorView<Int> STARTS{iw.at(starts)}, SIZEI{iw.at(sizei)};
  const MatrixView<double> BX{w.at(bx), n};

  // Tiny diagonal entries are raised to eps with their sign kept, so no piece is factored with a
  // zero on its diagonal.
  for (Int i = 1; i <= n; ++i)
    if (std::fabs(d(i)) < eps) d(i) = fsign(eps, d(i));

  // st is the first row of the piece being collected. A piece ends at row i when e(i) is
  // negligible, and the last step closes whatever is still open.
  Int st = 1, nsub = 0;
  for (Int i = 1; i <= nm1; ++i) {
    if (!(std::fabs(e(i)) < eps) && i != nm1) continue;
    nsub += 1;
    STARTS(nsub) = st;
    Int nsize;
    // Three endings: a cut inside, a last piece reaching row n, or a cut just before row n, which
    // makes row n a piece of its own. For n = 5, e = (1, 0, 1, 0) gives rows 1-2, 3-4 and 5; with
    // e(4) = 1 the pieces are rows 1-2 and 3-5.
    if (i < nm1) {
      nsize = i - st + 1;
      SIZEI(nsub) = nsize;
    } else if (std::fabs(e(i)) >= eps) {
      nsize = n - st + 1;
      SIZEI(nsub) = nsize;
    } else {
      // nsize and st still describe the piece that ends at row n - 1, which the code below goes on
      // to factor. The one-row piece is finished here by its copy into BX.
      nsize = i - st + 1;
      SIZEI(nsub) = nsize;
      nsub += 1;
      STARTS(nsub) = n;
      SIZEI(nsub) = 1;
      qel_blas_xdcopy(nrhs, B.at(n, 1), ldb, BX.at(n, 1), n);
    }
    if (nsize == 1) {
      // A one-row piece has the singular vectors 1 and keeps its signed entry as its value, which
      // is why the cutoff below takes absolute values.
      qel_blas_xdcopy(nrhs, B.at(st, 1), ldb, BX.at(st, 1), n);
    } else if (nsize <= smlsiz) {
      qel_lapack_dlaset(Region::Full, nsize, nsize, 0.0, 1.0, w.at(vt + st - 1), n);
      // U^T is applied to this piece's rows of B in place, and the result then moves to BX. V^T
      // stays in the vt block for the way back; with no left vectors requested, nwork only fills
      // that argument.
      small_bidiag_svd(Uplo::Upper, 0, nsize, nsize, 0, nrhs, d.at(st), e.at(st), w.at(vt + st - 1), n,
                       w.at(nwork), n, B.at(st, 1), ldb, w.at(nwork), info);
      if (info != 0) return;
      qel_lapack_dlacpy(Region::Full, nsize, nrhs, B.at(st, 1), ldb, BX.at(st, 1), n);
    } else {
      // A large piece keeps its vectors in factored form, spread over the arrays at offset st - 1.
      // These must survive until the second pass, whereas nwork and iwk are scratch shared by the
      // pieces in turn.
      qel_lapack_dlasda(1, smlsiz, nsize, 0, d.at(st), e.at(st), w.at(u + st - 1), n, w.at(vt + st - 1),
                        iw.at(k + st - 1), w.at(difl + st - 1), w.at(difr + st - 1), w.at(z + st - 1),
                        w.at(poles + st - 1), iw.at(givptr + st - 1), iw.at(givcol + st - 1), n,
                        iw.at(perm + st - 1), w.at(givnum + st - 1), w.at(c + st - 1), w.at(s + st - 1),
                        w.at(nwork), iw.at(iwk), info);
      if (info != 0) return;
      // Mode 0 applies the transposed left vectors, taking B to BX; the second pass calls the same
      // routine with mode 1 for the right vectors, taking BX back to B.
      qel_lapack_dlalsa(0, smlsiz, nsize, nrhs, B.at(st, 1), ldb, BX.at(st, 1), n, w.at(u + st - 1), n,
                        w.at(vt + st - 1), iw.at(k + st - 1), w.at(difl + st - 1), w.at(difr + st - 1),
                        w.at(z + st - 1), w.at(poles + st - 1), iw.at(givptr + st - 1),
                        iw.at(givcol + st - 1), n, iw.at(perm + st - 1), w.at(givnum + st - 1),
                        w.at(c + st - 1), w.at(s + st - 1), w.at(nwork), iw.at(iwk), info);
      if (info != 0) return;
    }
    st = i + 1;
  }

  // The rank decision on the signed values, then the pseudo-inverse.
  const double tol = rcnd * std::fabs(d(idamax(n, dp)));
  for (Int i = 1; i <= n; ++i) {
    if (std::fabs(d(i)) <= tol) {
      qel_lapack_dlaset(Region::Full, 1, nrhs, 0.0, 0.0, BX.at(i, 1), n);
    } else {
      rank += 1;
      // The row is divided by the signed value before d(i) loses its sign below. With d(i) = -2 a
      // row entry 6 becomes -3, and only then does d(i) become 2.
      lascl<double>(MatrixKind::General, 0, 0, d(i), 1.0, 1, nrhs, BX.at(i, 1), n, info);
    }
    d(i) = std::fabs(d(i));
  }

  for (Int p = 1; p <= nsub; ++p) {
    st = STARTS(p);
    const Int nsize = SIZEI(p);
    if (nsize == 1) {
      qel_blas_xdcopy(nrhs, BX.at(st, 1), n, B.at(st, 1), ldb);
    } else if (nsize <= smlsiz) {
      // BX and B are separate storage, so V can be applied straight into B without the extra copy
      // the small case needs.
      qel_blas_dgemm(Op::Trans, Op::NoTrans, nsize, nrhs, nsize, 1.0, w.at(vt + st - 1), n, BX.at(st, 1), n,
                     0.0, B.at(st, 1), ldb);
    } else {
      qel_lapack_dlalsa(1, smlsiz, nsize, nrhs, BX.at(st, 1), n, B.at(st, 1), ldb, w.at(u + st - 1), n,
                        w.at(vt + st - 1), iw.at(k + st - 1), w.at(difl + st - 1), w.at(difr + st - 1),
                        w.at(z + st - 1), w.at(poles + st - 1), iw.at(givptr + st - 1),
                        iw.at(givcol + st - 1), n, iw.at(perm + st - 1), w.at(givnum + st - 1),
                        w.at(c + st - 1), w.at(s + st - 1), w.at(nwork), iw.at(iwk), info);
      if (info != 0) return;
    }
  }
  lascl<double>(MatrixKind::General, 0, 0, 1.0, orgnrm, n, 1, dp, n, info);
  // The pieces were factored independently, so their values are in no common order until this
  // sort. It may run only now, because d has to match the rows of BX while these are divided.
  sort_values(SortOrder::Decreasing, n, dp);
  lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, n, nrhs, b, ldb, info);
}

namespace {

struct LsdWork {
  Int minwrk, maxwrk;
};

// The formulas follow the storage paths of `qel_lapack_dgelsd`: the leading 3n or 3m entries are
// the off-diagonal and the two sets of reflector factors, and the largest later user of the
// remainder decides. maxwrk uses the tuned block sizes, minwrk does not.
LsdWork lsd_sizes(Int m, Int n, Int nrhs, Int mnthr, Int smlsiz, Int nlvl) {
  const auto nb = [](std::string_view name, std::string_view opts, Int n1, Int n2, Int n3) {
    return qel_lapack_ilaenv(1, name, opts, n1, n2, n3, -1);
  };
  // Workspace of `qel_lapack_dlalsd` for order k. With k = 100, smlsiz = 25, nlvl = 2 and nrhs = 1
  // it is 900 + 5000 + 1600 + 100 + 676 = 8276.
  const auto wlalsd = [&](Int k) {
    return 9 * k + 2 * k * smlsiz + 8 * k * nlvl + k * nrhs + (smlsiz + 1) * (smlsiz + 1);
  };
  Int maxwrk = 0, minwrk = 0;
  if (m >= n) {
    Int mm = m;
    if (m >= mnthr) {
      mm = n;
      maxwrk = std::max<Int>(0, n + n * nb("DGEQRF", " ", m, n, -1));
      maxwrk = std::max(maxwrk, n + nrhs * nb("DORMQR", "LT", m, nrhs, n));
    }
    maxwrk = std::max({maxwrk, 3 * n + (mm + n) * nb("DGEBRD", " ", mm, n, -1),
                       3 * n + nrhs * nb("DORMBR", "QLT", mm, nrhs, n),
                       3 * n + (n - 1) * nb("DORMBR", "PLN", n, nrhs, n), 3 * n + wlalsd(n)});
    minwrk = std::max({3 * n + nrhs, 3 * n + wlalsd(n), 3 * n + mm});
  } else {
    if (n >= mnthr) {
      maxwrk = m + m * nb("DGELQF", " ", m, n, -1);
      maxwrk = std::max(maxwrk, m * m + 4 * m + 2 * m * nb("DGEBRD", " ", m, m, -1));
      maxwrk = std::max(maxwrk, m * m + 4 * m + nrhs * nb("DORMBR", "QLT", m, nrhs, m));
      maxwrk = std::max(maxwrk, m * m + 4 * m + (m - 1) * nb("DORMBR", "PLN", m, nrhs, m));
      maxwrk = std::max(maxwrk, nrhs <= 1 ? m * m + 2 * m : m * m + m + m * nrhs);
      maxwrk = std::max(maxwrk, m + nrhs * nb("DORMLQ", "LT", n, nrhs, m));
      maxwrk = std::max(maxwrk, m * m + 4 * m + wlalsd(m));
      // The queried size must reach the LQ-first path, which needs the copy of L and T behind it.
      const Int t = std::max({m, 2 * m - 4, nrhs, n - 3 * m, wlalsd(m)});
      // This is the same bound the driver tests before it takes the LQ-first path: 4m scalars, the
      // m x m copy of L, and t.
      maxwrk = std::max(maxwrk, 4 * m + m * m + t);
    } else {
      maxwrk = 3 * m + (m + n) * nb("DGEBRD", " ", m, n, -1);
      maxwrk = std::max({maxwrk, 3 * m + nrhs * nb("DORMBR", "QLT", m, nrhs, n),
                         3 * m + m * nb("DORMBR", "PLN", n, nrhs, m), 3 * m + wlalsd(m)});
    }
    // The direct path reduces the whole m x n matrix behind its 3m scalars.
    minwrk = std::max({3 * m + nrhs, 4 * m, 3 * m + wlalsd(m), 3 * m + n});
  }
  return {std::min(minwrk, maxwrk), maxwrk};
}

}  // namespace

// Scales A and B into range, reduces A to bidiagonal form (after a QR or LQ step when one
// dimension dominates), solves there and transforms back. The solution takes the first n rows of
// B, which is why ldb must cover max(m, n). A and work are overwritten.
void qel_lapack_dgelsd(Int m, Int n, Int nrhs, double* a, Int lda, double* b, Int ldb, double* s,
                       double rcond, Int& rank, double* work, Int lwork, Int* iwork, Int& info) {
  info = 0;
  const Int mnthr = qel_lapack_ilaenv(6, "DGELSD", " ", m, n, nrhs, -1);
  const bool lquery = lwork == -1;
  const Int maxmn = std::max(m, n);
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (nrhs < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, m)) {
    info = -5;
  } else if (ldb < std::max<Int>(1, maxmn)) {
    info = -7;
  }
  const Int smlsiz = qel_lapack_ilaenv(9, "DGELSD", " ", 0, 0, 0, 0);
  const Int minmn = std::max<Int>(1, std::min(m, n));
  const Int nlvl = tree_levels(minmn, smlsiz);
  if (info < 0) {
    qel_serv_xerbla("DGELSD", -info);
    return;
  }
  const LsdWork ws = lsd_sizes(m, n, nrhs, mnthr, smlsiz, nlvl);
  const double maxwrk = static_cast<double>(ws.maxwrk);
  // The optimal size is stored before the length test, so work needs at least one element even for
  // a query or a call that ends with -12.
  work[0] = maxwrk;
  if (lwork < ws.minwrk && !lquery) {
    info = -12;
    qel_serv_xerbla("DGELSD", 12);
    return;
  }
  if (lquery) return;
  if (m == 0 || n == 0) {
    rank = 0;
    return;
  }
  // NaN or infinity in A is rejected as a bad fourth argument, before the norm and the scaling
  // decisions depend on it.
  if (!all_finite(m, n, a, lda)) {
    info = -4;
    qel_serv_xerbla("DGELSD", 4);
    return;
  }

  const double eps = qel_lapack_dlamch('P');
  const double sfmin = qel_lapack_dlamch('S');
  double smlnum = sfmin / eps, bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  const double anrm = qel_lapack_dlange(Norm::Max, m, n, a, lda, work);
  int iascl = 0;
  if (anrm > 0.0 && anrm < smlnum) {
    lascl<double>(MatrixKind::General, 0, 0, anrm, smlnum, m, n, a, lda, info);
    iascl = 1;
  } else if (anrm > bignum) {
    lascl<double>(MatrixKind::General, 0, 0, anrm, bignum, m, n, a, lda, info);
    iascl = 2;
  } else if (anrm == 0.0) {
    qel_lapack_dlaset(Region::Full, maxmn, nrhs, 0.0, 0.0, b, ldb);
    qel_lapack_dlaset(Region::Full, minmn, 1, 0.0, 0.0, s, 1);
    rank = 0;
    work[0] = maxwrk;
    return;
  }
  const double bnrm = nrhs > 0 ? qel_lapack_dlange(Norm::Max, m, nrhs, b, ldb, work) : 0.0;
  int ibscl = 0;
  // Unlike A, a non-finite B is not rejected; it merely goes unscaled, since no finite factor
  // could bring its norm into range.
  if (std::isfinite(bnrm)) {
    if (bnrm > 0.0 && bnrm < smlnum) {
      lascl<double>(MatrixKind::General, 0, 0, bnrm, smlnum, m, nrhs, b, ldb, info);
      ibscl = 1;
    } else if (bnrm > bignum) {
      lascl<double>(MatrixKind::General, 0, 0, bnrm, bignum, m, nrhs, b, ldb, info);
      ibscl = 2;
    }
  }
  const MatrixView<double> A{a, lda}, B{b, ldb};
  // The solution has n rows but only m are given. The rows below must be zero before the
  // reflectors of P act on all n rows.
  if (m < n && nrhs > 0) qel_lapack_dlaset(Region::Full, n - m, nrhs, 0.0, 0.0, B.at(m + 1, 1), ldb);

  Int ierr = 0;
  const auto w = [&](Int pos) { return work + (pos - 1); };
  // Entries from position pos to the end of work, pos included: lwork = 100 and pos = 31 leave 70.
  const auto left = [&](Int pos) { return lwork - pos + 1; };
  // Without right-hand sides only S and the rank: the values of the bidiagonal by dqds.
  const auto values_only = [&](Uplo uplo, Int k, Int ie, Int nwork) {
    bidiag_qr(uplo, k, 0, 0, 0, s, w(ie), nullptr, 1, nullptr, 1, nullptr, 1, w(nwork), info);
    if (info != 0) return;
    const double rcnd = (rcond > 0.0 && rcond < 1.0) ? rcond : qel_lapack_dlamch('E');
    const VectorView<double> sv{s};
    rank = 0;
    for (Int i = 1; i <= k; ++i)
      if (sv(i) > rcnd * sv(1)) rank += 1;
  };
  if (m >= n) {
    Int mm = m;
    if (m >= mnthr) {
      const Int itau = 1, nwork0 = itau + n;
      qel_lapack_dgeqrf(m, n, a, lda, w(itau), w(nwork0), lwork - n, info);
      // Q^T has to reach B before the next steps: the lower triangle holding the reflectors is
      // cleared, and the workspace of their factors is reused for the bidiagonal from position 1
      // on.
      if (nrhs > 0)
        apply_blocked<double, ReflectorLayout::QR>(Side::Left, Op::Trans, m, nrhs, n, a, lda, w(itau), b, ldb,
                                                   w(nwork0), lwork - n);
      // The reduction below reads the full n x n block, so the reflectors left under R must not
      // pass for matrix entries.
      if (n > 1) qel_lapack_dlaset(Region::Lower, n - 1, n - 1, 0.0, 0.0, A.at(2, 1), lda);
      mm = n;
    }
    const Int ie = 1, itauq = ie + n, itaup = itauq + n, nwork = itaup + n;
    qel_lapack_dgebrd(mm, n, a, lda, s, w(ie), w(itauq), w(itaup), w(nwork), left(nwork), info);
    if (nrhs == 0) {
      values_only(Uplo::Upper, n, ie, nwork);
    } else {
      apply_bidiag_factor<double>(BidiagFactor::Q, Side::Left, Op::Trans, mm, nrhs, n, a, lda, w(itauq), b,
                                  ldb, w(nwork), left(nwork));
      qel_lapack_dlalsd(Uplo::Upper, smlsiz, n, nrhs, s, w(ie), b, ldb, rcond, rank, w(nwork), iwork, info);
      if (info != 0) {
        work[0] = maxwrk;
        return;
      }
      apply_bidiag_factor<double>(BidiagFactor::P, Side::Left, Op::NoTrans, n, nrhs, n, a, lda, w(itaup), b,
                                  ldb, w(nwork), left(nwork));
    }
  } else {
    // Repeats the solver's workspace formula from `lsd_sizes` for order m, so that the path is
    // chosen by the workspace actually supplied.
    const Int wl = 9 * m + 2 * m * smlsiz + 8 * m * nlvl + m * nrhs + (smlsiz + 1) * (smlsiz + 1);
    const Int t = std::max({m, 2 * m - 4, nrhs, n - 3 * m, wl});
    if (n >= mnthr && lwork >= 4 * m + m * m + t) {
      // The copy of L uses the leading dimension of A when work is long enough, otherwise it is
      // packed with m.
      const Int ldwork = lwork >= std::max(4 * m + m * lda + t, m * lda + m + m * nrhs) ? lda : m;
      const Int itau = 1;
      qel_lapack_dgelqf(m, n, a, lda, w(itau), w(m + 1), lwork - m, info);
      const Int il = m + 1;
      qel_lapack_dlacpy(Region::Lower, m, m, a, lda, w(il), ldwork);
      // Offset ldwork is the second column of the copy, so this clears the entries right of the
      // diagonal, where A holds the LQ reflectors.
      qel_lapack_dlaset(Region::Upper, m - 1, m - 1, 0.0, 0.0, w(il + ldwork), ldwork);
      // Here the factors in positions 1..m stay untouched, unlike in the QR path, because the LQ
      // reflectors are applied to the solution at the very end.
      const Int ie = il + ldwork * m, itauq = ie + m, itaup = itauq + m, nwork = itaup + m;
      qel_lapack_dgebrd(m, m, w(il), ldwork, s, w(ie), w(itauq), w(itaup), w(nwork), left(nwork), info);
      if (nrhs == 0) {
        values_only(Uplo::Upper, m, ie, nwork);
      } else {
        apply_bidiag_factor<double>(BidiagFactor::Q, Side::Left, Op::Trans, m, nrhs, m, w(il), ldwork,
                                    w(itauq), b, ldb, w(nwork), left(nwork));
        qel_lapack_dlalsd(Uplo::Upper, smlsiz, m, nrhs, s, w(ie), b, ldb, rcond, rank, w(nwork), iwork, info);
        if (info != 0) {
          work[0] = maxwrk;
          return;
        }
        apply_bidiag_factor<double>(BidiagFactor::P, Side::Left, Op::NoTrans, m, nrhs, m, w(il), ldwork,
                                    w(itaup), b, ldb, w(nwork), left(nwork));
        qel_lapack_dlaset(Region::Full, n - m, nrhs, 0.0, 0.0, B.at(m + 1, 1), ldb);
        // The reflectors are still in A, since only the copy of L was reduced. That copy and the
        // bidiagonal factors are finished with, so everything from m + 1 on serves as scratch.
        apply_blocked<double, ReflectorLayout::LQ>(Side::Left, Op::Trans, n, nrhs, m, a, lda, w(itau), b, ldb,
                                                   w(m + 1), lwork - m);
      }
    } else {
      const Int ie = 1, itauq = ie + m, itaup = itauq + m, nwork = itaup + m;
      qel_lapack_dgebrd(m, n, a, lda, s, w(ie), w(itauq), w(itaup), w(nwork), left(nwork), info);
      if (nrhs == 0) {
        // With fewer rows than columns the direct reduction yields a lower bidiagonal, whereas the
        // copy of L is square and yields an upper one.
        values_only(Uplo::Lower, m, ie, nwork);
      } else {
        apply_bidiag_factor<double>(BidiagFactor::Q, Side::Left, Op::Trans, m, nrhs, n, a, lda, w(itauq), b,
                                    ldb, w(nwork), left(nwork));
        qel_lapack_dlalsd(Uplo::Lower, smlsiz, m, nrhs, s, w(ie), b, ldb, rcond, rank, w(nwork), iwork, info);
        if (info != 0) {
          work[0] = maxwrk;
          return;
        }
        apply_bidiag_factor<double>(BidiagFactor::P, Side::Left, Op::NoTrans, n, nrhs, m, a, lda, w(itaup), b,
                                    ldb, w(nwork), left(nwork));
      }
    }
  }
  // A failure with right-hand sides has already returned above; this covers the values-only route,
  // which leaves with its info and with s still in the scaled units.
  if (info != 0 && nrhs == 0) {
    work[0] = maxwrk;
    return;
  }

  const Int k = std::min(m, n);
  // A was multiplied by smlnum / anrm, so the solution came out too large by the inverse factor
  // and the singular values too small by the factor itself. They are therefore corrected in
  // opposite directions; the bignum case works the same way.
  if (iascl == 1) {
    if (nrhs > 0) lascl<double>(MatrixKind::General, 0, 0, anrm, smlnum, n, nrhs, b, ldb, ierr);
    lascl<double>(MatrixKind::General, 0, 0, smlnum, anrm, k, 1, s, k, ierr);
  } else if (iascl == 2) {
    if (nrhs > 0) lascl<double>(MatrixKind::General, 0, 0, anrm, bignum, n, nrhs, b, ldb, ierr);
    lascl<double>(MatrixKind::General, 0, 0, bignum, anrm, k, 1, s, k, ierr);
  }
  // The solution is linear in B, so undoing the scaling of B only multiplies it back; the singular
  // values do not depend on B.
  if (ibscl == 1) {
    lascl<double>(MatrixKind::General, 0, 0, smlnum, bnrm, n, nrhs, b, ldb, ierr);
  } else if (ibscl == 2) {
    lascl<double>(MatrixKind::General, 0, 0, bignum, bnrm, n, nrhs, b, ldb, ierr);
  }
  info = 0;
  work[0] = maxwrk;
}

}  // namespace qel
