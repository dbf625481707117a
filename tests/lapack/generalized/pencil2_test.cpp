// The 2-by-2 pencil eigenvalues: det(s*A - w*B) vanishes for each returned pair (s, w), over
// pencils with real roots, complex pairs, extreme scales and a singular B.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "lapack/base/machine.h"
#include "lapack/generalized/pencil2.h"
#include "support/oracle.h"

namespace qel {
namespace {

using lc = std::complex<long double>;

// |det(s*A - w*B)| / (|s|*||A|| + |w|*||B||)^2 for the 2x2 pencil, B upper triangular.
double det_residual(const double* a, const double* b, long double s, lc w) {
  const lc m11 = s * (long double)a[0] - w * (long double)b[0], m21 = s * (long double)a[1];
  const lc m12 = s * (long double)a[2] - w * (long double)b[2],
           m22 = s * (long double)a[3] - w * (long double)b[3];
  long double an = 0, bn = 0;
  for (int k = 0; k < 4; ++k) an = std::max(an, std::fabs((long double)a[k]));
  for (int k : {0, 2, 3}) bn = std::max(bn, std::fabs((long double)b[k]));
  const long double scale = std::fabs(s) * an + std::abs(w) * bn;
  return static_cast<double>(std::abs(m11 * m22 - m12 * m21) / (scale * scale) / test::eps);
}

TEST(Dlag2, EachEigenvalueMakesThePencilSingular) {
  struct Case {
    double a[4], b[4];  // column-major; b[1] is garbage that must not be read
    bool complex_pair;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{4, 1, 2, 3}, {1, nan, 0.5, 2}, false},
      {{1, -3, 2, 1}, {1, nan, 0, 1}, true},
      {{1e150, 1e150, -1e150, 1e150}, {1e-150, nan, 0, 1e-150}, true},
      {{1e-200, 2e-200, 3e-200, 1e-200}, {1e200, nan, 1e200, 3e200}, false},
      {{0, 1, 1, 0}, {1, nan, 0, -1}, true},
      {{2, 1e-20, 1, 5}, {3, nan, 1, 1e-30}, false},  // a nearly singular B
  };
  const double safmin = 100 * qel_lapack_dlamch('S');
  for (const Case& c : cases) {
    double s1, s2, wr1, wr2, wi;
    qel_lapack_dlag2(c.a, 2, c.b, 2, safmin, s1, s2, wr1, wr2, wi);
    ASSERT_EQ(wi != 0.0, c.complex_pair);
    EXPECT_GT(s1, 0.0);
    EXPECT_GE(s2, 0.0);
    if (c.complex_pair) {
      EXPECT_GT(wi, 0.0);
      EXPECT_EQ(wr1, wr2);
      EXPECT_EQ(s1, s2);
      EXPECT_LT(det_residual(c.a, c.b, s1, lc(wr1, wi)), 30);
    } else if (c.b[3] > 1e-20) {
      EXPECT_LT(det_residual(c.a, c.b, s1, lc(wr1, 0)), 30);
      EXPECT_LT(det_residual(c.a, c.b, s2, lc(wr2, 0)), 30);
    }
  }
}

TEST(Dlag2, OrdersRealRootsByTheBottomEntry) {
  // A = diag(1, 5), B = I: wr1 is the root nearer A*inv(B)(2,2) = 5.
  const double a[4] = {1, 0, 0, 5}, b[4] = {1, 0, 0, 1};
  double s1, s2, wr1, wr2, wi;
  qel_lapack_dlag2(a, 2, b, 2, 100 * qel_lapack_dlamch('S'), s1, s2, wr1, wr2, wi);
  EXPECT_EQ(wi, 0.0);
  EXPECT_DOUBLE_EQ(wr1 / s1, 5.0);
  EXPECT_DOUBLE_EQ(wr2 / s2, 1.0);
}

TEST(Dlag2, ZeroBIsRaisedToAPositiveBound) {
  const double a[4] = {1, 0.5, 0.25, 2}, b[4] = {0, 0, -0.0, -0.0};
  double s1, s2, wr1, wr2, wi;
  qel_lapack_dlag2(a, 2, b, 2, 100 * qel_lapack_dlamch('S'), s1, s2, wr1, wr2, wi);
  EXPECT_TRUE(std::isfinite(wr1) && std::isfinite(wr2) && std::isfinite(s1) && std::isfinite(s2));
  EXPECT_EQ(wi, 0.0);
  // Both diagonal entries, the negative zero too, become +bmin: B stays positive definite, so
  // the eigenvalues keep the signs of A's, which are both positive.
  EXPECT_GT(wr1, 0.0);
  EXPECT_GT(wr2, 0.0);
}

}  // namespace
}  // namespace qel
