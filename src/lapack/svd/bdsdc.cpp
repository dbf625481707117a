// The bidiagonal divide-and-conquer driver.
#include "lapack/svd/bdsdc.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/copy.h"
#include "lapack/base/fsign.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/scale.h"
#include "lapack/svd/bidiagonal_rotation.h"
#include "lapack/svd/compact.h"
#include "lapack/svd/lasdq.h"
#include "lapack/svd/merge.h"
#include "lapack/symmetric/lasr.h"
#include "lapack/symmetric/norms.h"
#include "service/error.h"

namespace qel {

namespace {

/// compq "N", "P" or "I", any case; false for any other letter.
bool read_compq(char letter, BidiagVectors& vectors) {
  if (qel_serv_lsame(letter, 'N')) {
    vectors = BidiagVectors::None;
  } else if (qel_serv_lsame(letter, 'P')) {
    vectors = BidiagVectors::Compact;
  } else if (qel_serv_lsame(letter, 'I')) {
    vectors = BidiagVectors::Full;
  } else {
    return false;
  }
  return true;
}

/// Where the compact form of "P" keeps the tree's arrays in Q and IQ (both n rows to a column),
/// for mlvl tree levels: the array at offset x starts in column x + qstart - 1 of Q, or in column
/// x + 1 of IQ.
struct CompactLayout {
  MatrixView<double> Q;
  MatrixView<Int> IQ;
  Int qstart, smlsiz, mlvl;
  Int iu() const { return 1; }
  Int ivt() const { return smlsiz + 1; }
  Int difl() const { return 2 * smlsiz + 2; }
  Int difr() const { return difl() + mlvl; }
  Int z() const { return difr() + 2 * mlvl; }
  Int ic() const { return z() + mlvl; }
  Int is() const { return ic() + 1; }
  Int poles() const { return is() + 1; }
  Int givnum() const { return poles() + 2 * mlvl; }
  static constexpr Int k = 1, givptr = 2, perm = 3;
  Int givcol() const { return perm + mlvl; }
  /// The array at offset x, from row `start`.
  double* q(Int x, Int start) const { return Q.at(start, x + qstart - 1); }
  Int* iq(Int x, Int start) const { return IQ.at(start, x + 1); }
};

}  // namespace

void qel_lapack_dbdsdc(char uplo, char compq, Int n, double* dp, double* ep, double* u, Int ldu, double* vt,
                       Int ldvt, double* q, Int* iq, double* work, Int* iwork, Int& info) {
  info = 0;
  Uplo ul;
  const bool uplo_ok = read_uplo(uplo, ul);
  BidiagVectors vectors = BidiagVectors::None;
  const bool compq_ok = read_compq(compq, vectors);
  if (!uplo_ok) {
    info = -1;
  } else if (!compq_ok) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ldu < 1 || (vectors == BidiagVectors::Full && ldu < n)) {
    info = -7;
  } else if (ldvt < 1 || (vectors == BidiagVectors::Full && ldvt < n)) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla("DBDSDC", -info);
    return;
  }
  bidiag_divide_conquer(ul, vectors, n, dp, ep, u, ldu, vt, ldvt, q, iq, work, iwork, info);
}

