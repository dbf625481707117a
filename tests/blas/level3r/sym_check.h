// Shared checks of the symmetric multiply and the rank-k and rank-2k updates: guarded operands
// (NaN in the triangle of A that may not be read, canaries in the triangle of C that may not be
// written) and long double oracles.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/guarded.h"
#include "support/oracle.h"

namespace qel::test {

/// The scaled error of got against ref (sums of magnitudes in mag), NaN when got is NaN.
struct ErrorMeter {
  double worst = 0;
  // Number of products summed into one entry; it widens the tolerance, so k = 9 allows rounding of
  // 11 * eps * mag per unit of error.
  Int k;
  void add(double got, long double ref, long double mag) {
    if (std::isnan(got)) {
      worst = NAN;
      return;
    }
    // The tiny addend keeps the divisor above zero when mag is 0: an exact zero then scores 0
    // instead of 0/0, and a nonzero result scores hugely.
    const long double scale = (static_cast<long double>(k) + 2) * eps * mag + 1e-300L;
    // worst must stay the first argument: std::max returns it when the comparison is false, so a
    // NaN recorded earlier survives later finite entries.
    worst = std::max(worst, static_cast<double>(std::fabs(got - ref) / scale));
  }
};

using SyrkFn = std::function<void(Uplo, Op, Int, Int, double, const double*, Int, const double*, Int, double,
                                  double*, Int)>;

/// Runs a rank-k (b null) or rank-2k update and checks the triangle against the oracle and the
/// other strict triangle and the padding for their canaries.
inline void check_update(const SyrkFn& f, bool two, Uplo uplo, Op trans, Int n, Int k, double alpha,
                         double beta, bool nan_c, int phase, std::uint64_t seed) {
  SCOPED_TRACE(std::string(uplo == Uplo::Upper ? "U" : "L") + (trans == Op::NoTrans ? "N" : "T") +
               " n=" + std::to_string(n) + " k=" + std::to_string(k) + " alpha=" + std::to_string(alpha) +
               " beta=" + std::to_string(beta));
  const bool nt = trans == Op::NoTrans;
  // op(A) is n by k, so the stored A is n by k untransposed and k by n otherwise: n = 4, k = 9
  // transposed gives 9 by 4.
  const Int ar = nt ? n : k, ac = nt ? k : n;
  // A and B get different leading dimensions and opposite phases (0 with 8), so a routine that
  // mixes up lda and ldb reads wrong entries.
  GuardedMatrix<double> a(ar, ac, ar + 1, phase), b(ar, ac, ar + 2, 8 - phase);
  a.fill_random(seed);
  b.fill_random(seed + 1);
  GuardedMatrix<double> c(n, n, n + 1, phase);
  c.fill_random(seed + 2);
  const auto stored = [&](Int i, Int j) { return uplo == Uplo::Upper ? i <= j : i >= j; };
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      // These writes have to follow fill_random, which would otherwise replace the canaries and
      // NaN. Callers set nan_c only with beta 0, where the old C must be overwritten, since 0 *
      // NaN is still NaN.
      if (!stored(i, j))
        c(i, j) = canary();
      else if (nan_c)
        c(i, j) = quiet_nan();
    }
  // Taken after the fill and before the call, because f overwrites C and the oracle still needs
  // the old entries.
  const std::vector<double> c0 = c.copy();
  f(uplo, trans, n, k, alpha, a.data(), a.ld(), two ? b.data() : nullptr, b.ld(), beta, c.data(), c.ld());
  ASSERT_TRUE(c.padding_intact());
  const auto opa = [&](const GuardedMatrix<double>& x, Int i, Int l) -> long double {
    return nt ? x(i, l) : x(l, i);
  };
  ErrorMeter meter{0, k};
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (!stored(i, j)) {
        ASSERT_TRUE(is_canary(c(i, j))) << i << " " << j;
        continue;
      }
      long double s = 0, g = 0;
      for (Int l = 0; l < k; ++l) {
        const long double p =
            two ? opa(a, i, l) * opa(b, j, l) + opa(b, i, l) * opa(a, j, l) : opa(a, i, l) * opa(a, j, l);
        s += p;
        // The two products are measured separately because they can cancel: 1*3 + 3*(-1) sums to 0
        // but has magnitude 6, and the rounding error follows the 6.
        g += two ? std::fabs(opa(a, i, l) * opa(b, j, l)) + std::fabs(opa(b, i, l) * opa(a, j, l))
                 : std::fabs(p);
      }
      // For beta 0 the old entry is left out rather than multiplied, as it may be NaN.
      const long double old = beta == 0.0 ? 0.0L : static_cast<long double>(beta) * c0[i + j * c.ld()];
      meter.add(c(i, j), alpha * s + old, std::fabs(alpha) * g + std::fabs(old));
    }
  EXPECT_TRUE(residual_ok(meter.worst, 4.0)) << "scaled error " << meter.worst;
}

using SymmFn = std::function<void(Side, Uplo, Int, Int, double, const double*, Int, const double*, Int,
                                  double, double*, Int)>;

// Checks C = alpha*sym(A)*B + beta*C, or B*sym(A) on the right. All m by n entries of C are
// output, so only its padding is guarded.
inline void check_symm(const SymmFn& f, Side side, Uplo uplo, Int m, Int n, double alpha, double beta,
                       bool nan_c, int phase, std::uint64_t seed) {
  SCOPED_TRACE(std::string(side == Side::Left ? "L" : "R") + (uplo == Uplo::Upper ? "U" : "L") +
               " m=" + std::to_string(m) + " n=" + std::to_string(n) + " beta=" + std::to_string(beta));
  // A has the order of the side it multiplies on, which is also the number of terms per entry: m =
  // 3, n = 80 on the right gives 80.
  const Int ka = side == Side::Left ? m : n;
  GuardedMatrix<double> a(ka, ka, ka + 1, phase), b(m, n, m + 2, 8 - phase), c(m, n, m + 1, phase);
  a.fill_random(seed);
  b.fill_random(seed + 1);
  c.fill_random(seed + 2);
  for (Int j = 0; j < ka; ++j)
    for (Int i = 0; i < ka; ++i)
      if (uplo == Uplo::Upper ? i > j : i < j) a(i, j) = quiet_nan();
  if (nan_c)
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) c(i, j) = quiet_nan();
  const std::vector<double> c0 = c.copy();
  f(side, uplo, m, n, alpha, a.data(), a.ld(), b.data(), b.ld(), beta, c.data(), c.ld());
  ASSERT_TRUE(c.padding_intact());
  // Reads the stored triangle only, mirroring the rest: with Upper, sym(5, 2) takes a(2, 5), so
  // the oracle never meets the NaN half.
  const auto sym = [&](Int i, Int l) -> long double {
    return uplo == Uplo::Upper ? a(std::min(i, l), std::max(i, l)) : a(std::max(i, l), std::min(i, l));
  };
  ErrorMeter meter{0, ka};
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double s = 0, g = 0;
      for (Int l = 0; l < ka; ++l) {
        const long double p = side == Side::Left ? sym(i, l) * b(l, j) : b(i, l) * sym(l, j);
        s += p;
        g += std::fabs(p);
      }
      const long double old = beta == 0.0 ? 0.0L : static_cast<long double>(beta) * c0[i + j * c.ld()];
      meter.add(c(i, j), alpha * s + old, std::fabs(alpha) * g + std::fabs(old));
    }
  EXPECT_TRUE(residual_ok(meter.worst, 4.0)) << "scaled error " << meter.worst;
}

}  // namespace qel::test
