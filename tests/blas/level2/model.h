// Scalar models of the fixed orders of sums of the matrix-vector kernels, for bit-for-bit checks,
// and the long double oracles.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

inline bool on16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }
inline bool on8(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 7) == 0; }

inline std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}
/// Equal bits, or both NaN.
inline bool same(double a, double b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); }

/// The two-lane order: `s` plus (or minus) the terms p[0..m). When `vec`, the first `peel` terms go
/// into s alone, then passes of eight terms as four pairs (first term of a pair in lane 0) into (s, 0),
/// pairs 1 and 3 of each pass into a second accumulator (0, 0) when `split`; the lanes are then added
/// and the leftover terms go in one at a time. Otherwise every term in order.
inline double lane_order(double s, const std::vector<double>& p, bool vec, int peel, bool split,
                         bool sub = false) {
  const Int m = static_cast<Int>(p.size());
  auto add = [&](double acc, double t) { return sub ? acc - t : acc + t; };
  if (!vec) {
    for (double t : p) s = add(s, t);
    return s;
  }
  Int i = 0;
  if (peel) s = add(s, p[i++]);
  const Int passes = (m - i) / 8;
  double a0 = s, a1 = 0, b0 = 0, b1 = 0;
  for (Int k = 0; k < 4 * passes; ++k) {
    const Int r = i + 2 * k;
    if (split && (k & 1)) {
      b0 = add(b0, p[r]);
      b1 = add(b1, p[r + 1]);
    } else {
      a0 = add(a0, p[r]);
      a1 = add(a1, p[r + 1]);
    }
  }
  if (split) {
    a0 = a0 + b0;
    a1 = a1 + b1;
  }
  s = a0 + a1;
  for (Int r = i + 8 * passes; r < m; ++r) s = add(s, p[r]);
  return s;
}

}  // namespace qel::test
