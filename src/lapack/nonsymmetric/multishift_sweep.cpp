// The multishift small-bulge sweep. Each chain step builds one order-3 reflector per bulge (an
// order-2 one for a bulge cut short at the bottom), applies them from the left in place and from
// the right through the CPU type's kernels, checks every bulge's subdiagonal for a negligible
// entry, and fills in the row under each bulge. With accumulation, the far parts of H and Z are
// updated once per chunk of chain steps by multiplies with the accumulated U.
//
// "Nonzero" below means ordered and unequal to zero, so a NaN counts as zero in every test.
#include "lapack/nonsymmetric/multishift_sweep.h"

#include <algorithm>
#include <cmath>

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/bulge_reflectors.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/orthogonal/reflector.h"

namespace qel {

namespace {

bool nonzero(double x) { return x < 0.0 || x > 0.0; }

/// The sweep's fixed sizes, constants and workspaces.
struct Sweep {
  bool wantt, wantz, accum, blk22;
  Int n, ktop, kbot, ns, nbmps, kdu;
  double* sr;
  double* si;
  MatrixView<double> H, Z, V, U, WV, WH;
  Int iloz, ihiz, nv, nh;
  double ulp, smlnum;

  /// The reflector of bulge m at k, chased down one column, or refreshed when it collapsed.
  void chase(Int m, Int k) {
    double beta = H(k + 1, k);
    V(2, m) = H(k + 2, k);
    V(3, m) = H(k + 3, k);
    qel_lapack_dlarfg(3, beta, V.at(2, m), 1, V(1, m));
    const bool stands =
        nonzero(V(1, m)) && (nonzero(V(3, m)) || (!nonzero(H(k + 3, k + 1)) && !nonzero(H(k + 3, k + 2))));
    if (!stands) {
      double vt[3];
      qel_lapack_dlaqr1(3, H.at(k + 1, k + 1), H.ld, sr[2 * m - 2], si[2 * m - 2], sr[2 * m - 1],
                        si[2 * m - 1], vt);
      const double sigma = std::fabs(vt[0]) + std::fabs(vt[1]) + std::fabs(vt[2]);
      if (nonzero(sigma)) vt[0] /= sigma, vt[1] /= sigma, vt[2] /= sigma;
      const double lhs = std::fabs(H(k + 1, k)) * (std::fabs(vt[1]) + std::fabs(vt[2]));
      const double rhs = ulp * std::fabs(vt[0]) *
                         (std::fabs(H(k, k)) + std::fabs(H(k + 1, k + 1)) + std::fabs(H(k + 2, k + 2)));
      if (!(lhs > rhs)) {
        double alpha = vt[0], tau = 0.0;
        qel_lapack_dlarfg(3, alpha, vt + 1, 1, tau);
        const double refsum = tau * ((vt[1] * H(k + 2, k) + H(k + 1, k)) + vt[2] * H(k + 3, k));
        H(k + 1, k) -= refsum;
        H(k + 2, k) = 0.0;
        H(k + 3, k) = 0.0;
        V(1, m) = tau, V(2, m) = vt[1], V(3, m) = vt[2];
        return;
      }
      if (!nonzero(V(2, m)) && !nonzero(V(3, m))) {
        V(1, m) = 0.0;
        return;
      }
    }
    H(k + 1, k) = beta;
    H(k + 2, k) = 0.0;
    H(k + 3, k) = 0.0;
  }

