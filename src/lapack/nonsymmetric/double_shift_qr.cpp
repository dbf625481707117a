// Double-shift QR of small real Hessenberg matrices, and the 2 x 2 standard form.
#include "lapack/nonsymmetric/double_shift_qr.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/orthogonal/reflector.h"

namespace qel {

namespace {

/// |x| with the sign of y, a zero y of either sign counting as positive.
double sign(double x, double y) { return y >= 0.0 ? std::fabs(x) : -std::fabs(x); }

constexpr int max_sweeps = 30;  // counter 0..30: 31 sweeps per split-off block
constexpr double dat1 = 0.75, dat2 = -0.4375;

/// The bounds and constants of one call.
struct Iteration {
  bool wantt, wantz;
  Int n, ilo, ihi;
  MatrixView<double> H, Z;
  Int iloz, ihiz;
  double smlnum, ulp;
  // The rows and columns that a reflection updates: 1..n for the full Schur form, only the active
  // block l..i when just eigenvalues are wanted. Must be set before a sweep.
  Int i1 = 0, i2 = 0;

  /// The row K in L+1..I of the first negligible subdiagonal from the bottom, or L.
  Int negligible_subdiagonal(Int l, Int i) const {
    for (Int k = i; k >= l + 1; --k) {
      const double sub = std::fabs(H(k, k - 1));
      if (sub <= smlnum) return k;
      double tst = std::fabs(H(k - 1, k - 1)) + std::fabs(H(k, k));
      // Two zero diagonal entries give no size to compare with, so the neighbouring subdiagonals
      // stand in, as far as they lie within ilo..ihi.
      if (tst == 0.0) {
        if (k - 2 >= ilo) tst += std::fabs(H(k - 1, k - 2));
        if (k + 1 <= ihi) tst += std::fabs(H(k + 1, k));
      }
      // Being small beside the diagonal is not enough; the product with the superdiagonal entry
      // must be small too. With sub = 1e-17, sup = 1e6, diagonal 1, 2 and ulp about 2.2e-16 the
      // first test passes, but the second compares 1e-17 with about 4e-22 and keeps the entry.
      if (sub <= ulp * tst) {
        const double sup = std::fabs(H(k - 1, k));
        const double ab = std::max(sub, sup), ba = std::min(sub, sup);
        const double dkk = std::fabs(H(k, k)), diff = std::fabs(H(k - 1, k - 1) - H(k, k));
        const double aa = std::max(dkk, diff), bb = std::min(dkk, diff);
        const double s = aa + ab;
        if (ba * (ab / s) <= std::max(smlnum, ulp * (bb * (aa / s)))) return k;
      }
    }
    return l;
  }

  /// The two shifts from the trailing 2 x 2 block of rows i-1..i, or the exceptional block.
  void shifts(Int i, int its, double& rt1r, double& rt1i, double& rt2r, double& rt2i) const {
    double h11, h12, h21, h22;
    // Exceptional shifts replace the usual ones at these two counts to break a stalled iteration.
    // H(i-1, i-2) exists because a block of one or two rows has split off before this call.
    if (its == 10 || its == 20) {
      const double s = std::fabs(H(i, i - 1)) + std::fabs(H(i - 1, i - 2));
      h11 = dat1 * s + H(i, i);
      h12 = dat2 * s;
      h21 = s;
      h22 = h11;
    } else {
      h11 = H(i - 1, i - 1), h21 = H(i, i - 1), h12 = H(i - 1, i), h22 = H(i, i);
    }
    const double s = std::fabs(h11) + std::fabs(h21) + std::fabs(h12) + std::fabs(h22);
    if (s == 0.0) {
      rt1r = rt1i = rt2r = rt2i = 0.0;
      return;
    }
    h11 /= s, h21 /= s, h12 /= s, h22 /= s;
    // The eigenvalues of the scaled block are tr +- sqrt(-det), det being the determinant after
    // subtracting tr from the diagonal. A negative det means two real ones.
    const double tr = (h11 + h22) * 0.5;
    const double det = (h11 - tr) * (h22 - tr) - h12 * h21;
    const double rtdisc = std::sqrt(std::fabs(det));
    if (det >= 0.0) {
      rt1r = tr * s, rt2r = rt1r, rt1i = rtdisc * s, rt2i = -rt1i;
    } else {
      // Both shifts take the real eigenvalue nearer h22. For the block (5, 2; 2, 2), before
      // scaling, the eigenvalues are 6 and 1, so both shifts are 1.
      rt1r = std::fabs(tr + rtdisc - h22) <= std::fabs(tr - rtdisc - h22) ? tr + rtdisc : tr - rtdisc;
      rt1r *= s;
      rt2r = rt1r, rt1i = rt2i = 0.0;
    }
  }

