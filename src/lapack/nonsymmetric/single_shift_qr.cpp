// Single-shift QR of small complex Hessenberg matrices. The subdiagonal of the active block is
// kept real between sweeps, so each reflector's second component is real and the row update
// needs only the real t2.
#include "lapack/nonsymmetric/single_shift_qr.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/orthogonal/reflector.h"

namespace qel {

namespace {

constexpr int max_sweeps = 30;  // counter 0..30: 31 sweeps per eigenvalue
constexpr double dat1 = 0.75;

/// The bounds and constants of one call.
struct Iteration {
  bool wantt, wantz;
  Int n, ilo, ihi;
  MatrixView<zcomplex> H, Z;
  Int iloz, ihiz, nz;
  double smlnum, ulp;
  Int i1 = 0, i2 = 0;

  /// Multiplies row i over columns first..last of H by a, column i over rows top..bottom by
  /// conj(a), and column i of Z by conj(a).
  void scale_pair(Int i, zcomplex a, Int first, Int last, Int top, Int bottom) {
    if (last >= first) qel_blas_xzscal(last - first + 1, a, H.at(i, first), H.ld);
    if (bottom >= top) qel_blas_xzscal(bottom - top + 1, conj(a), H.at(top, i), 1);
    if (wantz) qel_blas_xzscal(nz, conj(a), Z.at(iloz, i), 1);
  }

  /// Makes every subdiagonal entry of the active block real and non-negative.
  void real_subdiagonal() {
    const Int jlo = wantt ? 1 : ilo, jhi = wantt ? n : ihi;
    for (Int i = ilo + 1; i <= ihi; ++i) {
      if (H(i, i - 1).im == 0.0) continue;
      zcomplex sc = over(H(i, i - 1), abs1(H(i, i - 1)));
      sc = over(conj(sc), modulus(sc));
      H(i, i - 1) = {modulus(H(i, i - 1)), 0.0};
      scale_pair(i, sc, i, jhi, jlo, std::min(jhi, i + 1));
    }
  }

  /// The row K in L+1..I of the first negligible subdiagonal from the bottom, or L.
  Int negligible_subdiagonal(Int l, Int i) const {
    for (Int k = i; k >= l + 1; --k) {
      if (abs1(H(k, k - 1)) <= smlnum) return k;
      double tst = abs1(H(k - 1, k - 1)) + abs1(H(k, k));
      if (tst == 0.0) {
        if (k - 2 >= ilo) tst += std::fabs(H(k - 1, k - 2).re);
        if (k + 1 <= ihi) tst += std::fabs(H(k + 1, k).re);
      }
      if (std::fabs(H(k, k - 1).re) <= ulp * tst) {
        const double sub = abs1(H(k, k - 1)), sup = abs1(H(k - 1, k));
        const double ab = std::max(sub, sup), ba = std::min(sub, sup);
        const double dkk = abs1(H(k, k)), diff = abs1(H(k - 1, k - 1) - H(k, k));
        const double aa = std::max(dkk, diff), bb = std::min(dkk, diff);
        const double s = aa + ab;
        if (ba * (ab / s) <= std::max(smlnum, ulp * (bb * (aa / s)))) return k;
      }
    }
    return l;
  }

  /// The Wilkinson-type shift from the trailing 2 x 2 block, or the exceptional one.
  zcomplex shift(Int i, int its) const {
    if (its == 10 || its == 20) {
      const zcomplex d = H(i, i);
      return {dat1 * std::fabs(H(i, i - 1).re) + d.re, d.im};
    }
    zcomplex t = H(i, i);
    const zcomplex u = principal_sqrt(H(i - 1, i)) * principal_sqrt(H(i, i - 1));
    double s = abs1(u);
    if (s != 0.0) {
      const zcomplex x = 0.5 * (H(i - 1, i - 1) - t);
      const double sx = abs1(x);
      s = std::max(s, sx);
      const zcomplex xs = over(x, s), us = over(u, s);
      zcomplex y = s * principal_sqrt(xs * xs + us * us);
      if (sx > 0.0) {
        const zcomplex xx = over(x, sx);
        if (xx.re * y.re + xx.im * y.im < 0.0) y = -y;
      }
      t = t - u * qel_lapack_zladiv(u, x + y);
    }
    return t;
  }

  /// The row M where the sweep starts, and the first column of H - t I there in v.
  Int sweep_start(Int l, Int i, zcomplex t, zcomplex (&v)[2]) const {
    const auto column = [&](Int m) {
      zcomplex h11s = H(m, m) - t;
      double h21 = H(m + 1, m).re;
      const double s = abs1(h11s) + std::fabs(h21);
      h11s = over(h11s, s);
      h21 /= s;
      v[0] = h11s, v[1] = {h21, 0.0};
      return std::pair{h11s, h21};
    };
    for (Int m = i - 1; m >= l + 1; --m) {
      const auto [h11s, h21] = column(m);
      const double h10 = H(m, m - 1).re;
      if (std::fabs(h10) * std::fabs(h21) <= ulp * abs1(h11s) * (abs1(H(m, m)) + abs1(H(m + 1, m + 1))))
        return m;
    }
    column(l);
    return l;
  }

