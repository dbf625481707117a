// The complex reciprocal and quotient of the triangular solve's diagonal, in extended precision.
//
// Both use the textbook formula with one division and no scaling: for w = (c, d),
// s = 1/(c*c + d*d), 1/w = ((1*c + 0*d)*s, (0*c - 1*d)*s) and u/w = ((ur*c + ui*d)*s,
// (ui*c - ur*d)*s). Every intermediate is a long double, whose exponent range keeps c*c + d*d
// finite and non-zero for any finite non-zero parts; each part is rounded to double once, when
// it is returned. The products with the constants 0 and 1 are carried out, so an infinite or NaN
// part gives NaN in both parts, and a zero w gives NaN (0 times infinity).
//
// A reciprocal whose parts overflow when rounded to double (|w| about 2^-1024 or less) is of no
// use to multiply by: the kernels that keep reciprocals divide by such a diagonal instead.
#pragma once

#include <cmath>
#include <limits>

#include "core/types.h"

namespace qel::ztrsm {

static_assert(std::numeric_limits<long double>::max_exponent >= 16384,
              "the diagonal's reciprocals need the extended exponent range");

/// 1/(c + d*i).
inline zcomplex reciprocal(double c, double d) {
  const long double lc = c, ld = d, one = 1.0L, zero = 0.0L;
  const long double s = one / (lc * lc + ld * ld);
  return {static_cast<double>((one * lc + zero * ld) * s), static_cast<double>((zero * lc - one * ld) * s)};
}

/// True when a part of the reciprocal r is infinite, so that the diagonal must divide.
inline bool overflowed(zcomplex r) { return std::isinf(r.re) || std::isinf(r.im); }

/// u/(c + d*i).
inline zcomplex quotient(zcomplex u, double c, double d) {
  const long double lc = c, ld = d, ur = u.re, ui = u.im;
  const long double s = 1.0L / (lc * lc + ld * ld);
  return {static_cast<double>((ur * lc + ui * ld) * s), static_cast<double>((ui * lc - ur * ld) * s)};
}

}  // namespace qel::ztrsm
