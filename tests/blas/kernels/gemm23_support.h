// Test support for the multiply of CPU types 2 and 3: aligned scratch, the packed layouts
// written out from their definition, and random operands.
#pragma once

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/types.h"
#include "support/guarded.h"

namespace qel::test {

/// 64-byte aligned doubles, every one a canary until written.
class Scratch {
 public:
  explicit Scratch(std::size_t n) : n_(n), p_(static_cast<double*>(std::aligned_alloc(64, bytes(n)))) {
    for (std::size_t i = 0; i < n_; ++i) p_[i] = canary();
  }
  ~Scratch() { std::free(p_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  double* data() const { return p_; }
  std::size_t size() const { return n_; }
  double& operator[](std::size_t i) const { return p_[i]; }
  bool same_bits(const Scratch& o) const {
    return n_ == o.n_ && std::memcmp(p_, o.p_, n_ * sizeof(double)) == 0;
  }

 private:
  static std::size_t bytes(std::size_t n) { return ((n * sizeof(double) + 63) / 64) * 64 + 64; }
  std::size_t n_;
  double* p_;
};

inline Int up4(Int x) { return (x + 3) / 4 * 4; }

/// Dense column-major op(X) values: v(r, s) for an r x s block.
struct Dense {
  Int rows, cols;
  std::vector<double> v;
  Dense(Int r, Int c, std::uint64_t seed) : rows(r), cols(c), v(static_cast<std::size_t>(r * c)) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& x : v) x = u(gen);
  }
  double operator()(Int r, Int s) const { return v[static_cast<std::size_t>(r + s * rows)]; }
};

/// The A panel: groups of R rows at stride ld; step l of group g holds rows gR..gR+R-1 of column l,
/// zero steps up to the depth rounded up to 4.
inline void pack_a_ref(const Dense& a, int R, double scale, double* dst, Int ld) {
  const Int kp = up4(a.cols);
  for (Int g = 0; g < a.rows / R; ++g)
    for (Int l = 0; l < kp; ++l)
      for (int r = 0; r < R; ++r) dst[g * ld + R * l + r] = l < a.cols ? scale * a(g * R + r, l) : 0.0;
}

/// Writes a B group of w real columns from column j0 widened to sw values a step.
inline void pack_b_group_ref(const Dense& b, Int j0, int w, int sw, double* dst) {
  const Int kp = up4(b.rows);
  for (Int l = 0; l < kp; ++l)
    for (int t = 0; t < sw; ++t) dst[sw * l + t] = (l < b.rows && t < w) ? b(l, j0 + t) : 0.0;
}

enum class BLayout { Sse42, Sse41, Ssse3 };

/// The B panel of a variant, groups at stride ld.
inline void pack_b_ref(const Dense& b, BLayout layout, double* dst, Int ld) {
  const Int n = b.cols, kp = up4(b.rows);
  if (layout == BLayout::Sse42) {
    const Int n8 = n / 8;
    for (Int g = 0; g < n8; ++g) pack_b_group_ref(b, 8 * g, 8, 8, dst + g * ld);
    Int j = 8 * n8;
    double* d = dst + n8 * ld;
    if (n - j >= 4) {
      pack_b_group_ref(b, j, 4, 4, d);
      j += 4, d += 4 * kp;
    }
    const int r = static_cast<int>(n - j);
    if (r > 0) pack_b_group_ref(b, j, r, r == 3 ? 4 : 2, d);
    return;
  }
  const Int n4 = n / 4;
  for (Int g = 0; g < n4; ++g) pack_b_group_ref(b, 4 * g, 4, 4, dst + g * ld);
  const int r = static_cast<int>(n - 4 * n4);
  if (r > 0) {
    const int sw = layout == BLayout::Ssse3 ? r : (r == 3 ? 4 : 2);
    pack_b_group_ref(b, 4 * n4, r, sw, dst + n4 * ld);
  }
}

/// Stores the op(X) block as a stored matrix (transposed when `trans`) with leading dimension ld
/// into a guarded matrix.
inline void store_op(const Dense& x, bool trans, GuardedMatrix<double>& out) {
  for (Int s = 0; s < x.cols; ++s)
    for (Int r = 0; r < x.rows; ++r) (trans ? out(s, r) : out(r, s)) = x(r, s);
}

}  // namespace qel::test
