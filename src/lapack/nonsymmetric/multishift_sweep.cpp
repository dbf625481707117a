// The multishift small-bulge sweep, real and complex. Each chain step builds one order-3 reflector
// per bulge (an order-2 one for a bulge cut short at the bottom), applies them from the left in
// place and from the right through the CPU type's kernels, checks every bulge's subdiagonal for a
// negligible entry, and fills in the row under each bulge. With accumulation, the far parts of H
// and Z are updated once per chunk of chain steps by multiplies with the accumulated U.
//
// The zero tests below are `zero_or_nan`, so a NaN counts as zero in every test; a complex value
// is zero when both parts are. Sizes are |x| for real data and |Re| + |Im| for complex data; the
// reflectors are I - tau w w^H, which for real data is I - tau w w^T.
#include "lapack/nonsymmetric/multishift_sweep.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/bulge_reflectors.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/pivot.h"
#include "lapack/nonsymmetric/spectrum.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/reflector.h"

namespace qel {

namespace {

using orth::op_c;

// These overloads fix unit stride, so x, y and z must be adjacent-row column pointers, and they
// let the template reach the real or complex kernel by argument type.
void refl3(Int n, double* x, double* y, double* z, double tau, double w2, double w3) {
  qel_lapack_xdrefl3(n, x, 1, y, 1, z, 1, tau, w2, w3);
}
void refl3(Int n, zcomplex* x, zcomplex* y, zcomplex* z, zcomplex tau, zcomplex w2, zcomplex w3) {
  qel_lapack_xzrefl3(n, x, 1, y, 1, z, 1, tau, w2, w3);
}
void refl2(Int n, double* x, double* y, double tau, double w2) { qel_lapack_xdrefl2(n, x, 1, y, 1, tau, w2); }
void refl2(Int n, zcomplex* x, zcomplex* y, zcomplex tau, zcomplex w2) {
  qel_lapack_xzrefl2(n, x, 1, y, 1, tau, w2);
}

/// The first column of the two-shift polynomial with shifts i and i+1 (0-based) of s.
void laqr1(Int n, const double* h, Int ldh, Spectrum<double> s, Int i, double* v) {
  qel_lapack_dlaqr1(n, h, ldh, s.re[i], s.im[i], s.re[i + 1], s.im[i + 1], v);
}
void laqr1(Int n, const zcomplex* h, Int ldh, Spectrum<zcomplex> s, Int i, zcomplex* v) {
  qel_lapack_zlaqr1(n, h, ldh, s.w[i], s.w[i + 1], v);
}

/// The sweep's fixed sizes, constants and workspaces.
template <Scalar T>
struct Sweep {
  // accum postpones the far parts of H and all of Z to far_update; blk22 also lets that update use
  // the zero and triangular blocks of U.
  bool wantt, wantz, accum, blk22;
  Int n, ktop, kbot, ns, nbmps, kdu;
  Spectrum<T> shifts;
  // Views are 1-based. Column m of V holds bulge m's reflector as tau, w2, w3, with w1 = 1
  // implied. Row and column i of U stand for row and column incol + i of H.
  MatrixView<T> H, Z, V, U, WV, WH;
  Int iloz, ihiz, nv, nh;
  double ulp, smlnum;