  /// The row m where the bulge starts, and the first column of the double-shift polynomial in v.
  Int bulge_start(Int l, Int i, double rt1r, double rt1i, double rt2r, double rt2i, double (&v)[3]) const {
    // The search moves up from the last three rows of the block; it needs l <= i-2, which the
    // caller's split test ensures.
    Int m = i - 2;
    for (;; --m) {
      double s = std::fabs(H(m, m) - rt2r) + std::fabs(rt2i) + std::fabs(H(m + 1, m));
      const double h21s = H(m + 1, m) / s;
      // Only the direction of v matters to the reflector, so dividing by s is free and guards the
      // products against overflow.
      v[0] = h21s * H(m, m + 1) + (H(m, m) - rt1r) * ((H(m, m) - rt2r) / s) - rt1i * (rt2i / s);
      v[1] = h21s * (H(m, m) + H(m + 1, m + 1) - rt1r - rt2r);
      v[2] = h21s * H(m + 2, m + 1);
      s = std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
      v[0] /= s, v[1] /= s, v[2] /= s;
      // Must precede the test below: row l has no coupling to its left, and for l = 1 there is no
      // column m-1.
      if (m == l) break;
      const double h00 = std::fabs(H(m, m - 1)) * (std::fabs(v[1]) + std::fabs(v[2]));
      const double h01 = ulp * std::fabs(v[0]) *
                         (std::fabs(H(m - 1, m - 1)) + std::fabs(H(m, m)) + std::fabs(H(m + 1, m + 1)));
      if (h00 <= h01) break;
    }
    return m;
  }

  /// Applies I - t1*u*u^T, u = (1, x2[, x3]), to rows k.. of H, columns k.. of H and of Z.
  template <int Nr>
  void reflect(Int k, Int i, double t1, double x2, double x3) {
    const double t2 = t1 * x2, t3 = t1 * x3;
    for (Int j = k; j <= i2; ++j) {
      double sum = H(k, j) + x2 * H(k + 1, j);
      if constexpr (Nr == 3) sum += x3 * H(k + 2, j);
      H(k, j) -= sum * t1;
      H(k + 1, j) -= sum * t2;
      if constexpr (Nr == 3) H(k + 2, j) -= sum * t3;
    }
    // The bulge reaches one row below the three reflected ones, hence k+3, cut off at the block's
    // end. With two rows k+1 is already i.
    const Int jlast = Nr == 3 ? std::min(k + 3, i) : i;
    for (Int j = i1; j <= jlast; ++j) {
      double sum = H(j, k) + x2 * H(j, k + 1);
      if constexpr (Nr == 3) sum += x3 * H(j, k + 2);
      H(j, k) -= sum * t1;
      H(j, k + 1) -= sum * t2;
      if constexpr (Nr == 3) H(j, k + 2) -= sum * t3;
    }
    if (!wantz) return;
    for (Int j = iloz; j <= ihiz; ++j) {
      double sum = Z(j, k) + x2 * Z(j, k + 1);
      if constexpr (Nr == 3) sum += x3 * Z(j, k + 2);
      Z(j, k) -= sum * t1;
      Z(j, k + 1) -= sum * t2;
      if constexpr (Nr == 3) Z(j, k + 2) -= sum * t3;
    }
  }

