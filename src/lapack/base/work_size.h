// Workspace sizes that stop at the end of the integer range instead of wrapping.
//
// A workspace query answers sizes that grow with the square of the order (the eigenvector and
// singular vector drivers, divide and conquer). For the largest orders a caller can name those
// leave the 64-bit range, and wrapped arithmetic would answer a negative size and let a short
// workspace pass the minimum check. Formed as `WorkSize`, a sum or product that leaves the range
// stays at its end (the largest Int for a growing size), which no caller can provide; every size
// inside the range is the exact value.
#pragma once

#include <limits>

#include "core/types.h"

namespace qel {

class WorkSize {
 public:
  // Implicit, so that a formula reads as written once one factor is a WorkSize: 1 + 6 * n + ...
  constexpr WorkSize(Int v) : v_(v) {}  // NOLINT(google-explicit-constructor)
  constexpr Int value() const { return v_; }

  friend constexpr WorkSize operator+(WorkSize a, WorkSize b) {
    Int r = 0;
    if (__builtin_add_overflow(a.v_, b.v_, &r)) return a.v_ > 0 ? kMax : kMin;
    return r;
  }
  friend constexpr WorkSize operator*(WorkSize a, WorkSize b) {
    Int r = 0;
    if (__builtin_mul_overflow(a.v_, b.v_, &r)) return (a.v_ > 0) == (b.v_ > 0) ? kMax : kMin;
    return r;
  }

 private:
  static constexpr Int kMax = std::numeric_limits<Int>::max(), kMin = std::numeric_limits<Int>::min();
  Int v_;
};

}  // namespace qel