  /// The reflector of bulge m at k, chased down one column, or refreshed when it collapsed.
  void chase(Int m, Int k) {
    // Works on copies: H must stay as it was until the choice below is made, because the
    // replacement reflector is applied to the original column k.
    T beta = H(k + 1, k);
    V(2, m) = H(k + 2, k);
    V(3, m) = H(k + 3, k);
    larfg(3, beta, V.at(2, m), 1, V(1, m));
    // The reflector is kept if tau is nonzero and either it reaches row k+3 or that row has
    // nothing left in columns k+1 and k+2. Otherwise the bulge has collapsed and a restart is
    // tried.
    const bool stands =
        !zero_or_nan(V(1, m)) &&
        (!zero_or_nan(V(3, m)) || (zero_or_nan(H(k + 3, k + 1)) && zero_or_nan(H(k + 3, k + 2))));
    if (!stands) {
      T vt[3];
      // Restarts the bulge from the 3x3 block at k+1 with its own two shifts, as when a bulge
      // enters at ktop.
      laqr1(3, H.at(k + 1, k + 1), H.ld, shifts, 2 * m - 2, vt);
      const double sigma = abs1(vt[0]) + abs1(vt[1]) + abs1(vt[2]);
      if (!zero_or_nan(sigma))
        vt[0] = over(vt[0], sigma), vt[1] = over(vt[1], sigma), vt[2] = over(vt[2], sigma);
      // The new reflector would spread H(k+1, k) into rows k+2 and k+3, so it is taken only if
      // that fill is negligible. With vt = (0.5, 0.3, 0.2), diagonal sizes summing to 6 and H(k+1,
      // k) = 1e-17, lhs is 5e-18 and rhs about 6.7e-16, so it is taken.
      const double lhs = abs1(H(k + 1, k)) * (abs1(vt[1]) + abs1(vt[2]));
      const double rhs = ulp * abs1(vt[0]) * (abs1(H(k, k)) + abs1(H(k + 1, k + 1)) + abs1(H(k + 2, k + 2)));
      if (!(lhs > rhs)) {
        T alpha = vt[0], tau{};
        larfg(3, alpha, vt + 1, 1, tau);
        // Only the first entry of the transformed column is computed; the two below are the fill
        // just found negligible and are set to zero.
        const T refsum = conj(tau) * ((conj(vt[1]) * H(k + 2, k) + H(k + 1, k)) + conj(vt[2]) * H(k + 3, k));
        H(k + 1, k) -= refsum;
        H(k + 2, k) = T{};
        H(k + 3, k) = T{};
        V(1, m) = tau, V(2, m) = vt[1], V(3, m) = vt[2];
        return;
      }
      // With no tail to eliminate, a zero tau makes this bulge the identity for the step, and
      // column k of H is left alone. If there is a tail, the first reflector is used after all.
      if (zero_or_nan(V(2, m)) && zero_or_nan(V(3, m))) {
        V(1, m) = T{};
        return;
      }
    }
    // Column k after the reflector is known to be (beta, 0, 0), so it is stored here and the left
    // update starts at column k+1.
    H(k + 1, k) = beta;
    H(k + 2, k) = T{};
    H(k + 3, k) = T{};
  }

  /// Sets H(k+1, k) to zero when it is negligible by the two-sided test.
  void vigilant(Int k) {
    if (zero_or_nan(H(k + 1, k))) return;
    // If both neighbouring diagonals are zero, the scale comes from nearby entries instead; the
    // guards keep those reads inside ktop..kbot.
    double tst1 = abs1(H(k, k)) + abs1(H(k + 1, k + 1));
    if (zero_or_nan(tst1)) {
      if (k >= ktop + 1) tst1 += abs1(H(k, k - 1));
      if (k >= ktop + 2) tst1 += abs1(H(k, k - 2));
      if (k >= ktop + 3) tst1 += abs1(H(k, k - 3));
      if (k <= kbot - 2) tst1 += abs1(H(k + 2, k + 1));
      if (k <= kbot - 3) tst1 += abs1(H(k + 3, k + 1));
      if (k <= kbot - 4) tst1 += abs1(H(k + 4, k + 1));
    }
    // The first test compares with the diagonal alone. Passing it is not enough, since a large
    // superdiagonal can make a tiny subdiagonal matter.
    if (abs1(H(k + 1, k)) > std::max(ulp * tst1, smlnum)) return;
    const double sub = abs1(H(k + 1, k)), sup = abs1(H(k, k + 1));
    const double h12 = std::max(sub, sup), h21 = std::min(sub, sup);
    const double dkk = abs1(H(k + 1, k + 1)), diff = abs1(H(k, k) - H(k + 1, k + 1));
    const double h11 = std::max(dkk, diff), h22 = std::min(dkk, diff);
    // The second test weighs the product of the off-diagonals against the diagonal and its gap;
    // dividing by scl first keeps h12 / scl and h11 / scl at most 1. With diagonals 2 and 1 and
    // sub = 1e-17, sup = 1e3 gives about 1e-17 against 2.2e-19, so the entry stays; sup = 1e-3
    // gives about 1e-20 against 2.2e-16, so it goes.
    const double scl = h12 + h11;
    const double tst2 = h22 * (h11 / scl);
    if (zero_or_nan(tst2) || !(h21 * (h12 / scl) > std::max(ulp * tst2, smlnum))) H(k + 1, k) = T{};
  }