  /// Sets H(k+1, k) to zero when it is negligible by the two-sided test.
  void vigilant(Int k) {
    if (!nonzero(H(k + 1, k))) return;
    double tst1 = std::fabs(H(k, k)) + std::fabs(H(k + 1, k + 1));
    if (!nonzero(tst1)) {
      if (k >= ktop + 1) tst1 += std::fabs(H(k, k - 1));
      if (k >= ktop + 2) tst1 += std::fabs(H(k, k - 2));
      if (k >= ktop + 3) tst1 += std::fabs(H(k, k - 3));
      if (k <= kbot - 2) tst1 += std::fabs(H(k + 2, k + 1));
      if (k <= kbot - 3) tst1 += std::fabs(H(k + 3, k + 1));
      if (k <= kbot - 4) tst1 += std::fabs(H(k + 4, k + 1));
    }
    if (std::fabs(H(k + 1, k)) > std::max(ulp * tst1, smlnum)) return;
    const double sub = std::fabs(H(k + 1, k)), sup = std::fabs(H(k, k + 1));
    const double h12 = std::max(sub, sup), h21 = std::min(sub, sup);
    const double dkk = std::fabs(H(k + 1, k + 1)), diff = std::fabs(H(k, k) - H(k + 1, k + 1));
    const double h11 = std::max(dkk, diff), h22 = std::min(dkk, diff);
    const double scl = h12 + h11;
    const double tst2 = h22 * (h11 / scl);
    if (!nonzero(tst2) || !(h21 * (h12 / scl) > std::max(ulp * tst2, smlnum))) H(k + 1, k) = 0.0;
  }

  void chain_step(Int incol, Int ndcol, Int krcol) {
    const Int mtop = std::max<Int>(1, (ktop - krcol + 1) / 3 + 1);
    const Int mbot = std::min(nbmps, (kbot - krcol) / 3);
    const Int m22 = mbot + 1;
    const bool bmp22 = mbot < nbmps && krcol + 3 * mbot == kbot - 2;
    // The reflectors.
    for (Int m = mtop; m <= mbot; ++m) {
      const Int k = krcol + 3 * (m - 1);
      if (k == ktop - 1) {
        qel_lapack_dlaqr1(3, H.at(ktop, ktop), H.ld, sr[2 * m - 2], si[2 * m - 2], sr[2 * m - 1],
                          si[2 * m - 1], V.at(1, m));
        double alpha = V(1, m);
        qel_lapack_dlarfg(3, alpha, V.at(2, m), 1, V(1, m));
      } else {
        chase(m, k);
      }
    }
    if (bmp22) {
      const Int k = krcol + 3 * mbot;
      if (k == ktop - 1) {
        qel_lapack_dlaqr1(2, H.at(k + 1, k + 1), H.ld, sr[2 * m22 - 2], si[2 * m22 - 2], sr[2 * m22 - 1],
                          si[2 * m22 - 1], V.at(1, m22));
        double beta = V(1, m22);
        qel_lapack_dlarfg(2, beta, V.at(2, m22), 1, V(1, m22));
      } else {
        double beta = H(k + 1, k);
        V(2, m22) = H(k + 2, k);
        qel_lapack_dlarfg(2, beta, V.at(2, m22), 1, V(1, m22));
        H(k + 1, k) = beta;
        H(k + 2, k) = 0.0;
      }
    }
    // From the left, in place.
    const Int jbot = accum ? std::min(ndcol, kbot) : wantt ? n : kbot;
    for (Int j = std::max(ktop, krcol); j <= jbot; ++j) {
      const Int mend = std::min(mbot, (j - krcol + 2) / 3);
      for (Int m = mtop; m <= mend; ++m) {
        const Int k = krcol + 3 * (m - 1);
        const double refsum = V(1, m) * ((V(2, m) * H(k + 2, j) + H(k + 1, j)) + V(3, m) * H(k + 3, j));
        H(k + 1, j) -= refsum;
        H(k + 2, j) -= refsum * V(2, m);
        H(k + 3, j) -= refsum * V(3, m);
      }
    }
    if (bmp22) {
      const Int k = krcol + 3 * (m22 - 1);
      for (Int j = std::max(k + 1, ktop); j <= jbot; ++j) {
        const double refsum = V(1, m22) * (V(2, m22) * H(k + 2, j) + H(k + 1, j));
        H(k + 1, j) -= refsum;
        H(k + 2, j) -= refsum * V(2, m22);
      }
    }
    // From the right, through the kernels.
    const Int jtop = accum ? std::max(ktop, incol) : wantt ? 1 : ktop;
    const Int urow = std::max<Int>(1, ktop - incol);
    for (Int m = mtop; m <= mbot; ++m) {
      if (!nonzero(V(1, m))) continue;
      const Int k = krcol + 3 * (m - 1);
      qel_lapack_xdrefl3(std::min(kbot, k + 3) - jtop + 1, H.at(jtop, k + 1), 1, H.at(jtop, k + 2), 1,
                         H.at(jtop, k + 3), 1, V(1, m), V(2, m), V(3, m));
      if (accum) {
        const Int kms = k - incol;
        qel_lapack_xdrefl3(kdu - urow + 1, U.at(urow, kms + 1), 1, U.at(urow, kms + 2), 1,
                           U.at(urow, kms + 3), 1, V(1, m), V(2, m), V(3, m));
      } else if (wantz) {
        qel_lapack_xdrefl3(ihiz - iloz + 1, Z.at(iloz, k + 1), 1, Z.at(iloz, k + 2), 1, Z.at(iloz, k + 3), 1,
                           V(1, m), V(2, m), V(3, m));
      }
    }
    if (bmp22 && nonzero(V(1, m22))) {
      const Int k = krcol + 3 * (m22 - 1);
      qel_lapack_xdrefl2(std::min(kbot, k + 3) - jtop + 1, H.at(jtop, k + 1), 1, H.at(jtop, k + 2), 1,
                         V(1, m22), V(2, m22));
      if (accum) {
        const Int kms = k - incol;
        qel_lapack_xdrefl2(kdu - urow + 1, U.at(urow, kms + 1), 1, U.at(urow, kms + 2), 1, V(1, m22),
                           V(2, m22));
      } else if (wantz) {
        qel_lapack_xdrefl2(ihiz - iloz + 1, Z.at(iloz, k + 1), 1, Z.at(iloz, k + 2), 1, V(1, m22), V(2, m22));
      }
    }
    // Vigilant deflation check.
    const Int mstart = mtop + (krcol + 3 * (mtop - 1) < ktop ? 1 : 0);
    const Int mend = mbot + (bmp22 ? 1 : 0) + (krcol == kbot - 2 ? 1 : 0);
    for (Int m = mstart; m <= mend; ++m) vigilant(std::min(kbot - 1, krcol + 3 * (m - 1)));
    // Fill in the last row of each bulge.
    const Int mfill = std::min(nbmps, (kbot - krcol - 1) / 3);
    for (Int m = mtop; m <= mfill; ++m) {
      const Int k = krcol + 3 * (m - 1);
      const double refsum = (V(1, m) * V(3, m)) * H(k + 4, k + 3);
      H(k + 4, k + 1) = -refsum;
      H(k + 4, k + 2) = -refsum * V(2, m);
      H(k + 4, k + 3) -= refsum * V(3, m);
    }
  }

