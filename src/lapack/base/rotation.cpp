// Plane rotations and complex division.
//
// The rotations rescale by 2^484 or 2^-484 until the larger component is in a safe range. An
// infinite or NaN component never reaches that range, so each rescaling loop stops after a fixed
// number of passes and the arithmetic carries the infinity or NaN into the result.
#include "lapack/base/rotation.h"

#include <cmath>

#include "lapack/base/machine.h"
#include "lapack/base/norms.h"

namespace qel {
namespace {

// A finite component needs two passes at most: 2^1023 falls to 2^539 and then to 2^55, so this
// limit only ever stops an infinity or a NaN.
constexpr int max_rescale_passes = 20;

// fmax drops a NaN operand, so one NaN part leaves the other part to decide the scaling.
double abs_max(zcomplex z) { return std::fmax(std::fabs(z.re), std::fabs(z.im)); }
double abssq(zcomplex z) { return z.re * z.re + z.im * z.im; }

}  // namespace

// g is tested before f, so f = g = 0 gives the identity with r = 0. Otherwise r = sqrt(f^2 + g^2):
// f = 3, g = 4 gives r = 5, cs = 0.6, sn = 0.8.
void qel_lapack_dlartg(double f, double g, double& cs, double& sn, double& r) {
  const double safmn2 = qel_lapack_dlamch('F'), safmx2 = qel_lapack_dlamch('X');
  // A NaN passes both zero tests, as the callers' rotation sequences expect.
  if (g == 0.0 || std::isnan(g)) {
    cs = 1.0;
    sn = 0.0;
    r = f;
    return;
  }
  if (f == 0.0 || std::isnan(f)) {
    cs = 0.0;
    sn = 1.0;
    r = g;
    return;
  }
  double f1 = f, g1 = g;
  double scale = std::fmax(std::fabs(f1), std::fabs(g1));
  // Squares are taken only between the two thresholds, where neither the larger square nor the sum
  // can overflow or vanish.
  if (scale >= safmx2 || scale <= safmn2) {
    const bool down = scale >= safmx2;
    const double factor = down ? safmn2 : safmx2, undo = down ? safmx2 : safmn2;
    int count = 0;
    do {
      f1 *= factor;
      g1 *= factor;
      ++count;
      scale = std::fmax(std::fabs(f1), std::fabs(g1));
    } while ((down ? scale >= safmx2 : scale <= safmn2) && count < max_rescale_passes);
    r = std::sqrt(f1 * f1 + g1 * g1);
    cs = f1 / r;
    sn = g1 / r;
    // cs and sn are ratios that the common factor leaves alone; r alone is scaled back, once for
    // each pass counted.
    for (int i = 0; i < count; ++i) r *= undo;
  } else {
    r = std::sqrt(f * f + g * g);
    cs = f / r;
    sn = g / r;
  }
  // f = -4, g = 3 arrives with r = 5, cs = -0.8, sn = 0.6 and leaves with r = -5, cs = 0.8, sn =
  // -0.6. All three must flip together to keep both equations true.
  if (std::fabs(f) > std::fabs(g) && cs < 0.0) {
    cs = 0.0 - cs;
    sn = 0.0 - sn;
    r = 0.0 - r;
  }
}

void qel_lapack_zlartg(zcomplex f, zcomplex g, double& cs, zcomplex& sn, zcomplex& r) {
  const double safmin = qel_lapack_dlamch('S'), safmn2 = qel_lapack_dlamch('F'),
               safmx2 = qel_lapack_dlamch('X');
  double scale = std::fmax(abs_max(f), abs_max(g));
  zcomplex fs = f, gs = g;
  // Positive after scaling down, negative after scaling up; the loops at the end read the
  // direction from the sign.
  int count = 0;
  if (scale >= safmx2) {
    do {
      ++count;
      fs = fs * safmn2;
      gs = gs * safmn2;
      scale *= safmn2;
    } while (scale >= safmx2 && count < max_rescale_passes);
  } else if (scale <= safmn2) {
    // Must precede the loop: with f and g both zero, no multiplication would lift the scale.
    if (g.re == 0.0 && g.im == 0.0) {
      cs = 1.0;
      sn = zcomplex{0.0, 0.0};
      r = f;
      return;
    }
    do {
      --count;
      fs = fs * safmx2;
      gs = gs * safmx2;
      scale *= safmx2;
    } while (scale <= safmn2 && count > -max_rescale_passes);
  }
  const double f2 = abssq(fs), g2 = abssq(gs);
  // Here g2 / f2 could overflow or divide by zero in the common formulas, so |g| stands in for the
  // length of the pair.
  if (f2 <= std::fmax(g2, 1.0) * safmin) {
    // Rare case: f is very small against g.
    if (f.re == 0.0 && f.im == 0.0) {
      cs = 0.0;
      // r is real here: g = 3 + 4i gives r = 5 and sn = 0.6 - 0.8i, and sn*g = 5.
      r = zcomplex{qel_lapack_dlapy2(g.re, g.im), 0.0};
      const double d = qel_lapack_dlapy2(gs.re, gs.im);
      sn = zcomplex{gs.re / d, -gs.im / d};
      return;
    }
    const double f2s = qel_lapack_dlapy2(fs.re, fs.im);
    const double g2s = std::sqrt(g2);
    cs = f2s / g2s;
    zcomplex ff;
    // ff = f / |f| carries only the phase of f; a small f is first multiplied up so that the
    // quotients keep their digits.
    if (abs_max(f) > 1.0) {
      const double d = qel_lapack_dlapy2(f.re, f.im);
      ff = zcomplex{f.re / d, f.im / d};
    } else {
      const double dr = safmx2 * f.re, di = safmx2 * f.im;
      const double d = qel_lapack_dlapy2(dr, di);
      ff = zcomplex{dr / d, di / d};
    }
    sn = ff * zcomplex{gs.re / g2s, -gs.im / g2s};
    // Formed from the unscaled f and g, so this branch has no scaling to undo.
    r = cs * f + sn * g;
    return;
  }
  // Common case.
  const double f2s = std::sqrt(1.0 + g2 / f2);
  // r keeps the phase of f with length sqrt(f2 + g2). For fs = 3, gs = 4: f2s = 5/3, r = 5, cs =
  // 0.6 and sn = 5/25 * 4 = 0.8.
  r = zcomplex{f2s * fs.re, f2s * fs.im};
  cs = 1.0 / f2s;
  const double d = f2 + g2;
  sn = zcomplex{r.re / d, r.im / d} * conj(gs);
  for (int i = 0; i < count; ++i) r = r * safmx2;
  for (int i = 0; i < -count; ++i) r = r * safmn2;
}

// Dividing by the larger of c and d keeps |e| <= 1, so c^2 + d^2 is never formed. (1 + 2i)/(3 +
// 4i) takes the second branch: e = 0.75, f = 6.25, p = 2.75/6.25 = 0.44, q = 0.5/6.25 = 0.08.
void qel_lapack_dladiv(double a, double b, double c, double d, double& p, double& q) {
  if (std::fabs(d) < std::fabs(c)) {
    const double e = d / c, f = c + d * e;
    p = (a + b * e) / f;
    q = (b - a * e) / f;
  } else {
    const double e = c / d, f = d + c * e;
    p = (b + a * e) / f;
    q = (b * e - a) / f;
  }
}

zcomplex qel_lapack_zladiv(zcomplex x, zcomplex y) {
  zcomplex result;
  qel_lapack_dladiv(x.re, x.im, y.re, y.im, result.re, result.im);
  return result;
}

}  // namespace qel