  // Moves every active bulge down one column. Bulge m sits at k = krcol + 3(m - 1) and acts on
  // rows k+1..k+3, so the reflectors of one step touch disjoint rows, and all left updates can be
  // finished before the right ones.
  void chain_step(Int incol, Int ndcol, Int krcol) {
    // Bulges below mtop have not reached k = ktop - 1 yet, and those past mbot lack three rows
    // above kbot. With ktop = 10 and krcol = 6, mtop is 5 / 3 + 1 = 2, whose k is 9, so bulge 2
    // enters in this step.
    const Int mtop = std::max<Int>(1, (ktop - krcol + 1) / 3 + 1);
    const Int mbot = std::min(nbmps, (kbot - krcol) / 3);
    const Int m22 = mbot + 1;
    // True when the next bulge has k = kbot - 2 and thus only rows kbot - 1 and kbot. With kbot =
    // 20, krcol = 12 and nbmps = 3, mbot is 2 and bulge 3 has k = 18.
    const bool bmp22 = mbot < nbmps && krcol + 3 * mbot == kbot - 2;
    // The reflectors.
    for (Int m = mtop; m <= mbot; ++m) {
      const Int k = krcol + 3 * (m - 1);
      // An entering bulge has no column k inside the block, so its reflector comes from the shift
      // polynomial, and the resulting alpha is not stored in H.
      if (k == ktop - 1) {
        laqr1(3, H.at(ktop, ktop), H.ld, shifts, 2 * m - 2, V.at(1, m));
        T alpha = V(1, m);
        larfg(3, alpha, V.at(2, m), 1, V(1, m));
      } else {
        chase(m, k);
      }
    }
    if (bmp22) {
      const Int k = krcol + 3 * mbot;
      if (k == ktop - 1) {
        laqr1(2, H.at(k + 1, k + 1), H.ld, shifts, 2 * m22 - 2, V.at(1, m22));
        T beta = V(1, m22);
        larfg(2, beta, V.at(2, m22), 1, V(1, m22));
      } else {
        T beta = H(k + 1, k);
        V(2, m22) = H(k + 2, k);
        larfg(2, beta, V.at(2, m22), 1, V(1, m22));
        H(k + 1, k) = beta;
        H(k + 2, k) = T{};
      }
    }
    // From the left, in place.
    const Int jbot = accum ? std::min(ndcol, kbot) : wantt ? n : kbot;
    for (Int j = std::max(ktop, krcol); j <= jbot; ++j) {
      // Limits column j to bulges with k < j, as column k itself was set when the reflector was
      // built. With krcol = 10, column 13 gives mend = 1 and column 14 gives 2, since bulge 2 has
      // k = 13.
      const Int mend = std::min(mbot, (j - krcol + 2) / 3);
      for (Int m = mtop; m <= mend; ++m) {
        const Int k = krcol + 3 * (m - 1);
        const T refsum =
            conj(V(1, m)) * ((conj(V(2, m)) * H(k + 2, j) + H(k + 1, j)) + conj(V(3, m)) * H(k + 3, j));
        H(k + 1, j) -= refsum;
        H(k + 2, j) -= refsum * V(2, m);
        H(k + 3, j) -= refsum * V(3, m);
      }
    }
    if (bmp22) {
      const Int k = krcol + 3 * (m22 - 1);
      for (Int j = std::max(k + 1, ktop); j <= jbot; ++j) {
        const T refsum = conj(V(1, m22)) * (conj(V(2, m22)) * H(k + 2, j) + H(k + 1, j));
        H(k + 1, j) -= refsum;
        H(k + 2, j) -= refsum * V(2, m22);
      }
    }
    // From the right, through the kernels.
    const Int jtop = accum ? std::max(ktop, incol) : wantt ? 1 : ktop;
    const Int urow = std::max<Int>(1, ktop - incol);
    for (Int m = mtop; m <= mbot; ++m) {
      if (zero_or_nan(V(1, m))) continue;
      const Int k = krcol + 3 * (m - 1);
      // Stops at row k+3. Row k+4 also changes, but it is handled by the fill-in at the end of the
      // step.
      refl3(std::min(kbot, k + 3) - jtop + 1, H.at(jtop, k + 1), H.at(jtop, k + 2), H.at(jtop, k + 3),
            V(1, m), V(2, m), V(3, m));
      if (accum) {
        // Shifts the column index into the window, so U receives the same column operations as H.
        const Int kms = k - incol;
        refl3(kdu - urow + 1, U.at(urow, kms + 1), U.at(urow, kms + 2), U.at(urow, kms + 3), V(1, m), V(2, m),
              V(3, m));
      } else if (wantz) {
        refl3(ihiz - iloz + 1, Z.at(iloz, k + 1), Z.at(iloz, k + 2), Z.at(iloz, k + 3), V(1, m), V(2, m),
              V(3, m));
      }
    }
    if (bmp22 && !zero_or_nan(V(1, m22))) {
      const Int k = krcol + 3 * (m22 - 1);
      refl2(std::min(kbot, k + 3) - jtop + 1, H.at(jtop, k + 1), H.at(jtop, k + 2), V(1, m22), V(2, m22));
      if (accum) {
        const Int kms = k - incol;
        refl2(kdu - urow + 1, U.at(urow, kms + 1), U.at(urow, kms + 2), V(1, m22), V(2, m22));
      } else if (wantz) {
        refl2(ihiz - iloz + 1, Z.at(iloz, k + 1), Z.at(iloz, k + 2), V(1, m22), V(2, m22));
      }
    }
    // Vigilant deflation check.
    const Int mstart = mtop + (krcol + 3 * (mtop - 1) < ktop ? 1 : 0);
    // The extra one at krcol = kbot - 2 covers the final subdiagonal: there mbot is 0 and mend
    // becomes 2, and the clamp turns k = kbot + 1 into kbot - 1.
    const Int mend = mbot + (bmp22 ? 1 : 0) + (krcol == kbot - 2 ? 1 : 0);
    for (Int m = mstart; m <= mend; ++m) vigilant(std::min(kbot - 1, krcol + 3 * (m - 1)));
    // Fill in the last row of each bulge.
    const Int mfill = std::min(nbmps, (kbot - krcol - 1) / 3);
    for (Int m = mtop; m <= mfill; ++m) {
      const Int k = krcol + 3 * (m - 1);
      // Row k+4 was (0, 0, h) in these columns, so one product gives the whole right update. With
      // tau = 1, w = (1, 0, 1) and h = 4 it becomes (-4, 0, 0). It must follow the deflation
      // check: if that has just zeroed h, the fill is zero too. The next step reads this row as
      // the bulge's tail.
      const T refsum = (V(1, m) * V(3, m)) * H(k + 4, k + 3);
      H(k + 4, k + 1) = -refsum;
      H(k + 4, k + 2) = -refsum * conj(V(2, m));
      H(k + 4, k + 3) -= refsum * conj(V(3, m));
    }
  }