  /// M(rows, cols of the slab) := M * U by the general multiply, for H's or Z's rows first..last.
  void right_general(MatrixView<double> M, Int first, Int last, Int col, Int k1, Int nu) {
    for (Int jrow = first; jrow <= last; jrow += nv) {
      const Int jlen = std::min(nv, last - jrow + 1);
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, jlen, nu, nu, 1.0, M.at(jrow, col), M.ld, U.at(k1, k1), U.ld,
                     0.0, WV.data, WV.ld);
      qel_lapack_dlacpy('A', jlen, nu, WV.data, WV.ld, M.at(jrow, col), M.ld);
    }
  }

  /// The same with the two triangular blocks of U multiplied as triangles.
  void right_blocked(MatrixView<double> M, Int first, Int last, Int incol, Int i2, Int i4, Int j2, Int j4,
                     Int kzs, Int knz) {
    for (Int jrow = first; jrow <= last; jrow += nv) {
      const Int jlen = std::min(nv, last - jrow + 1);
      qel_lapack_dlacpy('A', jlen, knz, M.at(jrow, incol + 1 + j2), M.ld, WV.at(1, kzs + 1), WV.ld);
      qel_lapack_dlaset('A', jlen, kzs, 0.0, 0.0, WV.data, WV.ld);
      qel_blas_dtrmm(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, jlen, knz, 1.0,
                     U.at(j2 + 1, kzs + 1), U.ld, WV.at(1, kzs + 1), WV.ld);
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, jlen, i2, j2, 1.0, M.at(jrow, incol + 1), M.ld, U.data, U.ld,
                     1.0, WV.data, WV.ld);
      qel_lapack_dlacpy('A', jlen, j2, M.at(jrow, incol + 1), M.ld, WV.at(1, i2 + 1), WV.ld);
      qel_blas_dtrmm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::NonUnit, jlen, i4 - i2, 1.0,
                     U.at(1, i2 + 1), U.ld, WV.at(1, i2 + 1), WV.ld);
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, jlen, i4 - i2, j4 - j2, 1.0, M.at(jrow, incol + 1 + j2), M.ld,
                     U.at(j2 + 1, i2 + 1), U.ld, 1.0, WV.at(1, i2 + 1), WV.ld);
      qel_lapack_dlacpy('A', jlen, kdu, WV.data, WV.ld, M.at(jrow, incol + 1), M.ld);
    }
  }

  void far_update(Int incol, Int ndcol) {
    const Int jtop = wantt ? 1 : ktop, jbot = wantt ? n : kbot;
    const Int vlast = std::max(ktop, incol) - 1;
    if (blk22 && incol >= ktop && ndcol <= kbot && ns > 2) {
      const Int i2 = (kdu + 1) / 2, i4 = kdu, j2 = i4 - i2, j4 = kdu;
      const Int kzs = (j4 - j2) - (ns + 1), knz = ns + 1;
      for (Int jcol = ndcol + 1; jcol <= jbot; jcol += nh) {
        const Int jlen = std::min(nh, jbot - jcol + 1);
        qel_lapack_dlacpy('A', knz, jlen, H.at(incol + 1 + j2, jcol), H.ld, WH.at(kzs + 1, 1), WH.ld);
        qel_lapack_dlaset('A', kzs, jlen, 0.0, 0.0, WH.data, WH.ld);
        qel_blas_dtrmm(Side::Left, Uplo::Upper, Op::Trans, Diag::NonUnit, knz, jlen, 1.0,
                       U.at(j2 + 1, kzs + 1), U.ld, WH.at(kzs + 1, 1), WH.ld);
        qel_blas_dgemm(Op::Trans, Op::NoTrans, i2, jlen, j2, 1.0, U.data, U.ld, H.at(incol + 1, jcol), H.ld,
                       1.0, WH.data, WH.ld);
        qel_lapack_dlacpy('A', j2, jlen, H.at(incol + 1, jcol), H.ld, WH.at(i2 + 1, 1), WH.ld);
        qel_blas_dtrmm(Side::Left, Uplo::Lower, Op::Trans, Diag::NonUnit, j2, jlen, 1.0, U.at(1, i2 + 1),
                       U.ld, WH.at(i2 + 1, 1), WH.ld);
        qel_blas_dgemm(Op::Trans, Op::NoTrans, i4 - i2, jlen, j4 - j2, 1.0, U.at(j2 + 1, i2 + 1), U.ld,
                       H.at(incol + 1 + j2, jcol), H.ld, 1.0, WH.at(i2 + 1, 1), WH.ld);
        qel_lapack_dlacpy('A', kdu, jlen, WH.data, WH.ld, H.at(incol + 1, jcol), H.ld);
      }
      right_blocked(H, jtop, vlast, incol, i2, i4, j2, j4, kzs, knz);
      if (wantz) right_blocked(Z, iloz, ihiz, incol, i2, i4, j2, j4, kzs, knz);
      return;
    }
    const Int k1 = std::max<Int>(1, ktop - incol);
    const Int nu = (kdu - std::max<Int>(0, ndcol - kbot)) - k1 + 1;
    for (Int jcol = std::min(ndcol, kbot) + 1; jcol <= jbot; jcol += nh) {
      const Int jlen = std::min(nh, jbot - jcol + 1);
      qel_blas_dgemm(Op::Trans, Op::NoTrans, nu, jlen, nu, 1.0, U.at(k1, k1), U.ld, H.at(incol + k1, jcol),
                     H.ld, 0.0, WH.data, WH.ld);
      qel_lapack_dlacpy('A', nu, jlen, WH.data, WH.ld, H.at(incol + k1, jcol), H.ld);
    }
    right_general(H, jtop, vlast, incol + k1, k1, nu);
    if (wantz) right_general(Z, iloz, ihiz, incol + k1, k1, nu);
  }
};

}  // namespace

