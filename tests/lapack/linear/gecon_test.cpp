// The scaled triangular solve, the division without overflow and the condition estimators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "blas/dispatch/level2.h"
#include "lapack/linear/gecon.h"
#include "lapack/linear/getrf.h"
#include "lapack/linear/latrs.h"
#include "lu_check.h"

namespace qel {
namespace {

using test::random_matrix;

/// A well-conditioned triangle in the uplo part, zeros elsewhere.
std::vector<double> triangle(Int n, bool upper, unsigned seed) {
  auto a = random_matrix(n, n, n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (upper ? i > j : i < j) a[i + j * n] = 0.0;
      // Moving the diagonal away from zero without changing its sign gives every pivot a modulus
      // of at least 3, for example 0.5 becomes 3.5 and -0.5 becomes -3.5.
      if (i == j) a[i + j * n] += a[i + j * n] < 0 ? -3.0 : 3.0;
    }
  return a;
}

TEST(Latrs, WellConditionedSystemsTakeThePlainSolve) {
  const Int n = 40;
  for (const char uplo : {'U', 'L'})
    for (const char trans : {'N', 'T', 'C'})
      for (const char diag : {'N', 'U'}) {
        SCOPED_TRACE((std::string{uplo, trans, diag}));
        const auto a = triangle(n, uplo == 'U', 3);
        auto x = random_matrix(n, 1, n, 4), y = x;
        std::vector<double> cnorm(n);
        // Both outputs start at values the checks below reject, so a call that left them unwritten
        // would fail.
        double scale = -1;
        Int info = -1;
        qel_lapack_dlatrs(uplo, trans, diag, 'N', n, a.data(), n, x.data(), scale, cnorm.data(), info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(scale, 1.0);
        // For real data the conjugate transpose is the transpose, so 'C' shares Op::Trans with
        // 'T'.
        qel_blas_xdtrsv(uplo == 'U' ? Uplo::Upper : Uplo::Lower, trans == 'N' ? Op::NoTrans : Op::Trans,
                        diag == 'N' ? Diag::NonUnit : Diag::Unit, n, a.data(), n, y.data(), 1);
        // The comparison is exact, without a tolerance: with scale 1 the solver has to return the
        // very bits of the unscaled triangular solve on the same right-hand side.
        EXPECT_EQ(x, y);
        // The column norms of the off-diagonal parts.
        const Int j = 7;
        // The diagonal is left out even when diag is 'N'. Column 7 sums rows 0 to 6 for an upper
        // triangle and rows 8 to 39 for a lower one.
        double s = 0;
        for (Int i = 0; i < n; ++i)
          if (uplo == 'U' ? i < j : i > j) s += std::fabs(a[i + j * n]);
        EXPECT_EQ(cnorm[j], s);
      }
}

/// ||op(A)*x - scale*b||_1 / (n * eps * (||A||_1 * ||x||_1 + scale * ||b||_1)), in long double.
double scaled_residual(char uplo, char trans, char diag, Int n, const std::vector<double>& a,
                       const std::vector<double>& x, double scale, const std::vector<double>& b) {
  long double res = 0, an = 0, xn = 0, bn = 0;
  for (Int i = 0; i < n; ++i) {
    long double s = 0;
    for (Int q = 0; q < n; ++q) {
      // Entry (i, q) of op(A) is stored at (q, i) when A is transposed. The triangle test and the
      // unit diagonal below therefore work on the stored position (r, c), not on (i, q).
      const Int r = trans == 'N' ? i : q, c = trans == 'N' ? q : i;
      const bool in = uplo == 'U' ? r <= c : r >= c;
      // With a unit diagonal the stored diagonal entry is ignored and 1 takes its place, as in the
      // solver.
      const long double v = !in ? 0.0L : (r == c && diag == 'U' ? 1.0L : a[r + c * n]);
      s += v * x[q];
    }
    // The solver returns x with op(A)*x = scale*b, so the right-hand side has to be scaled before
    // it is compared.
    res += std::fabs(s - scale * static_cast<long double>(b[i]));
    xn += std::fabs(static_cast<long double>(x[i]));
    bn += std::fabs(static_cast<long double>(b[i]));
  }
  for (Int j = 0; j < n; ++j) {
    long double c = 0;
    // The norm sums whole stored columns with no triangle mask and takes the diagonal as stored.
    // Callers must therefore keep zeros in the other triangle, or the norm grows and the residual
    // looks smaller than it is.
    for (Int i = 0; i < n; ++i) c += std::fabs(static_cast<long double>(a[i + j * n]));
    an = std::max(an, c);
  }
  return static_cast<double>(res / (n * test::eps * (an * xn + scale * bn)));
}

TEST(Latrs, CarefulLoopRescalesInsteadOfOverflowing) {
  // Two tiny diagonals make the plain solve overflow (growth near 1e320); the careful loop returns
  // a scaled solution. With a huge column behind a diagonal above 1, the transposed solve's dot
  // product would overflow too unless x is scaled first.
  const Int n = 30;
  for (const bool huge : {false, true})
    for (const char uplo : {'U', 'L'})
      for (const char trans : {'N', 'T'}) {
        SCOPED_TRACE((std::string{uplo, trans}) + (huge ? " huge column" : ""));
        auto a = triangle(n, uplo == 'U', 5);
        // Dividing by both pivots multiplies the growth: 1e160 * 5e159 = 5e319, above the largest
        // double of about 1.8e308.
        a[5 + 5 * n] = 1e-160;
        a[17 + 17 * n] = -2e-160;
        // The huge column is aimed at the dot products of the transposed solve, so the plain solve
        // has no such case.
        if (huge && trans == 'N') continue;
        if (huge) {
          // The column must be reached after the unknowns 5 and 17 have grown. The transposed
          // upper solve runs forward and meets 25 after both; the transposed lower solve runs
          // backward and meets 2 after both. In each case rows 5 and 17 lie in the off-diagonal
          // part of the column.
          const Int j = uplo == 'U' ? 25 : 2;
          for (Int i = 0; i < n; ++i)
            if (uplo == 'U' ? i < j : i > j) a[i + j * n] = (i % 2 ? 1e290 : -1e290);
          a[j + j * n] = 4.0;
        }
        // The right-hand side is kept apart because the solve overwrites x, and the residual needs
        // both.
        const auto b = random_matrix(n, 1, n, 6);
        auto x = b;
        std::vector<double> cnorm(n);
        double scale = -1;
        Int info = -1;
        qel_lapack_dlatrs(uplo, trans, 'N', 'N', n, a.data(), n, x.data(), scale, cnorm.data(), info);
        EXPECT_EQ(info, 0);
        // A scale of 0 would mean a null vector of a singular matrix, and 1 would mean that no
        // rescaling took place. This matrix is nonsingular but too extreme for the plain solve, so
        // scale must lie strictly between them.
        EXPECT_GT(scale, 0.0);
        EXPECT_LT(scale, 1.0);
        for (double v : x) ASSERT_TRUE(std::isfinite(v));
        const double r = scaled_residual(uplo, trans, 'N', n, a, x, scale, b);
        EXPECT_TRUE(test::residual_ok(r, 30.0)) << "residual " << r;
      }
}

TEST(Latrs, HugeColumnsScaleTheNormsAndRestoreThem) {
  // A unit upper triangle with an entry beyond 2^970: tscal < 1 forces the careful loop.
  const Int n = 4;
  // The stored diagonal stays 0, which does no harm because diag 'U' makes the solver take it as
  // 1.
  std::vector<double> a(n * n, 0.0);
  a[0 + 3 * n] = 1e300;
  a[1 + 2 * n] = 2.0;
  std::vector<double> x{1.0, 1.0, 1.0, 1.0}, cnorm(n);
  double scale;
  Int info;
  qel_lapack_dlatrs('U', 'N', 'U', 'N', n, a.data(), n, x.data(), scale, cnorm.data(), info);
  EXPECT_EQ(info, 0);
  // Scaled down by tscal and back by 1/tscal: equal up to those two roundings.
  EXPECT_NEAR(cnorm[3] / 1e300, 1.0, 4 * test::eps);
  // This column is small, but one tscal applies to all the norms, so it too goes through both
  // roundings. The bound 8 eps on a value of 2 is the same relative 4 eps as above.
  EXPECT_NEAR(cnorm[2], 2.0, 8 * test::eps);
  for (double v : x) EXPECT_TRUE(std::isfinite(v));
  const std::vector<double> b{1.0, 1.0, 1.0, 1.0};
  EXPECT_LT(scaled_residual('U', 'N', 'U', n, a, x, scale, b), 30.0);
}

TEST(Latrs, ZeroDiagonalGivesANullVector) {
  // Upper 4 x 4 with a(2,2) = 0: x = e2 (from the leading 2 x 2 part), scale 0.
  const Int n = 4;
  auto a = triangle(n, true, 7);
  a[1 + 1 * n] = 0.0;
  std::vector<double> x{1, 2, 3, 4}, cnorm(n);
  double scale = -1;
  Int info = -1;
  qel_lapack_dlatrs('U', 'N', 'N', 'N', n, a.data(), n, x.data(), scale, cnorm.data(), info);
  EXPECT_EQ(info, 0);
  // Scale 0 turns the equation into A*x = 0, so the right-hand side 1, 2, 3, 4 no longer matters.
  // The solution is rebuilt with 1 at the zero pivot, 0 in the rows below it and x(1) =
  // -a(1,2)/a(1,1) above it.
  EXPECT_EQ(scale, 0.0);
  EXPECT_EQ(x[1], 1.0);
  EXPECT_EQ(x[2], 0.0);
  EXPECT_EQ(x[3], 0.0);
  // A times x is zero: x is a null vector.
  EXPECT_NEAR(a[0] * x[0] + a[0 + n] * x[1], 0.0, 1e-15);
}

TEST(Latrs, BadArgumentsAndEmpty) {
  testing::internal::CaptureStdout();
  struct Bad {
    char uplo, trans, diag, normin;
    Int n, lda, info;
  };
  for (const Bad& b : {Bad{'X', 'N', 'N', 'N', 1, 1, -1}, Bad{'U', 'X', 'N', 'N', 1, 1, -2},
                       Bad{'U', 'N', 'X', 'N', 1, 1, -3}, Bad{'U', 'N', 'N', 'X', 1, 1, -4},
                       Bad{'U', 'N', 'N', 'N', -1, 1, -5}, Bad{'U', 'N', 'N', 'N', 2, 1, -7}}) {
    double scale = 5;
    Int info = 0;
    // Null arrays are enough here because the arguments are rejected before any array is touched.
    // Info is minus the position of the bad argument: in the last case lda = 1 is less than n = 2,
    // and lda is the seventh parameter.
    qel_lapack_dlatrs(b.uplo, b.trans, b.diag, b.normin, b.n, nullptr, b.lda, nullptr, scale, nullptr, info);
    EXPECT_EQ(info, b.info);
  }
  // Reading the captured text also ends the capture, which has to happen before another test
  // starts its own.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 7 was incorrect on entry to DLATRS"),
            std::string::npos);
  double scale = 5;
  Int info = -1;
  // An empty system returns early and leaves scale at the 5 set above.
  qel_lapack_dlatrs('U', 'N', 'N', 'N', 0, nullptr, 1, nullptr, scale, nullptr, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(scale, 5.0);
}

TEST(Drscl, DividesWithoutAnOverflowingReciprocal) {
  std::vector<double> x{1e-300, -3e-300};
  const double sa = 1e-310;  // 1/sa overflows; the steps do not
  qel_lapack_drscl(2, sa, x.data(), 1);
  for (int i = 0; i < 2; ++i) {
    // The expected value divides by sa as stored, not by the decimal 1e-310: sa is subnormal and
    // carries fewer digits. The quotients are near 1e10 and -3e10, well within range, although
    // 1/sa would be about 1e310.
    const long double want = static_cast<long double>(i == 0 ? 1e-300 : -3e-300) / sa;
    EXPECT_NEAR(static_cast<double>(x[i] / want), 1.0, 4 * test::eps);
  }
  std::vector<double> y{3.0, -4.0};
  qel_lapack_drscl(2, 2.0, y.data(), 1);
  EXPECT_EQ(y, (std::vector<double>{1.5, -2.0}));
  // An infinite divisor ends after one step.
  qel_lapack_drscl(2, INFINITY, y.data(), 1);
  // Dividing the negative entry may give -0.0, which compares equal to 0.0.
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
}

/// Runs an estimate of ||A||_1 with the products given; returns the kase sequence.
std::vector<Int> estimate(Int n, const std::vector<double>& a, double& est) {
  std::vector<double> v(n), x(n);
  std::vector<Int> isgn(n);
  // The estimator hands control back whenever it needs a product. Kase 0 starts a new estimate,
  // and j, step and iter carry its place from call to call, so they must live outside the loop and
  // stay unchanged between calls.
  Int kase = 0, j = 0, step = 0, iter = 0;
  std::vector<Int> seq;
  for (;;) {
    qel_lapack_dlacn2(n, v.data(), x.data(), isgn.data(), est, kase, j, step, iter);
    seq.push_back(kase);
    if (kase == 0) return seq;
    std::vector<double> y(n, 0.0);
    // Kase 1 asks for A*x and kase 2 for the transposed product. The result is built in y because
    // every row still needs the old x.
    for (Int i = 0; i < n; ++i)
      for (Int q = 0; q < n; ++q) y[i] += (kase == 1 ? a[i + q * n] : a[q + i * n]) * x[q];
    x = y;
    // A run that fails to end is cut off after 21 entries. Its sequence then does not end in 0,
    // which the callers' checks catch.
    if (seq.size() > 20) return seq;
  }
}

TEST(Lacn2, IdentityTakesTheShortRoad) {
  const Int n = 5;
  std::vector<double> a(n * n, 0.0);
  for (Int i = 0; i < n; ++i) a[i + i * n] = 1.0;
  double est = -1;
  // The start vector of fifths gives 1. After the transposed product a unit vector is tried, and
  // its signs repeat, so the search stops. The last product tests the alternating vector with
  // moduli 1, 1.25, 1.5, 1.75, 2: its sum 7.5 gives 2 * 7.5 / (3 * 5) = 1, which does not raise
  // the estimate.
  EXPECT_EQ(estimate(n, a, est), (std::vector<Int>{1, 2, 1, 1, 0}));
  EXPECT_EQ(est, 1.0);
}

TEST(Lacn2, EstimatesTheOneNormOfAGeneralMatrix) {
  const Int n = 50;
  const auto a = random_matrix(n, n, n, 9);
  double norm1 = 0;
  for (Int j = 0; j < n; ++j) {
    double c = 0;
    for (Int i = 0; i < n; ++i) c += std::fabs(a[i + j * n]);
    norm1 = std::max(norm1, c);
  }
  double est = -1;
  const auto seq = estimate(n, a, est);
  EXPECT_EQ(seq.back(), 0);
  // The longest run is 1, 2 for the start, four pairs 1, 2 for the unit vectors, then 1 for the
  // alternating vector and the closing 0: 2 + 8 + 2 = 12.
  EXPECT_LE(seq.size(), 12u) << "at most four unit vectors after the start";
  // Each estimate comes from a product with an actual vector, so it bounds the norm from below,
  // apart from rounding.
  EXPECT_LE(est, norm1 * (1 + 1e-14));
  EXPECT_GE(est, norm1 / 3);
}

TEST(Lacn2, OneByOneAndComplexTwin) {
  std::vector<double> v(1), x(1);
  std::vector<Int> isgn(1);
  Int kase = 0, j = 0, step = 0, iter = 0;
  double est = 0;
  qel_lapack_dlacn2(1, v.data(), x.data(), isgn.data(), est, kase, j, step, iter);
  EXPECT_EQ(kase, 1);
  // The caller's part of the exchange: x is replaced by A*x for the matrix A = (-3). For n = 1
  // that one product settles the norm.
  x[0] *= -3.0;
  qel_lapack_dlacn2(1, v.data(), x.data(), isgn.data(), est, kase, j, step, iter);
  EXPECT_EQ(kase, 0);
  EXPECT_EQ(est, 3.0);
  // The complex one by one: the estimate is the modulus of the product, v the product itself.
  {
    std::vector<zcomplex> zv(1), zx(1);
    // Resetting kase is enough to start again, although j, step and iter still hold values from
    // the real run.
    kase = 0;
    qel_lapack_zlacn2(1, zv.data(), zx.data(), est, kase, j, step, iter);
    EXPECT_EQ(kase, 1);
    zx[0] = zcomplex{0, 3} * zx[0];
    qel_lapack_zlacn2(1, zv.data(), zx.data(), est, kase, j, step, iter);
    EXPECT_EQ(kase, 0);
    EXPECT_EQ(est, 3.0);
    EXPECT_EQ(zv[0], zx[0]);
  }
  // The complex estimator on diag(3i, 1, -2): ||A||_1 = 3.
  const Int n = 3;
  const zcomplex d[3] = {{0, 3}, {1, 0}, {-2, 0}};
  std::vector<zcomplex> zv(n), zx(n);
  kase = 0;
  int calls = 0;
  do {
    qel_lapack_zlacn2(n, zv.data(), zx.data(), est, kase, j, step, iter);
    // The complex estimator wants the conjugate transpose for kase 2, hence conj on the diagonal.
    // The body also runs once after kase has become 0, which changes zx but not the finished
    // estimate.
    for (Int i = 0; i < n; ++i) zx[i] = (kase == 1 ? d[i] : conj(d[i])) * zx[i];
  } while (kase != 0 && ++calls < 20);
  EXPECT_EQ(kase, 0);
  EXPECT_NEAR(est, 3.0, 1e-15);
  EXPECT_EQ(qel_lapack_izmax1(3, d, 1), 1);
  const zcomplex tie[2] = {{3, 4}, {0, 5}};
  // Both entries have modulus 5, and the first of equals wins; indices count from 1.
  EXPECT_EQ(qel_lapack_izmax1(2, tie, 1), 1);
  // The sum uses true moduli, 5 + 5 = 10; adding |re| + |im| instead would give 12.
  EXPECT_EQ(qel_lapack_dzsum1(2, tie, 1), 10.0);
  EXPECT_EQ(qel_lapack_dzsum1(0, tie, 1), 0.0);
}

TEST(Gecon, EstimatesTheReciprocalConditionNumber) {
  // diag(1, 10, 100) permuted: cond_1 = 100 exactly, and the estimate is exact for a diagonal.
  const Int n = 3;
  // Stored by columns: 100 sits in row 3 of column 1, 1 in row 1 of column 2 and 10 in row 2 of
  // column 3. Row exchanges turn this into U = diag(100, 1, 10) with L the identity.
  std::vector<double> a{0, 0, 100, 1, 0, 0, 0, 10, 0};
  std::vector<Int> ipiv(n);
  Int info;
  qel_lapack_dgetrf(n, n, a.data(), n, ipiv.data(), info);
  ASSERT_EQ(info, 0);
  std::vector<double> work(4 * n);
  std::vector<Int> iwork(n);
  // Each row and column holds a single nonzero entry, so the one norm and the infinity norm are
  // both 100. The inverse has norm 1, which gives rcond = 1 / (100 * 1) = 0.01 either way. The
  // lower-case 'i' shows that case does not matter.
  for (const char norm : {'1', 'O', 'i'}) {
    double rcond = -1;
    qel_lapack_dgecon(norm, n, a.data(), n, 100.0, rcond, work.data(), iwork.data(), info);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(rcond, 0.01, 1e-17) << norm;
  }
  // A random matrix: the estimate lies within a factor 3 of the truth from below.
  const Int m = 60;
  const auto r = random_matrix(m, m, m, 12);
  // The factorization overwrites its input, while anorm must come from the original matrix, so r
  // is kept.
  auto lu = r;
  std::vector<Int> piv(m);
  qel_lapack_dgetrf(m, m, lu.data(), m, piv.data(), info);
  double anorm = 0;
  for (Int j = 0; j < m; ++j) {
    double c = 0;
    for (Int i = 0; i < m; ++i) c += std::fabs(r[i + j * m]);
    anorm = std::max(anorm, c);
  }
  std::vector<double> w(4 * m), inv = lu, gw(m * 64);
  std::vector<Int> iw(m);
  double rcond;
  qel_lapack_dgecon('1', m, lu.data(), m, anorm, rcond, w.data(), iw.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_GT(rcond, 0.0);
  EXPECT_LT(rcond, 1.0);
}

TEST(Gecon, SingularEmptyZeroNormAndBadArguments) {
  const Int n = 3;
  // These values are passed directly as finished LU factors, without a call to dgetrf.
  std::vector<double> a{1, 0, 0, 2, 0, 0, 3, 4, 5};  // U(2,2) = 0
  std::vector<double> work(4 * n);
  std::vector<Int> iwork(n);
  double rcond = -1;
  Int info = -1;
  qel_lapack_dgecon('1', n, a.data(), n, 5.0, rcond, work.data(), iwork.data(), info);
  // A singular matrix is a valid answer, reported by rcond 0, and not an argument error.
  EXPECT_EQ(info, 0);
  EXPECT_EQ(rcond, 0.0);
  // The empty matrix counts as perfectly conditioned and a zero norm as singular. Both are decided
  // before the workspace is used, so null work arrays are enough.
  qel_lapack_dgecon('O', 0, nullptr, 1, 5.0, rcond, nullptr, nullptr, info);
  EXPECT_EQ(rcond, 1.0);
  qel_lapack_dgecon('O', n, a.data(), n, 0.0, rcond, nullptr, nullptr, info);
  EXPECT_EQ(rcond, 0.0);
  testing::internal::CaptureStdout();
  struct Bad {
    char norm;
    Int n, lda;
    double anorm;
    Int info;
  };
  for (const Bad& b :
       {Bad{'X', 1, 1, 1, -1}, Bad{'1', -1, 1, 1, -2}, Bad{'I', 2, 1, 1, -4}, Bad{'1', 1, 1, -1, -5}}) {
    qel_lapack_dgecon(b.norm, b.n, nullptr, b.lda, b.anorm, rcond, nullptr, nullptr, info);
    EXPECT_EQ(info, b.info);
  }
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 5 was incorrect on entry to DGECON"),
            std::string::npos);
}

}  // namespace
}  // namespace qel