  /// M(rows, cols of the slab) := M * U by the general multiply, for H's or Z's rows first..last.
  void right_general(MatrixView<T> M, Int first, Int last, Int col, Int k1, Int nu) {
    // Goes in strips of nv rows because the product needs a separate target; WV must hold nv rows
    // by nu columns.
    for (Int jrow = first; jrow <= last; jrow += nv) {
      const Int jlen = std::min(nv, last - jrow + 1);
      orth::gemm(Op::NoTrans, Op::NoTrans, jlen, nu, nu, orth::one<T>, M.at(jrow, col), M.ld, U.at(k1, k1),
                 U.ld, orth::zero<T>, WV.data, WV.ld);
      lacpy(Region::Full, jlen, nu, WV.data, WV.ld, M.at(jrow, col), M.ld);
    }
  }

  /// The same with the two triangular blocks of U multiplied as triangles.
  void right_blocked(MatrixView<T> M, Int first, Int last, Int incol, Int i2, Int i4, Int j2, Int j4, Int kzs,
                     Int knz) {
    const T one = orth::one<T>;
    for (Int jrow = first; jrow <= last; jrow += nv) {
      const Int jlen = std::min(nv, last - jrow + 1);
      // First half of the result, columns 1..i2: the right part of M times the upper triangle of
      // U, then the left part times U's leading j2 x i2 block.
      lacpy(Region::Full, jlen, knz, M.at(jrow, incol + 1 + j2), M.ld, WV.at(1, kzs + 1), WV.ld);
      // The first kzs columns of U's lower left block are taken as zero, so these start at zero
      // and the multiply below adds into them.
      laset(Region::Full, jlen, kzs, T{}, T{}, WV.data, WV.ld);
      orth::trmm(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, jlen, knz, one, U.at(j2 + 1, kzs + 1),
                 U.ld, WV.at(1, kzs + 1), WV.ld);
      orth::gemm(Op::NoTrans, Op::NoTrans, jlen, i2, j2, one, M.at(jrow, incol + 1), M.ld, U.data, U.ld, one,
                 WV.data, WV.ld);
      // Second half, columns i2+1..kdu: the left part of M times the lower triangle, plus the
      // right part times U's trailing block. M is overwritten only after both halves, as each
      // reads all of it.
      lacpy(Region::Full, jlen, j2, M.at(jrow, incol + 1), M.ld, WV.at(1, i2 + 1), WV.ld);
      orth::trmm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::NonUnit, jlen, i4 - i2, one, U.at(1, i2 + 1),
                 U.ld, WV.at(1, i2 + 1), WV.ld);
      orth::gemm(Op::NoTrans, Op::NoTrans, jlen, i4 - i2, j4 - j2, one, M.at(jrow, incol + 1 + j2), M.ld,
                 U.at(j2 + 1, i2 + 1), U.ld, one, WV.at(1, i2 + 1), WV.ld);
      lacpy(Region::Full, jlen, kdu, WV.data, WV.ld, M.at(jrow, incol + 1), M.ld);
    }
  }

