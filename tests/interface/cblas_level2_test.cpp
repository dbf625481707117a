// The CBLAS matrix-vector functions: the position of the first bad argument in each one's order, no
// computation after a report, the row-major mapping, and the Fortran-style entries behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "interface/blas_level2.h"
#include "qel/cblas.h"

namespace {

// Short names keep each row of the error table on one line.
constexpr auto R = CblasRowMajor, C = CblasColMajor;
constexpr auto NT = CblasNoTrans, T = CblasTrans, CT = CblasConjTrans;
constexpr auto U = CblasUpper, L = CblasLower;
constexpr auto NU = CblasNonUnit, UN = CblasUnit;
// Turns an out-of-range number into an enum argument, so that an invalid code can be passed
// through the typed interface.
template <class E>
E bad(int v) {
  return static_cast<E>(v);
}

// The expected report is built from name and position. The call takes three buffers whatever the
// routine, and routines without a y leave the third parameter unnamed.
struct ErrorCase {
  const char* name;
  int position;
  std::function<void(double*, double*, double*)> call;  // (A, X, Y), each of 16 elements
};

// Unlike the level 3 functions, these check the layout first: the first dgemv row has a bad
// layout, transpose and m, and reports 1. The rest follows argument order except in dger, dsyr and
// dsyr2, where lda stands last but is checked before the increments. For example, dger with m = 3,
// lda = 2 and incx = 0 reports 10, not 6. The increment is reported once lda is valid.
TEST(CblasLevel2, FirstBadArgumentIsReportedAndNothingIsComputed) {
  // Each of these four codes matches no enumerator of its type. They are captured by value in the
  // lambdas below.
  const auto lay0 = bad<CBLAS_LAYOUT>(100);
  const auto tr0 = bad<CBLAS_TRANSPOSE>(110);
  const auto up0 = bad<CBLAS_UPLO>(120);
  const auto dg0 = bad<CBLAS_DIAG>(130);
  // clang-format off
  const std::vector<ErrorCase> cases = {
      {"cblas_dgemv", 1, [=](double* a, double* x, double* y) { cblas_dgemv(lay0, tr0, -1, 2, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dgemv", 2, [=](double* a, double* x, double* y) { cblas_dgemv(C, tr0, -1, 2, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dgemv", 3, [=](double* a, double* x, double* y) { cblas_dgemv(R, NT, -1, 2, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dgemv", 4, [=](double* a, double* x, double* y) { cblas_dgemv(C, T, 2, -1, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dgemv", 7, [=](double* a, double* x, double* y) { cblas_dgemv(C, NT, 3, 2, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dgemv", 7, [=](double* a, double* x, double* y) { cblas_dgemv(R, NT, 2, 3, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dgemv", 9, [=](double* a, double* x, double* y) { cblas_dgemv(C, NT, 2, 2, 1, a, 2, x, 0, 1, y, 0); }},
      {"cblas_dgemv", 12, [=](double* a, double* x, double* y) { cblas_dgemv(R, CT, 2, 2, 1, a, 2, x, 1, 1, y, 0); }},
      {"cblas_dger", 1, [=](double* a, double* x, double* y) { cblas_dger(lay0, -1, 2, 1, x, 1, y, 1, a, 2); }},
      {"cblas_dger", 2, [=](double* a, double* x, double* y) { cblas_dger(C, -1, 2, 1, x, 1, y, 1, a, 2); }},
      {"cblas_dger", 3, [=](double* a, double* x, double* y) { cblas_dger(R, 2, -1, 1, x, 1, y, 1, a, 2); }},
      {"cblas_dger", 10, [=](double* a, double* x, double* y) { cblas_dger(C, 3, 2, 1, x, 0, y, 1, a, 2); }},
      {"cblas_dger", 10, [=](double* a, double* x, double* y) { cblas_dger(R, 2, 3, 1, x, 1, y, 0, a, 2); }},
      {"cblas_dger", 6, [=](double* a, double* x, double* y) { cblas_dger(C, 2, 2, 1, x, 0, y, 0, a, 2); }},
      {"cblas_dger", 8, [=](double* a, double* x, double* y) { cblas_dger(R, 2, 2, 1, x, 1, y, 0, a, 2); }},
      {"cblas_dsymv", 1, [=](double* a, double* x, double* y) { cblas_dsymv(lay0, up0, 2, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dsymv", 2, [=](double* a, double* x, double* y) { cblas_dsymv(R, up0, 2, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dsymv", 3, [=](double* a, double* x, double* y) { cblas_dsymv(C, U, -2, 1, a, 2, x, 1, 1, y, 1); }},
      {"cblas_dsymv", 6, [=](double* a, double* x, double* y) { cblas_dsymv(C, L, 3, 1, a, 2, x, 0, 1, y, 1); }},
      {"cblas_dsymv", 8, [=](double* a, double* x, double* y) { cblas_dsymv(R, L, 2, 1, a, 2, x, 0, 1, y, 0); }},
      {"cblas_dsymv", 11, [=](double* a, double* x, double* y) { cblas_dsymv(C, U, 2, 1, a, 2, x, 1, 1, y, 0); }},
      {"cblas_dsyr", 2, [=](double* a, double* x, double*) { cblas_dsyr(C, up0, 2, 1, x, 1, a, 2); }},
      {"cblas_dsyr", 3, [=](double* a, double* x, double*) { cblas_dsyr(C, U, -1, 1, x, 1, a, 2); }},
      {"cblas_dsyr", 8, [=](double* a, double* x, double*) { cblas_dsyr(R, U, 3, 1, x, 0, a, 2); }},
      {"cblas_dsyr", 6, [=](double* a, double* x, double*) { cblas_dsyr(C, L, 2, 1, x, 0, a, 2); }},
      {"cblas_dsyr2", 1, [=](double* a, double* x, double* y) { cblas_dsyr2(lay0, U, 2, 1, x, 1, y, 1, a, 2); }},
      {"cblas_dsyr2", 10, [=](double* a, double* x, double* y) { cblas_dsyr2(C, U, 3, 1, x, 0, y, 1, a, 2); }},
      {"cblas_dsyr2", 6, [=](double* a, double* x, double* y) { cblas_dsyr2(C, U, 2, 1, x, 0, y, 0, a, 2); }},
      {"cblas_dsyr2", 8, [=](double* a, double* x, double* y) { cblas_dsyr2(R, L, 2, 1, x, 1, y, 0, a, 2); }},
      {"cblas_dtrmv", 1, [=](double* a, double* x, double*) { cblas_dtrmv(lay0, U, NT, NU, -1, a, 2, x, 1); }},
      {"cblas_dtrmv", 2, [=](double* a, double* x, double*) { cblas_dtrmv(C, up0, tr0, NU, 2, a, 2, x, 1); }},
      {"cblas_dtrmv", 3, [=](double* a, double* x, double*) { cblas_dtrmv(R, U, tr0, dg0, 2, a, 2, x, 1); }},
      {"cblas_dtrmv", 4, [=](double* a, double* x, double*) { cblas_dtrmv(C, L, T, dg0, -1, a, 2, x, 1); }},
      {"cblas_dtrmv", 5, [=](double* a, double* x, double*) { cblas_dtrmv(C, L, T, UN, -1, a, 2, x, 1); }},
      {"cblas_dtrsv", 7, [=](double* a, double* x, double*) { cblas_dtrsv(C, U, CT, UN, 3, a, 2, x, 0); }},
      {"cblas_dtrsv", 9, [=](double* a, double* x, double*) { cblas_dtrsv(R, L, NT, NU, 2, a, 2, x, 0); }},
  };
  // clang-format on
  for (const ErrorCase& c : cases) {
    // Fresh buffers for each case, so that a write made by one call cannot show up in the check of
    // another.
    std::vector<double> a(16, 1.0), x(16, 1.0), y(16, 1.0);
    testing::internal::CaptureStdout();
    c.call(a.data(), x.data(), y.data());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "QEL ERROR: Parameter " + std::to_string(c.position) + " was incorrect on entry to " +
                       c.name + "\n");
    // The output is y for dgemv and dsymv, A for dger, dsyr and dsyr2, and x for dtrmv and dtrsv,
    // so the three buffers are compared together.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(a[i] == 1.0 && x[i] == 1.0 && y[i] == 1.0) << c.name;
  }
}

// The data are small whole numbers, which doubles hold exactly, so the results can be compared
// with EXPECT_EQ in whatever order the sums are formed.
TEST(CblasLevel2, RowMajorGemvIsTheTransposedColumnMajorProduct) {
  // Row-major 2 x 3 A with lda 4 (one padding column).
  const double a[8] = {1, 2, 3, -7, 4, 5, 6, -7};
  const double x3[3] = {1, -1, 2}, x2[2] = {3, -2};
  double y2[2] = {1, 1}, y3[3] = {1, 1, 1};
  // With beta = 1 the old y counts: y2[0] = 1 + 2 * 5 = 11 and y2[1] = 1 + 2 * 11 = 23. Reading a
  // padding entry (-7) would spoil these sums.
  cblas_dgemv(R, NT, 2, 3, 2.0, a, 4, x3, 1, 1.0, y2, 1);
  EXPECT_EQ(y2[0], 1 + 2 * (1 - 2 + 6));
  EXPECT_EQ(y2[1], 1 + 2 * (4 - 5 + 12));
  for (auto t : {T, CT}) {
    // Cleared between passes, because both transposes expect the same numbers: a CblasConjTrans
    // call that did nothing would otherwise pass on what CblasTrans left behind.
    y3[0] = y3[1] = y3[2] = 0;
    cblas_dgemv(R, t, 2, 3, 1.0, a, 4, x2, -1, 0.0, y3, 1);  // x walked from its far end: (-2, 3)
    EXPECT_EQ(y3[0], -2 * 1 + 3 * 4);
    EXPECT_EQ(y3[1], -2 * 2 + 3 * 5);
    EXPECT_EQ(y3[2], -2 * 3 + 3 * 6);
  }
  // Column-major: the same numbers read down the columns.
  double z[2] = {0, 0};
  const double ac[6] = {1, 4, 2, 5, 3, 6};
  cblas_dgemv(C, NT, 2, 3, 1.0, ac, 2, x3, 1, 0.0, z, 1);
  EXPECT_EQ(z[0], 5.0);
  EXPECT_EQ(z[1], 11.0);
}

// Row-major A += x*y' is column-major A' += y*x', so the vectors trade places along with m and n.
// Both layouts must give the same matrix in different storage order: r = 3 4 5 6 8 10 and c = 3 6
// 4 8 5 10.
TEST(CblasLevel2, RowMajorGerSwapsTheVectors) {
  const double x[2] = {1, 2}, y[3] = {3, 4, 5};
  double r[6] = {0, 0, 0, 0, 0, 0}, c[6] = {0, 0, 0, 0, 0, 0};
  cblas_dger(R, 2, 3, 1.0, x, 1, y, 1, r, 3);  // r[i*3 + j] = x_i*y_j
  cblas_dger(C, 2, 3, 1.0, x, 1, y, 1, c, 2);  // c[i + 2*j] = x_i*y_j
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(r[i * 3 + j], x[i] * y[j]);
      EXPECT_EQ(c[i + 2 * j], x[i] * y[j]);
    }
}

// Entries of the triangle that is not referenced hold marker values (-99, -5). If a call took the
// wrong triangle, a marker would enter the result or be overwritten.
TEST(CblasLevel2, RowMajorTrianglesFlip) {
  // The row-major upper triangle of [[2, 1], [., 3]] is the column-major lower triangle.
  const double a[4] = {2, 1, -99, 3};
  const double x[2] = {1, 2};
  double y[2] = {0, 0};
  // The matrix is [[2, 1], [1, 3]], so y = (4, 7). Taking a[2] = -99 as the off-diagonal element
  // would give y[0] = 2 - 198 = -196.
  cblas_dsymv(R, U, 2, 1.0, a, 2, x, 1, 0.0, y, 1);
  EXPECT_EQ(y[0], 2 * 1 + 1 * 2);
  EXPECT_EQ(y[1], 1 * 1 + 3 * 2);
  // The next three calls work in place on t, each starting from the result of the one before, so
  // their order matters.
  double t[2] = {1, 2};
  cblas_dtrmv(R, U, NT, NU, 2, a, 2, t, 1);
  EXPECT_EQ(t[0], 4.0);
  EXPECT_EQ(t[1], 6.0);
  // Undoes the dtrmv by back substitution: t[1] = 6 / 3 = 2, then t[0] = (4 - 1 * 2) / 2 = 1.
  cblas_dtrsv(R, U, NT, NU, 2, a, 2, t, 1);
  EXPECT_EQ(t[0], 1.0);
  EXPECT_EQ(t[1], 2.0);
  // CblasUnit means that the stored diagonal 2, 3 is not used; with it the result would be (2, 7).
  cblas_dtrmv(R, U, T, UN, 2, a, 2, t, 1);  // (U^T with unit diagonal) x = (1, 1*1 + 2)
  EXPECT_EQ(t[0], 1.0);
  EXPECT_EQ(t[1], 3.0);
  double s[4] = {0, 0, -5, 0};
  cblas_dsyr(R, U, 2, 1.0, x, 1, s, 2);  // row-major upper: s[0], s[1], s[3]
  EXPECT_EQ(s[0], 1.0);
  EXPECT_EQ(s[1], 2.0);
  EXPECT_EQ(s[2], -5.0);
  EXPECT_EQ(s[3], 4.0);
  double s2[4] = {0, -5, 0, 0};
  // Passing x twice gives 2*x*x' = [[2, 4], [4, 8]]. In column-major order the upper triangle is
  // s2[0], s2[2], s2[3], and the marker sits at s2[1], the lower element.
  cblas_dsyr2(C, U, 2, 1.0, x, 1, x, 1, s2, 2);
  EXPECT_EQ(s2[0], 2.0);
  EXPECT_EQ(s2[1], -5.0);
  EXPECT_EQ(s2[2], 4.0);
  EXPECT_EQ(s2[3], 8.0);
}

TEST(BlasEntries, CheckFirstUnderTheRoutinesNameAndWidenBySignExtension) {
  const double a[4] = {1, 2, 3, 4}, x[2] = {1, 10};
  double y[2] = {0, 0};
  const qel::f_int m = 2, n = 2, lda = 2, one = 1, minus = -1, bad_lda = 1;
  const double alpha = 1.0, beta = 0.0;
  testing::internal::CaptureStdout();
  // With no layout argument, trans is parameter 1 here, and lda is parameter 6 of dtrsv. Both
  // calls run under one capture, so the reports must also come out in call order.
  qel::dgemv("X", &m, &n, &alpha, a, &lda, x, &one, &beta, y, &one);
  qel::dtrsv("U", "N", "N", &n, a, &bad_lda, y, &one);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "QEL ERROR: Parameter 1 was incorrect on entry to DGEMV \n"
            "QEL ERROR: Parameter 6 was incorrect on entry to DTRSV \n");
  EXPECT_EQ(y[0], 0.0);
  // incx = -1 walks x from its far end: x = (10, 1); 'c' reads as a transpose.
  qel::dgemv("c", &m, &n, &alpha, a, &lda, x, &minus, &beta, y, &one);
  // The matrix read by columns is [[1, 3], [2, 4]], so the transposed product is (12, 34). Without
  // the transpose it would be (13, 24).
  EXPECT_EQ(y[0], 1 * 10 + 2 * 1);
  EXPECT_EQ(y[1], 3 * 10 + 4 * 1);
}

}  // namespace
