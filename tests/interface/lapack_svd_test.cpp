// The SVD and least-squares exports through their 32-bit interface: a decomposition that
// reproduces A, a least-squares solution, the queries (with the integer workspace size of
// dgelsd) and argument errors.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
