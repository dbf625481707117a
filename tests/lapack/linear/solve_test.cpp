// LU solve and driver, triangular inverse, inverse from the LU factors.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "lapack/linear/getrf.h"
#include "lapack/linear/getri.h"
#include "lapack/linear/getrs.h"
#include "lapack/linear/trtri.h"
#include "lu_check.h"
#include "service/threads.h"

namespace qel {
namespace {

using test::random_matrix;

// Holds the thread count for one scope. The tests keep it in a named object, so the destructor
// runs at the end of the test, also when a failed ASSERT returns early. It sets the count to
// omp_get_max_threads(), not to a saved earlier value.
struct Threads {
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
};

/// ||op(A)*X - B||_1 / (n * eps * ||A||_1 * ||X||_1), the largest over the columns.
double solve_residual(bool trans, Int n, Int nrhs, const std::vector<double>& a, Int lda,
                      const std::vector<double>& x, const std::vector<double>& b, Int ldb) {
  // anorm is the largest column sum of A and also scales the transposed systems; only the product
  // below switches to A^T. The sums run in long double so that their own rounding stays small
  // beside the error being measured.
  long double anorm = 0, worst = 0;
  for (Int j = 0; j < n; ++j) {
    long double c = 0;
    for (Int i = 0; i < n; ++i) c += std::fabs(static_cast<long double>(a[i + j * lda]));
    anorm = std::max(anorm, c);
  }
  for (Int r = 0; r < nrhs; ++r) {
    long double res = 0, xn = 0;
    for (Int i = 0; i < n; ++i) {
      long double s = 0;
      for (Int q = 0; q < n; ++q)
        s += static_cast<long double>(trans ? a[q + i * lda] : a[i + q * lda]) * x[q + r * ldb];
      res += std::fabs(s - b[i + r * ldb]);
      xn += std::fabs(static_cast<long double>(x[i + r * ldb]));
    }
    // Each right-hand side is scaled by its own solution norm before the maximum is taken, so a
    // poor column is not averaged away by good ones.
    worst = std::max(worst, res / (anorm * xn));
  }
  return static_cast<double>(worst / (static_cast<long double>(n) * test::eps));
}

TEST(Getrs, SolvesEveryTransposeAndRightHandSideCount) {
  const Threads threads(4);
  for (const Int n : {Int{1}, Int{7}, Int{100}, Int{250}})
    for (const Int nrhs : {Int{1}, Int{3}, Int{40}})
      for (const char trans : {'N', 'n', 'T', 't', 'C', 'c'}) {
        SCOPED_TRACE(std::to_string(n) + " " + std::to_string(nrhs) + " " + trans);
        // The two leading dimensions differ from n and from each other, so a routine that confuses
        // them addresses the wrong elements and fails the residual check.
        const Int lda = n + 1, ldb = n + 2;
        const auto a = random_matrix(n, n, lda, 3);
        const auto b = random_matrix(n, nrhs, ldb, 4);
        // The factorization and the solve overwrite their arguments; a and b stay as they were for
        // the residual.
        auto lu = a, x = b;
        std::vector<Int> ipiv(static_cast<std::size_t>(n));
        Int info = -1;
        qel_lapack_dgetrf(n, n, lu.data(), lda, ipiv.data(), info);
        ASSERT_EQ(info, 0);
        qel_lapack_dgetrs(trans, n, nrhs, lu.data(), lda, ipiv.data(), x.data(), ldb, info);
        ASSERT_EQ(info, 0);
        // For real data 'C' means the same as 'T', so both are checked against A^T.
        const bool t = trans != 'N' && trans != 'n';
        const double r = solve_residual(t, n, nrhs, a, lda, x, b, ldb);
        EXPECT_TRUE(test::residual_ok(r, 30.0)) << "residual " << r;
      }
}

TEST(Getrs, RealConjugateTransposeIsTheTranspose) {
  const Int n = 60, nrhs = 2;
  auto lu = random_matrix(n, n, n, 8);
  std::vector<Int> ipiv(n);
  Int info;
  qel_lapack_dgetrf(n, n, lu.data(), n, ipiv.data(), info);
  auto xt = random_matrix(n, nrhs, n, 9), xc = xt;
  qel_lapack_dgetrs('T', n, nrhs, lu.data(), n, ipiv.data(), xt.data(), n, info);
  qel_lapack_dgetrs('C', n, nrhs, lu.data(), n, ipiv.data(), xc.data(), n, info);
  // Equality is exact, not within a tolerance: both letters must lead to the same operations in
  // the same order on the same factors and pivots.
  EXPECT_EQ(xt, xc);
}

TEST(Gesv, SolvesAndFactorsEvenWithoutRightHandSides) {
  const Threads threads(4);
  for (const Int n : {Int{0}, Int{5}, Int{300}}) {
    SCOPED_TRACE(n);
    // A leading dimension must be at least 1 even for n = 0, and ipiv gets one spare element so
    // that it is not empty then.
    const Int lda = std::max<Int>(1, n), nrhs = 2;
    const auto a = random_matrix(n, n, lda, 21);
    const auto b = random_matrix(n, nrhs, lda, 22);
    auto lu = a, x = b;
    std::vector<Int> ipiv(static_cast<std::size_t>(n) + 1);
    Int info = -5;
    qel_lapack_dgesv(n, nrhs, lu.data(), lda, ipiv.data(), x.data(), lda, info);
    EXPECT_EQ(info, 0);
    // With n = 0 the residual would divide zero by zero.
    if (n > 0) {
      EXPECT_TRUE(test::residual_ok(solve_residual(false, n, nrhs, a, lda, x, b, lda), 30.0));
    }
    // nrhs = 0 factors all the same.
    auto lu0 = a;
    // The null right-hand side requires that B is not touched when nrhs = 0, while the factors
    // must equal those of the full call bit for bit.
    qel_lapack_dgesv(n, 0, lu0.data(), lda, ipiv.data(), nullptr, lda, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(lu0, lu);
  }
}

TEST(Gesv, SingularMatrixLeavesTheRightHandSides) {
  const Int n = 80;
  auto a = random_matrix(n, n, n, 31);
  // Row swaps and updates leave a zero column exactly zero, so the pivot at index 40 is exactly
  // zero, not merely small, and info is the 1-based 41.
  for (Int i = 0; i < n; ++i) a[i + 40 * n] = 0.0;  // column 41
  auto b = random_matrix(n, 1, n, 32);
  const auto b0 = b;
  std::vector<Int> ipiv(n);
  Int info;
  qel_lapack_dgesv(n, 1, a.data(), n, ipiv.data(), b.data(), n, info);
  EXPECT_EQ(info, 41);
  EXPECT_EQ(b, b0);
}

/// A well-conditioned triangle (dominant diagonal) in the uplo part; the rest holds `other`.
std::vector<double> triangle(Int n, Int lda, bool upper, double other, unsigned seed) {
  auto a = random_matrix(n, n, lda, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (upper ? i > j : i < j) a[i + j * lda] = other;
      // Two is added away from zero, so the diagonal is at least 2 in magnitude: 0.5 becomes 2.5
      // and -0.5 becomes -2.5. It is therefore never 1, and a routine that reads it in the unit
      // case gets a wrong inverse.
      if (i == j) a[i + j * lda] = (a[i + j * lda] < 0 ? -2.0 : 2.0) + a[i + j * lda];
      // The factor shrinks with the order, 0.08 for n = 50, so the off-diagonal sum of a column
      // does not grow with n and the diagonal keeps its weight.
      if (i != j && (upper ? i < j : i > j)) a[i + j * lda] *= 4.0 / static_cast<double>(n);
    }
  return a;
}

TEST(Trtri, InvertsEveryTriangleAndDiagonalKind) {
  const Threads threads(4);
  for (const Int n : {Int{1}, Int{50}, Int{64}, Int{128}, Int{201}})
    for (const char uplo : {'U', 'l'})
      for (const char diag : {'N', 'u'}) {
        SCOPED_TRACE(std::to_string(n) + uplo + diag);
        const bool upper = uplo == 'U', unit = diag == 'u';
        const Int lda = n + 3;
        // A nonzero filler: if the routine used the opposite triangle, the result would be visibly
        // wrong.
        const double other = 123.0;
        const auto a = triangle(n, lda, upper, other, 41);
        auto inv = a;
        Int info = -1;
        qel_lapack_dtrtri(uplo, diag, n, inv.data(), lda, info);
        ASSERT_EQ(info, 0);
        // The other triangle, and a unit diagonal, stay untouched.
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i) {
            if ((upper ? i > j : i < j) || (unit && i == j)) {
              ASSERT_EQ(inv[i + j * lda], a[i + j * lda]);
            }
          }
        // Compare as full triangles with their implied zeros and unit diagonal.
        auto full = a, finv = inv;
        // The residual multiplies full matrices, so the filler and the stored diagonal must first
        // give way to the values the routine assumes.
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i) {
            if (upper ? i > j : i < j) full[i + j * lda] = finv[i + j * lda] = 0.0;
            if (unit && i == j) full[i + j * lda] = finv[i + j * lda] = 1.0;
          }
        const double r = test::inverse_residual(n, full, lda, finv, lda);
        EXPECT_TRUE(test::residual_ok(r, 30.0)) << "residual " << r;
      }
}

TEST(Trtri, ZeroDiagonalIsReportedBeforeAnythingChangesButNanIsNot) {
  const Int n = 100;
  auto a = triangle(n, n, true, 0.0, 51);
  // Two zeros, at 1-based columns 71 and 81: info must name the first.
  a[70 + 70 * n] = 0.0;
  a[80 + 80 * n] = 0.0;
  const auto a0 = a;
  Int info = -1;
  qel_lapack_dtrtri('U', 'N', n, a.data(), n, info);
  EXPECT_EQ(info, 71);
  EXPECT_EQ(a, a0);
  // With a unit diagonal the zeros are never read.
  qel_lapack_dtrtri('U', 'U', n, a.data(), n, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(a[70 + 70 * n], 0.0);
  auto b = triangle(n, n, false, 0.0, 52);
  // NaN compares unequal to zero, so it passes the singularity test and spreads into the inverse
  // instead of setting info.
  b[10 + 10 * n] = std::nan("");
  qel_lapack_dtrtri('L', 'N', n, b.data(), n, info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(std::isnan(b[10 + 10 * n]));
}

TEST(Trtri, BadArguments) {
  testing::internal::CaptureStdout();
  struct Bad {
    char uplo, diag;
    Int n, lda, info;
  };
  // info is minus the position of the bad argument: in the last case lda = 2 is less than n = 3,
  // and lda is the fifth. The null matrix requires the checks to come before any access.
  for (const Bad& b : {Bad{'X', 'N', 1, 1, -1}, Bad{'U', 'X', 1, 1, -2}, Bad{'L', 'N', -1, 1, -3},
                       Bad{'L', 'U', 3, 2, -5}}) {
    Int info = 0;
    qel_lapack_dtrtri(b.uplo, b.diag, b.n, nullptr, b.lda, info);
    EXPECT_EQ(info, b.info);
    qel_lapack_dtrti2(b.uplo, b.diag, b.n, nullptr, b.lda, info);
    EXPECT_EQ(info, b.info);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 5 was incorrect on entry to DTRTRI"), std::string::npos);
  EXPECT_NE(out.find("Parameter 1 was incorrect on entry to DTRTI2"), std::string::npos);
}

TEST(Getri, InvertsWithEveryWorkspaceSize) {
  const Threads threads(4);
  // 65 leaves one column right of the first block of 64.
  for (const Int n : {Int{1}, Int{30}, Int{64}, Int{65}, Int{200}}) {
    const Int lda = n + 1;
    const auto a = random_matrix(n, n, lda, 61);
    auto lu = a;
    std::vector<Int> ipiv(n);
    Int info;
    qel_lapack_dgetrf(n, n, lu.data(), lda, ipiv.data(), info);
    ASSERT_EQ(info, 0);
    // The full block (n*64), a narrower one, and n alone (the unblocked path).
    for (const Int lwork : {n * 64, n * 5, n}) {
      SCOPED_TRACE(std::to_string(n) + " lwork " + std::to_string(lwork));
      // Each workspace size starts from the same factors, since the inverse overwrites them.
      auto inv = lu;
      std::vector<double> work(static_cast<std::size_t>(lwork));
      qel_lapack_dgetri(n, inv.data(), lda, ipiv.data(), work.data(), lwork, info);
      ASSERT_EQ(info, 0);
      const double r = test::inverse_residual(n, a, lda, inv, lda);
      EXPECT_TRUE(test::residual_ok(r, 30.0)) << "residual " << r;
      // The size of the block width asked for, whatever width the workspace allowed.
      EXPECT_EQ(work[0], static_cast<double>(n > 64 ? n * 64 : n));
    }
  }
}

TEST(Getri, QueryErrorsAndSingularFactorsWriteTheSizeFirst) {
  const Int n = 10;
  double work[2] = {-1, -1};
  Int info = 7;
  qel_lapack_dgetri(n, nullptr, n, nullptr, work, -1, info);
  EXPECT_EQ(info, 0);
  // The query answers n*64 = 640 even for this small order, where a completed inversion reports n.
  EXPECT_EQ(work[0], 640.0);
  testing::internal::CaptureStdout();
  struct Bad {
    Int n, lda, lwork, info;
  };
  // The last case shows that a query does not bypass the argument checks: n = -1 is still reported
  // with lwork = -1.
  for (const Bad& b : {Bad{-1, 1, 1, -1}, Bad{3, 2, 3, -3}, Bad{3, 3, 2, -6}, Bad{-1, 1, -1, -1}}) {
    // Reset so that a size left by the previous case cannot pass; the expected values are -64 and
    // 192.
    work[0] = -1;
    qel_lapack_dgetri(b.n, nullptr, b.lda, nullptr, work, b.lwork, info);
    EXPECT_EQ(info, b.info);
    EXPECT_EQ(work[0], static_cast<double>(b.n * 64));
  }
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 6 was incorrect on entry to DGETRI"),
            std::string::npos);
  // A zero on U's diagonal: info, A unchanged.
  std::vector<double> a{2, 0, 1, 0};  // U = [2 1; 0 0]
  const auto a0 = a;
  std::vector<Int> ipiv{1, 2};
  double w2[2];
  qel_lapack_dgetri(2, a.data(), 2, ipiv.data(), w2, 2, info);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(a, a0);
  // The size, 2*64, is written even though the inversion stops at the zero pivot.
  EXPECT_EQ(w2[0], 128.0);
}

}  // namespace
}  // namespace qel