  // Applies the chunk's U to what chain_step left out: U^H to the columns right of the window, U
  // to the rows above it and to Z. It must run before the next chunk, which resets U.
  void far_update(Int incol, Int ndcol) {
    const T one = orth::one<T>;
    const Int jtop = wantt ? 1 : ktop, jbot = wantt ? n : kbot;
    const Int vlast = std::max(ktop, incol) - 1;
    // The block layout is used only when the whole window lies inside ktop..kbot; a window cut at
    // either end takes the general path.
    if (blk22 && incol >= ktop && ndcol <= kbot && ns > 2) {
      // Splits U into 2x2 blocks. With ns = 8 and kdu = 21: i2 = 11, j2 = 10, knz = 9 and kzs = 2,
      // so the lower left 11 x 11 block has two zero columns and then a 9 x 9 upper triangle.
      const Int i2 = (kdu + 1) / 2, i4 = kdu, j2 = i4 - i2, j4 = kdu;
      const Int kzs = (j4 - j2) - (ns + 1), knz = ns + 1;
      for (Int jcol = ndcol + 1; jcol <= jbot; jcol += nh) {
        const Int jlen = std::min(nh, jbot - jcol + 1);
        // The mirror of right_blocked: rows 1..i2 of WH are built first, then rows i2+1..kdu, and
        // H is replaced only when both are done.
        lacpy(Region::Full, knz, jlen, H.at(incol + 1 + j2, jcol), H.ld, WH.at(kzs + 1, 1), WH.ld);
        laset(Region::Full, kzs, jlen, T{}, T{}, WH.data, WH.ld);
        orth::trmm(Side::Left, Uplo::Upper, op_c<T>, Diag::NonUnit, knz, jlen, one, U.at(j2 + 1, kzs + 1),
                   U.ld, WH.at(kzs + 1, 1), WH.ld);
        orth::gemm(op_c<T>, Op::NoTrans, i2, jlen, j2, one, U.data, U.ld, H.at(incol + 1, jcol), H.ld, one,
                   WH.data, WH.ld);
        lacpy(Region::Full, j2, jlen, H.at(incol + 1, jcol), H.ld, WH.at(i2 + 1, 1), WH.ld);
        orth::trmm(Side::Left, Uplo::Lower, op_c<T>, Diag::NonUnit, j2, jlen, one, U.at(1, i2 + 1), U.ld,
                   WH.at(i2 + 1, 1), WH.ld);
        orth::gemm(op_c<T>, Op::NoTrans, i4 - i2, jlen, j4 - j2, one, U.at(j2 + 1, i2 + 1), U.ld,
                   H.at(incol + 1 + j2, jcol), H.ld, one, WH.at(i2 + 1, 1), WH.ld);
        lacpy(Region::Full, kdu, jlen, WH.data, WH.ld, H.at(incol + 1, jcol), H.ld);
      }
      right_blocked(H, jtop, vlast, incol, i2, i4, j2, j4, kzs, knz);
      if (wantz) right_blocked(Z, iloz, ihiz, incol, i2, i4, j2, j4, kzs, knz);
      return;
    }
    // Trims U to the rows inside ktop..kbot. With kdu = 9, incol = -3, ktop = 1 and ndcol = 6 <=
    // kbot, k1 is 4 and nu is 6, so rows 1..6 of H are updated.
    const Int k1 = std::max<Int>(1, ktop - incol);
    const Int nu = (kdu - std::max<Int>(0, ndcol - kbot)) - k1 + 1;
    for (Int jcol = std::min(ndcol, kbot) + 1; jcol <= jbot; jcol += nh) {
      const Int jlen = std::min(nh, jbot - jcol + 1);
      orth::gemm(op_c<T>, Op::NoTrans, nu, jlen, nu, one, U.at(k1, k1), U.ld, H.at(incol + k1, jcol), H.ld,
                 orth::zero<T>, WH.data, WH.ld);
      lacpy(Region::Full, nu, jlen, WH.data, WH.ld, H.at(incol + k1, jcol), H.ld);
    }
    right_general(H, jtop, vlast, incol + k1, k1, nu);
    if (wantz) right_general(Z, iloz, ihiz, incol + k1, k1, nu);
  }
};

// Shared driver for both scalar types: prepares the shifts, then runs the chain from above ktop to
// below kbot in chunks. Fewer than two shifts or a block of one row leaves everything untouched.
template <Scalar T>
void laqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, Spectrum<T> s, T* h,
           Int ldh, Int iloz, Int ihiz, T* z, Int ldz, T* v, Int ldv, T* u, Int ldu, Int nv, T* wv, Int ldwv,
           Int nh, T* wh, Int ldwh) {
  if (nshfts < 2 || ktop >= kbot) return;
  if constexpr (!is_complex<T>) {
    // Give every bulge a real pair or a conjugate pair.
    double* sr = s.re;
    double* si = s.im;
    // Real arithmetic needs each pair to be two reals or a conjugate pair. A mismatched first
    // shift is moved behind the next two, in the caller's arrays: imaginary parts (0, 1, -1, 0)
    // become (1, -1, 0, 0). Conjugates must already be adjacent.
    for (Int i = 1; i <= nshfts - 2; i += 2) {
      if (si[i - 1] < -si[i] || si[i - 1] > -si[i]) {
        const double r = sr[i - 1], t = si[i - 1];
        sr[i - 1] = sr[i], si[i - 1] = si[i];
        sr[i] = sr[i + 1], si[i] = si[i + 1];
        sr[i + 1] = r, si[i + 1] = t;
      }
    }
  }
  // An odd last shift is dropped. kdu is the span of one chunk: in its last step the lowest bulge
  // has k = incol + 6 nbmps - 6 and reaches row k+3 = ndcol.
  const Int ns = nshfts - nshfts % 2, nbmps = ns / 2, kdu = 6 * nbmps - 3;
  const bool accum = kacc22 == 1 || kacc22 == 2;
  double safmin = qel_lapack_dlamch('S'), safmax = 1.0 / safmin;
  qel_lapack_dlabad(safmin, safmax);
  const double ulp = qel_lapack_dlamch('P');
  // Positional initialisation: the values must stay in the order of the fields in Sweep.
  Sweep<T> sw{wantt,
              wantz,
              accum,
              ns > 2 && kacc22 == 2,
              n,
              ktop,
              kbot,
              ns,
              nbmps,
              kdu,
              s,
              {h, ldh},
              {z, ldz},
              {v, ldv},
              {u, ldu},
              {wv, ldwv},
              {wh, ldwh},
              iloz,
              ihiz,
              nv,
              nh,
              ulp,
              safmin * (static_cast<double>(n) / ulp)};
  // Entries below the subdiagonal may hold leftovers, and this one is read by the first bulge
  // before any step writes it.
  if (ktop + 2 <= kbot) sw.H(ktop + 2, ktop) = T{};
  // The start puts the last bulge at k = ktop - 1, so it enters in the first step and the others
  // follow every third step. With nbmps = 2 and ktop = 1, incol is -3 and that bulge has k = 0.
  // Each chunk makes up to 3 nbmps - 2 steps, which is also the stride of incol.
  for (Int incol = ktop + 2 - 3 * nbmps; incol <= kbot - 2; incol += 3 * nbmps - 2) {
    const Int ndcol = incol + kdu;
    if (accum) laset(Region::Full, kdu, kdu, T{}, orth::one<T>, u, ldu);
    const Int last = std::min(incol + 3 * nbmps - 3, kbot - 2);
    for (Int krcol = incol; krcol <= last; ++krcol) sw.chain_step(incol, ndcol, krcol);
    if (accum) sw.far_update(incol, ndcol);
  }
}

}  // namespace

