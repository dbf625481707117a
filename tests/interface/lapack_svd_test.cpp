// The SVD and least-squares exports through their 32-bit interface: decompositions that
// reproduce A (real and complex), a least-squares solution, the queries (with the integer
// workspace size of dgelsd, also at the largest sizes) and argument errors at their positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "qel/lapack.h"

namespace {

std::vector<double> random_values(std::size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = u(gen);
  return v;
}

TEST(SvdExports, GesddReproducesA) {
  int m = 50, n = 30, lda = 50, ldu = 50, ldvt = 30, info = -7, query = -1;
  std::vector<double> a = random_values(static_cast<std::size_t>(lda * n), 3), a0 = a, s(30), u(50 * 30),
                      vt(30 * 30);
  std::vector<int> iwork(8 * 30);
  double size = 0;
  const char jobz = 's';
  dgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, &size, &query,
         iwork.data(), &info);
  EXPECT_EQ(info, 0);
  int lwork = static_cast<int>(size);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork,
         iwork.data(), &info);
  EXPECT_EQ(info, 0);
  double err = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      double x = 0;
      for (int p = 0; p < n; ++p) x += u[i + p * ldu] * s[p] * vt[p + j * ldvt];
      err = std::max(err, std::fabs(x - a0[i + j * lda]));
    }
  EXPECT_LT(err, 1e-13);
  int bad = 0;
  dgesdd(&jobz, &m, &n, a.data(), &bad, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork,
         iwork.data(), &info);
  EXPECT_EQ(info, -5);
}

TEST(SvdExports, ZgesddReproducesAAndReportsItsErrorPositions) {
  int m = 20, n = 45, lda = 21, ldu = 20, ldvt = 45, info = -7, query = -1;
  const std::vector<double> parts = random_values(static_cast<std::size_t>(2 * lda * n), 6);
  std::vector<double> a = parts, a0 = parts, s(20), u(2 * 20 * 20), vt(2 * 45 * 45),
                      rwork(5 * 20 * 20 + 5 * 20);
  std::vector<int> iwork(8 * 20);
  double size[2] = {0, 0};
  const char jobz = 'A';
  zgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, size, &query,
         rwork.data(), iwork.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(size[1], 0.0);
  int lwork = static_cast<int>(size[0]);
  std::vector<double> work(2 * static_cast<std::size_t>(lwork));
  zgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork,
         rwork.data(), iwork.data(), &info);
  EXPECT_EQ(info, 0);
  // A = U(:, 1:m) * S * VT(1:m, :), elements as (re, im) pairs.
  double err = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      double xr = 0, xi = 0;
      for (int p = 0; p < m; ++p) {
        const double ur = u[2 * (i + p * ldu)], ui = u[2 * (i + p * ldu) + 1];
        const double vr = vt[2 * (p + j * ldvt)], vi = vt[2 * (p + j * ldvt) + 1];
        xr += s[p] * (ur * vr - ui * vi);
        xi += s[p] * (ur * vi + ui * vr);
      }
      err = std::max(err, std::hypot(xr - a0[2 * (i + j * lda)], xi - a0[2 * (i + j * lda) + 1]));
    }
  EXPECT_LT(err, 1e-13);
  // The error positions of the routine's own argument list.
  int bad = 19, small = 1;
  zgesdd(&jobz, &m, &n, a.data(), &bad, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork,
         rwork.data(), iwork.data(), &info);
  EXPECT_EQ(info, -5);
  zgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &bad, vt.data(), &ldvt, work.data(), &lwork,
         rwork.data(), iwork.data(), &info);
  EXPECT_EQ(info, -8);
  zgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &m, work.data(), &lwork,
         rwork.data(), iwork.data(), &info);
  EXPECT_EQ(info, -10);
  zgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &small,
         rwork.data(), iwork.data(), &info);
  EXPECT_EQ(info, -12);
  a[6] = std::nan("");
  zgesdd(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork,
         rwork.data(), iwork.data(), &info);
  EXPECT_EQ(info, -4);
}

