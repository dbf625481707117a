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

}  // namespace
