// Oracles for the bidiagonal solvers: dense long double matrices, one-sided Jacobi singular
// values and the product of stored rotation sequences.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

using LDense = std::vector<long double>;  // column-major, square unless said otherwise

/// The n x n upper bidiagonal with diagonal d and superdiagonal e.
inline LDense bidiagonal(Int n, const double* d, const double* e, bool lower = false) {
  LDense b(static_cast<std::size_t>(n * n), 0.0L);
  for (Int i = 0; i < n; ++i) {
    b[i + i * n] = d[i];
    if (i + 1 < n) (lower ? b[i + 1 + i * n] : b[i + (i + 1) * n]) = e[i];
  }
  return b;
}

/// One-sided Jacobi in long double: rotates the columns of the m x n matrix a until they are
/// orthogonal, and applies the same rotations to the columns of the n x n matrix v when it is
/// given (the identity on entry makes it V of a_in = a_out * V^T, a_out = U * diag(s)).
inline void jacobi_rotate(Int m, Int n, LDense& a, LDense* v = nullptr) {
  for (int sweep = 0; sweep < 60; ++sweep) {
    long double off = 0.0L;
    for (Int p = 0; p < n; ++p)
      for (Int q = p + 1; q < n; ++q) {
        long double app = 0, aqq = 0, apq = 0;
        for (Int i = 0; i < m; ++i) {
          app += a[i + p * m] * a[i + p * m];
          aqq += a[i + q * m] * a[i + q * m];
          apq += a[i + p * m] * a[i + q * m];
        }
        if (apq == 0.0L) continue;
        off = std::max(off, std::fabs(apq) / std::sqrt(app * aqq));
        const long double zeta = (aqq - app) / (2.0L * apq);
        const long double t = (zeta >= 0 ? 1.0L : -1.0L) / (std::fabs(zeta) + std::sqrt(1.0L + zeta * zeta));
        const long double c = 1.0L / std::sqrt(1.0L + t * t), s = c * t;
        const auto rotate_columns = [&](LDense& x, Int rows) {
          for (Int i = 0; i < rows; ++i) {
            const long double xp = x[i + p * rows], xq = x[i + q * rows];
            x[i + p * rows] = c * xp - s * xq;
            x[i + q * rows] = s * xp + c * xq;
          }
        };
        rotate_columns(a, m);
        if (v != nullptr) rotate_columns(*v, n);
      }
    if (off < 1e-30L) break;
  }
}

/// The norms of the n columns of the m x n matrix a.
inline std::vector<long double> column_norms(Int m, Int n, const LDense& a) {
  std::vector<long double> s(static_cast<std::size_t>(n));
  for (Int j = 0; j < n; ++j) {
    long double t = 0;
    for (Int i = 0; i < m; ++i) t += a[i + j * m] * a[i + j * m];
    s[j] = std::sqrt(t);
  }
  return s;
}

/// Singular values (decreasing) of the m x n matrix a by one-sided Jacobi in long double.
inline std::vector<long double> jacobi_values(Int m, Int n, LDense a) {
  jacobi_rotate(m, n, a);
  std::vector<long double> s = column_norms(m, n, a);
  std::sort(s.begin(), s.end(), std::greater<>());
  return s;
}

/// Applies rotations k = 1 .. z-1 (forward) or z-1 .. 1 (backward) with cosines c(k), sines
/// s(k) to the columns (on_columns) or rows of the n x n matrix x, as a pivot-"V" applier does.
inline void rotate(Int n, LDense& x, const double* c, const double* s, Int first, Int z, bool forward,
                   bool on_columns) {
  for (Int t = 0; t < z - 1; ++t) {
    const Int k = forward ? t : z - 2 - t;
    const Int a = first + k, b = first + k + 1;
    for (Int r = 0; r < n; ++r) {
      long double& xa = on_columns ? x[r + a * n] : x[a + r * n];
      long double& xb = on_columns ? x[r + b * n] : x[b + r * n];
      const long double u = xa, v = xb;
      xa = c[k] * u + s[k] * v;
      xb = c[k] * v - s[k] * u;
    }
  }
}

inline LDense lmultiply(Int n, const LDense& a, const LDense& b) {
  LDense c(static_cast<std::size_t>(n * n), 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int p = 0; p < n; ++p)
      for (Int i = 0; i < n; ++i) c[i + j * n] += a[i + p * n] * b[p + j * n];
  return c;
}

inline long double lnorm(const LDense& a) {
  long double s = 0;
  for (const long double v : a) s += v * v;
  return std::sqrt(s);
}

inline long double ldiff(const LDense& a, const LDense& b) {
  long double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

}  // namespace qel::test
