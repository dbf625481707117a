// Oracles for the generalized eigenproblems: random pairs, and the scaled residuals of an
// equivalence Q^H A Z = S and of orthogonality, summed in long double.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

template <Scalar T>
std::vector<T> random_matrix(Int m, Int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<T> a(static_cast<std::size_t>(m * n));
  for (T& x : a) {
    if constexpr (is_complex<T>)
      x = {u(gen), u(gen)};
    else
      x = u(gen);
  }
  return a;
}

inline long double wre(long double x) { return x; }
inline long double wim(long double) { return 0.0L; }
inline long double wre(lcomplex x) { return x.re; }
inline long double wim(lcomplex x) { return x.im; }

/// One entry of the product P^H M R (n x n, all with leading dimension n), in long double.
template <Scalar T>
Wide<T> sandwich_entry(Int n, const T* p, const T* m, const T* r, Int i, Int j) {
  long double sre = 0.0L, sim = 0.0L;
  for (Int k = 0; k < n; ++k) {
    // (M R)(k, j)
    long double mre = 0.0L, mim = 0.0L;
    for (Int l = 0; l < n; ++l) {
      const Wide<T> a = widen(m[k + l * n]), b = widen(r[l + j * n]);
      mre += wre(a) * wre(b) - wim(a) * wim(b);
      mim += wre(a) * wim(b) + wim(a) * wre(b);
    }
    const Wide<T> c = widen(p[k + i * n]);  // conj(P(k, i))
    sre += wre(c) * mre + wim(c) * mim;
    sim += wre(c) * mim - wim(c) * mre;
  }
  if constexpr (is_complex<T>)
    return lcomplex{sre, sim};
  else
    return sre;
}

template <Scalar T>
long double frobenius(Int m, Int n, const T* a, Int lda) {
  long double s = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const Wide<T> w = widen(a[i + j * lda]);
      s += wre(w) * wre(w) + wim(w) * wim(w);
    }
  return std::sqrt(s);
}

/// ||P^H M R - S||_F / (n eps max(||M||_F, tiny)), the scaled residual of an equivalence.
template <Scalar T>
double equivalence_residual(Int n, const T* p, const T* m, const T* r, const T* s) {
  long double d = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      const Wide<T> e = sandwich_entry(n, p, m, r, i, j), w = widen(s[i + j * n]);
      const long double dr = wre(e) - wre(w), di = wim(e) - wim(w);
      d += dr * dr + di * di;
    }
  const long double norm = std::max<long double>(frobenius(n, n, m, n), 1e-300L);
  return static_cast<double>(std::sqrt(d) / (static_cast<long double>(n) * eps * norm));
}

/// ||I - Q^H Q||_F / (n eps).
template <Scalar T>
double orthogonality_residual(Int n, const T* q) {
  long double d = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      long double sre = 0.0L, sim = 0.0L;
      for (Int k = 0; k < n; ++k) {
        const Wide<T> a = widen(q[k + i * n]), b = widen(q[k + j * n]);
        sre += wre(a) * wre(b) + wim(a) * wim(b);
        sim += wre(a) * wim(b) - wim(a) * wre(b);
      }
      sre -= (i == j) ? 1.0L : 0.0L;
      d += sre * sre + sim * sim;
    }
  return static_cast<double>(std::sqrt(d) / (static_cast<long double>(n) * eps));
}

inline double abs_of(double x) { return std::fabs(x); }
inline double abs_of(zcomplex x) { return std::hypot(x.re, x.im); }

}  // namespace qel::test
