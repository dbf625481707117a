// Oracles: mathematics in long double, and scaled residuals.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>

#include "core/types.h"

namespace qel::test {

inline constexpr double eps = std::numeric_limits<double>::epsilon();

/// An exact-enough complex number for reference sums.
struct lcomplex {
  long double re = 0, im = 0;
};
inline lcomplex widen(zcomplex z) { return {z.re, z.im}; }
inline long double widen(double d) { return d; }

template <Scalar T>
using Wide = std::conditional_t<is_complex<T>, lcomplex, long double>;

/// The value re + i*im of T; a real T takes re alone.
template <Scalar T>
T from_parts(double re, double im) {
  if constexpr (is_complex<T>) {
    return {re, im};
  } else {
    (void)im;
    return re;
  }
}

/// A reference value rounded to T, each part once.
template <Scalar T>
T narrow(Wide<T> v) {
  if constexpr (is_complex<T>) {
    return {static_cast<double>(v.re), static_cast<double>(v.im)};
  } else {
    return static_cast<double>(v);
  }
}

inline lcomplex operator+(lcomplex a, lcomplex b) { return {a.re + b.re, a.im + b.im}; }
inline lcomplex operator*(lcomplex a, lcomplex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline long double abs_wide(long double d) { return std::fabs(d); }
inline long double abs_wide(lcomplex z) { return std::hypot(z.re, z.im); }
inline long double abs_diff(double a, long double b) { return std::fabs(a - b); }
inline long double abs_diff(zcomplex a, lcomplex b) { return std::hypot(a.re - b.re, a.im - b.im); }

/// |x| of a library value, NaN-preserving.
inline double magnitude(double d) { return std::fabs(d); }
inline double magnitude(zcomplex z) { return std::hypot(z.re, z.im); }

/// x / p as one quotient: the complex one in extended precision, rounded once, part by part.
template <Scalar T>
T quotient(T x, T p) {
  if constexpr (is_complex<T>) {
    const long double a = x.re, b = x.im, re = p.re, im = p.im, d2 = re * re + im * im;
    return {static_cast<double>((a * re + b * im) / d2), static_cast<double>((b * re - a * im) / d2)};
  } else {
    return x / p;
  }
}

/// True when a and b are the same bits (so NaNs and signed zeros are told apart).
template <Scalar T>
bool bitwise_equal(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// True when r is a finite residual below `bound`; a NaN residual fails.
inline bool residual_ok(double r, double bound) { return std::isfinite(r) && r < bound; }

}  // namespace qel::test
