// The unblocked Cholesky kernels of the CPU type in use and their checking front: residuals on
// both sides of the inline thresholds, pivots that fail (a NaN included), the untouched triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lapack/linear/potf2.h"
#include "spd.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedMatrix;

/// The `upper` triangle of a into g, NaN in the other strict triangle.
void load(GuardedMatrix<double>& g, bool upper, Int n, const std::vector<double>& a) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) g(i, j) = (upper ? i <= j : i >= j) ? a[i + j * n] : test::quiet_nan();
}

bool opposite_untouched(bool upper, const GuardedMatrix<double>& g) {
  for (Int j = 0; j < g.cols(); ++j)
    for (Int i = 0; i < g.rows(); ++i)
      if ((upper ? i > j : i < j) && !std::isnan(g(i, j))) return false;
  return g.padding_intact();
}

TEST(Potf2, FactorsAcrossTheInlineThresholds) {
  for (bool upper : {true, false})
    for (Int n : {1, 2, 8, 9, 17, 39, 40, 41, 49, 50, 51, 70})
      for (int phase : {0, 8}) {
        const std::vector<double> a = test::spd(n, 100 + n);
        const Int ld = n + (n % 2 == 0 ? 1 : 2);
        GuardedMatrix<double> g(n, n, ld, phase);
        load(g, upper, n, a);
        Int info = -7;
        qel_lapack_dpotf2(upper ? 'U' : 'l', n, g.data(), ld, info);
        SCOPED_TRACE(testing::Message() << "upper " << upper << " n " << n << " phase " << phase);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, n, a, g.data(), ld), 30.0));
        EXPECT_TRUE(opposite_untouched(upper, g));
      }
}

TEST(Potf2, StopsAtTheFirstPivotThatIsNotPositive) {
  // The leading 4 x 4 block is positive definite, the 5 x 5 one is not (or has a NaN pivot).
  for (bool upper : {true, false})
    for (Int n : {12, 60})
      for (double bad : {0.0, -3.0, test::quiet_nan()}) {
        std::vector<double> a = test::spd(n, 7);
        a[4 + 4 * n] = bad;
        GuardedMatrix<double> g(n, n, n);
        load(g, upper, n, a);
        const double later = g(n - 1, n - 1);
        Int info = 0;
        qel_lapack_dpotf2(upper ? 'u' : 'L', n, g.data(), n, info);
        SCOPED_TRACE(testing::Message() << "upper " << upper << " n " << n << " pivot " << bad);
        EXPECT_EQ(info, 5);
        // The finished part is the factor of the leading block; what failed is kept.
        std::vector<double> lead(16);
        for (Int j = 0; j < 4; ++j)
          for (Int i = 0; i < 4; ++i) lead[i + j * 4] = a[i + j * n];
        EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, 4, lead, g.data(), n), 30.0));
        if (!std::isnan(bad)) {
          EXPECT_LE(g(4, 4), bad);
        }
        EXPECT_EQ(g(n - 1, n - 1), later);
        EXPECT_TRUE(opposite_untouched(upper, g));
      }
}

TEST(Potf2, ChecksItsArguments) {
  struct Case {
    char uplo;
    Int n, lda, info;
  };
  for (const Case& c : {Case{'X', 2, 2, -1}, Case{'U', -1, 1, -2}, Case{'L', 3, 2, -4}, Case{'U', 0, 0, -4},
                        Case{'u', 0, 1, 0}}) {
    double a[4] = {4, 0, 0, 4};
    Int info = 9;
    testing::internal::CaptureStdout();
    qel_lapack_dpotf2(c.uplo, c.n, a, c.lda, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.info) << c.uplo << " " << c.n << " " << c.lda;
    EXPECT_EQ(out.find("DPOTF2") != std::string::npos, c.info != 0) << out;
    EXPECT_EQ(a[0], 4.0);
  }
}

TEST(Potf2, KernelsLeaveInfoAloneOnSuccessAndEmptyOrders) {
  double a[1] = {9.0};
  Int info = 42;
  qel_lapack_xdpotf2_upper(0, a, 1, info);
  qel_lapack_xdpotf2_lower(-1, a, 1, info);
  EXPECT_EQ(a[0], 9.0);
  qel_lapack_xdpotf2_lower(1, a, 1, info);
  EXPECT_EQ(a[0], 3.0);
  EXPECT_EQ(info, 42);
}

}  // namespace
}  // namespace qel
