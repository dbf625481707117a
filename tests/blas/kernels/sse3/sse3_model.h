// Scalar models of the type-1 real multiply, for bit-for-bit comparison.
//
// The type-1 kernels sum every element from +0.0 in ascending depth, one rounded product and one
// rounded add per step, and meet C once; the driver runs the last (short) depth block first with
// beta and then the full blocks from depth 0. These few lines state that order on their own.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/types.h"

namespace qel::test {

/// The type-1 A panel of alpha*op(A) for m rows and depth k, built from the layout alone.
inline std::vector<double> model_a_panel(Int m, Int k, const std::function<double(Int, Int)>& op_a,
                                         double alpha) {
  const Int kpad = (k + 3) / 4 * 4, full = m / 4, rest = m % 4, h = rest == 3 ? 4 : rest ? 2 : 0;
  std::vector<double> p(static_cast<std::size_t>(4 * kpad * full + h * kpad), 0.0);
  for (Int u = 0; u < full; ++u)
    for (Int l = 0; l < k; ++l)
      for (Int q = 0; q < 4; ++q) p[4 * kpad * u + 4 * l + q] = alpha * op_a(4 * u + q, l);
  for (Int l = 0; l < k; ++l)
    for (Int q = 0; q < h; ++q)
      p[4 * kpad * full + h * l + q] = alpha * (q < rest ? op_a(4 * full + q, l) : 0.0);
  return p;
}

/// The packed B panel of op(B) for depth k and n columns.
inline std::vector<double> model_b_panel(Int k, Int n, const std::function<double(Int, Int)>& op_b) {
  const Int kpad = (k + 3) / 4 * 4, groups = n / 4, w = n % 4;
  std::vector<double> p(static_cast<std::size_t>(kpad * n), 0.0);
  for (Int g = 0; g < groups; ++g)
    for (Int l = 0; l < k; ++l)
      for (Int q = 0; q < 4; ++q) p[4 * kpad * g + 4 * l + q] = op_b(l, 4 * g + q);
  for (Int l = 0; l < k; ++l)
    for (Int q = 0; q < w; ++q) p[4 * kpad * groups + w * l + q] = op_b(l, 4 * groups + q);
  return p;
}

enum class Combine { Add, Overwrite, Scaled };

/// The ascending sum from +0.0 of pa(i, l)*pb(l, j) over l in [l0, l1).
inline double model_sum(Int i, Int j, Int l0, Int l1, const std::function<double(Int, Int)>& pa,
                        const std::function<double(Int, Int)>& pb) {
  double s = 0.0;
  for (Int l = l0; l < l1; ++l) s = s + pa(i, l) * pb(l, j);
  return s;
}

inline double model_combine(Combine how, double sum, double c, double beta) {
  switch (how) {
    case Combine::Add:
      return sum + c;
    case Combine::Overwrite:
      return sum;
    case Combine::Scaled:
      return sum + c * beta;
  }
  return sum;
}

inline bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace qel::test