// Computes the first column of (H - s1)(H - s2) divided by s; the imaginary part is dropped, which
// is exact for two real or two conjugate shifts. For H = [2 1; 1 3] and both shifts 1, s is 2 and
// v is (1, 1.5), half of the true (2, 3).
void qel_lapack_dlaqr1(Int n, const double* h, Int ldh, double sr1, double si1, double sr2, double si2,
                       double* v) {
  const MatrixView<const double> H{h, ldh};
  if (n == 2) {
    // Dividing by s before multiplying keeps the products in range. A zero s means the first
    // column of H - s2 vanishes, so v is zero.
    const double s = std::fabs(si2) + std::fabs(H(1, 1) - sr2) + std::fabs(H(2, 1));
    if (zero_or_nan(s)) {
      v[0] = v[1] = 0.0;
      return;
    }
    const double h21s = H(2, 1) / s;
    v[0] = ((H(1, 1) - sr2) / s) * (H(1, 1) - sr1) - (si2 / s) * si1 + H(1, 2) * h21s;
    v[1] = (((H(1, 1) - sr1) - sr2) + H(2, 2)) * h21s;
    return;
  }
  const double s = std::fabs(si2) + std::fabs(H(1, 1) - sr2) + std::fabs(H(2, 1)) + std::fabs(H(3, 1));
  if (zero_or_nan(s)) {
    v[0] = v[1] = v[2] = 0.0;
    return;
  }
  const double h21s = H(2, 1) / s, h31s = H(3, 1) / s;
  v[0] = ((H(1, 1) - sr2) / s) * (H(1, 1) - sr1) - (si2 / s) * si1 + H(1, 2) * h21s + H(1, 3) * h31s;
  v[1] = (((H(1, 1) - sr1) - sr2) + H(2, 2)) * h21s + H(2, 3) * h31s;
  v[2] = H(3, 2) * h21s + (((H(1, 1) - sr1) - sr2) + H(3, 3)) * h31s;
}

