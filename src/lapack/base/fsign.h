// The transfer of sign of the LAPACK formulas: |a| with the sign of b, a zero b of either sign
// counting as non-negative. std::copysign differs on a negative zero b.
#pragma once

namespace qel {

/// |a| when b >= 0 (b = -0 included), -|a| when b < 0; the magnitude is a itself when a >= 0.
constexpr double fsign(double a, double b) {
  const double mag = a >= 0.0 ? a : 0.0 - a;
  return b >= 0.0 ? mag : 0.0 - mag;
}

}  // namespace qel