void qel_lapack_dlaqr1(Int n, const double* h, Int ldh, double sr1, double si1, double sr2, double si2,
                       double* v) {
  const MatrixView<const double> H{h, ldh};
  if (n == 2) {
    const double s = std::fabs(si2) + std::fabs(H(1, 1) - sr2) + std::fabs(H(2, 1));
    if (!nonzero(s)) {
      v[0] = v[1] = 0.0;
      return;
    }
    const double h21s = H(2, 1) / s;
    v[0] = ((H(1, 1) - sr2) / s) * (H(1, 1) - sr1) - (si2 / s) * si1 + H(1, 2) * h21s;
    v[1] = (((H(1, 1) - sr1) - sr2) + H(2, 2)) * h21s;
    return;
  }
  const double s = std::fabs(si2) + std::fabs(H(1, 1) - sr2) + std::fabs(H(2, 1)) + std::fabs(H(3, 1));
  if (!nonzero(s)) {
    v[0] = v[1] = v[2] = 0.0;
    return;
  }
  const double h21s = H(2, 1) / s, h31s = H(3, 1) / s;
  v[0] = ((H(1, 1) - sr2) / s) * (H(1, 1) - sr1) - (si2 / s) * si1 + H(1, 2) * h21s + H(1, 3) * h31s;
  v[1] = (((H(1, 1) - sr1) - sr2) + H(2, 2)) * h21s + H(2, 3) * h31s;
  v[2] = H(3, 2) * h21s + (((H(1, 1) - sr1) - sr2) + H(3, 3)) * h31s;
}