void bidiag_divide_conquer(Uplo uplo, BidiagVectors vectors, Int n, double* dp, double* ep, double* u,
                           Int ldu, double* vt, Int ldvt, double* q, Int* iq, double* work, Int* iwork,
                           Int& info) {
  info = 0;
  if (n == 0) return;
  const Int smlsiz = qel_lapack_ilaenv(9, "DBDSDC", " ", 0, 0, 0, 0);
  const MatrixView<double> U{u, ldu}, VT{vt, ldvt};
  // The compact form: the copies of d and e in columns 1 and 2 of Q, the rotations of a lower
  // matrix in columns 3 and 4, the tree from column qstart on; the sort's exchange record and the
  // upper flag in column 1 of IQ, the tree behind it.
  const MatrixView<double> Q{q, n};
  const MatrixView<Int> IQ{iq, n};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  if (n == 1) {
    if (vectors == BidiagVectors::Compact) {
      Q(1, 1) = fsign(1.0, d(1));
      Q(1, smlsiz + 1) = 1.0;
    } else if (vectors == BidiagVectors::Full) {
      U(1, 1) = fsign(1.0, d(1));
      VT(1, 1) = 1.0;
    }
    d(1) = std::fabs(d(1));
    return;
  }
  const Int nm1 = n - 1;
  // With "I" the rotations of a lower matrix in the first two columns of work (n-1 rows each).
  const MatrixView<double> rot{work, nm1};
  Int wstart = 1, qstart = 3;
  if (vectors == BidiagVectors::Compact) {
    qel_blas_xdcopy(n, dp, 1, Q.at(1, 1), 1);
    qel_blas_xdcopy(nm1, ep, 1, Q.at(1, 2), 1);
  }
  if (uplo == Uplo::Lower) {
    // Rotations from the left make B upper; U takes them at the end. Without vectors none is
    // kept, so the solver's work starts at 1.
    qstart = 5;
    if (vectors != BidiagVectors::None) wstart = 2 * n - 1;
    for (Int i = 1; i <= n - 1; ++i) {
      double cs, sn;
      svd::bidiagonal_rotation(d, e, i, cs, sn);
      if (vectors == BidiagVectors::Compact) {
        Q(i, 3) = cs;
        Q(i, 4) = sn;
      } else if (vectors == BidiagVectors::Full) {
        rot(i, 1) = cs;
        rot(i, 2) = -sn;
      }
    }
  }
  double* const ws = VectorView<double>{work}.at(wstart);
  const auto finish = [&] {
    // Decreasing order, the first of equal maxima kept in front.
    for (Int i = 1; i <= n - 1; ++i) {
      Int kk = i;
      double p = d(i);
      for (Int j = i + 1; j <= n; ++j) {
        if (d(j) > p) {
          kk = j;
          p = d(j);
        }
      }
      if (vectors == BidiagVectors::Compact) IQ(i, 1) = kk;
      if (kk != i) {
        d(kk) = d(i);
        d(i) = p;
        if (vectors == BidiagVectors::Full) {
          qel_blas_xdswap(n, U.at(1, i), 1, U.at(1, kk), 1);
          qel_blas_xdswap(n, VT.at(i, 1), ldvt, VT.at(kk, 1), ldvt);
        }
      }
    }
    if (vectors == BidiagVectors::Compact) IQ(n, 1) = uplo == Uplo::Upper ? 1 : 0;
    if (uplo == Uplo::Lower && vectors == BidiagVectors::Full)
      lasr_apply<double>(Side::Left, RotationPivot::Variable, Direct::Backward, n, n, rot.at(1, 1),
                         rot.at(1, 2), u, ldu);
  };

  if (vectors == BidiagVectors::None) {
    small_bidiag_svd(Uplo::Upper, 0, n, 0, 0, 0, dp, ep, vt, ldvt, u, ldu, u, ldu, ws, info);
    finish();
    return;
  }
  const double mlvl_real =
      std::log(static_cast<double>(n) / static_cast<double>(smlsiz + 1)) / 0.6931471805599453;
  const CompactLayout lay{Q, IQ, qstart, smlsiz, static_cast<Int>(mlvl_real) + 1};
  if (n <= smlsiz) {
    // The left vectors at the left-vector column, the right ones smlsiz columns after.
    double* uu = vectors == BidiagVectors::Full ? u : lay.q(lay.iu(), 1);
    double* vv = vectors == BidiagVectors::Full ? vt : lay.q(lay.ivt(), 1);
    const Int lu = vectors == BidiagVectors::Full ? ldu : n, lv = vectors == BidiagVectors::Full ? ldvt : n;
    qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, uu, lu);
    qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, vv, lv);
    small_bidiag_svd(Uplo::Upper, 0, n, n, n, 0, dp, ep, vv, lv, uu, lu, uu, lu, ws, info);
    finish();
    return;
  }
  if (vectors == BidiagVectors::Full) {
    qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, u, ldu);
    qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, vt, ldvt);
  }
  const double orgnrm = qel_lapack_dlanst(Norm::Max, n, dp, ep);
  if (orgnrm == 0.0) return;
  Int ierr = 0;
  lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, n, 1, dp, n, ierr);
  lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, nm1, 1, ep, nm1, ierr);
  const double eps = qel_lapack_dlamch('E');
  for (Int i = 1; i <= n; ++i)
    if (std::fabs(d(i)) < eps) d(i) = fsign(eps, d(i));

  // Independent blocks where an off-diagonal entry is below eps.
  Int start = 1;
  for (Int i = 1; i <= nm1; ++i) {
    if (!(std::fabs(e(i)) < eps) && i != nm1) continue;
    Int nsize;
    if (i < nm1) {
      nsize = i - start + 1;
    } else if (!(std::fabs(e(i)) < eps)) {
      nsize = n - start + 1;
    } else {
      // The last row is a block of its own.
      nsize = i - start + 1;
      if (vectors == BidiagVectors::Full) {
        U(n, n) = fsign(1.0, d(n));
        VT(n, n) = 1.0;
      } else {
        *lay.q(lay.iu(), n) = fsign(1.0, d(n));
        *lay.q(lay.ivt(), n) = 1.0;
      }
      d(n) = std::fabs(d(n));
    }
    if (vectors == BidiagVectors::Full) {
      qel_lapack_dlasd0(nsize, 0, d.at(start), e.at(start), U.at(start, start), ldu, VT.at(start, start),
                        ldvt, smlsiz, iwork, ws, info);
    } else {
      // A block of at most smlsiz rows is one leaf, which updates the vectors it is given: start
      // them as identities, as the whole matrix's are for "I" (a larger block's leaves set their
      // own).
      if (nsize <= smlsiz) {
        qel_lapack_dlaset(Region::Full, nsize, nsize, 0.0, 1.0, lay.q(lay.iu(), start), n);
        qel_lapack_dlaset(Region::Full, nsize, nsize, 0.0, 1.0, lay.q(lay.ivt(), start), n);
      }
      qel_lapack_dlasda(1, smlsiz, nsize, 0, d.at(start), e.at(start), lay.q(lay.iu(), start), n,
                        lay.q(lay.ivt(), start), lay.iq(lay.k, start), lay.q(lay.difl(), start),
                        lay.q(lay.difr(), start), lay.q(lay.z(), start), lay.q(lay.poles(), start),
                        lay.iq(lay.givptr, start), lay.iq(lay.givcol(), start), n, lay.iq(lay.perm, start),
                        lay.q(lay.givnum(), start), lay.q(lay.ic(), start), lay.q(lay.is(), start), ws, iwork,
                        info);
    }
    if (info != 0) return;
    start = i + 1;
  }
  lascl<double>(MatrixKind::General, 0, 0, 1.0, orgnrm, n, 1, dp, n, ierr);
  finish();
}

}  // namespace qel