  /// One single-shift sweep over rows m..i of the block that starts at row l.
  void sweep(Int l, Int m, Int i, zcomplex (&v)[2]) {
    for (Int k = m; k <= i - 1; ++k) {
      if (k > m) qel_blas_xzcopy(2, H.at(k, k - 1), 1, v, 1);
      zcomplex t1{};
      qel_lapack_zlarfg(2, v[0], v + 1, 1, t1);
      if (k > m) H(k, k - 1) = v[0], H(k + 1, k - 1) = {};
      const zcomplex x2 = v[1];
      const double t2 = (t1 * x2).re;
      for (Int j = k; j <= i2; ++j) {
        const zcomplex sum = conj(t1) * H(k, j) + t2 * H(k + 1, j);
        H(k, j) -= sum;
        H(k + 1, j) -= sum * x2;
      }
      for (Int j = i1; j <= std::min(k + 2, i); ++j) {
        const zcomplex sum = t1 * H(j, k) + t2 * H(j, k + 1);
        H(j, k) -= sum;
        H(j, k + 1) -= sum * conj(x2);
      }
      if (wantz) {
        for (Int j = iloz; j <= ihiz; ++j) {
          const zcomplex sum = t1 * Z(j, k) + t2 * Z(j, k + 1);
          Z(j, k) -= sum;
          Z(j, k + 1) -= sum * conj(x2);
        }
      }
      if (k == m && m > l) {
        // The sweep started below two small subdiagonal entries: make H(m+1, m) real again by a
        // diagonal similarity of rows and columns m..i other than m+1.
        zcomplex temp = {1.0 - t1.re, -t1.im};
        temp = over(temp, modulus(temp));
        H(m + 1, m) = H(m + 1, m) * conj(temp);
        if (m + 2 <= i) H(m + 2, m + 1) = H(m + 2, m + 1) * temp;
        for (Int j = m; j <= i; ++j) {
          if (j == m + 1) continue;
          if (i2 > j) qel_blas_xzscal(i2 - j, temp, H.at(j, j + 1), H.ld);
          qel_blas_xzscal(j - i1, conj(temp), H.at(i1, j), 1);
          if (wantz) qel_blas_xzscal(nz, conj(temp), Z.at(iloz, j), 1);
        }
      }
    }
    // Keep H(i, i-1) real.
    const zcomplex sub = H(i, i - 1);
    if (sub.im != 0.0) {
      const double r = modulus(sub);
      const zcomplex temp = over(sub, r);
      H(i, i - 1) = {r, 0.0};
      if (i2 > i) qel_blas_xzscal(i2 - i, conj(temp), H.at(i, i + 1), H.ld);
      qel_blas_xzscal(i - i1, temp, H.at(i1, i), 1);
      if (wantz) qel_blas_xzscal(nz, temp, Z.at(iloz, i), 1);
    }
  }
};

}  // namespace

void qel_lapack_zlahqr(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, Int& info) {
  info = 0;
  if (n == 0) return;
  const MatrixView<zcomplex> H{h, ldh};
  if (ilo == ihi) {
    w[ilo - 1] = H(ilo, ilo);
    return;
  }
  for (Int j = ilo; j <= ihi - 3; ++j) H(j + 2, j) = {}, H(j + 3, j) = {};
  if (ilo <= ihi - 2) H(ihi, ihi - 2) = {};
  const Int nh = ihi - ilo + 1;
  double safmin = qel_lapack_dlamch('S'), safmax = 1.0 / safmin;
  qel_lapack_dlabad(safmin, safmax);
  const double ulp = qel_lapack_dlamch('P');
  Iteration it{wantt,
               wantz,
               n,
               ilo,
               ihi,
               H,
               {z, ldz},
               iloz,
               ihiz,
               ihiz - iloz + 1,
               safmin * (static_cast<double>(nh) / ulp),
               ulp};
  it.real_subdiagonal();
  if (wantt) it.i1 = 1, it.i2 = n;
  Int i = ihi;
  while (i >= ilo) {
    Int l = ilo;
    bool converged = false;
    for (int its = 0; its <= max_sweeps; ++its) {
      const Int k = it.negligible_subdiagonal(l, i);
      l = k;
      if (l > ilo) H(l, l - 1) = {};
      if (l >= i) {
        converged = true;
        break;
      }
      if (!wantt) it.i1 = l, it.i2 = i;
      const zcomplex t = it.shift(i, its);
      zcomplex v[2];
      const Int m = it.sweep_start(l, i, t, v);
      it.sweep(l, m, i, v);
    }
    if (!converged) {
      info = i;
      return;
    }
    w[i - 1] = H(i, i);
    i = l - 1;
  }
}

}  // namespace qel