  /// One double-shift sweep over rows m..i of the block that starts at row l.
  void sweep(Int l, Int m, Int i, double (&v)[3]) {
    for (Int k = m; k <= i - 1; ++k) {
      const Int nr = std::min<Int>(3, i - k + 1);
      // The first reflector uses the v from bulge_start; later ones take the bulge's column k-1,
      // which they reduce to its first entry.
      if (k > m) qel_blas_xdcopy(nr, H.at(k, k - 1), 1, v, 1);
      double t1 = 0.0;
      qel_lapack_dlarfg(nr, v[0], v + 1, 1, t1);
      if (k > m) {
        H(k, k - 1) = v[0];
        H(k + 1, k - 1) = 0.0;
        if (k < i - 1) H(k + 2, k - 1) = 0.0;
      } else if (m > l) {
        // The reflector acts on H(k, k-1) too; scaling by (1 - t1) is what it does, and unlike a
        // plain negation it is right when the reflector is the identity (t1 = 0).
        H(k, k - 1) *= 1.0 - t1;
      }
      if (nr == 3) {
        reflect<3>(k, i, t1, v[1], v[2]);
      } else {
        // The last step, k = i-1, has two rows left; v[2] then still holds an old value and is not
        // passed on.
        reflect<2>(k, i, t1, v[1], 0.0);
      }
    }
  }

