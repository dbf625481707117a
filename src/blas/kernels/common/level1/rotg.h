// Construction of plane rotations: real and complex Givens rotations and the modified rotation.
//
// Straight-line scalar code, the same operations on every CPU type. The formulas are the scaled
// ones of the classic routines, kept bit for bit wherever they stay in range; where the plain
// formula overflows or underflows on finite input (a scale that overflows, a modulus whose square
// leaves the normal range) it is rescaled by the larger magnitude instead of returning a NaN or a
// false zero, and where the rotated length itself overflows or is subnormal, the rotation is
// built from the inputs moved next to 1 by a power of 2, so that c and s keep their digits.
#pragma once

#include <cfloat>
#include <cmath>

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

namespace rotg_detail {

/// The classic scaled formula: r = scale * sqrt((a/scale)^2 + (b/scale)^2), c = a/r, s = b/r.
inline void drotg_scaled(double fa, double fb, double& c, double& s, double& r, double& z) {
  const double aa = mag(fa), ab = mag(fb);
  double scale = aa + ab;
  const double roe = aa > ab ? fa : fb;
  if (scale == 0.0) {
    c = 1.0;
    s = 0.0;
    r = 0.0;
    z = 0.0;
    return;
  }
  // |a| + |b| overflows only for huge finite inputs; the larger one scales as well.
  if (std::isinf(scale) && std::isfinite(aa) && std::isfinite(ab)) scale = aa > ab ? aa : ab;
  const double qa = fa / scale, qb = fb / scale;
  r = scale * std::sqrt(qa * qa + qb * qb);
  if (roe < 0.0) r = -r;
  c = fa / r;
  s = fb / r;
  z = aa > ab ? s : 1.0;
  if (ab >= aa && c != 0.0) z = 1.0 / c;
}

/// The power of 2 exponent that moves the largest of the magnitudes next to 1 (into [1, 2)).
inline int exponent_to_one(double largest) { return -std::ilogb(largest); }

}  // namespace rotg_detail

inline void drotg(double& a, double& b, double& c, double& s) {
  const double fa = a, fb = b;
  double cr, sr, r, z;
  rotg_detail::drotg_scaled(fa, fb, cr, sr, r, z);
  // For finite inputs far from 1, r can overflow or fall among the subnormals although c and s
  // are ordinary numbers, and a/r, b/r then vanish or lose digits. The rotation does not depend on
  // the inputs' scale: it is built again from the inputs moved next to 1 by an exact power of 2,
  // and only r is moved back, so that it overflows only when |r| is beyond the range.
  const double ar = mag(r);
  if (!(ar >= DBL_MIN && ar <= DBL_MAX) && std::isfinite(fa) && std::isfinite(fb) &&
      (fa != 0.0 || fb != 0.0)) {
    const int k = rotg_detail::exponent_to_one(std::fmax(mag(fa), mag(fb)));
    rotg_detail::drotg_scaled(std::scalbn(fa, k), std::scalbn(fb, k), cr, sr, r, z);
    r = std::scalbn(r, -k);
  }
  c = cr;
  s = sr;
  a = r;
  b = z;
}

/// sqrt(re^2 + im^2) as the plain formula gives it, rescaled only when its square overflows or
/// falls below the normal range although a part is non-zero.
inline double modulus(zcomplex w) {
  const double sum = w.re * w.re + w.im * w.im;
  const double plain = std::sqrt(sum);
  const double ar = mag(w.re), ai = mag(w.im);
  const bool finite = std::isfinite(ar) && std::isfinite(ai);
  if (finite && (std::isinf(sum) || (sum < DBL_MIN && (ar != 0.0 || ai != 0.0)))) {
    const double m = ar > ai ? ar : ai;
    const double qr = w.re / m, qi = w.im / m;
    return m * std::sqrt(qr * qr + qi * qi);
  }
  return plain;
}

inline void zrotg(zcomplex& ca, zcomplex cb, double& c, zcomplex& s) {
  const zcomplex a = ca;
  const double abs_a = modulus(a);
  if (abs_a == 0.0) {
    c = 0.0;
    s = {1.0, 0.0};
    ca = cb;
    return;
  }
  const double abs_b = modulus(cb);
  double scale = abs_b + abs_a;
  if (std::isinf(scale) && std::isfinite(abs_a) && std::isfinite(abs_b))
    scale = abs_a > abs_b ? abs_a : abs_b;
  const double q1 = a.re / scale, q2 = a.im / scale, q3 = cb.re / scale, q4 = cb.im / scale;
  const double norm = scale * std::sqrt(q1 * q1 + q2 * q2 + q3 * q3 + q4 * q4);
  const double largest_a = std::fmax(mag(a.re), mag(a.im)), largest_b = std::fmax(mag(cb.re), mag(cb.im));
  const double largest = std::fmax(largest_a, largest_b);
  // Where the plain formula loses the rotation of finite inputs: a norm that overflows (or a
  // modulus, giving NaN); a subnormal norm, so that |ca|/norm and alpha*norm keep few digits; and,
  // when neither part of ca is zero (else alpha is exact and its products too), the direction
  // ca/|ca| taken from a rounded subnormal |ca|, or the products of a subnormal cb with alpha,
  // which underflow and are then magnified by a norm below 1.
  const bool two_parts = a.re != 0.0 && a.im != 0.0;
  const bool lost =
      !(norm <= DBL_MAX) || norm < DBL_MIN ||
      (two_parts && (abs_a < DBL_MIN || (largest_b != 0.0 && largest_b < DBL_MIN && norm < 1.0)));
  if (lost && std::isfinite(largest)) {
    // The rotation does not depend on the inputs' scale: the direction is taken from ca moved
    // next to 1 by a power of 2, the norm, c and s from both moved by one power of 2, and only
    // the rotated first component is moved back, so that it overflows only when it is beyond the
    // range.
    const int ka = rotg_detail::exponent_to_one(largest_a);
    const double ar = std::scalbn(a.re, ka), ai = std::scalbn(a.im, ka);
    const double abs_an = modulus({ar, ai});
    const zcomplex alpha{ar / abs_an, ai / abs_an};
    const int k = rotg_detail::exponent_to_one(largest);
    const zcomplex as{std::scalbn(a.re, k), std::scalbn(a.im, k)},
        bs{std::scalbn(cb.re, k), std::scalbn(cb.im, k)};
    const double norm1 = std::sqrt(as.re * as.re + as.im * as.im + bs.re * bs.re + bs.im * bs.im);
    const double t = 0.0 - bs.im;
    c = modulus(as) / norm1;
    ca = {std::scalbn(alpha.re * norm1, -k), std::scalbn(alpha.im * norm1, -k)};
    s = {(bs.re * alpha.re - t * alpha.im) / norm1, (bs.re * alpha.im + t * alpha.re) / norm1};
    return;
  }
  const zcomplex alpha{a.re / abs_a, a.im / abs_a};
  const double t = 0.0 - cb.im;
  c = abs_a / norm;
  ca = {alpha.re * norm, alpha.im * norm};
  s = {(cb.re * alpha.re - t * alpha.im) / norm, (cb.re * alpha.im + t * alpha.re) / norm};
}

