// Oracles of the non-symmetric eigenproblem tests: long double products, the similarity residual
// ||A - Q H Q^T|| / (n eps ||A||) and the orthogonality residual ||I - Q^T Q|| / (n eps).
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

/// A column-major n x n matrix of uniform entries in [-1, 1).
inline std::vector<double> random_square(Int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n * n));
  for (auto& x : a) x = u(gen);
  return a;
}

/// An upper quasi-triangular T with 2 x 2 standard blocks starting at the rows in `pairs`.
inline std::vector<double> schur_matrix(Int n, const std::vector<Int>& pairs, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> t(static_cast<std::size_t>(n * n), 0.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i <= j; ++i) t[i + j * n] = u(gen);
  for (Int p : pairs) {  // 0-based first row of the block
    const double a = u(gen), b = 0.5 + std::fabs(u(gen)), c = -(0.3 + std::fabs(u(gen)));
    t[p + p * n] = a, t[(p + 1) + (p + 1) * n] = a, t[p + (p + 1) * n] = b, t[(p + 1) + p * n] = c;
  }
  return t;
}

/// ||a - q h q^T||_F / (n eps ||a||_F); h is read whole (zero it below the subdiagonal first).
inline double similarity_residual(Int n, const double* a, Int lda, const double* q, Int ldq, const double* h,
                                  Int ldh) {
  std::vector<long double> qh(static_cast<std::size_t>(n * n), 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int l = 0; l < n; ++l)
      for (Int i = 0; i < n; ++i) qh[i + j * n] += static_cast<long double>(q[i + l * ldq]) * h[l + j * ldh];
  long double diff = 0.0L, norm = 0.0L;
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      long double s = 0.0L;
      for (Int l = 0; l < n; ++l) s += qh[i + l * n] * q[j + l * ldq];
      const long double d = a[i + j * lda] - s;
      diff += d * d;
      norm += static_cast<long double>(a[i + j * lda]) * a[i + j * lda];
    }
  }
  if (n == 0) return 0.0;
  return static_cast<double>(std::sqrt(diff) / (n * eps * std::sqrt(norm > 0 ? norm : 1.0L)));
}

/// ||I - q^T q||_F / (n eps).
inline double orthogonality_residual(Int n, const double* q, Int ldq) {
  long double diff = 0.0L;
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      long double s = 0.0L;
      for (Int l = 0; l < n; ++l) s += static_cast<long double>(q[l + i * ldq]) * q[l + j * ldq];
      const long double d = (i == j ? 1.0L : 0.0L) - s;
      diff += d * d;
    }
  }
  return n == 0 ? 0.0 : static_cast<double>(std::sqrt(diff) / (n * eps));
}

/// A column-major n x n complex matrix of entries with parts uniform in [-1, 1).
inline std::vector<zcomplex> random_square_z(Int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<zcomplex> a(static_cast<std::size_t>(n * n));
  for (auto& x : a) x.re = u(gen), x.im = u(gen);
  return a;
}

inline lcomplex conj_wide(lcomplex z) { return {z.re, -z.im}; }
inline long double norm2_wide(lcomplex z) { return z.re * z.re + z.im * z.im; }

/// ||a - q t q^H||_F / (n eps ||a||_F) for complex matrices; t is read whole.
inline double similarity_residual(Int n, const zcomplex* a, Int lda, const zcomplex* q, Int ldq,
                                  const zcomplex* t, Int ldt) {
  if (n == 0) return 0.0;
  std::vector<lcomplex> qt(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j)
    for (Int l = 0; l < n; ++l)
      for (Int i = 0; i < n; ++i) qt[i + j * n] = qt[i + j * n] + widen(q[i + l * ldq]) * widen(t[l + j * ldt]);
  long double diff = 0.0L, norm = 0.0L;
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      lcomplex s;
      for (Int l = 0; l < n; ++l) s = s + qt[i + l * n] * conj_wide(widen(q[j + l * ldq]));
      const lcomplex x = widen(a[i + j * lda]);
      diff += norm2_wide({x.re - s.re, x.im - s.im});
      norm += norm2_wide(x);
    }
  }
  return static_cast<double>(std::sqrt(diff) / (n * eps * std::sqrt(norm > 0 ? norm : 1.0L)));
}

/// ||I - q^H q||_F / (n eps) for a complex q.
inline double orthogonality_residual(Int n, const zcomplex* q, Int ldq) {
  long double diff = 0.0L;
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      lcomplex s;
      for (Int l = 0; l < n; ++l) s = s + conj_wide(widen(q[l + i * ldq])) * widen(q[l + j * ldq]);
      diff += norm2_wide({(i == j ? 1.0L : 0.0L) - s.re, s.im});
    }
  }
  return n == 0 ? 0.0 : static_cast<double>(std::sqrt(diff) / (n * eps));
}

}  // namespace qel::test
