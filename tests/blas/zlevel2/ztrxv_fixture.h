// A triangle for the complex triangular tests: random entries in the stored triangle (off the
// diagonal scaled by 1/n, so that solves stay well conditioned), a diagonal near 2, NaN in the
// other triangle and, for a unit diagonal, on the diagonal, so that a read of either shows.
#pragma once

#include <cmath>
#include <vector>

#include "core/types.h"
#include "support/guarded.h"
#include "support/oracle.h"

namespace qel::test {

inline bool in_triangle(Uplo uplo, Int i, Int j) { return uplo == Uplo::Upper ? i <= j : i >= j; }

struct Triangle {
  Int n;
  Uplo uplo;
  Diag diag;
  GuardedMatrix<zcomplex> a;

  Triangle(Int n_, Int ld, Uplo u, Diag d, std::uint64_t seed, int phase = 0)
      : n(n_), uplo(u), diag(d), a(n_, n_, ld, phase) {
    a.fill_random(seed);
    const double scale = 1.0 / static_cast<double>(n < 1 ? 1 : n);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) {
        zcomplex& e = a(i, j);
        if (!in_triangle(uplo, i, j) || (i == j && diag == Diag::Unit)) {
          e = {quiet_nan(), quiet_nan()};
        } else if (i == j) {
          e = {2.0 + 0.5 * e.re, 0.5 * e.im};
        } else {
          e = {e.re * scale, e.im * scale};
        }
      }
  }

  /// op(A)(i, k) as the mathematics reads it: ones on a unit diagonal, zeros off the triangle.
  zcomplex op_at(Op op, Int i, Int k) const {
    const Int r = op == Op::NoTrans ? i : k, c = op == Op::NoTrans ? k : i;
    if (!in_triangle(uplo, r, c)) return {0.0, 0.0};
    if (r == c && diag == Diag::Unit) return {1.0, 0.0};
    const zcomplex e = a(r, c);
    return op == Op::ConjTrans ? conj(e) : e;
  }

  /// The triangle packed column after column.
  std::vector<zcomplex> packed() const {
    std::vector<zcomplex> ap;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i)
        if (in_triangle(uplo, i, j)) ap.push_back(a(i, j));
    return ap;
  }

  /// True when |op(A)*v - w| is within c*(n+2)*eps of the sizes of its terms, row by row.
  /// (v, w) = (input, result) checks a product; (result, input) checks a solve.
  bool residual_small(Op op, const std::vector<zcomplex>& v, const std::vector<zcomplex>& w, double c) const {
    for (Int i = 0; i < n; ++i) {
      const zcomplex wi = w[static_cast<std::size_t>(i)];
      lcomplex r{-static_cast<long double>(wi.re), -static_cast<long double>(wi.im)};
      long double mag = abs_wide(widen(wi));
      for (Int k = 0; k < n; ++k) {
        const zcomplex e = op_at(op, i, k), vk = v[static_cast<std::size_t>(k)];
        r = r + widen(e) * widen(vk);
        mag += abs_wide(widen(e)) * abs_wide(widen(vk));
      }
      const long double bound = c * static_cast<long double>(n + 2) * eps * mag;
      if (!(abs_wide(r) <= bound)) return false;
    }
    return true;
  }
};

/// The logical elements of a guarded vector, in order.
inline std::vector<zcomplex> values(const GuardedVector<zcomplex>& x) {
  std::vector<zcomplex> v(static_cast<std::size_t>(x.size()));
  for (Int i = 0; i < x.size(); ++i) v[static_cast<std::size_t>(i)] = x[i];
  return v;
}

}  // namespace qel::test
