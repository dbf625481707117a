// Complete-pivoting LU, its solve and the Dif estimator, called directly: solutions against
// the matrix, the pivot choice on ties, zero and NaN blocks, the overflow scaling, and what the
// estimator's right-hand sides are made of.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lapack/generalized/complete_lu.h"
#include "pair.h"

namespace qel {
namespace {

// A x - s*b in long double.
std::vector<long double> residual(Int n, const std::vector<double>& a, const std::vector<double>& x,
                                  const std::vector<double>& b, double s) {
  // Entries are column-major with leading dimension n, so a[i + k * n] is row i, column k. The
  // factor s is the scale a solve returns: the system it solved is A x = s*b, not A x = b, and
  // leaving s out would fail any scaled solve.
  std::vector<long double> r(n);
  for (Int i = 0; i < n; ++i) {
    long double sum = -static_cast<long double>(s) * b[i];
    for (Int k = 0; k < n; ++k) sum += static_cast<long double>(a[i + k * n]) * x[k];
    r[i] = sum;
  }
  return r;
}

// The factorization overwrites f and the solve overwrites x, so a and b stay untouched for the
// residual. The presets (-1 in the pivots, 0 in scale) make a value that was never written show
// up.
TEST(CompleteLu, SolvesSmallSystems) {
  for (Int n : {2, 4, 8}) {
    const std::vector<double> a = test::random_matrix<double>(n, n, 50 + static_cast<unsigned>(n));
    const std::vector<double> b = test::random_matrix<double>(n, 1, 60 + static_cast<unsigned>(n));
    std::vector<double> f = a, x = b;
    std::vector<Int> ipiv(n, -1), jpiv(n, -1);
    Int info = -1;
    qel_lapack_dgetc2(n, f.data(), n, ipiv.data(), jpiv.data(), info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ipiv[n - 1], -1);  // entry n is never written
    double scale = 0;
    qel_lapack_dgesc2(n, f.data(), n, x.data(), ipiv.data(), jpiv.data(), scale);
    EXPECT_EQ(scale, 1.0);
    for (long double r : residual(n, a, x, b, scale)) EXPECT_LT(std::fabs(r), 1e-13);
  }
}

// Column-major {2, 0, 0, -2} is diag(2, -2), a tie in magnitude. The later entry (2,2) wins, both
// pivot indices are the 1-based 2, and swapping rows and columns 1 and 2 brings -2 to a[0].
TEST(CompleteLu, PivotsOnTheLastLargestEntry) {
  std::vector<double> a = {2, 0, 0, -2};
  std::vector<Int> ipiv(2), jpiv(2);
  Int info = -1;
  qel_lapack_dgetc2(2, a.data(), 2, ipiv.data(), jpiv.data(), info);
  EXPECT_EQ(ipiv[0], 2);
  EXPECT_EQ(jpiv[0], 2);
  EXPECT_EQ(a[0], -2.0);
}

TEST(CompleteLu, ZeroAndNanBlocksComplete) {
  const double smin = std::ldexp(1.0, -970);
  std::vector<double> z(16, 0.0);
  std::vector<Int> ipiv(4), jpiv(4);
  Int info = -1;
  qel_lapack_dgetc2(4, z.data(), 4, ipiv.data(), jpiv.data(), info);
  // All four pivots were zero and were replaced by smin, yet info is 4: it does not keep the index
  // of the first replacement.
  EXPECT_EQ(info, 4);
  for (Int i = 0; i < 3; ++i) {
    // Every candidate ties at zero, so by the last-largest rule each step picks (4,4).
    EXPECT_EQ(ipiv[i], 4);
    EXPECT_EQ(jpiv[i], 4);
  }
  for (Int i = 0; i < 4; ++i) EXPECT_EQ(z[i + 4 * i], smin);
  // No entry compares with the running maximum: each step pivots in place.
  std::vector<double> nan(9, std::nan(""));
  std::vector<Int> ip(3, -1), jp(3, -1);
  qel_lapack_dgetc2(3, nan.data(), 3, ip.data(), jp.data(), info);
  EXPECT_EQ(ip[0], 1);
  EXPECT_EQ(jp[0], 1);
  EXPECT_EQ(ip[1], 2);
  EXPECT_EQ(jp[1], 2);
}

// The right-hand side is multiplied by 0.5 over its largest magnitude: 1e300 becomes 0.5 and
// -3e299 becomes -0.15. With the identity as matrix x is just the scaled b, but the tie rule still
// swaps rows and columns, so the solve must also undo the pivoting.
TEST(CompleteLu, SolveScalesAHugeRightHandSide) {
  std::vector<double> a = {1, 0, 0, 1}, b = {1e300, -3e299}, x = b;
  std::vector<Int> ipiv(2), jpiv(2);
  Int info;
  qel_lapack_dgetc2(2, a.data(), 2, ipiv.data(), jpiv.data(), info);
  double scale = 0;
  qel_lapack_dgesc2(2, a.data(), 2, x.data(), ipiv.data(), jpiv.data(), scale);
  EXPECT_DOUBLE_EQ(scale, 0.5 / 1e300);
  EXPECT_DOUBLE_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(x[1], -0.15);
}

TEST(Dlatdf, LookAheadAddsUnitSteps) {
  const Int n = 4;
  const std::vector<double> a = test::random_matrix<double>(n, n, 91);
  std::vector<double> f = a;
  std::vector<Int> ipiv(n), jpiv(n);
  Int info;
  qel_lapack_dgetc2(n, f.data(), n, ipiv.data(), jpiv.data(), info);
  const std::vector<double> b = {0.25, -0.5, 0.125, 0.0};
  std::vector<double> x = b;
  // rdscal^2 * rdsum is a running sum of squares; the pair (0, 1) stands for an empty sum, so
  // afterwards it must equal the squared norm of x alone.
  double rdsum = 1.0, rdscal = 0.0;
  qel_lapack_dlatdf(0, n, f.data(), n, x.data(), rdsum, rdscal, ipiv.data(), jpiv.data());
  // The chosen right-hand side differs from b by +-1 in every entry (after the row pivots).
  std::vector<long double> r = residual(n, a, x, b, 1.0);
  // The swaps are replayed in the order of the elimination, with 1-based indices. The loop must
  // stop before entry n: it is never written, still holds 0 here and would index r[-1].
  for (Int i = 0; i < n - 1; ++i) std::swap(r[i], r[ipiv[i] - 1]);
  for (long double v : r) EXPECT_NEAR(std::fabs(v), 1.0, 1e-12);
  long double xx = 0;
  for (double v : x) xx += static_cast<long double>(v) * v;
  EXPECT_NEAR(rdscal * rdscal * rdsum, static_cast<double>(xx), 1e-12 * static_cast<double>(xx));
}

TEST(Dlatdf, NullVectorEstimatorMovesByAUnitVector) {
  const Int n = 8;
  const std::vector<double> a = test::random_matrix<double>(n, n, 92);
  std::vector<double> f = a;
  std::vector<Int> ipiv(n), jpiv(n);
  Int info;
  qel_lapack_dgetc2(n, f.data(), n, ipiv.data(), jpiv.data(), info);
  const std::vector<double> factors = f;
  const std::vector<double> b = test::random_matrix<double>(n, 1, 93);
  std::vector<double> x = b;
  double rdsum = 1.0, rdscal = 0.0;
  qel_lapack_dlatdf(2, n, f.data(), n, x.data(), rdsum, rdscal, ipiv.data(), jpiv.data());
  // The estimator only reads the factors, so a caller can go on using them.
  EXPECT_EQ(f, factors);
  long double norm = 0;
  // A x - b is the change made to the right-hand side, and its 2-norm must be 1. Unlike the
  // look-ahead variant, single entries need not be +-1.
  for (long double v : residual(n, a, x, b, 1.0)) norm += v * v;
  EXPECT_NEAR(static_cast<double>(std::sqrt(norm)), 1.0, 1e-10);
  EXPECT_GT(rdscal * rdscal * rdsum, 0.0);
}

}  // namespace
}  // namespace qel
