// The 2 x 2 triangular singular value problems.
#include "lapack/base/svd2.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lapack/base/fsign.h"
#include "lapack/base/machine.h"

namespace qel {

// Gets both singular values from the magnitudes alone, using the identity ssmin * ssmax = |f * h|.
// Each branch divides by the largest entry before squaring, so that an intermediate square cannot
// leave the range when the result fits.
void qel_lapack_dlas2(double f, double g, double h, double& ssmin, double& ssmax) {
  const double fa = std::fabs(f), ga = std::fabs(g), ha = std::fabs(h);
  const double fhmn = std::min(fa, ha), fhmx = std::max(fa, ha);
  // A zero on the diagonal makes the matrix singular, and ssmax is the length of the remaining two
  // entries. For f = 3, g = 4, h = 0 the ratio is 0.75, its root term 1.25 and ssmax 5.
  if (fhmn == 0.0) {
    ssmin = 0.0;
    if (fhmx == 0.0) {
      ssmax = ga;
    } else {
      const double big = std::max(fhmx, ga), small = std::min(fhmx, ga);
      const double ratio = small / big;
      ssmax = big * std::sqrt(1.0 + ratio * ratio);
    }
  } else if (ga < fhmx) {
    const double as = 1.0 + fhmn / fhmx, at = (fhmx - fhmn) / fhmx, au = (ga / fhmx) * (ga / fhmx);
    const double c = 2.0 / (std::sqrt(as * as + au) + std::sqrt(at * at + au));
    ssmin = fhmn * c;
    ssmax = fhmx / c;
  } else {
    const double au = fhmx / ga;
    // fhmx / ga has underflowed, so ssmax is ga to working precision and ssmin follows from the
    // product |f * h|.
    if (au == 0.0) {
      ssmin = (fhmn * fhmx) / ga;
      ssmax = ga;
    } else {
      const double as = 1.0 + fhmn / fhmx, at = (fhmx - fhmn) / fhmx;
      const double c =
          1.0 / (std::sqrt(1.0 + (as * au) * (as * au)) + std::sqrt(1.0 + (at * au) * (at * au)));
      ssmin = (fhmn * c) * au;
      // c is half of its counterpart in the branch above, hence the doubling here and c + c below.
      // With f = g = h = 1, c is about 0.309, giving 0.618 and 1.618.
      ssmin = ssmin + ssmin;
      ssmax = ga / (c + c);
    }
  }
}

void qel_lapack_dlasv2(double f, double g, double h, double& ssmin, double& ssmax, double& snr, double& csr,
                       double& snl, double& csl) {
  double ft = f, fa = std::fabs(f), ht = h, ha = std::fabs(h);
  const double gt = g, ga = std::fabs(g);
  // pmax: the entry of largest magnitude, 1 = f, 2 = g, 3 = h.
  int pmax = 1;
  // The formulas below need |ft| >= |ht|. The exchange is undone at the end by trading the left
  // and right vectors.
  const bool swap = ha > fa;
  if (swap) {
    pmax = 3;
    std::swap(ft, ht);
    std::swap(fa, ha);
  }
  double clt = 1.0, crt = 1.0, slt = 0.0, srt = 0.0;
  bool general = true;
  if (ga == 0.0) {
    ssmin = ha;
    ssmax = fa;
    general = false;
  } else if (ga > fa) {
    pmax = 2;
    if (fa / ga < qel_lapack_dlamch('E')) {
      // g so large that the result follows from ratios alone.
      ssmax = ga;
      // Both forms equal fa * ha / ga; the choice avoids forming fa * ha, which could overflow.
      ssmin = ha > 1.0 ? fa / (ga / ha) : (fa / ga) * ha;
      clt = 1.0;
      slt = ht / gt;
      srt = 1.0;
      crt = ft / gt;
      general = false;
    }
  }
  if (general) {
    const double d = fa - ha;
    double l = d == fa ? 1.0 : d / fa;  // 1 copes with an infinite f or h
    const double m = gt / ft;
    double t = 2.0 - l;
    const double mm = m * m, tt = t * t;
    const double s = std::sqrt(tt + mm);
    const double r = l == 0.0 ? std::fabs(m) : std::sqrt(l * l + mm);
    const double a = 0.5 * (s + r);
    ssmin = ha / a;
    ssmax = fa * a;
    // m is so small that its square vanished, so t is formed to first order in m; l == 0 means
    // equal diagonal magnitudes.
    if (mm == 0.0) {
      t = l == 0.0 ? fsign(2.0, ft) * fsign(1.0, gt) : m / t + gt / fsign(d, ft);
    } else {
      t = (m / (s + t) + m / (r + l)) * (1.0 + a);
    }
    l = std::sqrt(t * t + 4.0);
    crt = 2.0 / l;
    srt = t / l;
    clt = (crt + srt * m) / a;
    slt = (ht / ft) * srt / a;
  }
  if (swap) {
    csl = srt;
    snl = crt;
    csr = slt;
    snr = clt;
  } else {
    csl = clt;
    snl = slt;
    csr = crt;
    snr = srt;
  }
  double tsign = 0.0;
  if (pmax == 1) tsign = fsign(1.0, csr) * fsign(1.0, csl) * fsign(1.0, f);
  if (pmax == 2) tsign = fsign(1.0, snr) * fsign(1.0, csl) * fsign(1.0, g);
  if (pmax == 3) tsign = fsign(1.0, snr) * fsign(1.0, snl) * fsign(1.0, h);
  ssmax = fsign(ssmax, tsign);
  // Rotations have determinant 1, so the two signs must multiply to the sign of f * h.
  ssmin = fsign(ssmin, tsign * fsign(1.0, f) * fsign(1.0, h));
}

}  // namespace qel
