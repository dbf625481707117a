// The pivot tests and reciprocals that the dense and band factorizations share, by element type.
#pragma once

#include <cmath>
#include <limits>

#include "blas/kernels/common/trsm/diagonal.h"
#include "blas/kernels/common/ztrsm/reciprocal.h"
#include "core/types.h"

namespace qel {

/// 1/d. The complex reciprocal (re - i*im)/(re^2 + im^2) is formed in extended precision, so that
/// no finite nonzero d overflows or underflows on the way, and rounded to double at the end.
inline double reciprocal(double d) { return 1.0 / d; }
inline zcomplex reciprocal(zcomplex d) {
  static_assert(std::numeric_limits<long double>::max_exponent >= 16384 &&
                    std::numeric_limits<long double>::min_exponent <= -16381,
                "the complex reciprocal needs an exponent range wider than double's");
  const long double re = d.re, im = d.im, t = 1.0L / (re * re + im * im);
  return {static_cast<double>(re * t), static_cast<double>(-im * t)};
}

/// 1/d as the two quotients re/(re^2 + im^2) and -im/(re^2 + im^2), each formed in extended
/// precision and rounded to double once: the form of the unblocked triangular inverse, whose last
/// bits differ from the product form above.
inline double reciprocal_by_quotients(double d) { return 1.0 / d; }
inline zcomplex reciprocal_by_quotients(zcomplex d) {
  static_assert(std::numeric_limits<long double>::max_exponent >= 16384 &&
                    std::numeric_limits<long double>::min_exponent <= -16381,
                "the complex reciprocal needs an exponent range wider than double's");
  const long double re = d.re, im = d.im, sum = re * re + im * im;
  return {static_cast<double>(re / sum), static_cast<double>(-im / sum)};
}

/// True when d is not zero and a part of its reciprocal above is infinite, so that scaling by it
/// would turn zeros into NaN: for a real d exactly when 0 < |d| <= 2^-1024; for a complex one near
/// that modulus, as the parts decide (the test is made on the reciprocal itself). A zero keeps the
/// reciprocal (infinities or NaN either way); a NaN or an infinite d has no infinite reciprocal
/// part. The real test is the triangular solve's own.
using trsm::reciprocal_overflows;
inline bool reciprocal_overflows(zcomplex d) { return ztrsm::overflowed(reciprocal(d)); }

/// x(1..n) := x / d, one quotient each: the way to scale below a pivot too small to invert. The
/// complex quotient ((a*re + b*im) + i*(b*re - a*im))/(re^2 + im^2) of x = a + ib by d = re + i*im
/// is formed in extended precision and rounded to double once.
inline void divide_each(Int n, double d, double* x) { trsm::column_divide(n, d, x); }
inline void divide_each(Int n, zcomplex d, zcomplex* x) {
  const long double re = d.re, im = d.im, d2 = re * re + im * im;
  for (Int i = 0; i < n; ++i) {
    const long double a = x[i].re, b = x[i].im;
    x[i] = {static_cast<double>((a * re + b * im) / d2), static_cast<double>((b * re - a * im) / d2)};
  }
}

/// A pivot that counts as zero: equal to 0 or NaN (complex: each part).
inline bool zero_or_nan(double d) { return !(d < 0.0 || d > 0.0); }
inline bool zero_or_nan(zcomplex d) { return zero_or_nan(d.re) && zero_or_nan(d.im); }

}  // namespace qel
