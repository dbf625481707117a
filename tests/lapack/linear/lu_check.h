// Checks shared by the LU tests: the scaled residual of a factorization and of an inverse.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

/// A column-major m x n matrix with leading dimension ld, values uniform in [-1, 1).
inline std::vector<double> random_matrix(Int m, Int n, Int ld, unsigned seed) {
  std::vector<double> a(static_cast<std::size_t>(std::max<Int>(1, ld * n)), 0.0);
  std::uint64_t s = 0x9E3779B97F4A7C15ULL * (seed + 1);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      a[i + j * ld] = static_cast<double>(s >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    }
  return a;
}

/// ||P*A - L*U||_1 / (min(m, n) * eps * ||A||_1) for the factors in `lu` and the pivots of the
/// original `a`; a pivot outside its range gives infinity.
inline double lu_residual(Int m, Int n, const std::vector<double>& a, const std::vector<double>& lu, Int ld,
                          const std::vector<Int>& ipiv) {
  const Int k = std::min(m, n);
  std::vector<double> pa(a);
  for (Int i = 0; i < k; ++i) {
    const Int p = ipiv[i] - 1;
    if (p < i || p >= m) return INFINITY;
    for (Int j = 0; j < n; ++j) std::swap(pa[i + j * ld], pa[p + j * ld]);
  }
  long double worst = 0, anorm = 0;
  for (Int j = 0; j < n; ++j) {
    long double col = 0, acol = 0;
    for (Int i = 0; i < m; ++i) {
      long double s = 0;
      const Int top = std::min({i, j, k - 1});
      for (Int q = 0; q <= top; ++q) {
        const long double l = (q == i) ? 1.0L : lu[i + q * ld];
        s += l * lu[q + j * ld];
      }
      col += std::fabs(static_cast<long double>(pa[i + j * ld]) - s);
      acol += std::fabs(static_cast<long double>(a[i + j * ld]));
    }
    worst = std::max(worst, col);
    anorm = std::max(anorm, acol);
  }
  if (anorm == 0) return static_cast<double>(worst);
  return static_cast<double>(worst / (static_cast<long double>(std::max<Int>(1, k)) * eps * anorm));
}

/// ||A*X - I||_1 / (n * eps * ||A||_1 * ||X||_1) for the n x n matrices a and x.
inline double inverse_residual(Int n, const std::vector<double>& a, Int lda, const std::vector<double>& x,
                               Int ldx) {
  long double worst = 0, anorm = 0, xnorm = 0;
  for (Int j = 0; j < n; ++j) {
    long double col = 0, acol = 0, xcol = 0;
    for (Int i = 0; i < n; ++i) {
      long double s = 0;
      for (Int q = 0; q < n; ++q) s += static_cast<long double>(a[i + q * lda]) * x[q + j * ldx];
      col += std::fabs(s - (i == j ? 1.0L : 0.0L));
      acol += std::fabs(static_cast<long double>(a[i + j * lda]));
      xcol += std::fabs(static_cast<long double>(x[i + j * ldx]));
    }
    worst = std::max(worst, col);
    anorm = std::max(anorm, acol);
    xnorm = std::max(xnorm, xcol);
  }
  return static_cast<double>(worst / (static_cast<long double>(n) * eps * anorm * xnorm));
}

}  // namespace qel::test
