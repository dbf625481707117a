// The symmetric, Hermitian and tridiagonal norms against sums in long double; a NaN in the
// largest-entry norms stays a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack/symmetric/norms.h"

namespace qel {
namespace {

// Checks norms of symmetric, Hermitian and tridiagonal matrices that are stored by one triangle or
// by two diagonals. The symmetric test compares with long double sums over a random full matrix;
// the other two use small matrices whose norms can be worked out by hand. NaNs serve two purposes:
// placed where the routine must not look, they must leave the result alone, and placed in an entry
// that counts, they must come out as the result.
TEST(Lansy, EveryNormBothTrianglesAgainstTheFullMatrix) {
  const Int n = 9;
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-2, 2);
  std::vector<double> full(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = j; i < n; ++i) full[i + j * n] = full[j + i * n] = u(gen);
  long double maxabs = 0, one = 0, frob = 0;
  for (Int j = 0; j < n; ++j) {
    long double col = 0;
    for (Int i = 0; i < n; ++i) {
      const long double v = std::fabs(static_cast<long double>(full[i + j * n]));
      maxabs = std::max(maxabs, v), col += v, frob += v * v;
    }
    one = std::max(one, col);
  }
  for (const Uplo ul : {Uplo::Upper, Uplo::Lower}) {
    // work starts at -5 so that column sums added to it without clearing it first come out wrong.
    std::vector<double> a = full, work(n, -5.0);
    for (Int j = 0; j < n; ++j)  // the other triangle is never read
      for (Int i = 0; i < n; ++i)
        if (ul == Uplo::Upper ? i > j : i < j) a[i + j * n] = std::nan("");
    // Exact comparison: the largest modulus is one of the entries, so no rounding enters.
    EXPECT_EQ(qel_lapack_dlansy(Norm::Max, ul, n, a.data(), n, work.data()), static_cast<double>(maxabs));
    // Row and column sums of a symmetric matrix agree, so the one long double maximum serves both
    // norms.
    for (const Norm c : {Norm::One, Norm::Inf})
      EXPECT_NEAR(qel_lapack_dlansy(c, ul, n, a.data(), n, work.data()), static_cast<double>(one), 1e-13);
    EXPECT_NEAR(qel_lapack_dlansy(Norm::Frobenius, ul, n, a.data(), n, work.data()),
                static_cast<double>(std::sqrt(frob)), 1e-13);
    EXPECT_EQ(qel_lapack_dlansy(Norm::Max, ul, 0, a.data(), n, work.data()), 0.0);
    // The index is 8 * 10 = 80 = 8 + 8 * 9, the last diagonal entry, which belongs to both
    // triangles.
    a[(n - 1) * (n + 1)] = std::nan("");  // a NaN on the diagonal reaches "M" and "O"
    EXPECT_TRUE(std::isnan(qel_lapack_dlansy(Norm::Max, ul, n, a.data(), n, work.data())));
    EXPECT_TRUE(std::isnan(qel_lapack_dlansy(Norm::One, ul, n, a.data(), n, work.data())));
  }
}

TEST(Lanhe, TheDiagonalCountsByItsRealPart) {
  std::vector<zcomplex> a = {{2, 100}, {3, 4}, {0, 0}, {-1, std::nan("")}};  // lower 2 x 2
  double work[2];
  EXPECT_EQ(qel_lapack_zlanhe(Norm::Max, Uplo::Lower, 2, a.data(), 2, work), 5.0);
  // Column 0 sums to 2 + |3+4i| = 7 and column 1, through the mirrored entry, to 5 + 1 = 6.
  EXPECT_EQ(qel_lapack_zlanhe(Norm::One, Uplo::Lower, 2, a.data(), 2, work), 7.0);
  EXPECT_NEAR(qel_lapack_zlanhe(Norm::Frobenius, Uplo::Lower, 2, a.data(), 2, work),
              std::sqrt(4.0 + 50.0 + 1.0), 1e-14);
  // A diagonal larger than every entry off it takes over the scale: sqrt(49 + 2 * 25 + 1) = 10.
  const std::vector<zcomplex> wide = {{7, 0}, {3, 4}, {0, 0}, {-1, 0}};
  EXPECT_NEAR(qel_lapack_zlanhe(Norm::Frobenius, Uplo::Lower, 2, wide.data(), 2, work), 10.0, 1e-14);
  // Near overflow the Frobenius norm stays finite.
  std::vector<zcomplex> big = {{1e300, 0}, {1e300, 1e300}, {0, 0}, {1e300, 0}};
  // The squares would be near 1e600, beyond double, while the norm itself is sqrt(6) * 1e300.
  EXPECT_TRUE(std::isfinite(qel_lapack_zlanhe(Norm::Frobenius, Uplo::Lower, 2, big.data(), 2, work)));
}

TEST(Lanst, NormsAndTheNaNOfTheMaximum) {
  const double d[3] = {1, -4, 2}, e[2] = {3, -0.5};
  EXPECT_EQ(qel_lapack_dlanst(Norm::Max, 3, d, e), 4.0);
  // The middle row decides: 3 + 4 + 0.5 = 7.5, against 4 and 2.5 for the outer rows.
  EXPECT_EQ(qel_lapack_dlanst(Norm::One, 3, d, e), 7.5);
  EXPECT_NEAR(qel_lapack_dlanst(Norm::Frobenius, 3, d, e), std::sqrt(1 + 16 + 4 + 2 * (9 + 0.25)), 1e-14);
  // Order 1 has no off-diagonal, so e[0] = 3 must not be counted.
  EXPECT_EQ(qel_lapack_dlanst(Norm::One, 1, d, e), 1.0);
  EXPECT_EQ(qel_lapack_dlanst(Norm::Frobenius, 1, d, e), 1.0);
  EXPECT_EQ(qel_lapack_dlanst(Norm::Max, 0, d, e), 0.0);
  // The NaN is followed by an ordinary 2, so a later comparison must not replace it.
  const double dn[3] = {1, std::nan(""), 2};
  EXPECT_TRUE(std::isnan(qel_lapack_dlanst(Norm::Max, 3, dn, e)));
  EXPECT_TRUE(std::isnan(qel_lapack_dlanst(Norm::Inf, 3, dn, e)));
}

}  // namespace
}  // namespace qel
