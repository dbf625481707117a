// The real triangular Sylvester solve: residuals over every combination of transpositions and
// signs on quasi-triangular A and B with all four block shapes, the perturbed and the scaled
// solves, and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/complex_schur.h"
#include "lapack/nonsymmetric/sylvester.h"

namespace qel {
namespace {

/// max |op(A) X + isgn X op(B) - scale C0| / (eps (|A| |X| + |X| |B| + scale |C0|)).
double sylvester_residual(bool ta, bool tb, Int isgn, Int m, Int n, const std::vector<double>& a,
                          const std::vector<double>& b, const std::vector<double>& c0,
                          const std::vector<double>& x, double scale) {
  // Real data make conjugate and plain transpose the same, so swapping the indices covers both 'T'
  // and 'C'. B below does the same with its own order n.
  const auto A = [&](Int i, Int j) { return ta ? a[j + i * m] : a[i + j * m]; };
  const auto B = [&](Int i, Int j) { return tb ? b[j + i * n] : b[i + j * n]; };
  double worst = 0.0;
  for (Int i = 0; i < m; ++i)
    for (Int j = 0; j < n; ++j) {
      // The sum runs in long double so that its own rounding stays small beside the double error
      // being measured. size adds up the magnitudes of the same terms, which makes the bound
      // relative to each entry and not to the whole matrix.
      long double s = -(long double)scale * c0[i + j * m], size = std::fabs(scale * c0[i + j * m]);
      for (Int k = 0; k < m; ++k)
        s += (long double)A(i, k) * x[k + j * m], size += std::fabs(A(i, k) * x[k + j * m]);
      for (Int k = 0; k < n; ++k) {
        s += (long double)isgn * x[i + k * m] * B(k, j);
        size += std::fabs(x[i + k * m] * B(k, j));
      }
      // An entry whose terms are all zero divides by 1 instead of 0, so it counts as residual 0
      // and not NaN.
      worst = std::max(worst, static_cast<double>(std::fabs(s) / (test::eps * (size > 0 ? size : 1.0L))));
    }
  return worst;
}

// A is m x m and B is n x n; apairs and bpairs give the 0-based first rows of their 2 x 2 blocks,
// so {0, 3} in order 6 means blocks at rows 0-1 and 3-4.
struct Shape {
  Int m, n;
  std::vector<Int> apairs, bpairs;
};

class Dtrsyl : public testing::TestWithParam<Shape> {};

TEST_P(Dtrsyl, SolvesEveryTransposition) {
  const auto& s = GetParam();
  auto a = test::schur_matrix(s.m, s.apairs, 31);
  auto b = test::schur_matrix(s.n, s.bpairs, 37);
  for (Int j = 0; j < s.n; ++j) b[j + j * s.n] += 3.0;  // keep A and -B apart
  for (Int j = 0; j + 1 < s.n; ++j) {
    // A 2 x 2 block must have equal diagonal entries. The extra ++j steps over the block's second
    // column, since blocks cannot overlap.
    if (b[(j + 1) + j * s.n] != 0.0) b[(j + 1) + (j + 1) * s.n] = b[j + j * s.n], ++j;  // standard form again
  }
  // The square array has at least m*n entries; its first m*n are read as an m x n matrix with
  // leading dimension m, so 6 x 5 takes 30 of 36.
  const auto c0 = test::random_square(std::max(s.m, s.n), 41);
  for (char ta : {'N', 'T', 'c'}) {
    for (char tb : {'n', 'T', 'C'}) {
      for (Int isgn : {1, -1}) {
        // The solve overwrites c with X, so each pass starts from a fresh copy and rhs keeps the
        // right-hand side for the residual.
        std::vector<double> c(c0.begin(), c0.begin() + s.m * s.n), rhs = c;
        double scale = 0.0;
        Int info = -1;
        qel_lapack_dtrsyl(ta, tb, isgn, s.m, s.n, a.data(), s.m, b.data(), s.n, c.data(), s.m, scale, info);
        ASSERT_EQ(info, 0);
        EXPECT_EQ(scale, 1.0);
        EXPECT_LT(sylvester_residual(ta != 'N', tb != 'n', isgn, s.m, s.n, a, b, rhs, c, scale), 64.0)
            << ta << tb << isgn;
      }
    }
  }
}

// Together the shapes pair 1 x 1 and 2 x 2 blocks of A with both sizes of B, first alone and then
// mixed within larger matrices.
INSTANTIATE_TEST_SUITE_P(Blocks, Dtrsyl,
                         testing::Values(Shape{1, 1, {}, {}}, Shape{3, 1, {1}, {}}, Shape{1, 2, {}, {0}},
                                         Shape{2, 2, {0}, {0}}, Shape{6, 5, {0, 3}, {1, 3}},
                                         Shape{7, 4, {5}, {0, 2}}, Shape{9, 9, {2, 6}, {0, 4, 7}}));

TEST(Dtrsyl, EntriesBelowTheSubdiagonalDoNotSetThePerturbation) {
  // A(3,1) is never read; were it counted in smin, every pivot would be raised to about 1e284.
  double a[9] = {1, 0, 1e300, 0.5, 2, 0, 0.25, 0.5, 3}, b = 1.0, c[3] = {1, 1, 1}, scale = 0.0;
  Int info = -1;
  qel_lapack_dtrsyl('N', 'N', 1, 3, 1, a, 3, &b, 1, c, 3, scale, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(scale, 1.0);
  EXPECT_NEAR(c[2], 0.25, 1e-16);  // (3 + 1) x3 = 1
  // Here A is truly triangular, so even za[1], directly below the diagonal, must have no
  // influence.
  zcomplex za[4] = {{1, 0}, {1e300, 1e300}, {0, 0}, {2, 0}}, zb{1, 0}, zc[2] = {{2, 0}, {3, 0}};
  qel_lapack_ztrsyl('N', 'N', 1, 2, 1, za, 2, &zb, 1, zc, 2, scale, info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(zc[1].re, 1.0, 1e-16);  // (2 + 1) x2 = 3
  EXPECT_NEAR(zc[0].re, 1.0, 1e-16);  // (1 + 1) x1 = 2
}

TEST(Dtrsyl, CommonEigenvaluesArePerturbed) {
  double a = 2.0, b = -2.0, c = 1.0, scale = 0.0;
  Int info = 0;
  qel_lapack_dtrsyl('N', 'N', 1, 1, 1, &a, 1, &b, 1, &c, 1, scale, info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(scale, 1.0);
  // The pivot 2 + (-2) is zero and gets replaced. With C = 1 the result 2^51 means a pivot of
  // 2^-51, which is 2^-52 times the largest entry, 2.
  EXPECT_EQ(c, std::ldexp(1.0, 51));
}

TEST(Dtrsyl, AHugeRightHandSideIsScaledWithAllColumns) {
  // The second column's solve would overflow; the first, solved before, is rescaled too.
  const Int m = 1, n = 2;
  // Column 2 has the pivot 2e-300. Even raised to about 2.2e-16, in proportion to B's entry 1, it
  // would give 1e300 / 2.2e-16 = 4.5e315, beyond the double range.
  double a = 1e-300, b[4] = {1.0, 0.0, 0.0, 1e-300}, c[2] = {1.0, 1e300}, scale = 0.0;
  Int info = 0;
  qel_lapack_dtrsyl('N', 'N', 1, m, n, &a, 1, b, 2, c, 1, scale, info);
  EXPECT_LT(scale, 1.0);
  EXPECT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1]));
  // The tolerance shrinks with scale, because a fixed one would accept nearly anything once scale
  // is tiny.
  EXPECT_NEAR(c[0], scale * 1.0 / (1.0 + 1e-300), 1e-16 * scale);
}

TEST(Dtrsyl, ArgumentErrorsAndEmptySizes) {
  double a[4] = {1, 0, 0, 1}, c[4] = {5, 5, 5, 5}, scale = 7.0;
  Int info = 0;
  testing::internal::CaptureStdout();
  // The array a stands in for both A and B. Each expected info is minus the position of the bad
  // argument, counting the arrays too: lda is 7, ldb 9 and ldc 11.
  const auto call = [&](char ta, char tb, Int isgn, Int m, Int n, Int lda, Int ldb, Int ldc) {
    qel_lapack_dtrsyl(ta, tb, isgn, m, n, a, lda, a, ldb, c, ldc, scale, info);
    return info;
  };
  EXPECT_EQ(call('X', 'N', 1, 2, 2, 2, 2, 2), -1);
  EXPECT_EQ(call('N', 'X', 1, 2, 2, 2, 2, 2), -2);
  EXPECT_EQ(call('N', 'N', 0, 2, 2, 2, 2, 2), -3);
  EXPECT_EQ(call('N', 'N', 2, 2, 2, 2, 2, 2), -3);
  EXPECT_EQ(call('N', 'N', 1, -1, 2, 2, 2, 2), -4);
  EXPECT_EQ(call('N', 'N', 1, 2, -1, 2, 2, 2), -5);
  EXPECT_EQ(call('N', 'N', 1, 2, 2, 1, 2, 2), -7);
  EXPECT_EQ(call('N', 'N', 1, 2, 2, 2, 1, 2), -9);
  EXPECT_EQ(call('N', 'N', 1, 2, 2, 2, 2, 1), -11);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 11 was incorrect on entry to DTRSYL"), std::string::npos);
  // With m = 0 the leading dimensions lda and ldc may be 1 but not 0. The call returns before
  // writing, so scale and c keep the values they were given at the start.
  EXPECT_EQ(call('N', 'N', 1, 0, 2, 1, 2, 1), 0);
  EXPECT_EQ(scale, 7.0);
  EXPECT_EQ(c[0], 5.0);
}

}  // namespace
}  // namespace qel
