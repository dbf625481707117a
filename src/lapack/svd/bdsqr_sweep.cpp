// The four sweep kernels of the bidiagonal QR iteration and their rotation generator.
#include "lapack/svd/bdsqr_sweep.h"

#include <cmath>

#include "core/view.h"
#include "lapack/base/machine.h"

namespace qel {

namespace {

/// The plane rotation cs*f + sn*g = r, cs^2 + sn^2 = 1, with at most two rescalings by
/// 2^-484 / 2^484 (read once per sweep) so that f^2 + g^2 neither overflows nor underflows.
struct Rotator {
  double small = qel_lapack_dlamch('F'), big = qel_lapack_dlamch('X');

  // f and g come by value, so a caller may pass the same variable inside an argument and as an
  // output, as the zero-shift sweeps do with cs and oldcs.
  [[gnu::always_inline]] inline void operator()(double f, double g, double& cs, double& sn, double& r) const {
    // An exact zero is settled here, which also keeps f = g = 0 away from the division by r below.
    if (g == 0.0) {
      cs = 1.0;
      sn = 0.0;
      r = f;
      return;
    }
    if (f == 0.0) {
      cs = 0.0;
      sn = 1.0;
      r = g;
      return;
    }
    int count = 0;
    if (std::fabs(f) < small && std::fabs(g) < small) {
      f *= big;
      g *= big;
      count = 1;
      if (std::fabs(f) < small && std::fabs(g) < small) {
        f *= big;
        g *= big;
        count = 2;
      }
    } else if (std::fabs(f) > big || std::fabs(g) > big) {
      f *= small;
      g *= small;
      count = -1;
      if (std::fabs(f) > big || std::fabs(g) > big) {
        f *= small;
        g *= small;
        count = -2;
      }
    }
    // r takes the sign of f when f is negative and dominates: f = -4, g = 3 gives r = -5, cs =
    // 0.8, sn = -0.6, while f = -3, g = 4 keeps r = 5 and makes cs = -0.6.
    r = std::sqrt(f * f + g * g);
    if (f < 0.0 && std::fabs(f) > std::fabs(g)) r = 0.0 - r;
    const double t = 1.0 / r;
    cs = f * t;
    sn = t * g;
    // The cosine and sine are ratios and need no unscaling; r alone gets the factors back.
    for (int c = count; c > 0; --c) r *= small;
    for (int c = count; c < 0; ++c) r *= big;
  }
};

/// The two rotation pairs of a sweep at position i: the first pair's cosine and sine at w(i) and
/// w(ldw + i), the second's p pairs of columns on (before them when p < 0).
struct Out {
  VectorView<double> w;
  Int ldw, p;
  void first(Int i, double cs, double sn) const {
    w(i) = cs;
    w(ldw + i) = sn;
  }
  void second(Int i, double cs, double sn) const {
    // With p = 1 this is column 3 of w. A negative p reaches columns before w, so w must then
    // point far enough into a larger buffer.
    w(2 * p * ldw + i) = cs;
    w((2 * p + 1) * ldw + i) = sn;
  }
};

/// (|d| - shift)*(sign(d) + shift/d), in the form that keeps its accuracy.
double shifted_start(double d, double shift) {
  // Equals (d^2 - shift^2)/d without forming squares: d = 3, shift = 1 gives 2 * 4/3 = 8/3. d must
  // be nonzero.
  return d >= 0.0 ? (d - shift) * (shift / d + 1.0) : (d + shift) * (1.0 - shift / d);
}

}  // namespace

// k counts off-diagonal entries, so d holds k + 1 values; the bottom-up kernels take the row count
// instead.
void qel_lapack_dbdsqr_shift_topdown(Int k, double* dp, double* ep, double shift, double* w, Int ldw, Int p) {
  const Rotator rot;
  const Out out{{w}, ldw, p};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  double f = shifted_start(d(1), shift), g = e(1);
  for (Int i = 1; i <= k; ++i) {
    double cosr, sinr, cosl, sinl, r;
    rot(f, g, cosr, sinr, r);
    // The first r belongs to the shifted start value, not to an entry of the matrix, and is
    // dropped.
    if (i > 1) e(i - 1) = r;
    // f needs the old e(i), and g below the old d(i + 1), so both are formed before those entries
    // are overwritten.
    f = cosr * d(i) + sinr * e(i);
    e(i) = cosr * e(i) - sinr * d(i);
    g = sinr * d(i + 1);
    d(i + 1) = cosr * d(i + 1);
    rot(f, g, cosl, sinl, r);
    d(i) = r;
    f = cosl * e(i) + sinl * d(i + 1);
    d(i + 1) = cosl * d(i + 1) - sinl * e(i);
    // The last step has no further off-diagonal entry to fill in, so the bulge ends here.
    if (i < k) {
      g = sinl * e(i + 1);
      e(i + 1) = cosl * e(i + 1);
    }
    out.first(i, cosr, sinr);
    out.second(i, cosl, sinl);
  }
  // What remains of the chase is the new last off-diagonal entry, which the caller compares with
  // its threshold.
  e(k) = f;
}

void qel_lapack_dbdsqr_shift_bottomup(Int l, double* dp, double* ep, double shift, double* w, Int ldw,
                                      Int p) {
  const Rotator rot;
  const Out out{{w}, ldw, p};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  double f = shifted_start(d(l), shift), g = e(l - 1);
  for (Int i = l; i >= 2; --i) {
    double cosr, sinr, cosl, sinl, r;
    rot(f, g, cosr, sinr, r);
    if (i < l) e(i) = r;
    f = cosr * d(i) + sinr * e(i - 1);
    e(i - 1) = cosr * e(i - 1) - sinr * d(i);
    g = sinr * d(i - 1);
    d(i - 1) = cosr * d(i - 1);
    rot(f, g, cosl, sinl, r);
    d(i) = r;
    f = cosl * e(i - 1) + sinl * d(i - 1);
    d(i - 1) = cosl * d(i - 1) - sinl * e(i - 1);
    if (i > 2) {
      g = sinl * e(i - 2);
      e(i - 2) = cosl * e(i - 2);
    }
    // The rotation was formed with row i first, but is stored for the plane (i - 1, i), hence the
    // reversed sine. Subtracting from 0.0 turns a zero sine into +0, not -0.
    out.first(i - 1, cosr, 0.0 - sinr);
    out.second(i - 1, cosl, 0.0 - sinl);
  }
  e(1) = f;
}

void qel_lapack_dbdsqr_zero_topdown(Int k, double* dp, double* ep, double* w, Int ldw, Int p) {
  const Rotator rot;
  const Out out{{w}, ldw, p};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  double cs = 1.0, oldcs = 1.0, oldsn = 0.0;
  for (Int i = 1; i <= k; ++i) {
    double sn, r;
    rot(cs * d(i), e(i), cs, sn, r);
    // Uses the previous step's oldsn, so it must precede the next call, which replaces it.
    if (i > 1) e(i - 1) = oldsn * r;
    rot(oldcs * r, sn * d(i + 1), oldcs, oldsn, d(i));
    out.first(i, cs, sn);
    out.second(i, oldcs, oldsn);
  }
  // For k = 1, d = (3, 15), e = 4: cs = 0.6, r = 5, then d(1) = 13, h = 9, d(2) = 45/13 and e(1) =
  // 108/13; the product of the diagonal stays 45.
  const double h = cs * d(k + 1);
  d(k + 1) = h * oldcs;
  e(k) = h * oldsn;
}

void qel_lapack_dbdsqr_zero_bottomup(Int l, double* dp, double* ep, double* w, Int ldw, Int p) {
  const Rotator rot;
  const Out out{{w}, ldw, p};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  double cs = 1.0, oldcs = 1.0, oldsn = 0.0;
  for (Int i = l; i >= 2; --i) {
    double sn, r;
    rot(cs * d(i), e(i - 1), cs, sn, r);
    if (i < l) e(i) = oldsn * r;
    rot(oldcs * r, sn * d(i - 1), oldcs, oldsn, d(i));
    out.first(i - 1, cs, 0.0 - sn);
    out.second(i - 1, oldcs, 0.0 - oldsn);
  }
  // The top row closes the sweep: e(1) is the entry that shrinks towards zero in this direction.
  const double h = cs * d(1);
  d(1) = h * oldcs;
  e(1) = h * oldsn;
}

}  // namespace qel
