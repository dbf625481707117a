// The symmetric eigensolver export through its 32-bit interface: a small matrix with a known
// spectrum, the workspace query (also at the largest orders) and an argument error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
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

/// The exact size a + b*n + c*n^2 as a 64-bit answer gives it: the end of the range past it.
double answer64(int a, int b, int c, long long n) {
  const auto exact = static_cast<unsigned __int128>(a) + static_cast<unsigned __int128>(b) * n +
                     static_cast<unsigned __int128>(c) * n * n;
  const auto top = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
  return static_cast<double>(static_cast<std::int64_t>(exact < top ? exact : top));
}
/// The same size for a 32-bit integer workspace answer.
int answer32(int a, int b, long long n) {
  const long long exact = a + b * n;
  return exact < std::numeric_limits<int>::max() ? static_cast<int>(exact) : std::numeric_limits<int>::max();
}

TEST(EigenExports, QueriesAtTheLargestOrdersAnswerSizesThatDoNotWrap) {
  // With eigenvectors the sizes grow as n^2: up to n = 2^31 - 1 each answer is the exact size,
  // or, past the range of its type, that range's end, never a wrapped or negative count.
  // 429496728 is the last order whose integer size 3 + 5n fits 32 bits.
  for (const int n : {429496728, 1 << 30, std::numeric_limits<int>::max()}) {
    int nn = n, lda = n, query = -1, info = -7, isize = -5;
    double a = 0, w = 0, size = -5;
    dsyevd("V", "U", &nn, &a, &lda, &w, &size, &query, &isize, &query, &info);
    EXPECT_EQ(info, 0) << n;
    EXPECT_EQ(size, answer64(1, 6, 2, n)) << n;
    EXPECT_EQ(isize, answer32(3, 5, n)) << n;
    double zsize[2] = {-5, -5}, rsize = -5;
    info = -7;
    isize = -5;
    zheevd("V", "U", &nn, &a, &lda, &w, zsize, &query, &rsize, &query, &isize, &query, &info);
    EXPECT_EQ(info, 0) << n;
    EXPECT_EQ(zsize[0], answer64(0, 33, 1, n)) << n;  // n^2 + 33n: the back-transformation's optimum
    EXPECT_EQ(rsize, answer64(1, 5, 2, n)) << n;
    EXPECT_EQ(isize, answer32(3, 5, n)) << n;
  }
}

}  // namespace
