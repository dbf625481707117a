// Fixtures and oracles for the reordering of generalized Schur pairs and the generalized
// Sylvester equation: real Schur pairs with 2-by-2 blocks where asked, the Kronecker matrix of
// the Sylvester operator, and its solution, smallest singular value and inverse 1-norm in long
// double.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/types.h"

namespace qel::test {

/// A real generalized Schur pair (S, T) of order n, column-major with leading dimension n.
struct SchurPair {
  Int n;
  std::vector<double> s, t;
  double& S(Int i, Int j) { return s[(i - 1) + (j - 1) * n]; }
  double& T(Int i, Int j) { return t[(i - 1) + (j - 1) * n]; }
};

/// S upper triangular with random entries, except 2-by-2 blocks at the rows in `pairs`: those
/// in `splitting` have real eigenvalues (so they split once standardized), the others a complex
/// pair with T diagonal beneath them. T is upper triangular with a positive diagonal.
inline SchurPair schur_pair(Int n, const std::vector<Int>& pairs, unsigned seed,
                            const std::vector<Int>& splitting = {}) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0), pos(0.5, 1.5);
  SchurPair p{n, std::vector<double>(static_cast<std::size_t>(n * n), 0.0), {}};
  p.t = p.s;
  for (Int j = 1; j <= n; ++j)
    for (Int i = 1; i <= j; ++i) {
      p.S(i, j) = u(gen);
      p.T(i, j) = i == j ? pos(gen) : u(gen);
    }
  for (Int k : pairs) {
    const bool real = std::find(splitting.begin(), splitting.end(), k) != splitting.end();
    if (real) {
      // Eigenvalues of [x y; z w] with T = I: real when (x - w)^2 + 4yz > 0.
      p.S(k, k) = 2.0 + u(gen);
      p.S(k + 1, k + 1) = -1.0 + 0.5 * u(gen);
      p.S(k, k + 1) = pos(gen);
      p.S(k + 1, k) = pos(gen);
      p.T(k, k) = p.T(k + 1, k + 1) = 1.0;
      p.T(k, k + 1) = 0.0;
    } else {
      // (x +- i sqrt(yz))/t.
      const double x = u(gen), t = pos(gen);
      p.S(k, k) = p.S(k + 1, k + 1) = x;
      p.S(k, k + 1) = pos(gen);
      p.S(k + 1, k) = -pos(gen);
      p.T(k, k) = p.T(k + 1, k + 1) = t;
      p.T(k, k + 1) = 0.0;
    }
  }
  return p;
}

/// A random orthogonal matrix of order n (Gram-Schmidt twice on a random matrix).
inline std::vector<double> random_orthogonal(Int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<long double> q(static_cast<std::size_t>(n * n));
  for (auto& x : q) x = u(gen);
  for (Int j = 0; j < n; ++j)
    for (int pass = 0; pass < 2; ++pass) {
      for (Int k = 0; k < j; ++k) {
        long double d = 0;
        for (Int i = 0; i < n; ++i) d += q[i + k * n] * q[i + j * n];
        for (Int i = 0; i < n; ++i) q[i + j * n] -= d * q[i + k * n];
      }
      long double nrm = 0;
      for (Int i = 0; i < n; ++i) nrm += q[i + j * n] * q[i + j * n];
      nrm = std::sqrt(nrm);
      for (Int i = 0; i < n; ++i) q[i + j * n] /= nrm;
    }
  return {q.begin(), q.end()};
}

/// The Kronecker matrix (order 2mn) of (R, L) -> (A R - L B, D R - L E), unknowns vec(R) then
/// vec(L), for m x m blocks A, D and n x n blocks B, E at their leading dimensions.
inline std::vector<long double> sylvester_operator(Int m, Int n, const double* a, Int lda, const double* b,
                                                   Int ldb, const double* d, Int ldd, const double* e,
                                                   Int lde) {
  const Int mn = m * n, k = 2 * mn;
  std::vector<long double> z(static_cast<std::size_t>(k * k), 0.0L);
  const auto Z = [&](Int r, Int c) -> long double& { return z[r + c * k]; };
  for (Int q = 0; q < n; ++q)
    for (Int p = 0; p < m; ++p) {
      const Int col = p + q * m;
      for (Int r = 0; r < m; ++r) {
        Z(r + q * m, col) += a[r + p * lda];
        Z(mn + r + q * m, col) += d[r + p * ldd];
      }
      for (Int s = 0; s < n; ++s) {
        Z(p + s * m, mn + col) -= b[q + s * ldb];
        Z(mn + p + s * m, mn + col) -= e[q + s * lde];
      }
    }
  return z;
}

/// x := Z^-1 x (or Z^-T x) by Gaussian elimination with partial pivoting on a copy of Z.
inline void solve_wide(Int k, std::vector<long double> z, std::vector<long double>& x,
                       bool transpose = false) {
  if (transpose)
    for (Int j = 0; j < k; ++j)
      for (Int i = 0; i < j; ++i) std::swap(z[i + j * k], z[j + i * k]);
  for (Int c = 0; c < k; ++c) {
    Int piv = c;
    for (Int r = c + 1; r < k; ++r)
      if (std::fabs(z[r + c * k]) > std::fabs(z[piv + c * k])) piv = r;
    if (piv != c) {
      for (Int j = 0; j < k; ++j) std::swap(z[c + j * k], z[piv + j * k]);
      std::swap(x[c], x[piv]);
    }
    for (Int r = c + 1; r < k; ++r) {
      const long double l = z[r + c * k] / z[c + c * k];
      for (Int j = c; j < k; ++j) z[r + j * k] -= l * z[c + j * k];
      x[r] -= l * x[c];
    }
  }
  for (Int r = k - 1; r >= 0; --r) {
    for (Int j = r + 1; j < k; ++j) x[r] -= z[r + j * k] * x[j];
    x[r] /= z[r + r * k];
  }
}

/// The smallest singular value of Z, by inverse iteration on Z^T Z.
inline long double sigma_min(Int k, const std::vector<long double>& z) {
  std::vector<long double> x(static_cast<std::size_t>(k), 1.0L);
  long double growth = 0;
  for (int it = 0; it < 200; ++it) {
    long double nrm = 0;
    for (long double v : x) nrm += v * v;
    nrm = std::sqrt(nrm);
    for (long double& v : x) v /= nrm;
    solve_wide(k, z, x, true);
    solve_wide(k, z, x, false);
    growth = 0;
    for (long double v : x) growth += v * v;
    growth = std::sqrt(growth);
  }
  return 1.0L / std::sqrt(growth);
}

/// ||Z^-1||_1, column by column.
inline long double inverse_one_norm(Int k, const std::vector<long double>& z) {
  long double best = 0;
  for (Int j = 0; j < k; ++j) {
    std::vector<long double> x(static_cast<std::size_t>(k), 0.0L);
    x[j] = 1.0L;
    solve_wide(k, z, x);
    long double sum = 0;
    for (long double v : x) sum += std::fabs(v);
    best = std::max(best, sum);
  }
  return best;
}

}  // namespace qel::test