/// The modified rotation. A weight that would turn negative or infinite, or a pivot u <= 0,
/// gives the zero result instead of a rescaling loop that never ends.
inline void drotmg(double& d1, double& d2, double& x1, double y1, double* param) {
  constexpr double gam = 4096.0, gamsq = 16777216.0, rgamsq = 5.960464477539e-8, rgam = 1.0 / 4096.0;
  const auto zero_result = [&] {
    param[0] = -1.0;
    param[1] = param[2] = param[3] = param[4] = 0.0;
    d1 = 0.0;
    d2 = 0.0;
    x1 = 0.0;
  };
  if (d1 < 0.0) {
    zero_result();
    return;
  }
  const double p2 = d2 * y1;
  if (p2 == 0.0) {
    param[0] = -2.0;
    return;
  }
  double h11 = 0.0, h12 = 0.0, h21 = 0.0, h22 = 0.0, flag;
  const double p1 = d1 * x1, q2 = p2 * y1, q1 = x1 * p1;
  double nd1, nd2, nx1;
  if (mag(q1) > mag(q2)) {
    const double t = y1 / p1;
    h21 = (0.0 - d1) * t;
    h12 = t * d2;
    const double u = 1.0 - h12 * h21;
    if (u <= 0.0) {
      zero_result();
      return;
    }
    const double w = 1.0 / u;
    nx1 = x1 * u;
    nd2 = d2 * w;
    nd1 = d1 * w;
    flag = 0.0;
  } else {
    if (q2 < 0.0) {
      zero_result();
      return;
    }
    const double t = x1 / p2;
    h11 = d1 * t;
    h22 = d2 * t;
    const double u = h11 * h22 + 1.0;
    if (u <= 0.0) {
      zero_result();
      return;
    }
    const double w = 1.0 / u;
    nx1 = u * y1;
    nd1 = d2 * w;
    nd2 = d1 * w;
    flag = 1.0;
  }
  if (nd1 < 0.0) {
    zero_result();
    return;
  }
  const auto fix = [&] {
    if (flag == 0.0) {
      h11 = 1.0;
      h22 = 1.0;
    } else if (flag == 1.0) {
      h21 = -1.0;
      h12 = 1.0;
    }
    flag = -1.0;
  };
  // Rescale d1 into (rgamsq, gamsq); an infinite weight is left as it is.
  if (nd1 != 0.0 && !std::isinf(nd1) && !(rgamsq < nd1 && nd1 < gamsq)) {
    fix();
    if (nd1 >= gamsq) {
      do {
        nd1 = nd1 * rgamsq;
        nx1 = nx1 * gam;
        h11 = h11 * gam;
        h12 = h12 * gam;
      } while (nd1 >= gamsq);
    } else {
      do {
        nd1 = nd1 * gamsq;
        nx1 = nx1 * rgam;
        h11 = h11 * rgam;
        h12 = h12 * rgam;
      } while (nd1 <= rgamsq);
    }
  }
  d1 = nd1;
  x1 = nx1;
  if (nd2 != 0.0 && !std::isinf(nd2) && !(rgamsq < mag(nd2) && mag(nd2) < gamsq)) {
    fix();
    if (mag(nd2) >= gamsq) {
      do {
        nd2 = nd2 * rgamsq;
        h21 = h21 * gam;
        h22 = h22 * gam;
      } while (mag(nd2) >= gamsq);
    } else {
      do {
        nd2 = nd2 * gamsq;
        h21 = h21 * rgam;
        h22 = h22 * rgam;
      } while (mag(nd2) <= rgamsq);
    }
  }
  d2 = nd2;
  if (flag == 1.0) {
    param[1] = h11;
    param[4] = h22;
  } else if (flag == 0.0) {
    param[2] = h21;
    param[3] = h12;
  } else {
    param[1] = h11;
    param[2] = h21;
    param[3] = h12;
    param[4] = h22;
  }
  param[0] = flag;
}

}  // namespace qel::l1