// Same polynomial in complex arithmetic, so the two shifts need not be conjugates and nothing is
// dropped.
void qel_lapack_zlaqr1(Int n, const zcomplex* h, Int ldh, zcomplex s1, zcomplex s2, zcomplex* v) {
  const MatrixView<const zcomplex> H{h, ldh};
  const zcomplex h11s1 = H(1, 1) - s1, h11s2 = H(1, 1) - s2;
  if (n == 2) {
    const double s = abs1(h11s2) + abs1(H(2, 1));
    if (zero_or_nan(s)) {
      v[0] = v[1] = zcomplex{};
      return;
    }
    const zcomplex h21s = over(H(2, 1), s);
    v[0] = h11s1 * over(h11s2, s) + H(1, 2) * h21s;
    v[1] = (((H(1, 1) - s1) - s2) + H(2, 2)) * h21s;
    return;
  }
  const double s = abs1(h11s2) + abs1(H(2, 1)) + abs1(H(3, 1));
  if (zero_or_nan(s)) {
    v[0] = v[1] = v[2] = zcomplex{};
    return;
  }
  const zcomplex h21s = over(H(2, 1), s), h31s = over(H(3, 1), s);
  v[0] = h11s1 * over(h11s2, s) + H(1, 2) * h21s + H(1, 3) * h31s;
  v[1] = (((H(1, 1) - s1) - s2) + H(2, 2)) * h21s + H(2, 3) * h31s;
  v[2] = (((H(1, 1) - s1) - s2) + H(3, 3)) * h31s + H(3, 2) * h21s;
}

// sr and si may come back reordered by the pairing step.
void qel_lapack_dlaqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, double* sr,
                       double* si, double* h, Int ldh, Int iloz, Int ihiz, double* z, Int ldz, double* v,
                       Int ldv, double* u, Int ldu, Int nv, double* wv, Int ldwv, Int nh, double* wh,
                       Int ldwh) {
  laqr5<double>(wantt, wantz, kacc22, n, ktop, kbot, nshfts, {sr, si}, h, ldh, iloz, ihiz, z, ldz, v, ldv, u,
                ldu, nv, wv, ldwv, nh, wh, ldwh);
}

// Shifts are used two by two in the order given; no pairing step runs for complex data.
void qel_lapack_zlaqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, zcomplex* s,
                       zcomplex* h, Int ldh, Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* v, Int ldv,
                       zcomplex* u, Int ldu, Int nv, zcomplex* wv, Int ldwv, Int nh, zcomplex* wh, Int ldwh) {
  laqr5<zcomplex>(wantt, wantz, kacc22, n, ktop, kbot, nshfts, {s}, h, ldh, iloz, ihiz, z, ldz, v, ldv, u,
                  ldu, nv, wv, ldwv, nh, wh, ldwh);
}

}  // namespace qel
