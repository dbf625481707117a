// The complex scaled triangular solve: the plain solve when it is safe, the careful loop with its
// scale factor when it is not, and the null vector of a singular triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "blas/dispatch/zlevel2.h"
#include "lapack/linear/latrs.h"
#include "zcheck.h"

namespace qel {
namespace {

using test::zvec;

/// A triangle in the `upper` (or lower) part of an n x n matrix, the rest zero.
zvec triangle(bool upper, Int n, double diag, double off, std::uint64_t seed) {
  zvec t = test::zrandom(n, n, n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (upper ? i > j : i < j) t[i + j * n] = {};
      // Scaling comes before the shift, so the diagonal's real part ends in [0, 2 * diag) and its
      // imaginary part in [-diag, diag). The shift must not be scaled itself.
      t[i + j * n] = (i == j ? diag : off) * t[i + j * n];
      if (i == j) t[i + j * n].re += diag;
    }
  return t;
}

/// max |op(A)*x - scale*b| / (n * eps * (|A|*|x| + scale*|b|)), the sums in long double.
double residual(char op, Int n, const zvec& a, const zvec& x, double scale, const zvec& b) {
  long double worst = 0, norm = 0;
  for (Int i = 0; i < n; ++i) {
    // Each row's sum starts at -scale * b and adds op(A) * x, so it ends as the error of that row.
    // The matching sum of moduli gives the size that rounding errors are measured against, which
    // keeps the ratio meaningful for huge or tiny entries.
    test::lcomplex s{-static_cast<long double>(scale) * b[i].re, -static_cast<long double>(scale) * b[i].im};
    long double mag = std::fabs(scale) * test::magnitude(b[i]);
    for (Int q = 0; q < n; ++q) {
      // The diagonal is read from the matrix, so for a unit triangle the caller must have stored
      // ones there. The operation has to be a capital letter.
      test::lcomplex aiq = test::widen(op == 'N' ? a[i + q * n] : a[q + i * n]);
      if (op == 'C') aiq = test::lconj(aiq);
      s = s + aiq * test::widen(x[q]);
      mag += test::abs_wide(aiq) * test::magnitude(x[q]);
    }
    worst = std::max(worst, test::abs_wide(s));
    norm = std::max(norm, mag);
  }
  return static_cast<double>(worst / (static_cast<long double>(n) * test::eps * norm));
}

TEST(ZLatrs, AWellConditionedSystemTakesThePlainSolve) {
  for (const bool upper : {true, false})
    for (const char trans : {'N', 'T', 'C'})
      for (const char diag : {'N', 'U'}) {
        const Int n = 40;
        const zvec a = triangle(upper, n, 2.0, 0.1, 5);
        const zvec b = test::zrandom(n, 1, n, 6);
        zvec x = b, y = b;
        std::vector<double> cnorm(n);
        double scale = -1;
        Int info = -1;
        qel_lapack_zlatrs(upper ? 'U' : 'L', trans, diag, 'N', n, a.data(), n, x.data(), scale, cnorm.data(),
                          info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(scale, 1.0);
        const Op op = trans == 'N' ? Op::NoTrans : trans == 'T' ? Op::Trans : Op::ConjTrans;
        qel_blas_xztrsv(upper ? Uplo::Upper : Uplo::Lower, op, diag == 'U' ? Diag::Unit : Diag::NonUnit, n,
                        a.data(), n, y.data(), 1);
        // The results must agree to the last bit, not just closely: with scale = 1 the routine is
        // expected to do exactly what the plain solve does on the same right-hand side.
        EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(zcomplex)), 0) << upper << trans << diag;
        // The off-diagonal column sums of |re| + |im|.
        const Int j = 7;
        long double s = 0;
        // Column 7, counted from 0, has rows 0 to 6 above the diagonal and rows 8 to 39 below it.
        // The sums go by columns of the stored matrix for all three operations, transposed or not.
        for (Int i = upper ? 0 : j + 1; i < (upper ? j : n); ++i)
          s += std::fabs(a[i + j * n].re) + std::fabs(a[i + j * n].im);
        EXPECT_NEAR(cnorm[j], static_cast<double>(s), 1e-14);
      }
}

TEST(ZLatrs, ScalesWhenTheSolutionWouldOverflow) {
  // Tiny diagonals make the plain solve overflow; huge off-diagonal entries make cnorm exceed the
  // threshold so that the columns are scaled and restored.
  // Orders are kept small enough that the scale stays a normal number.
  struct Case {
    double diag, off;
    char diag_opt;
    Int n;
  };
  // In the first case each step divides by about 1e-30, so twelve steps could reach 1e360, past
  // the double range of about 1.8e308. In the last, 1e150 from the first unknown times 1e150,
  // divided by 1e-150, would reach about 1e450.
  for (const Case& c : {Case{1e-30, 1.0, 'N', 12}, Case{1.0, 1e300, 'U', 2}, Case{1e-150, 1e150, 'N', 2}})
    for (const bool upper : {true, false})
      for (const char trans : {'N', 'T', 'C'}) {
        const Int n = c.n;
        SCOPED_TRACE(std::to_string(c.diag) + " " + std::to_string(upper) + trans);
        zvec a = triangle(upper, n, c.diag, c.off, 9);
        // The routine is told that the diagonal is unit, but the residual reads it from the
        // matrix, so the ones are stored explicitly.
        if (c.diag_opt == 'U')
          for (Int i = 0; i < n; ++i) a[i + i * n] = {1.0, 0.0};
        const zvec b = test::zrandom(n, 1, n, 10);
        zvec x = b;
        std::vector<double> cnorm(n);
        double scale = -1;
        Int info = -1;
        qel_lapack_zlatrs(upper ? 'U' : 'L', trans, c.diag_opt, 'N', n, a.data(), n, x.data(), scale,
                          cnorm.data(), info);
        EXPECT_EQ(info, 0);
        EXPECT_GT(scale, 0.0);
        // A scale of 1 would mean that no scaling took place, and 0 is the answer for a singular
        // triangle. These systems are nonsingular, so the value must lie strictly between.
        EXPECT_LT(scale, 1.0);
        for (const zcomplex v : x) ASSERT_TRUE(std::isfinite(v.re) && std::isfinite(v.im));
        EXPECT_TRUE(test::residual_ok(residual(trans, n, a, x, scale, b), 30.0))
            << c.diag << " " << upper << trans << " scale " << scale;
        // cnorm comes back unscaled, and serves a second solve as given norms.
        for (Int j = 0; j < n; ++j) {
          long double s = 0;
          for (Int i = upper ? 0 : j + 1; i < (upper ? j : n); ++i)
            s += std::fabs(a[i + j * n].re) + std::fabs(a[i + j * n].im);
          // The sums reach 1e300, so they are compared as ratios. The first column of an upper
          // triangle and the last of a lower one have no off-diagonal entries; there the divisor
          // is 1 and the expected value 0.
          EXPECT_NEAR(cnorm[j] / static_cast<double>(s == 0 ? 1 : s), s == 0 ? 0.0 : 1.0, 1e-14);
        }
        zvec x2 = b;
        double scale2 = -1;
        // With 'Y' the norms from the first call are taken as input. The solve starts from b again
        // because x now holds the first solution.
        qel_lapack_zlatrs(upper ? 'U' : 'L', trans, c.diag_opt, 'Y', n, a.data(), n, x2.data(), scale2,
                          cnorm.data(), info);
        EXPECT_TRUE(test::residual_ok(residual(trans, n, a, x2, scale2, b), 30.0));
      }
}

TEST(ZLatrs, ASingularTriangleGivesANullVector) {
  const Int n = 6;
  zvec a = triangle(true, n, 2.0, 0.3, 3);
  // The second diagonal entry becomes zero. Backward substitution then sets that unknown to 1 and
  // those after it to 0, and the one before it must satisfy a(0,0) * x(0) + a(0,1) = 0.
  a[1 + 1 * n] = {};
  zvec x = test::zrandom(n, 1, n, 4);
  std::vector<double> cnorm(n);
  double scale = -1;
  Int info = -1;
  qel_lapack_zlatrs('U', 'N', 'N', 'N', n, a.data(), n, x.data(), scale, cnorm.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(scale, 0.0);
  EXPECT_TRUE(x[1] == (zcomplex{1.0, 0.0}));
  for (Int i = 2; i < n; ++i) EXPECT_TRUE(x[i] == zcomplex{});
  // The last argument stands for b, but it is multiplied by a scale of 0, so passing x there has
  // no effect on the sum.
  EXPECT_TRUE(test::residual_ok(residual('N', n, a, x, 0.0, x), 30.0)) << "A*x = 0";
}

TEST(ZLatrs, ChecksItsArgumentsInOrder) {
  zcomplex a[1] = {{1, 0}}, x[1] = {{1, 0}};
  double cnorm[1] = {0}, scale = 7;
  struct Case {
    char uplo, trans, diag, normin;
    Int n, lda, info;
  };
  // Each row is valid up to the argument that it tests. In the fourth, the small 't' and 'u' must
  // be accepted for the check to get as far as 'X'. The matrix is argument 6, so an lda below n
  // gives -7.
  for (const Case& c : {Case{'x', 'N', 'N', 'N', 1, 1, -1}, Case{'U', 'x', 'N', 'N', 1, 1, -2},
                        Case{'U', 'C', 'x', 'N', 1, 1, -3}, Case{'L', 't', 'u', 'X', 1, 1, -4},
                        Case{'U', 'N', 'N', 'Y', -1, 1, -5}, Case{'U', 'N', 'N', 'Y', 2, 1, -7},
                        Case{'U', 'N', 'N', 'N', 0, 1, 0}}) {
    Int info = 3;
    testing::internal::CaptureStdout();
    qel_lapack_zlatrs(c.uplo, c.trans, c.diag, c.normin, c.n, a, c.lda, x, scale, cnorm, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(out.find("ZLATRS") != std::string::npos, c.info != 0);
  }
  // One scale variable serves all the calls above, so it still holds 7 only if the rejected calls
  // left it alone as well.
  EXPECT_EQ(scale, 7.0) << "n = 0 leaves scale alone";
}

}  // namespace
}  // namespace qel