  /// Stores the eigenvalues of the block l..i that split off (l = i or l = i-1).
  void split_off(Int l, Int i, double* wr, double* wi) {
    if (l == i) {
      wr[i - 1] = H(i, i);
      wi[i - 1] = 0.0;
      return;
    }
    double cs = 0.0, sn = 0.0;
    // This overwrites the 2 x 2 block itself, so the rotations below touch only what lies to its
    // right (columns i+1..i2) and above it (rows i1..i-2).
    qel_lapack_dlanv2(H(i - 1, i - 1), H(i - 1, i), H(i, i - 1), H(i, i), wr[i - 2], wi[i - 2], wr[i - 1],
                      wi[i - 1], cs, sn);
    if (wantt) {
      if (i2 > i) qel_blas_xdrot(i2 - i, H.at(i - 1, i + 1), H.ld, H.at(i, i + 1), H.ld, cs, sn);
      qel_blas_xdrot(i - i1 - 1, H.at(i1, i - 1), 1, H.at(i1, i), 1, cs, sn);
    }
    if (wantz) qel_blas_xdrot(ihiz - iloz + 1, Z.at(iloz, i - 1), 1, Z.at(iloz, i), 1, cs, sn);
  }
};

}  // namespace

void qel_lapack_dlahqr(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, Int& info) {
  info = 0;
  if (n == 0) return;
  const MatrixView<double> H{h, ldh};
  if (ilo == ihi) {
    wr[ilo - 1] = H(ilo, ilo);
    wi[ilo - 1] = 0.0;
    return;
  }
  // The sweeps read these two diagonals as part of the bulge, so anything left there would enter
  // the result. For ilo = 1, ihi = 4 the loop clears (3,1) and (4,1), the line after it (4,2).
  for (Int j = ilo; j <= ihi - 3; ++j) {
    H(j + 2, j) = 0.0;
    H(j + 3, j) = 0.0;
  }
  if (ilo <= ihi - 2) H(ihi, ihi - 2) = 0.0;
  const Int nh = ihi - ilo + 1;
  double safmin = qel_lapack_dlamch('S'), safmax = 1.0 / safmin;
  qel_lapack_dlabad(safmin, safmax);
  const double ulp = qel_lapack_dlamch('P');
  Iteration it{wantt, wantz, n, ilo, ihi, H, {z, ldz}, iloz, ihiz, safmin * (static_cast<double>(nh) / ulp),
               ulp};
  if (wantt) it.i1 = 1, it.i2 = n;
  Int i = ihi;
  // Rows below i are finished. Each pass isolates the block l..i at the bottom and continues above
  // it.
  while (i >= ilo) {
    Int l = ilo;
    bool split = false;
    for (int its = 0; its <= max_sweeps; ++its) {
      const Int k = it.negligible_subdiagonal(l, i);
      // l is kept between sweeps, so later searches look only below the last split.
      l = k;
      if (l > ilo) H(l, l - 1) = 0.0;
      if (l >= i - 1) {
        split = true;
        break;
      }
      if (!wantt) it.i1 = l, it.i2 = i;
      double rt1r, rt1i, rt2r, rt2i, v[3];
      it.shifts(i, its, rt1r, rt1i, rt2r, rt2i);
      const Int m = it.bulge_start(l, i, rt1r, rt1i, rt2r, rt2i, v);
      it.sweep(l, m, i, v);
    }
    if (!split) {
      // The eigenvalues i+1..ihi are already in wr and wi.
      info = i;
      return;
    }
    it.split_off(l, i, wr, wi);
    i = l - 1;
  }
}

void qel_lapack_dlanv2(double& a, double& b, double& c, double& d, double& rt1r, double& rt1i, double& rt2r,
                       double& rt2i, double& cs, double& sn) {
  constexpr double multpl = 4.0;
  const double eps = qel_lapack_dlamch('P');
  // NOLINTNEXTLINE(bugprone-branch-clone): already standard, as in the equal-diagonal case below
  if (c == 0.0) {
    cs = 1.0, sn = 0.0;
  } else if (b == 0.0) {
    // A quarter turn swaps the diagonal and makes the lower triangle upper: (1, 0; 2, 3) becomes
    // (3, -2; 0, 1).
    cs = 0.0, sn = 1.0;
    std::swap(a, d);
    b = -c;
    c = 0.0;
  } else if (a - d == 0.0 && sign(1.0, b) != sign(1.0, c)) {
    cs = 1.0, sn = 0.0;
  } else {
    const double temp = a - d;
    double p = 0.5 * temp;
    const double bcmax = std::max(std::fabs(b), std::fabs(c));
    // bcmis carries the signs, so bcmax * bcmis = b * c and z below is (p^2 + b*c) / scale, the
    // discriminant's sign without overflow.
    const double bcmis = std::min(std::fabs(b), std::fabs(c)) * sign(1.0, b) * sign(1.0, c);
    const double scale = std::max(std::fabs(p), bcmax);
    double z = (p / scale) * p + (bcmax / scale) * bcmis;
    if (z >= multpl * eps) {
      // Adding the root with p's sign avoids cancellation. For (4, 2; 1, 3): p = 0.5, z = 0.5 +
      // 1.5 = 2, a = 3 + 2 = 5, d = 3 - (2 / 2) * 1 = 2 and b = 1.
      z = p + sign(std::sqrt(scale) * std::sqrt(z), p);
      a = d + z;
      d = d - (bcmax / z) * bcmis;
      const double tau = qel_lapack_dlapy2(c, z);
      cs = z / tau;
      sn = c / tau;
      b = b - c;
      c = 0.0;
    } else {
      // Complex or nearly equal real eigenvalues: a rotation makes the diagonal entries equal.
      // sigma and temp are not both zero, since that case was taken above, so tau can divide.
      const double sigma = b + c;
      const double tau = qel_lapack_dlapy2(sigma, temp);
      cs = std::sqrt(0.5 * (1.0 + std::fabs(sigma) / tau));
      sn = -(p / (tau * cs)) * sign(1.0, sigma);
      const double aa = a * cs + b * sn, bb = -a * sn + b * cs;
      const double cc = c * cs + d * sn, dd = -c * sn + d * cs;
      b = bb * cs + dd * sn;
      c = -aa * sn + cc * cs;
      const double mid = 0.5 * ((aa * cs + cc * sn) + (-bb * sn + dd * cs));
      // Storing one average in both removes the rounding difference between them.
      a = mid, d = mid;
      if (c != 0.0) {
        if (b != 0.0) {
          if (sign(1.0, b) == sign(1.0, c)) {
            const double sab = std::sqrt(std::fabs(b)), sac = std::sqrt(std::fabs(c));
            // Equal signs mean real eigenvalues mid +- sqrt(b*c) after all; a second rotation
            // clears c and is multiplied into cs, sn.
            p = sign(sab * sac, c);
            const double t = 1.0 / std::sqrt(std::fabs(b + c));
            a = mid + p;
            d = mid - p;
            b = b - c;
            c = 0.0;
            const double cs1 = sab * t, sn1 = sac * t;
            const double cs0 = cs;
            cs = cs0 * cs1 - sn * sn1;
            sn = cs0 * sn1 + sn * cs1;
          }
        } else {
          b = -c;
          c = 0.0;
          const double cs0 = cs;
          cs = -sn;
          sn = cs0;
        }
      }
    }
  }
  rt1r = a, rt2r = d;
  if (c == 0.0) {
    rt1i = rt2i = 0.0;
  } else {
    // Here b and c have opposite signs. Taking the roots separately keeps b * c from overflowing
    // or underflowing; b = 4, c = -9 gives 6 and -6, the positive part first.
    rt1i = std::sqrt(std::fabs(b)) * std::sqrt(std::fabs(c));
    rt2i = -rt1i;
  }
}

}  // namespace qel
