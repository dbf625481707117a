// Test vectors for the vector kernels: guarded storage on either 16-byte phase, filled with values
// of widely spread magnitudes so that a change in the order of sums shows in the bits.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "blas/level1/models.h"
#include "support/guarded.h"

namespace qel::test {

inline double spread(std::mt19937_64& g) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> e(-30, 30);
  return std::ldexp(u(g), e(g));
}
inline void fill(double& d, std::mt19937_64& g) { d = spread(g); }
inline void fill(zcomplex& z, std::mt19937_64& g) {
  z.re = spread(g);
  z.im = spread(g);
}

/// A guarded vector of n elements at increment inc on the given phase, filled from `seed`.
template <Scalar T>
struct Vec {
  GuardedVector<T> g;
  Vec(Int n, Int inc, int phase, std::uint64_t seed) : g(n, inc, phase) {
    std::mt19937_64 gen(seed);
    for (Int i = 0; i < n; ++i) fill(g[i], gen);
  }
  T* data() const { return g.data(); }
  std::vector<T> logical() const {
    std::vector<T> v(static_cast<std::size_t>(g.size()));
    for (Int i = 0; i < g.size(); ++i) v[i] = g[i];
    return v;
  }
};

/// A case of a two-vector kernel.
struct Case {
  Int n, incx, incy;
  int px, py;
  std::string name() const {
    return "n=" + std::to_string(n) + " incx=" + std::to_string(incx) + " incy=" + std::to_string(incy) +
           " phases=" + std::to_string(px) + "/" + std::to_string(py);
  }
};

/// Every size that enters a block of the kernels, with the increments and both phases of each
/// vector.
inline std::vector<Case> cases() {
  static const Int sizes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  15,  16,
                              17, 23, 31, 32, 33, 47, 63, 64, 65, 66, 100, 129, 200};
  static const Int incs[][2] = {{1, 1}, {-1, -1}, {1, -1}, {2, 3}, {-2, 1}, {0, 1}, {1, 0}, {3, -2}};
  std::vector<Case> out;
  for (Int n : sizes)
    for (const auto& inc : incs)
      for (int px : {0, 8})
        for (int py : {0, 8}) out.push_back({n, inc[0], inc[1], px, py});
  return out;
}

inline const char* type_name(int t) {
  static const char* names[] = {"def", "sse3", "ssse3", "sse42"};
  return names[t];
}

}  // namespace qel::test
