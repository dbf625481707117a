// Structured test matrices written from their definitions: the Hilbert matrix, and matrices
// U*diag(s)*V^H of prescribed singular values, such as graded ones. Built in long double and
// rounded once, entry by entry, so that they are the same on every processor.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <type_traits>
#include <vector>

#include "core/types.h"

namespace qel::test {

/// The m x n Hilbert matrix, 1/(i + j - 1) for 1-based i and j, leading dimension m.
template <Scalar T>
std::vector<T> hilbert(Int m, Int n) {
  std::vector<T> a(static_cast<std::size_t>(m * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) a[i + j * m] = T{1.0 / static_cast<double>(i + j + 1)};
  return a;
}

/// k values falling geometrically from 1 to 10^-decades: s(i) = 10^(-decades*(i-1)/(k-1)).
inline std::vector<long double> geometric_values(Int k, long double decades) {
  std::vector<long double> s(static_cast<std::size_t>(k), 1.0L);
  for (Int i = 1; i < k; ++i) s[i] = std::pow(10.0L, -decades * i / (k - 1));
  return s;
}

/// U*diag(s)*V^H, m x n with leading dimension m, for the min(m, n) values s. U and V are
/// products of as many reflectors I - 2ww^H/(w^H w) as their orders, w random (complex for a
/// complex T), so that the singular vectors are spread over all entries.
template <Scalar T>
std::vector<T> with_singular_values(Int m, Int n, const std::vector<long double>& s, unsigned seed) {
  using W = std::conditional_t<is_complex<T>, std::complex<long double>, long double>;
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const auto random_vector = [&](Int len) {
    std::vector<W> w(static_cast<std::size_t>(len));
    for (W& x : w) {
      if constexpr (is_complex<T>) {
        const long double re = u(gen);
        x = W{re, static_cast<long double>(u(gen))};
      } else {
        x = u(gen);
      }
    }
    return w;
  };
  const auto cj = [](W x) {
    if constexpr (is_complex<T>) {
      return std::conj(x);
    } else {
      return x;
    }
  };
  const auto norm2 = [&](const std::vector<W>& w) {
    long double t = 0;
    for (const W& x : w) t += std::norm(std::complex<long double>(x));
    return t;
  };
  std::vector<W> x(static_cast<std::size_t>(m * n), W{});
  for (Int i = 0; i < std::min(m, n); ++i) x[i + i * m] = s[i];
  for (Int r = 0; r < m; ++r) {  // X := H*X
    const std::vector<W> w = random_vector(m);
    const long double f = 2.0L / norm2(w);
    for (Int j = 0; j < n; ++j) {
      W d{};
      for (Int i = 0; i < m; ++i) d += cj(w[i]) * x[i + j * m];
      d *= f;
      for (Int i = 0; i < m; ++i) x[i + j * m] -= d * w[i];
    }
  }
  for (Int r = 0; r < n; ++r) {  // X := X*H
    const std::vector<W> w = random_vector(n);
    const long double f = 2.0L / norm2(w);
    for (Int i = 0; i < m; ++i) {
      W d{};
      for (Int j = 0; j < n; ++j) d += x[i + j * m] * w[j];
      d *= f;
      for (Int j = 0; j < n; ++j) x[i + j * m] -= d * cj(w[j]);
    }
  }
  std::vector<T> a(x.size());
  for (std::size_t e = 0; e < x.size(); ++e) {
    if constexpr (is_complex<T>) {
      a[e] = {static_cast<double>(x[e].real()), static_cast<double>(x[e].imag())};
    } else {
      a[e] = static_cast<double>(x[e]);
    }
  }
  return a;
}

}  // namespace qel::test
