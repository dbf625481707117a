// Oracles for the orthogonal factorizations: explicit products of reflectors and scaled
// residuals, all in long double.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

using LMatrix = std::vector<long double>;  // column-major, leading dimension = rows

/// The n x n identity.
inline LMatrix identity(Int n) {
  LMatrix q(static_cast<std::size_t>(n * n), 0.0L);
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0L;
  return q;
}

/// q := q * (I - tau v v^T) for the n x n q and a full vector v.
inline void times_reflector(Int n, LMatrix& q, const std::vector<long double>& v, long double tau) {
  for (Int r = 0; r < n; ++r) {
    long double d = 0.0L;
    for (Int p = 0; p < n; ++p) d += q[r + p * n] * v[p];
    for (Int p = 0; p < n; ++p) q[r + p * n] -= tau * d * v[p];
  }
}

/// Product (n x n) of n x n matrices.
inline LMatrix multiply(Int n, const LMatrix& a, const LMatrix& b) {
  LMatrix c(static_cast<std::size_t>(n * n), 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int p = 0; p < n; ++p)
      for (Int i = 0; i < n; ++i) c[i + j * n] += a[i + p * n] * b[p + j * n];
  return c;
}

/// A full reflector vector of order n: 1 at `unit`, zeros past it (before it when `backward`
/// is false), `stored` values elsewhere.
template <class Get>
std::vector<long double> vector_of(Int n, Int unit, bool backward, Get stored) {
  std::vector<long double> v(static_cast<std::size_t>(n), 0.0L);
  v[unit] = 1.0L;
  for (Int p = 0; p < n; ++p)
    if (backward ? p < unit : p > unit) v[p] = stored(p);
  return v;
}

/// Frobenius norm of a - b over an m x n window (a as doubles with lda, b long double with ldb).
inline long double diff_norm(Int m, Int n, const double* a, Int lda, const LMatrix& b, Int ldb) {
  long double s = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const long double d = a[i + j * lda] - b[i + j * ldb];
      s += d * d;
    }
  return std::sqrt(s);
}

inline long double frobenius(Int m, Int n, const double* a, Int lda) {
  long double s = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) s += static_cast<long double>(a[i + j * lda]) * a[i + j * lda];
  return std::sqrt(s);
}

/// Uniform [-1, 1) values.
inline std::vector<double> random_matrix(Int m, Int n, Int ld, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(std::max<Int>(1, ld * n)), 0.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) a[i + j * ld] = u(gen);
  return a;
}

/// ||I - Q^T Q|| / (n eps) for the m x n q with orthonormal columns (rows when `rows`).
inline double orthogonality(Int m, Int n, const double* q, Int ldq, bool rows = false) {
  const Int r = rows ? m : n;
  long double s = 0.0L;
  for (Int a = 0; a < r; ++a)
    for (Int b = 0; b < r; ++b) {
      long double d = (a == b) ? -1.0L : 0.0L;
      const Int len = rows ? n : m;
      for (Int p = 0; p < len; ++p) {
        const long double x = rows ? q[a + p * ldq] : q[p + a * ldq];
        const long double y = rows ? q[b + p * ldq] : q[p + b * ldq];
        d += x * y;
      }
      s += d * d;
    }
  return static_cast<double>(std::sqrt(s) / (std::max<Int>(1, r) * eps));
}

}  // namespace qel::test
