// Complex test matrices and the scaled residuals of the complex linear-system routines, with the
// sums in long double.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/types.h"
#include "service/threads.h"
#include "spd.h"
#include "support/oracle.h"

namespace qel::test {

using zvec = std::vector<zcomplex>;

/// Sets the library's all-domain thread count for one test.
struct Threads {
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;
};

/// A column-major m x n complex matrix (leading dimension ld), both parts uniform in [-1, 1);
/// the padding rows are zero.
inline zvec zrandom(Int m, Int n, Int ld, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  zvec a(static_cast<std::size_t>(std::max<Int>(1, ld * n)));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) a[i + j * ld] = {u(gen), u(gen)};
  return a;
}

/// A Hermitian positive definite n x n matrix (ld n): random off the diagonal, n + 1 on it, so
/// strictly diagonally dominant.
inline zvec zhpd(Int n, std::uint64_t seed) {
  zvec a = zrandom(n, n, n, seed);
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < j; ++i) a[j + i * n] = conj(a[i + j * n]);
    a[j + j * n] = {static_cast<double>(n + 1), 0.0};
  }
  return a;
}

inline lcomplex lconj(lcomplex z) { return {z.re, -z.im}; }
inline lcomplex operator-(lcomplex a, lcomplex b) { return {a.re - b.re, a.im - b.im}; }

/// The 1-norm (largest column sum of moduli) of an m x n matrix.
inline long double one_norm(Int m, Int n, const zcomplex* a, Int ld) {
  long double best = 0;
  for (Int j = 0; j < n; ++j) {
    long double s = 0;
    for (Int i = 0; i < m; ++i) s += abs_wide(widen(a[i + j * ld]));
    best = std::max(best, s);
  }
  return best;
}

/// ||P*A - L*U||_1 / (min(m, n) * eps * ||A||_1) for the factors in lu and the pivots ipiv of a;
/// a pivot out of range gives infinity.
inline double zlu_residual(Int m, Int n, const zvec& a, const zvec& lu, Int ld,
                           const std::vector<Int>& ipiv) {
  const Int k = std::min(m, n);
  zvec pa(a);
  for (Int i = 0; i < k; ++i) {
    const Int p = ipiv[i] - 1;
    if (p < i || p >= m) return INFINITY;
    for (Int j = 0; j < n; ++j) std::swap(pa[i + j * ld], pa[p + j * ld]);
  }
  long double worst = 0;
  for (Int j = 0; j < n; ++j) {
    long double col = 0;
    for (Int i = 0; i < m; ++i) {
      lcomplex s;
      for (Int q = 0; q <= std::min({i, j, k - 1}); ++q)
        s = s + (q == i ? lcomplex{1, 0} : widen(lu[i + q * ld])) * widen(lu[q + j * ld]);
      col += abs_diff(pa[i + j * ld], s);
    }
    worst = std::max(worst, col);
  }
  const long double anorm = one_norm(m, n, a.data(), ld);
  return static_cast<double>(worst / (static_cast<long double>(std::max<Int>(1, k)) * eps * anorm));
}

/// ||A*X - I||_1 / (n * eps * ||A||_1 * ||X||_1) for full n x n matrices.
inline double zinverse_residual(Int n, const zcomplex* a, Int lda, const zcomplex* x, Int ldx) {
  long double worst = 0;
  for (Int j = 0; j < n; ++j) {
    long double col = 0;
    for (Int i = 0; i < n; ++i) {
      lcomplex s{i == j ? -1.0L : 0.0L, 0};
      for (Int q = 0; q < n; ++q) s = s + widen(a[i + q * lda]) * widen(x[q + j * ldx]);
      col += abs_wide(s);
    }
    worst = std::max(worst, col);
  }
  return static_cast<double>(
      worst / (static_cast<long double>(n) * eps * one_norm(n, n, a, lda) * one_norm(n, n, x, ldx)));
}

/// ||op(A)*X - B||_1 / (n * eps * ||A||_1 * ||X||_1), op 'N', 'T' or 'C'; A is n x n.
inline double zsolve_residual(char op, Int n, Int nrhs, const zcomplex* a, Int lda, const zcomplex* x,
                              const zcomplex* b, Int ldb) {
  long double worst = 0;
  for (Int c = 0; c < nrhs; ++c) {
    long double col = 0;
    for (Int i = 0; i < n; ++i) {
      lcomplex s{-static_cast<long double>(b[i + c * ldb].re), -static_cast<long double>(b[i + c * ldb].im)};
      for (Int q = 0; q < n; ++q) {
        lcomplex aiq = op == 'N' ? widen(a[i + q * lda]) : widen(a[q + i * lda]);
        if (op == 'C') aiq = lconj(aiq);
        s = s + aiq * widen(x[q + c * ldb]);
      }
      col += abs_wide(s);
    }
    worst = std::max(worst, col);
  }
  const long double xnorm = one_norm(n, nrhs, x, ldb);
  if (xnorm == 0) return static_cast<double>(worst);
  return static_cast<double>(worst / (static_cast<long double>(n) * eps * one_norm(n, n, a, lda) * xnorm));
}

/// max |A - F^H*F| (upper) or |A - F*F^H| (lower) over the stored triangle, divided by
/// n * eps * max|A|; F is the factor in that triangle of f (ld).
inline double zfactor_residual(bool upper, Int n, const zvec& a, const zcomplex* f, Int ld) {
  // U(k, i) (upper) or conj(L(i, k)) (lower), k <= i: both give A(i, j) = sum_k conj(g(k, i)) g(k, j).
  const auto g = [&](Int k, Int i) { return upper ? widen(f[k + i * ld]) : lconj(widen(f[i + k * ld])); };
  long double worst = 0, amax = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i <= j; ++i) {
      lcomplex s;
      for (Int k = 0; k <= i; ++k) s = s + lconj(g(k, i)) * g(k, j);
      worst = std::max(worst, abs_diff(a[i + j * n], s));
      amax = std::max(amax, abs_wide(widen(a[i + j * n])));
    }
  return static_cast<double>(worst / (static_cast<long double>(n) * eps * amax));
}

/// The packed copy of one triangle of the full n x n matrix a (ld n).
inline zvec zpack(bool upper, Int n, const zvec& a) {
  zvec ap;
  for (Int j = 0; j < n; ++j)
    for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) ap.push_back(a[i + j * n]);
  return ap;
}

/// The full n x n matrix (ld n) of a packed triangle: the triangle, and its conjugate mirrored
/// when `hermitian`, else zeros outside it.
inline zvec zunpack(bool upper, Int n, const zvec& ap, bool hermitian) {
  zvec a(static_cast<std::size_t>(n * n));
  std::size_t k = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) {
      a[i + j * n] = ap[k++];
      if (hermitian && i != j) a[j + i * n] = conj(a[i + j * n]);
    }
  return a;
}

/// The full Hermitian matrix whose `upper` (or lower) triangle a (ld) holds, n x n with ld n.
inline zvec zmirror(bool upper, Int n, const zcomplex* a, Int ld) {
  zvec f(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      const bool stored = upper ? i <= j : i >= j;
      f[i + j * n] = stored ? a[i + j * ld] : conj(a[j + i * ld]);
    }
  return f;
}

}  // namespace qel::test
