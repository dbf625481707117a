// Shared checks of the triangular solve and multiply: guarded operands with NaN where A may not
// be read, and long double oracles (a scaled residual for the solve, the product for the multiply).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "blas/dispatch/level3r.h"
#include "support/guarded.h"
#include "support/oracle.h"

namespace qel::test {

struct TrxmCase {
  Side side;
  Uplo uplo;
  Op trans;
  Diag diag;
};

inline std::string describe(const TrxmCase& c, Int m, Int n) {
  return std::string(c.side == Side::Left ? "L" : "R") + (c.uplo == Uplo::Upper ? "U" : "L") +
         (c.trans == Op::NoTrans ? "N" : "T") + (c.diag == Diag::Unit ? "U" : "N") +
         " m=" + std::to_string(m) + " n=" + std::to_string(n);
}

/// The sixteen cases with T (C is read as T by every routine).
inline std::vector<TrxmCase> all_cases() {
  std::vector<TrxmCase> v;
  for (Side s : {Side::Left, Side::Right})
    for (Uplo u : {Uplo::Upper, Uplo::Lower})
      for (Op t : {Op::NoTrans, Op::Trans})
        for (Diag d : {Diag::NonUnit, Diag::Unit}) v.push_back({s, u, t, d});
  return v;
}

/// A triangular k x k matrix: the stored triangle random (off the diagonal scaled by 1/k so that
/// the solve stays well conditioned, the diagonal in [1, 2)), NaN everywhere else that may not be
/// read (the other triangle, and the diagonal when it is unit).
inline void fill_triangle(GuardedMatrix<double>& a, Uplo uplo, Diag diag, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const Int k = a.rows();
  for (Int j = 0; j < k; ++j)
    for (Int i = 0; i < k; ++i) {
      const bool stored = uplo == Uplo::Upper ? i < j : i > j;
      if (i == j) {
        a(i, j) = diag == Diag::Unit ? quiet_nan() : 1.5 + 0.5 * u(gen);
      } else {
        a(i, j) = stored ? u(gen) / static_cast<double>(k) : quiet_nan();
      }
    }
}

/// op(A)(i, l) as the routines read it: the triangle, a unit diagonal as 1, zero elsewhere.
inline long double op_at(const GuardedMatrix<double>& a, const TrxmCase& c, Int i, Int l) {
  const Int r = c.trans == Op::NoTrans ? i : l, s = c.trans == Op::NoTrans ? l : i;
  if (r == s) return c.diag == Diag::Unit ? 1.0L : a(r, s);
  const bool stored = c.uplo == Uplo::Upper ? r < s : r > s;
  return stored ? a(r, s) : 0.0L;
}

/// The product P = op(A)*X (left) or X*op(A) (right) in long double, and the sums of magnitudes.
inline void wide_product(const GuardedMatrix<double>& a, const TrxmCase& c, Int m, Int n,
                         const std::vector<double>& x, Int ldx, std::vector<long double>& p,
                         std::vector<long double>& mag) {
  p.assign(static_cast<std::size_t>(m * n), 0.0L);
  mag.assign(p.size(), 0.0L);
  const Int k = c.side == Side::Left ? m : n;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double s = 0, g = 0;
      for (Int l = 0; l < k; ++l) {
        const long double e = c.side == Side::Left ? op_at(a, c, i, l) : op_at(a, c, l, j);
        if (e == 0.0L) continue;
        const long double v = c.side == Side::Left ? x[l + j * ldx] : x[i + l * ldx];
        s += e * v;
        g += std::fabs(e * v);
      }
      p[i + j * m] = s;
      mag[i + j * m] = g;
    }
}

/// Runs f on a guarded B (leading dimension m + extra, start on `phase`) and checks the result
/// with the oracle: the solve by its residual, the multiply against the wide product.
inline void check_trxm(trxm_fn* f, bool solve, const TrxmCase& c, Int m, Int n, double alpha, Int extra,
                       int phase, std::uint64_t seed) {
  SCOPED_TRACE(describe(c, m, n) + (solve ? " solve" : " multiply") + " alpha=" + std::to_string(alpha));
  const Int k = c.side == Side::Left ? m : n;
  GuardedMatrix<double> a(k, k, k + 1, 8 - phase);
  fill_triangle(a, c.uplo, c.diag, seed);
  GuardedMatrix<double> b(m, n, m + extra, phase);
  b.fill_random(seed + 1);
  const std::vector<double> b0 = b.copy();
  f(c.side, c.uplo, c.trans, c.diag, m, n, alpha, a.data(), a.ld(), b.data(), b.ld());
  ASSERT_TRUE(b.padding_intact());
  const std::vector<double> out = b.copy();
  std::vector<long double> p, mag;
  const Int ld = b.ld();
  double worst = 0;
  if (solve) {
    wide_product(a, c, m, n, out, ld, p, mag);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        const long double rhs = static_cast<long double>(alpha) * b0[i + j * ld];
        const long double scale =
            (static_cast<long double>(k) + 2) * eps * (mag[i + j * m] + std::fabs(rhs)) + 1e-300L;
        worst = std::max(worst, static_cast<double>(std::fabs(p[i + j * m] - rhs) / scale));
        if (std::isnan(out[i + j * ld])) worst = NAN;
      }
  } else {
    wide_product(a, c, m, n, b0, ld, p, mag);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        const long double ref = static_cast<long double>(alpha) * p[i + j * m];
        const long double scale =
            (static_cast<long double>(k) + 2) * eps * std::fabs(alpha) * mag[i + j * m] + 1e-300L;
        worst = std::max(worst, static_cast<double>(std::fabs(out[i + j * ld] - ref) / scale));
        if (std::isnan(out[i + j * ld])) worst = NAN;
      }
  }
  EXPECT_TRUE(residual_ok(worst, 4.0)) << "scaled error " << worst;
}

}  // namespace qel::test
