// Symmetric positive definite test matrices, packed copies and the scaled residuals of the
// Cholesky family, in long double.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

/// A full symmetric positive definite n x n matrix, column-major: uniform in [-1, 1) off the
/// diagonal and n + 1 on it, so strictly diagonally dominant and well-conditioned.
inline std::vector<double> spd(Int n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < j; ++i) a[i + j * n] = a[j + i * n] = u(gen);
    a[j + j * n] = static_cast<double>(n + 1);
  }
  return a;
}

/// L*L^H (n x n, ld n, real T or zcomplex) for a lower triangular L whose entries below a unit
/// diagonal have each part in {-1, 0, 1}, except L(z, z) = 0 (1-based): every sum the
/// factorization forms is a small (Gaussian) integer, so it meets an exactly zero pivot at column
/// z after positive pivots before it.
template <class T = double>
std::vector<T> zero_pivot_at(Int n, Int z, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<int> u(-1, 1);
  std::vector<T> l(static_cast<std::size_t>(n * n), T{}), a(l.size());
  for (Int j = 0; j < n; ++j) {
    l[j + j * n] = T{j + 1 == z ? 0.0 : 1.0};
    for (Int i = j + 1; i < n; ++i) {
      if constexpr (is_complex<T>) {
        l[i + j * n] = {static_cast<double>(u(gen)), static_cast<double>(u(gen))};
      } else {
        l[i + j * n] = u(gen);
      }
    }
  }
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      T s{};
      for (Int k = 0; k <= std::min(i, j); ++k) s += l[i + k * n] * conj(l[j + k * n]);
      a[i + j * n] = s;
    }
  return a;
}

inline double max_abs(const std::vector<double>& a) {
  double m = 0;
  for (double x : a) m = std::max(m, std::fabs(x));
  return m;
}

/// ||A - U^T*U|| / (n*eps*||A||) (max norms) for the factor F in the `upper` triangle of f (ld),
/// the other triangle ignored.
inline double factor_residual(bool upper, Int n, const std::vector<double>& a, const double* f, Int ld) {
  // U(k, i) (upper) or L(i, k) (lower), for k <= i.
  const auto factor = [&](Int k, Int i) -> long double { return upper ? f[k + i * ld] : f[i + k * ld]; };
  long double worst = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = j; i < n; ++i) {
      long double s = 0;
      for (Int k = 0; k <= j; ++k) s += factor(k, i) * factor(k, j);
      worst = std::max(worst, std::fabs(s - a[i + j * n]));
    }
  return static_cast<double>(worst / (static_cast<long double>(n) * eps * max_abs(a)));
}

/// The packed copy of one triangle of the full matrix a (n x n, ld n).
inline std::vector<double> pack(bool upper, Int n, const std::vector<double>& a) {
  std::vector<double> ap;
  for (Int j = 0; j < n; ++j)
    for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) ap.push_back(a[i + j * n]);
  return ap;
}

/// The full n x n matrix (ld n) of a packed triangle, zeros outside it.
inline std::vector<double> unpack(bool upper, Int n, const std::vector<double>& ap) {
  std::vector<double> a(static_cast<std::size_t>(n * n), 0.0);
  std::size_t k = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) a[i + j * n] = ap[k++];
  return a;
}

/// max |A*X - B| / (n*eps*||A||*||X||) over the columns, A full (ld n), X and B with ld ldb.
inline double solve_residual(Int n, Int nrhs, const std::vector<double>& a, const double* x, const double* b,
                             Int ldb) {
  double worst = 0;
  for (Int c = 0; c < nrhs; ++c) {
    long double err = 0, xs = 0;
    for (Int i = 0; i < n; ++i) {
      long double s = 0;
      for (Int k = 0; k < n; ++k) s += static_cast<long double>(a[i + k * n]) * x[k + c * ldb];
      err = std::max(err, std::fabs(s - b[i + c * ldb]));
      xs = std::max(xs, std::fabs(static_cast<long double>(x[i + c * ldb])));
    }
    worst = std::max(worst, static_cast<double>(err / (static_cast<long double>(n) * eps * max_abs(a) * xs)));
  }
  return worst;
}

}  // namespace qel::test
