// The symmetric eigensolver export through its 32-bit interface: a small matrix with a known
// spectrum, the workspace query and an argument error.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qel/lapack.h"

namespace {

TEST(EigenExports, DsyevdSolvesAKnownMatrix) {
  // The second-difference matrix of order n: eigenvalues 2 - 2cos(k*pi/(n+1)).
  int n = 30, lda = 31, info = -7, query = -1;
  std::vector<double> a(static_cast<std::size_t>(lda * n), 0.0), w(30);
  for (int i = 0; i < n; ++i) {
    a[static_cast<std::size_t>(i + i * lda)] = 2.0;
    if (i + 1 < n) a[static_cast<std::size_t>(i + 1 + i * lda)] = -1.0;
  }
  double size = 0;
  int isize = 0;
  dsyevd("V", "L", &n, a.data(), &lda, w.data(), &size, &query, &isize, &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(size, 1.0 + 6 * 30 + 2 * 900);
  EXPECT_EQ(isize, 3 + 5 * 30);
  int lwork = static_cast<int>(size), liwork = isize;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  dsyevd("V", "L", &n, a.data(), &lda, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
  EXPECT_EQ(info, 0);
  const double pi = std::acos(-1.0);
  for (int k = 0; k < n; ++k)
    EXPECT_NEAR(w[static_cast<std::size_t>(k)], 2 - 2 * std::cos((k + 1) * pi / 31), 1e-14);
  // Column k is sin(j*k*pi/(n+1)) up to sign and scale.
  const double v0 = a[0], v1 = a[1];
  EXPECT_NEAR(v1 / v0, std::sin(2 * pi / 31) / std::sin(pi / 31), 1e-12);
  int bad = 0;
  dsyevd("V", "L", &n, a.data(), &bad, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
  EXPECT_EQ(info, -5);
}

TEST(EigenExports, ZheevdSolvesAKnownMatrix) {
  // [[2, i], [-i, 2]] has the eigenvalues 1 and 3; only the upper triangle is passed.
  int n = 2, lda = 2, info = -7, query = -1;
  double a[8] = {2.0, 0.5, 99.0, 99.0, 0.0, 1.0, 2.0, 0.25}, w[2];
  double size[2] = {}, rsize = 0;
  int isize = 0;
  zheevd("V", "U", &n, a, &lda, w, size, &query, &rsize, &query, &isize, &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(size[0], 70.0);  // the optimum n^2 + 33n
  EXPECT_EQ(rsize, 19.0);
  EXPECT_EQ(isize, 13);
  int lwork = 8, lrwork = 19, liwork = 13;
  double work[16], rwork[19];
  int iwork[13];
  zheevd("V", "U", &n, a, &lda, w, work, &lwork, rwork, &lrwork, iwork, &liwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(w[0], 1.0, 1e-15);
  EXPECT_NEAR(w[1], 3.0, 1e-15);
  // The first eigenvector v satisfies v(2) = i*v(1) up to a phase: |v(1)| = |v(2)| = 1/sqrt(2).
  EXPECT_NEAR(std::hypot(a[0], a[1]), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(std::hypot(a[2], a[3]), std::sqrt(0.5), 1e-15);
  lrwork = 18;
  zheevd("V", "U", &n, a, &lda, w, work, &lwork, rwork, &lrwork, iwork, &liwork, &info);
  EXPECT_EQ(info, -10);
}

}  // namespace
