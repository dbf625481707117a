// The linear-system exports through their 32-bit interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qel/lapack.h"
#include "support/heap.h"

namespace {

TEST(LinearExports, TridiagonalFactorAndSolveThrough32BitPivots) {
  // [2 1 0; 4 1 1; 0 3 5] has a larger subdiagonal in its first column: rows 1 and 2 swap.
  std::vector<double> dl{4, 3}, d{2, 1, 5}, du{1, 1}, du2(1);
  std::vector<int> ipiv(3, -7);
  int n = 3, info = -7;
  // Row exchanges create a second superdiagonal, for which du2 has n - 2 = 1 entry. Here (4 1 1)
  // moves to the top and its last 1 goes into du2. The second step compares 0.5 with the
  // subdiagonal 3 and swaps rows 2 and 3 as well.
  dgttrf(&n, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[0], 2);
  std::vector<double> b{3, 6, 8};  // A * (1, 1, 1)
  int nrhs = 1, ldb = 3;
  dgttrs("n", &n, &nrhs, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), b.data(), &ldb, &info);
  EXPECT_EQ(info, 0);
  for (double v : b) EXPECT_NEAR(v, 1.0, 1e-15);
}

TEST(LinearExports, TridiagonalSolveDividesByAPivotTooSmallToInvert) {
  // d(1) = 1e-310 has no finite reciprocal. With du(1) = 1e-300 and dl(1) = 1e-320 the rows are
  // coupled, and each solution is exactly what the one-column path's divisions give, whatever
  // the number of right-hand sides.
  for (bool coupled : {false, true})
    for (const char* trans : {"N", "T"}) {
      // 1 / 1e-310 = 1e310 is above the largest double, about 1.8e308, so multiplying by a
      // reciprocal would give infinity. The coupled multiplier is 1e-320 / 1e-310 = 1e-10, small
      // enough that d(2) stays 1.
      std::vector<double> dl{coupled ? 1e-320 : 0.0}, d{1e-310, 1}, du{coupled ? 1e-300 : 0.0}, du2(1);
      int n = 2, ldb = 2, info = -7;
      std::vector<int> ipiv(2);
      dgttrf(&n, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), &info);
      ASSERT_EQ(info, 0);
      const auto solve = [&](int nrhs) {
        std::vector<double> b;
        // The solution overwrites the right-hand side, so a fresh one is built per call, with the
        // same column repeated nrhs times while the factors are reused.
        for (int c = 0; c < nrhs; ++c) b.insert(b.end(), {coupled ? 2e-300 : 1e-300, 1.0});
        int status = -7;
        dgttrs(trans, &n, &nrhs, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), b.data(), &ldb,
               &status);
        EXPECT_EQ(status, 0);
        return b;
      };
      const std::vector<double> one = solve(1);
      // Coupled with N, x2 = 1 and x1 = (2e-300 - 1e-300) / 1e-310 = 1e10. Coupled with T, the
      // first step is 2e-300 / 1e-310 = 2e10, and the later correction of 1e-10 is far below the
      // tolerance. Uncoupled, 1e-300 / 1e-310 = 1e10.
      EXPECT_NEAR(one[0], (coupled && *trans == 'T' ? 2e10 : 1e10), 1e-4);
      EXPECT_EQ(one[1], 1.0);
      for (int nrhs : {3, 4, 5}) {
        const std::vector<double> x = solve(nrhs);
        for (int c = 0; c < nrhs; ++c) {
          // Exact equality is meant: solving several columns at once must round the same way as
          // solving one.
          EXPECT_EQ(x[2 * c], one[0]) << nrhs << " " << trans << " " << coupled;
          EXPECT_EQ(x[2 * c + 1], one[1]);
        }
      }
    }
}

TEST(LinearExports, ReportsAndTouchesNothingWithoutMemory) {
  std::vector<double> dl{1}, d{2, 3}, du{1};
  int ipiv[2] = {-5, -5}, n = 2, info = 0;
  {
    qel::test::HeapFailure fail(0);
    testing::internal::CaptureStdout();
    // du2 may be null because n = 2 leaves it n - 2 = 0 entries. The markers in ipiv and the
    // unchanged d show that no factoring took place.
    dgttrf(&n, dl.data(), d.data(), du.data(), nullptr, ipiv, &info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Not enough work memory in function DGTTRF"),
              std::string::npos);
  }
  EXPECT_EQ(info, -1000);
  EXPECT_EQ(ipiv[0], -5);
  EXPECT_EQ(d[0], 2.0);
}

TEST(LinearExports, BadArgumentCopiesNoPivotBack) {
  int n = -1, info = 0, ipiv = 77;
  testing::internal::CaptureStdout();
  // The check on n = -1 must end the call before a pointer is followed, which is why null arrays
  // can be passed. Copying pivots back would overwrite the 77.
  dgttrf(&n, nullptr, nullptr, nullptr, nullptr, &ipiv, &info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 1 was incorrect on entry to DGTTRF"),
            std::string::npos);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(ipiv, 77);
}