void qel_lapack_dlaqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, double* sr,
                       double* si, double* h, Int ldh, Int iloz, Int ihiz, double* z, Int ldz, double* v,
                       Int ldv, double* u, Int ldu, Int nv, double* wv, Int ldwv, Int nh, double* wh,
                       Int ldwh) {
  if (nshfts < 2 || ktop >= kbot) return;
  // Give every bulge a real pair or a conjugate pair.
  for (Int i = 1; i <= nshfts - 2; i += 2) {
    if (si[i - 1] < -si[i] || si[i - 1] > -si[i]) {
      const double r = sr[i - 1], t = si[i - 1];
      sr[i - 1] = sr[i], si[i - 1] = si[i];
      sr[i] = sr[i + 1], si[i] = si[i + 1];
      sr[i + 1] = r, si[i + 1] = t;
    }
  }
  const Int ns = nshfts - nshfts % 2, nbmps = ns / 2, kdu = 6 * nbmps - 3;
  const bool accum = kacc22 == 1 || kacc22 == 2;
  double safmin = qel_lapack_dlamch('S'), safmax = 1.0 / safmin;
  qel_lapack_dlabad(safmin, safmax);
  const double ulp = qel_lapack_dlamch('P');
  Sweep s{wantt,      wantz,      accum,    ns > 2 && kacc22 == 2,
          n,          ktop,       kbot,     ns,
          nbmps,      kdu,        sr,       si,
          {h, ldh},   {z, ldz},   {v, ldv}, {u, ldu},
          {wv, ldwv}, {wh, ldwh}, iloz,     ihiz,
          nv,         nh,         ulp,      safmin * (static_cast<double>(n) / ulp)};
  if (ktop + 2 <= kbot) s.H(ktop + 2, ktop) = 0.0;
  for (Int incol = ktop + 2 - 3 * nbmps; incol <= kbot - 2; incol += 3 * nbmps - 2) {
    const Int ndcol = incol + kdu;
    if (accum) qel_lapack_dlaset('A', kdu, kdu, 0.0, 1.0, u, ldu);
    const Int last = std::min(incol + 3 * nbmps - 3, kbot - 2);
    for (Int krcol = incol; krcol <= last; ++krcol) s.chain_step(incol, ndcol, krcol);
    if (accum) s.far_update(incol, ndcol);
  }
}

}  // namespace qel