TEST(SvdExports, GelsdSolvesAndReportsItsIntegerWorkspace) {
  int m = 10, n = 1000, nrhs = 1, lda = 10, ldb = 1000, rank = -1, info = -7, query = -1;
  double rcond = -1.0, size = 0;
  int isize = -5;
  std::vector<double> a = random_values(static_cast<std::size_t>(lda * n), 4), a0 = a, b(1000, 0.0), s(10);
  const std::vector<double> rhs = random_values(10, 5);
  for (int i = 0; i < m; ++i) b[i] = rhs[i];
  dgelsd(&m, &n, &nrhs, a.data(), &lda, b.data(), &ldb, s.data(), &rcond, &rank, &size, &query, &isize,
         &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(isize, 290);
  int lwork = static_cast<int>(size);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  std::vector<int> iwork(static_cast<std::size_t>(isize));
  dgelsd(&m, &n, &nrhs, a.data(), &lda, b.data(), &ldb, s.data(), &rcond, &rank, work.data(), &lwork,
         iwork.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(rank, 10);
  // An underdetermined full-rank system is solved exactly.
  double err = 0;
  for (int i = 0; i < m; ++i) {
    double x = 0;
    for (int j = 0; j < n; ++j) x += a0[i + j * lda] * b[j];
    err = std::max(err, std::fabs(x - rhs[i]));
  }
  EXPECT_LT(err, 1e-12);
  int zero = 0;
  dgelsd(&m, &n, &nrhs, a.data(), &lda, b.data(), &zero, s.data(), &rcond, &rank, work.data(), &lwork,
         iwork.data(), &info);
  EXPECT_EQ(info, -7);
}

TEST(SvdExports, QueriesAtTheLargestSizesAnswerSizesThatDoNotWrap) {
  // m = n = 2^31 - 1. The real driver's minimum with vectors, 3n^2 + 7n and more, is past the
  // 64-bit range: it is answered as the range's end (2^63 as a double). The complex driver's
  // sizes stay in the range: at least its minimum 3n, and at least n^2 for "O".
  const int big = std::numeric_limits<int>::max();
  const double n2 = static_cast<double>(big) * big, top = 9223372036854775808.0;
  for (const char* job : {"A", "S", "O"}) {
    int m = big, n = big, ld = big, query = -1, info = -7, iwork[1] = {-5};
    double a[2] = {0, 0}, s[1], u[1], vt[1], work[2] = {-5, -5};
    dgesdd(job, &m, &n, a, &ld, s, u, &ld, vt, &ld, work, &query, iwork, &info);
    EXPECT_EQ(info, 0) << job;
    EXPECT_EQ(work[0], top) << job;
    work[0] = -5;
    double rwork[1];
    zgesdd(job, &m, &n, a, &ld, s, u, &ld, vt, &ld, work, &query, rwork, iwork, &info);
    EXPECT_EQ(info, 0) << job;
    EXPECT_GE(work[0], *job == 'O' ? n2 : 3.0 * big) << job;
    EXPECT_LT(work[0], top) << job;
  }
  // The least-squares driver's integer workspace, about 95n, is past 32 bits: the largest count.
  int m = big, n = big, nrhs = big, ld = big, query = -1, rank = -1, info = -7, isize = -5;
  double a = 0, b = 0, s = 0, rcond = -1.0, size = -5;
  dgelsd(&m, &n, &nrhs, &a, &ld, &b, &ld, &s, &rcond, &rank, &size, &query, &isize, &info);
  EXPECT_EQ(info, 0);
  EXPECT_GE(size, n2);  // the n x nrhs right-hand sides take part of it
  EXPECT_EQ(isize, big);
}

TEST(SvdExports, GesddQueryNearSquareAnswersTheRuleOfTheCallerNotes) {
  // With k = min(m, n) and the longer side below floor(11k/6): max(3k^2 + 7k, 3k + 16(m + n)),
  // plus m*n for "O". The second term, the bidiagonal reduction's, is the larger up to k = 13: at
  // 2 x 2, at 4 x 3, from 12 x 10 (not at 11 x 10) and last at 22 x 13 (599 against 598). The
  // written-out sizes, not a formula, so that a change of either term shows.
  struct Row {
    int longer, k;
    double o, s_a;
  };
  const Row rows[] = {{2, 2, 74, 70},     {4, 3, 133, 121},    {10, 10, 470, 370},
                      {11, 10, 480, 370}, {12, 10, 502, 382},  {21, 13, 871, 598},
                      {22, 13, 885, 599}, {24, 14, 1022, 686}, {1832, 1000, 4839000, 3007000}};
  for (const Row& r : rows)
    for (const bool wide : {false, true}) {
      if (wide && r.longer == r.k) continue;
      int m = wide ? r.k : r.longer, n = wide ? r.longer : r.k, query = -1;
      for (const char* job : {"O", "S", "A"}) {
        int ldu = m, ldvt = n, info = -7, iwork[1];
        double a[1] = {0}, s[1], u[1], vt[1], work[1] = {-5};
        dgesdd(job, &m, &n, a, &m, s, u, &ldu, vt, &ldvt, work, &query, iwork, &info);
        EXPECT_EQ(info, 0) << job << " " << m << " x " << n;
        EXPECT_EQ(work[0], *job == 'O' ? r.o : r.s_a) << job << " " << m << " x " << n;
      }
    }
}

}  // namespace
