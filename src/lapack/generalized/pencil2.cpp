// The 2-by-2 pencil: A and B scaled to unit size, B's diagonal kept off zero, the larger
// eigenvalue from the shifted quadratic and the smaller one from the determinant, then each
// eigenvalue given a scale factor that keeps s*A - w*B representable.
#include "lapack/generalized/pencil2.h"

#include <algorithm>
#include <cmath>

#include "lapack/base/fsign.h"

namespace qel {

namespace {

// Scale factor and scaled value for one eigenvalue of size wabs (step shared by both roots).
struct Bounds {
  double c1, c2, c3, c4, c5, ascale, bsize, safmin;
  double wsize(double wabs) const {
    return std::max({safmin, c1, 1.00001 * (wabs * c2 + c3), std::min(c4, 0.5 * std::max(wabs, c5))});
  }
  double scale(double wsize) const {
    const double wscale = 1.0 / wsize;
    return wsize > 1.0 ? (std::max(ascale, bsize) * wscale) * std::min(ascale, bsize)
                       : (std::min(ascale, bsize) * wscale) * std::max(ascale, bsize);
  }
};

}  // namespace

void qel_lapack_dlag2(const double* a, Int lda, const double* b, Int ldb, double safmin, double& scale1,
                      double& scale2, double& wr1, double& wr2, double& wi) {
  const double rtmin = std::sqrt(safmin), rtmax = 1.0 / rtmin, safmax = 1.0 / safmin;

  // Scale A.
  const double anorm =
      std::max({std::fabs(a[0]) + std::fabs(a[1]), std::fabs(a[lda]) + std::fabs(a[1 + lda]), safmin});
  const double ascale = 1.0 / anorm;
  const double a11 = ascale * a[0], a21 = ascale * a[1], a12 = ascale * a[lda], a22 = ascale * a[1 + lda];

  // Keep B's diagonal away from zero, then scale it.
  double b11 = b[0], b12 = b[ldb], b22 = b[1 + ldb];
  const double bmin = rtmin * std::max({std::fabs(b11), std::fabs(b12), std::fabs(b22), rtmin});
  if (std::fabs(b11) < bmin) b11 = fsign(bmin, b11);
  if (std::fabs(b22) < bmin) b22 = fsign(bmin, b22);
  const double bnorm = std::max({std::fabs(b11), std::fabs(b12) + std::fabs(b22), safmin});
  const double bsize = std::max(std::fabs(b11), std::fabs(b22));
  const double bscale = 1.0 / bsize;
  b11 *= bscale;
  b12 *= bscale;
  b22 *= bscale;

  // The larger eigenvalue by the shifted method.
  const double binv11 = 1.0 / b11, binv22 = 1.0 / b22;
  const double s1 = a11 * binv11, s2 = a22 * binv22, ss = a21 * (binv11 * binv22);
  double as12, abi22, pp, shift;
  if (std::fabs(s1) <= std::fabs(s2)) {
    as12 = a12 - s1 * b12;
    const double as22 = a22 - s1 * b22;
    abi22 = as22 * binv22 - ss * b12;
    pp = 0.5 * abi22;
    shift = s1;
  } else {
    as12 = a12 - s2 * b12;
    const double as11 = a11 - s2 * b11;
    abi22 = -ss * b12;
    pp = 0.5 * (as11 * binv11 + abi22);
    shift = s2;
  }
  const double qq = ss * as12;
  double discr, r;
  if (std::fabs(pp * rtmin) >= 1.0) {
    discr = (rtmin * pp) * (rtmin * pp) + qq * safmin;
    r = std::sqrt(std::fabs(discr)) * rtmax;
  } else if (pp * pp + std::fabs(qq) <= safmin) {
    discr = (rtmax * pp) * (rtmax * pp) + qq * safmax;
    r = std::sqrt(std::fabs(discr)) * rtmin;
  } else {
    discr = pp * pp + qq;
    r = std::sqrt(std::fabs(discr));
  }

  if (discr >= 0.0 || r == 0.0) {
    const double sum = pp + fsign(r, pp), diff = pp - fsign(r, pp);
    const double wbig = shift + sum;
    double wsmall = shift + diff;
    if (0.5 * std::fabs(wbig) > std::max(std::fabs(wsmall), safmin)) {
      const double wdet = (a11 * a22 - a12 * a21) * (binv11 * binv22);
      wsmall = wdet / wbig;
    }
    if (pp > abi22) {
      wr1 = std::min(wbig, wsmall);
      wr2 = std::max(wbig, wsmall);
    } else {
      wr1 = std::max(wbig, wsmall);
      wr2 = std::min(wbig, wsmall);
    }
    wi = 0.0;
  } else {
    wr1 = shift + pp;
    wr2 = wr1;
    wi = r;
  }

  // Scale factors that keep s*A and w*B representable and s from underflowing.
  Bounds bd{};
  bd.ascale = ascale;
  bd.bsize = bsize;
  bd.safmin = safmin;
  bd.c1 = bsize * (safmin * std::max(1.0, ascale));
  bd.c2 = safmin * std::max(1.0, bnorm);
  bd.c3 = bsize * safmin;
  bd.c4 = (ascale <= 1.0 && bsize <= 1.0) ? std::min(1.0, (ascale / safmin) * bsize) : 1.0;
  bd.c5 = (ascale <= 1.0 || bsize <= 1.0) ? std::min(1.0, ascale * bsize) : 1.0;

  const double wsize1 = bd.wsize(std::fabs(wr1) + std::fabs(wi));
  if (wsize1 != 1.0) {
    const double wscale = 1.0 / wsize1;
    scale1 = bd.scale(wsize1);
    wr1 *= wscale;
    if (wi != 0.0) {
      wi *= wscale;
      wr2 = wr1;
      scale2 = scale1;
    }
  } else {
    scale1 = ascale * bsize;
    scale2 = scale1;
  }
  if (wi == 0.0) {
    const double wsize2 = bd.wsize(std::fabs(wr2));
    if (wsize2 != 1.0) {
      scale2 = bd.scale(wsize2);
      wr2 *= 1.0 / wsize2;
    } else {
      scale2 = ascale * bsize;
    }
  }
}

}  // namespace qel
