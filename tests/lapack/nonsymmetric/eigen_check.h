// Oracles of the non-symmetric eigenproblem tests: long double products, the similarity residual
// ||A - Q H Q^T|| / (n eps ||A||) and the orthogonality residual ||I - Q^T Q|| / (n eps), for
// real data and, with Q^H, for real or complex data alike.
#pragma once

#include <cmath>
#include <complex>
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

using lcx = std::complex<long double>;
inline lcx wide(double x) { return {x, 0.0L}; }
inline lcx wide(zcomplex z) { return {z.re, z.im}; }

/// n*n entries of uniform real (and, for complex, imaginary) parts in [-1, 1).
template <Scalar T>
std::vector<T> random_entries(Int count, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<T> a(static_cast<std::size_t>(count));
  for (auto& x : a) {
    if constexpr (is_complex<T>) {
      const double re = u(gen);
      x = zcomplex{re, u(gen)};
    } else {
      x = u(gen);
    }
  }
  return a;
}

/// ||a - q h q^H||_F / (n eps ||a||_F) for real or complex data; h is read whole.
template <Scalar T>
double unitary_similarity_residual(Int n, const T* a, Int lda, const T* q, Int ldq, const T* h, Int ldh) {
  if (n == 0) return 0.0;
  std::vector<lcx> qh(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j)
    for (Int l = 0; l < n; ++l)
      for (Int i = 0; i < n; ++i) qh[i + j * n] += wide(q[i + l * ldq]) * wide(h[l + j * ldh]);
  long double diff = 0.0L, norm = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      lcx s = 0.0L;
      for (Int l = 0; l < n; ++l) s += qh[i + l * n] * std::conj(wide(q[j + l * ldq]));
      diff += std::norm(wide(a[i + j * lda]) - s);
      norm += std::norm(wide(a[i + j * lda]));
    }
  return static_cast<double>(std::sqrt(diff) / (n * eps * std::sqrt(norm > 0 ? norm : 1.0L)));
}

/// ||I - q^H q||_F / (n eps) for real or complex data.
template <Scalar T>
double unitarity_residual(Int n, const T* q, Int ldq) {
  long double diff = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      lcx s = 0.0L;
      for (Int l = 0; l < n; ++l) s += std::conj(wide(q[l + i * ldq])) * wide(q[l + j * ldq]);
      diff += std::norm((i == j ? 1.0L : 0.0L) - s);
    }
  return n == 0 ? 0.0 : static_cast<double>(std::sqrt(diff) / (n * eps));
}

}  // namespace qel::test
