// The complex linear-system exports through their 32-bit interface.
#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "qel/lapack.h"

namespace {

using z = std::complex<double>;

// Covers the refusal path: each row passes a wrong argument and the test reads its 1-based
// position back twice, as the negative of info and in the line printed on stdout. The order of the
// checks matters too. In the first and fourth ZGBSV rows ldab is 3 where 2*kl + ku + 1 = 4 is
// needed, yet the lower position, 1 or 4, has to be the one reported.
TEST(ComplexLinearExports, EachErrorPositionUnderItsName) {
  // The name is padded to six characters, so "ZGESV " carries a blank that the printed message
  // must show as well.
  struct Case {
    const char* name;
    int position;
    std::function<void(int* info)> call;
  };
  z a[9] = {}, b[9] = {}, work[9] = {};
  int ipiv[4] = {};
  // The exports take every scalar by address, so even constants need a named object; the lambdas
  // capture these by reference and run while they are still in scope.
  const int m1 = -1, zero = 0, one = 1, two = 2, three = 3;
  const Case cases[] = {
      {"ZGESV ", 1, [&](int* i) { zgesv(&m1, &one, a, &one, ipiv, b, &one, i); }},
      {"ZGESV ", 2, [&](int* i) { zgesv(&one, &m1, a, &one, ipiv, b, &one, i); }},
      {"ZGESV ", 4, [&](int* i) { zgesv(&two, &one, a, &one, ipiv, b, &two, i); }},
      {"ZGESV ", 7, [&](int* i) { zgesv(&two, &zero, a, &two, ipiv, b, &one, i); }},
      {"ZGETRF", 1, [&](int* i) { zgetrf(&m1, &one, a, &one, ipiv, i); }},
      {"ZGETRF", 2, [&](int* i) { zgetrf(&one, &m1, a, &one, ipiv, i); }},
      {"ZGETRF", 4, [&](int* i) { zgetrf(&two, &one, a, &one, ipiv, i); }},
      {"ZGETRI", 1, [&](int* i) { zgetri(&m1, a, &one, ipiv, work, &one, i); }},
      {"ZGETRI", 3, [&](int* i) { zgetri(&two, a, &one, ipiv, work, &two, i); }},
      {"ZGETRI", 6, [&](int* i) { zgetri(&three, a, &three, ipiv, work, &two, i); }},
      {"ZTRTRI", 1, [&](int* i) { ztrtri("x", "N", &one, a, &one, i); }},
      {"ZTRTRI", 2, [&](int* i) { ztrtri("U", "x", &one, a, &one, i); }},
      {"ZTRTRI", 3, [&](int* i) { ztrtri("l", "u", &m1, a, &one, i); }},
      {"ZTRTRI", 5, [&](int* i) { ztrtri("L", "N", &two, a, &one, i); }},
      {"ZGBSV ", 1, [&](int* i) { zgbsv(&m1, &one, &one, &one, a, &three, ipiv, b, &one, i); }},
      {"ZGBSV ", 2, [&](int* i) { zgbsv(&one, &m1, &one, &one, a, &three, ipiv, b, &one, i); }},
      {"ZGBSV ", 3, [&](int* i) { zgbsv(&one, &one, &m1, &one, a, &three, ipiv, b, &one, i); }},
      {"ZGBSV ", 4, [&](int* i) { zgbsv(&one, &one, &one, &m1, a, &three, ipiv, b, &one, i); }},
      {"ZGBSV ", 6, [&](int* i) { zgbsv(&one, &one, &one, &one, a, &three, ipiv, b, &one, i); }},
      {"ZGBSV ", 9, [&](int* i) { zgbsv(&two, &zero, &zero, &one, a, &one, ipiv, b, &one, i); }},
      {"ZPOSV ", 1, [&](int* i) { zposv("Q", &one, &one, a, &one, b, &one, i); }},
      {"ZPOSV ", 3, [&](int* i) { zposv("U", &one, &m1, a, &one, b, &one, i); }},
      {"ZPOSV ", 7, [&](int* i) { zposv("l", &two, &one, a, &two, b, &one, i); }},
      {"ZPOTRF", 2, [&](int* i) { zpotrf("U", &m1, a, &one, i); }},
      {"ZPOTRF", 4, [&](int* i) { zpotrf("L", &two, a, &one, i); }},
      {"ZPOTRI", 1, [&](int* i) { zpotri("x", &one, a, &one, i); }},
      {"ZPOTRI", 4, [&](int* i) { zpotri("U", &three, a, &two, i); }},
      {"ZPPTRF", 1, [&](int* i) { zpptrf("x", &one, a, i); }},
      {"ZPPTRF", 2, [&](int* i) { zpptrf("U", &m1, a, i); }},
      {"ZPPTRS", 3, [&](int* i) { zpptrs("U", &one, &m1, a, b, &one, i); }},
      {"ZPPTRS", 6, [&](int* i) { zpptrs("L", &two, &one, a, b, &one, i); }},
      {"ZPPTRI", 2, [&](int* i) { zpptri("L", &m1, a, i); }},
      {"ZTPTRI", 2, [&](int* i) { ztptri("U", "q", &one, a, i); }},
      {"ZTPTRI", 3, [&](int* i) { ztptri("U", "N", &m1, a, i); }},
      {"ZTPTRS", 2, [&](int* i) { ztptrs("U", "x", "N", &one, &one, a, b, &one, i); }},
      {"ZTPTRS", 5, [&](int* i) { ztptrs("U", "C", "N", &one, &m1, a, b, &one, i); }},
      {"ZTPTRS", 8, [&](int* i) { ztptrs("L", "n", "u", &two, &one, a, b, &one, i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.position));
    // Starting from 0 means a call that never writes info fails the comparison below.
    int info = 0;
    // A marker value: the interface keeps pivots of another width inside, and a refused call must
    // not copy them out over the caller's array.
    ipiv[0] = 55;
    testing::internal::CaptureStdout();
    c.call(&info);
    // Fetching the text also ends the capture, so it comes before the expectations; the next pass
    // can then start a new capture.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, -c.position);
    EXPECT_NE(out.find("Parameter " + std::to_string(c.position) + " was incorrect on entry to " + c.name),
              std::string::npos)
        << out;
    EXPECT_EQ(ipiv[0], 55) << "no pivot copied back after a bad argument";
  }
}

TEST(ComplexLinearExports, GetrfWritesMinMNPivotsOnly) {
  // Stored by columns: column 1 is (1, 3i, 2, 0) and column 2 is (1+i, 1, i, 2+2i).
  z a[8] = {{1, 0}, {0, 3}, {2, 0}, {0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};  // 4 x 2
  // The array has m = 4 entries although min(m, n) = 2 pivots exist, so copying back m of them
  // would overwrite the last two markers.
  int ipiv[4] = {-1, -1, -1, -1}, m = 4, n = 2, lda = 4, info = -9;
  zgetrf(&m, &n, a, &lda, ipiv, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[0], 2);  // |0| + |3| is the largest of column 1
  // Pivots are 1-based rows at or below the current diagonal, so the second is at least 2. Here,
  // after elimination, rows 2 to 4 of column 2 measure 7/3, 5/3 and 4 in |re| + |im|, which
  // selects row 4.
  EXPECT_GE(ipiv[1], 2);
  EXPECT_EQ(ipiv[2], -1);
  EXPECT_EQ(ipiv[3], -1);
}

// The calls form a chain: zgesv leaves the LU factors in a and the row swaps in ipiv, and zgetri
// turns exactly these into the inverse. Nothing may change a or ipiv in between, and a0 stays
// untouched as the reference for the residuals.
TEST(ComplexLinearExports, SolveAndInvertThroughThe32BitInterface) {
  const int n = 3, nrhs = 1, lda = 3;
  const z a0[9] = {{2, 1}, {1, 0}, {1, -1}, {1, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 0}, {0, 2}};
  const z ones[3] = {{1, 0}, {1, 0}, {1, 0}};
  z a[9], b[3];
  // Each right-hand side entry is a row sum, for example (2+i) + 1 + (1+i) = 4+2i in row 1, so the
  // exact solution is all ones.
  for (int i = 0; i < 3; ++i) b[i] = a0[i] + a0[i + 3] + a0[i + 6];  // A * (1, 1, 1)
  std::copy(a0, a0 + 9, a);
  int ipiv[3], info = -1;
  zgesv(&n, &nrhs, a, &lda, ipiv, b, &lda, &info);
  EXPECT_EQ(info, 0);
  for (int i = 0; i < 3; ++i) EXPECT_LT(std::abs(b[i] - ones[i]), 1e-14);
  z work[3 * 64];
  // With lwork = -1 zgetri only reports its preferred workspace, here 64 per column or 192 in
  // work[0], and leaves the factors alone for the real call below.
  int lwork = -1;
  zgetri(&n, a, &lda, ipiv, work, &lwork, &info);
  EXPECT_EQ(work[0], z(3.0 * 64, 0.0));
  lwork = 3 * 64;
  zgetri(&n, a, &lda, ipiv, work, &lwork, &info);
  EXPECT_EQ(info, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      z s = 0;
      // Element (i, j) of a0 times the computed inverse, which should be that of the identity.
      for (int k = 0; k < 3; ++k) s += a0[i + 3 * k] * a[k + 3 * j];
      EXPECT_LT(std::abs(s - (i == j ? 1.0 : 0.0)), 1e-14);
    }
  // The triangular inverse of the upper triangle of a0.
  z t[9];
  // A fresh copy of a0, since a now holds the full inverse. Only the upper triangle is read, and
  // its inverse has reciprocal diagonal entries: 1/(2+i) = 0.4 - 0.2i in the first place.
  std::copy(a0, a0 + 9, t);
  ztrtri("U", "N", &n, t, &lda, &info);
  EXPECT_EQ(info, 0);
  EXPECT_LT(std::abs(t[0] * a0[0] - 1.0), 1e-15);
}

TEST(ComplexLinearExports, HermitianFullPackedAndBandSystems) {
  // A = [4 1+i; 1-i 3], A * (1, 1) = (5+i, 4-i).
  const z full[4] = {{4, 0}, {1, -1}, {1, 1}, {3, 0}};
  const z rhs[2] = {{5, 1}, {4, -1}};
  const int n = 2, nrhs = 1, ld = 2;
  int info = -1;
  // The lower-case letter checks that uplo is accepted in either case while the other triangle is
  // exercised.
  for (const char* uplo : {"U", "l"}) {
    z a[4], b[2] = {rhs[0], rhs[1]};
    std::copy(full, full + 4, a);
    // The Cholesky factor replaces the chosen triangle of a, and zpotri below needs it there.
    zposv(uplo, &n, &nrhs, a, &ld, b, &ld, &info);
    EXPECT_EQ(info, 0);
    EXPECT_LT(std::abs(b[0] - 1.0) + std::abs(b[1] - 1.0), 1e-14);
    zpotri(uplo, &n, a, &ld, &info);  // inv(A) = [3 -1-i; -1+i 4] / 10
    EXPECT_EQ(info, 0);
    // Only the diagonal is compared, because it is written for both values of uplo; the
    // off-diagonal entry lands in a different place for each.
    EXPECT_LT(std::abs(a[0] - 0.3) + std::abs(a[3] - 0.4), 1e-15);
    // Packed: the same triangle, column by column.
    const bool up = *uplo == 'U';
    // Upper gives (4, 1+i, 3) and lower (4, 1-i, 3), so the diagonal sits at 0 and 2 in both.
    z ap[3] = {full[0], up ? full[2] : full[1], full[3]};
    z x[2] = {rhs[0], rhs[1]};
    zpptrf(uplo, &n, ap, &info);
    EXPECT_EQ(info, 0);
    zpptrs(uplo, &n, &nrhs, ap, x, &ld, &info);
    EXPECT_EQ(info, 0);
    EXPECT_LT(std::abs(x[0] - 1.0) + std::abs(x[1] - 1.0), 1e-14);
    // Comes after the solve because it overwrites the factor that zpptrs reads.
    zpptri(uplo, &n, ap, &info);
    EXPECT_EQ(info, 0);
    EXPECT_LT(std::abs(ap[0] - 0.3) + std::abs(ap[2] - 0.4), 1e-15);
  }
  // The packed upper triangle [2 i; 0 4]: solve with its conjugate transpose, then invert it.
  z tp[3] = {{2, 0}, {0, 1}, {4, 0}}, y[2] = {{2, 0}, {0, 0}};
  ztptrs("U", "C", "N", &n, &nrhs, tp, y, &ld, &info);  // [2 0; -i 4] y = (2, 0): y = (1, i/4)
  EXPECT_EQ(info, 0);
  // The sign of y[1] tells the conjugate transpose from the plain one, which would give -i/4.
  EXPECT_LT(std::abs(y[0] - 1.0) + std::abs(y[1] - z(0, 0.25)), 1e-15);
  ztptri("U", "N", &n, tp, &info);
  EXPECT_EQ(info, 0);
  // [2 i; 0 4]^-1 = [1/2 -i/(2*4); 0 1/4].
  EXPECT_LT(std::abs(tp[1] - z(0, -1.0 / (2 * 4))), 1e-15);
  // Band: tridiagonal [2 1; 1 2] with kl = ku = 1, ldab = 4.
  z ab[8] = {{0, 0}, {0, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}, {0, 0}}, bb[2] = {{3, 3}, {3, 3}};
  // ldab is 2*kl + ku + 1 = 4: the top kl rows are room for fill-in from row swaps, which puts the
  // diagonal at index kl + ku = 2 of each column, ab[2] and ab[6].
  int kl = 1, ku = 1, ldab = 4, bp[2] = {0, 0};
  zgbsv(&n, &kl, &ku, &nrhs, ab, &ldab, bp, bb, &ld, &info);
  EXPECT_EQ(info, 0);
  EXPECT_LT(std::abs(bb[0] - z(1, 1)) + std::abs(bb[1] - z(1, 1)), 1e-15);
  // 2 outweighs the 1 below it, so row 1 stays in place; the initial 0 shows that the pivot was
  // really written.
  EXPECT_EQ(bp[0], 1);
}

TEST(ComplexLinearExports, BandSolveDividesByAPivotTooSmallToInvert) {
  // diag(1e-310, 1), kl = 1: the pivot's reciprocal overflows; no false zero pivot, no NaN.
  int n = 2, kl = 1, ku = 0, nrhs = 1, ldab = 3, ldb = 2, info = -7, ipiv[2];
  // The diagonal sits at index kl + ku = 1 of each column of three. 1e-310 is subnormal and
  // 1/1e-310 exceeds the largest double, about 1.8e308, so multiplying by a reciprocal would give
  // infinity.
  z ab[6] = {{0, 0}, {1e-310, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}}, b[2] = {{1e-310, 0}, {1, 0}};
  zgbsv(&n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, &info);
  EXPECT_EQ(info, 0);
  // Exact equality holds because a number divided by itself is 1; a NaN would fail it too.
  EXPECT_EQ(b[0], z(1, 0));
  EXPECT_EQ(b[1], z(1, 0));
}

}  // namespace