TEST(LinearExports, EachErrorPositionUnderItsName) {
  using Call = std::function<void(int* info)>;
  struct Case {
    // The name is padded to six characters, so the blank after DGESV must appear in the message
    // too.
    const char* name;
    int position;
    Call call;
  };
  double a[4] = {}, b[4] = {}, work[4] = {};
  int ipiv[4] = {};
  const int m1 = -1, z = 0, one = 1, two = 2, three = 3;
  // Positions count from 1 in the argument list. dgesv with n = 2 and ldb = 1 fails at 7 even with
  // no right-hand sides, and dgetri with n = 3 and lwork = 2 fails at 6. The arrays may be too
  // small for n because the call ends at the check.
  const Case cases[] = {
      {"DGESV ", 1, [&](int* i) { dgesv(&m1, &one, a, &one, ipiv, b, &one, i); }},
      {"DGESV ", 2, [&](int* i) { dgesv(&one, &m1, a, &one, ipiv, b, &one, i); }},
      {"DGESV ", 4, [&](int* i) { dgesv(&two, &one, a, &one, ipiv, b, &two, i); }},
      {"DGESV ", 7, [&](int* i) { dgesv(&two, &z, a, &two, ipiv, b, &one, i); }},
      {"DGETRF", 1, [&](int* i) { dgetrf(&m1, &one, a, &one, ipiv, i); }},
      {"DGETRF", 2, [&](int* i) { dgetrf(&one, &m1, a, &one, ipiv, i); }},
      {"DGETRF", 4, [&](int* i) { dgetrf(&two, &one, a, &one, ipiv, i); }},
      {"DGETRI", 1, [&](int* i) { dgetri(&m1, a, &one, ipiv, work, &one, i); }},
      {"DGETRI", 3, [&](int* i) { dgetri(&two, a, &one, ipiv, work, &two, i); }},
      {"DGETRI", 6, [&](int* i) { dgetri(&three, a, &three, ipiv, work, &two, i); }},
      {"DTRTRI", 1, [&](int* i) { dtrtri("x", "N", &one, a, &one, i); }},
      {"DTRTRI", 2, [&](int* i) { dtrtri("U", "x", &one, a, &one, i); }},
      {"DTRTRI", 3, [&](int* i) { dtrtri("l", "u", &m1, a, &one, i); }},
      {"DTRTRI", 5, [&](int* i) { dtrtri("L", "N", &two, a, &one, i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.position));
    int info = 0;
    ipiv[0] = 55;
    testing::internal::CaptureStdout();
    c.call(&info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, -c.position);
    EXPECT_NE(out.find("Parameter " + std::to_string(c.position) + " was incorrect on entry to " + c.name),
              std::string::npos)
        << out;
    EXPECT_EQ(ipiv[0], 55) << "no pivot copied back after a bad argument";
  }
}

TEST(LinearExports, GetrfWritesMinMNPivotsOnly) {
  // 3 x 5, column-major; the pivots of the first three columns.
  double a[15] = {1, 4, 2, 3, 0, 5, 7, 8, 9, 1, 1, 1, 2, 2, 2};
  // A 3 x 5 matrix has min(3, 5) = 3 pivots. ipiv gets 5 entries so that copying n of them instead
  // would overwrite the last two markers.
  int ipiv[5] = {-1, -1, -1, -1, -1}, m = 3, n = 5, lda = 3, info = -9;
  dgetrf(&m, &n, a, &lda, ipiv, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[0], 2);  // |4| is the largest of column 1
  EXPECT_EQ(ipiv[3], -1);
  EXPECT_EQ(ipiv[4], -1);
  int zero = 0;
  dgetrf(&zero, &n, a, &lda, ipiv + 3, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[3], -1);
}

TEST(LinearExports, SolveThenInvertThroughThe32BitPivots) {
  const int n = 3, nrhs = 1, lda = 3;
  const double a0[9] = {2, 1, 1, 1, 3, 2, 1, 0, 0};  // columns (2 1 1), (1 3 2), (1 0 0)
  double a[9], b[3] = {4, 4, 3};                     // A * (1, 1, 1)
  std::copy(a0, a0 + 9, a);
  int ipiv[3], info = -1;
  dgesv(&n, &nrhs, a, &lda, ipiv, b, &lda, &info);
  EXPECT_EQ(info, 0);
  const double bound = 30 * n * 2.220446049250313e-16;  // A is well conditioned
  for (double v : b) EXPECT_NEAR(v, 1.0, bound);
  // The factors and their pivots invert A.
  double work[3 * 64];
  int lwork = -1;
  // The query reports n times the block size, 3 * 64 = 192. It must leave the factors from dgesv
  // in a, since the real call turns them into the inverse.
  dgetri(&n, a, &lda, ipiv, work, &lwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 3.0 * 64);
  lwork = 3 * 64;
  dgetri(&n, a, &lda, ipiv, work, &lwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 3.0);  // an order below the block size runs unblocked, in n entries
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a0[i + 3 * k] * a[k + 3 * j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, bound);
    }
  // And the triangular inverse of a 2 x 2 upper triangle: [2 1; 0 4]^-1 = [1/2 -1/(2*4); 0 1/4],
  // with the entry below the diagonal (99) left alone.
  double t[4] = {2, 99, 1, 4};
  const int two = 2;
  dtrtri("U", "N", &two, t, &two, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(t[0], 0.5);
  EXPECT_EQ(t[1], 99.0);
  EXPECT_EQ(t[2], -1.0 / (2 * 4));
  EXPECT_EQ(t[3], 0.25);
}

TEST(LinearExports, BandSolveThrough32BitPivots) {
  // kl = 1, ku = 1: [1 2 0; 3 1 1; 0 1 4], whose first column pivots on row 2.
  int n = 3, kl = 1, ku = 1, nrhs = 1, ldab = 4, ldb = 3, info = -7;
  // ldab = 2 * kl + ku + 1 = 4. A column holds fill, superdiagonal, diagonal and subdiagonal, so
  // column 1 is {0, 0, 1, 3}. The fill row is room for pivoting: swapping rows 1 and 2 moves a 1
  // to position (1, 3), two above the diagonal.
  double ab[12] = {0, 0, 1, 3, 0, 2, 1, 1, 0, 1, 4, 0};
  std::vector<int> ipiv(3, -7);
  std::vector<double> b{3, 5, 5};  // A * (1, 1, 1)
  dgbsv(&n, &kl, &ku, &nrhs, ab, &ldab, ipiv.data(), b.data(), &ldb, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[0], 2);
  for (double v : b) EXPECT_NEAR(v, 1.0, 1e-15);
}

TEST(LinearExports, BandSolveDividesByAPivotTooSmallToInvert) {
  // diag(1e-310, 1), kl = 1: 1/1e-310 overflows, and 0 * inf below it would be NaN.
  int n = 2, kl = 1, ku = 0, nrhs = 1, ldab = 3, ldb = 2, info = -7;
  // In column 1 the subdiagonal entry ab[2] becomes the multiplier 0 / 1e-310 = 0, and b[0]
  // becomes 1e-310 / 1e-310 = 1.
  double ab[6] = {0, 1e-310, 0, 0, 1, 0}, b[2] = {1e-310, 1};
  int ipiv[2];
  dgbsv(&n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(b[1], 1.0);
  EXPECT_EQ(ab[2], 0.0);
}

TEST(LinearExports, BandErrorPositionsAndZeroPivot) {
  double ab[8] = {}, b[2] = {};
  int ipiv[2] = {-5, -5};
  struct Row {
    int n, kl, ku, nrhs, ldab, ldb, info;
  };
  // ldab must be at least 2 * kl + ku + 1, so with kl = 1 and ku = 0 a value of 2 is one short.
  const Row rows[] = {{-1, 0, 0, 0, 1, 1, -1}, {1, -1, 0, 0, 1, 1, -2}, {1, 0, -1, 0, 1, 1, -3},
                      {1, 0, 0, -1, 1, 1, -4}, {1, 1, 0, 0, 2, 1, -6},  {2, 0, 0, 1, 1, 1, -9}};
  for (const Row& r : rows) {
    int info = 0;
    testing::internal::CaptureStdout();
    dgbsv(&r.n, &r.kl, &r.ku, &r.nrhs, ab, &r.ldab, ipiv, b, &r.ldb, &info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, r.info);
    EXPECT_NE(out.find("Parameter " + std::to_string(-r.info) + " was incorrect on entry to DGBSV"),
              std::string::npos);
    EXPECT_EQ(ipiv[0], -5);
  }
  // A zero column: info names it, the pivots come back, b stays.
  int n = 2, kl = 0, ku = 0, nrhs = 1, ldab = 1, ldb = 2, info = 0;
  double d[2] = {2, 0}, rhs[2] = {4, 6};
  // With kl = ku = 0 the array is the diagonal itself, and its second entry is the zero pivot. A
  // positive info is a result, not an argument error, so the pivots are copied back. The solve is
  // skipped: rhs[0] stays 4 instead of becoming 4 / 2 = 2.
  dgbsv(&n, &kl, &ku, &nrhs, d, &ldab, ipiv, rhs, &ldb, &info);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(ipiv[0], 1);
  EXPECT_EQ(ipiv[1], 2);
  EXPECT_EQ(rhs[0], 4.0);
}

TEST(LinearExports, Dlapy2) {
  const double x = 3, y = 4;
  EXPECT_EQ(dlapy2(&x, &y), 5.0);
}

}  // namespace
