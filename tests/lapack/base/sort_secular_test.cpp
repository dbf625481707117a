// Sorting and merging, the small secular solvers and the complex-by-real products.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "lapack/base/mixed_product.h"
#include "lapack/base/secular.h"
#include "lapack/base/sort.h"
#include "support/oracle.h"

namespace qel {
namespace {

// Values are multiples of 0.25 from -10 to 10, all exact in a double. Only 81 different ones
// exist, so the longer arrays are certain to contain duplicates.
std::vector<double> random_values(Int n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<int> u(-40, 40);  // repeats, so that equal values meet
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = u(gen) * 0.25;
  return v;
}

TEST(Dlasrt, SortsBothWaysAcrossTheInsertionThreshold) {
  // Lengths 21 to 23 straddle the change from insertion sort to partitioning, and 0 and 1 have
  // nothing to sort.
  for (const Int n : {0, 1, 2, 21, 22, 23, 200, 1001})
    for (const char id : {'I', 'd'}) {
      std::vector<double> v = random_values(n, 5 + static_cast<std::uint64_t>(n)), want = v;
      std::sort(want.begin(), want.end());
      if (id == 'd') std::reverse(want.begin(), want.end());
      // A nonzero start shows that the routine itself sets info to 0.
      Int info = 9;
      qel_lapack_dlasrt(id, n, v.data(), info);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(v, want) << "n " << n << " id " << id;
    }
}

TEST(Dlasrt, ANaNPivotEndsThePartition) {
  // NaN at the first, middle and last places makes the median-of-three pivot a NaN.
  for (const Int n : {22, 64, 300})
    for (const char id : {'I', 'D'}) {
      std::vector<double> v = random_values(n, 9);
      // The middle index is computed from 1 as (1 + n) / 2 and then moved to base 0: for n = 22 it
      // is element 10.
      v[0] = v[static_cast<std::size_t>((1 + n) / 2 - 1)] = v[static_cast<std::size_t>(n - 1)] = std::nan("");
      Int info = 9;
      qel_lapack_dlasrt(id, n, v.data(), info);  // must return, without leaving the array
      EXPECT_EQ(info, 0);
      // The order of the result is left open, because NaN has no place in one, but none of the
      // three may be lost or copied.
      EXPECT_EQ(std::count_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), 3);
    }
}

TEST(Dlasrt, ReportsABadIdOrLength) {
  double v[2] = {2, 1};
  Int info = 0;
  // info is minus the position of the bad argument: 1 for the id, 2 for the length. The array must
  // stay as it was.
  qel_lapack_dlasrt('X', 2, v, info);
  EXPECT_EQ(info, -1);
  qel_lapack_dlasrt('I', -1, v, info);
  EXPECT_EQ(info, -2);
  EXPECT_EQ(v[0], 2.0);
}

TEST(Dlamrg, MergesRunsInEitherDirectionFirstRunFirstOnTies) {
  const double a[6] = {1, 3, 5, 6, 3, 0};  // run 1 increasing, run 2 stored decreasing
  Int index[6];
  // Stride -1 walks the second run from its end, as 0, 3, 6. The indices count from 1 over the
  // whole array, so the merged values 0, 1, 3, 3, 5, 6 come from places 6, 1, 2, 5, 3, 4, and the
  // first 3 is the one from run 1.
  qel_lapack_dlamrg(3, 3, a, 1, -1, index);
  const Int want[6] = {6, 1, 2, 5, 3, 4};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(index[k], want[k]) << k;
  // With an empty first run the second starts at a[0], and its backward walk gives 3, 2, 1.
  qel_lapack_dlamrg(0, 3, a, 1, -1, index);
  EXPECT_EQ(index[0], 3);
  EXPECT_EQ(index[2], 1);
  EXPECT_EQ(qel_lapack_dlamc3(0.1, 0.2), 0.1 + 0.2);
}

/// g(t) = rho + sum z(k)/(d(k) - t) in long double.
long double secular3(double rho, const double* d, const double* z, long double t) {
  long double g = rho;
  for (int k = 0; k < 3; ++k) g += z[k] / (d[k] - t);
  return g;
}

TEST(Dlaed6, FindsTheRootInTheNamedGap) {
  // The start t = 0 lies in the gap, as the root finders call it.
  const double z[3] = {0.3, 0.4, 0.5};
  for (const bool orgati : {true, false})
    for (const Int kniter : {1, 2}) {
      // The shift keeps 0 inside the gap being searched. Without it the gap from d[1] to d[2] is
      // (-0.5, 1.5); with it the poles are -0.5, 1 and 3, and the gap from d[0] to d[1] is (-0.5,
      // 1).
      const double shift = orgati ? 0.0 : 1.5;
      const double d[3] = {-2.0 + shift, -0.5 + shift, 1.5 + shift};
      const double rho = 0.7;
      // The solver expects the function value at its starting point t = 0.
      const double finit = static_cast<double>(secular3(rho, d, z, 0.0L));
      double tau = 0;
      Int info = 9;
      qel_lapack_dlaed6(kniter, orgati, rho, d, z, finit, tau, info);
      EXPECT_EQ(info, 0);
      EXPECT_GT(tau, orgati ? d[1] : d[0]);
      EXPECT_LT(tau, orgati ? d[2] : d[1]);
      // The residual is judged against the function's size at an ordinary point, t = 0.25.
      EXPECT_LT(std::fabs(secular3(rho, d, z, tau)), 1e-10L * (1 + std::fabs(secular3(rho, d, z, 0.25L))));
    }
}

TEST(Dlaed6, RescalesARootNextToAPole) {
  // Poles 1e-110 apart from the start: the root is found in the scaled problem and scaled back.
  const double d[3] = {-1.0, -1e-110, 3e-110}, z[3] = {1.0, 1e-110, 1e-110};
  // Here g(0) = 1 - 1 - 1 + 1/3 = -2/3. g rises between two poles, so the root must lie to the
  // right of 0 and below the pole at 3e-110.
  const double rho = 1.0, finit = static_cast<double>(secular3(rho, d, z, 0.0L));
  double tau = 0;
  Int info = 9;
  qel_lapack_dlaed6(1, true, rho, d, z, finit, tau, info);
  EXPECT_EQ(info, 0);
  EXPECT_GT(tau, 0.0);
  EXPECT_LT(tau, 3e-110);
}

TEST(Dlasd5, SolvesTheTwoPoleEquation) {
  const double d[2] = {0.5, 1.5}, z[2] = {0.6, 0.8}, rho = 0.9;
  for (const Int i : {1, 2}) {
    double delta[2], work[2], sigma = 0;
    qel_lapack_dlasd5(i, d, z, delta, rho, sigma, work);
    long double f = 1;
    // Evaluates 1 + rho * sum z^2 / (d^2 - sigma^2), which is zero at a solution. The factored
    // form (d - sigma) * (d + sigma) avoids the cancellation of subtracting two squares.
    for (int k = 0; k < 2; ++k)
      f += rho * z[k] * z[k] / ((static_cast<long double>(d[k]) - sigma) * (d[k] + sigma));
    EXPECT_LT(std::fabs(f), 1e-13L) << i;
    // Besides sigma the solver returns the differences d - sigma in delta and the sums d + sigma
    // in work.
    EXPECT_NEAR(delta[0], d[0] - sigma, 1e-15);
    EXPECT_NEAR(work[1], d[1] + sigma, 1e-15);
  }
}

TEST(MixedProducts, MatchTheWideProductAndKeepZeros) {
  const Int m = 7, n = 5;
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> u(-1, 1);
  // The three extra elements of c hold 9s behind the m x n result, to reveal a write past its end.
  std::vector<zcomplex> a(m * n), c(m * n + 3, zcomplex{9, 9});
  std::vector<double> b(n * n), rwork(2 * m * n);
  // Imaginary parts of zero must still be exactly zero after the product with a real matrix.
  for (auto& z : a) z = {u(gen), 0.0};
  for (auto& x : b) x = u(gen);
  qel_lapack_zlacrm(m, n, a.data(), m, b.data(), n, c.data(), m, rwork.data());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double s = 0;
      // The reference sum is formed in long double and rounded once at the end.
      for (Int k = 0; k < n; ++k) s += static_cast<long double>(a[i + k * m].re) * b[k + j * n];
      EXPECT_NEAR(c[i + j * m].re, static_cast<double>(s), 1e-14);
      EXPECT_EQ(c[i + j * m].im, 0.0);
    }
  EXPECT_EQ(c[m * n].re, 9.0);
  // A real identity gives the complex operand back exactly.
  std::vector<double> id(m * m, 0.0);
  for (Int i = 0; i < m; ++i) id[i + i * m] = 1.0;
  std::vector<zcomplex> bz(m * n), cz(m * n);
  for (auto& z : bz) z = {u(gen), u(gen)};
  qel_lapack_zlarcm(m, n, id.data(), m, bz.data(), m, cz.data(), m, rwork.data());
  EXPECT_TRUE(std::equal(bz.begin(), bz.end(), cz.begin()));
}

}  // namespace
}  // namespace qel
