// The symmetric eigensolver driver: residuals of the eigendecomposition on every path, the
// workspace answers and minimum sizes, scaling, non-finite input and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "lapack/symmetric/eigen_check.h"
#include "lapack/symmetric/syevd.h"
#include "service/threads.h"

namespace qel {
namespace {

/// A symmetric matrix with a chosen spectrum kind; the triangle not named by uplo holds NaN.
std::vector<double> symmetric(Int n, Int lda, char uplo, double scale, std::uint64_t seed, bool clustered) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // NaN everywhere first, including the rows below n when lda > n, so a solver that read outside
  // the named triangle would spoil its own results.
  std::vector<double> a(lda * n, std::numeric_limits<double>::quiet_NaN());
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i <= j; ++i) {
      double v = scale * u(gen);
      // The clustered kind has diagonal scale * (1, 1 + 1e-13, 1 + 2e-13) in turn and off-diagonal
      // entries of at most 1e-15 * scale, so the eigenvalues crowd together near scale.
      if (clustered)
        v = (i == j ? scale * (1.0 + 1e-13 * static_cast<double>(i % 3)) : scale * 1e-15 * u(gen));
      // The loops visit i <= j. For 'L' the value goes to the mirrored place, so one seed
      // describes the same matrix in either triangle.
      if (uplo == 'U') {
        a[i + j * lda] = v;
      } else {
        a[j + i * lda] = v;
      }
    }
  }
  return a;
}

// Reads element (i, j) of the full matrix from the stored triangle. For 'L', (0, 2) comes from (2,
// 0); a diagonal element fails the first test for 'L' but mirrors onto itself.
double entry(const std::vector<double>& a, Int lda, char uplo, Int i, Int j) {
  if ((uplo == 'U') == (i <= j)) return a[i + j * lda];
  return a[j + i * lda];
}

/// max |A z_j - w_j z_j| / (n eps ||A||_max n) in long double.
double residual(const std::vector<double>& a0, Int lda, char uplo, Int n, const double* w, const double* z,
                Int ldz) {
  // The division by n * n at the end would be 0 / 0 for an empty matrix.
  if (n == 0) return 0.0;
  long double worst = 0, norm = 0;
  for (Int i = 0; i < n; ++i)
    for (Int j = 0; j < n; ++j)
      norm = std::max(norm, std::fabs(static_cast<long double>(entry(a0, lda, uplo, i, j))));
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      long double r = -static_cast<long double>(w[j]) * z[i + j * ldz];
      for (Int k = 0; k < n; ++k) r += static_cast<long double>(entry(a0, lda, uplo, i, k)) * z[k + j * ldz];
      worst = std::max(worst, std::fabs(r));
    }
  }
  // Dividing by the norm makes the figure comparable at scales 1e200 and 1e-200; the floor of
  // 1e-300 keeps a zero matrix from dividing by zero.
  return static_cast<double>(worst / (static_cast<long double>(n) * n * test::eps * std::max(norm, 1e-300L)));
}

// Shared by the real and Hermitian suites; the Hermitian test uses n and threads and leaves the
// other two fields aside.
struct Case {
  Int n;
  int threads;
  double scale;
  bool clustered;
};

class Syevd : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { qel_serv_set_num_threads(0); }
};

// Solves with vectors, checks order, residual and orthogonality, then solves again for the values
// alone and compares the two sets. The buffers have exactly the minimum length, so they leave no
// slack for a driver that needs more.
TEST_P(Syevd, EigenvectorsAndEigenvaluesWithTheMinimumWorkspace) {
  const Case c = GetParam();
  const test::Team team(c.threads);
  const Int n = c.n, lda = n + 1;
  for (const char uplo : {'U', 'L'}) {
    const std::vector<double> a0 = symmetric(n, lda, uplo, c.scale, 3 + n, c.clustered);
    std::vector<double> a = a0, w(n);
    // For n = 25 these are 1 + 150 + 1250 = 1401 doubles and 3 + 125 = 128 integers; orders 0 and
    // 1 need one of each.
    const Int lwork = n <= 1 ? 1 : 1 + 6 * n + 2 * n * n, liwork = n <= 1 ? 1 : 3 + 5 * n;
    std::vector<double> work(lwork);
    std::vector<Int> iwork(liwork);
    // Starts non-zero, so a driver that returned without setting info would fail the assertion.
    Int info = -1;
    qel_lapack_dsyevd('V', uplo, n, a.data(), lda, w.data(), work.data(), lwork, iwork.data(), liwork, info);
    ASSERT_EQ(info, 0) << uplo;
    EXPECT_TRUE(test::ascending(w.data(), n)) << uplo;
    // The solver has replaced a by the eigenvectors, so the residual has to take the matrix from
    // a0.
    EXPECT_TRUE(test::residual_ok(residual(a0, lda, uplo, n, w.data(), a.data(), lda), 30)) << uplo;
    EXPECT_TRUE(test::residual_ok(test::orthogonality(n, a.data(), lda), 30)) << uplo;
    // Eigenvalues alone, with the minimum 2n + 1, agree to working precision.
    std::vector<double> b = a0, v(n), work_n(n <= 1 ? 1 : 2 * n + 1);
    Int iw = 0;
    qel_lapack_dsyevd('n', uplo, n, b.data(), lda, v.data(), work_n.data(), static_cast<Int>(work_n.size()),
                      &iw, 1, info);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(test::ascending(v.data(), n));
    long double worst = 0, top = 0;
    for (Int i = 0; i < n; ++i) {
      worst = std::max(worst, std::fabs(static_cast<long double>(v[i]) - w[i]));
      top = std::max(top, std::fabs(static_cast<long double>(w[i])));
    }
    // The difference is measured against the largest eigenvalue in magnitude, since small
    // eigenvalues carry errors in proportion to the norm. For n = 0 both sides are 0 and the check
    // holds.
    EXPECT_LE(static_cast<double>(worst / std::max(top, 1e-300L)), 100 * n * test::eps) << uplo;
  }
}

// At scale 1e200 a squared entry is near 1e400 and overflows a double, and at 1e-200 it underflows
// to zero, so these two cases test that the driver guards its arithmetic.
INSTANTIATE_TEST_SUITE_P(Sizes, Syevd,
                         ::testing::Values(Case{0, 1, 1.0, false}, Case{1, 1, 1.0, false},
                                           Case{2, 1, 1.0, false}, Case{25, 1, 1.0, false},
                                           Case{26, 4, 1.0, false}, Case{27, 1, 1.0, false},
                                           Case{100, 2, 1.0, false}, Case{100, 1, 1e200, false},
                                           Case{90, 3, 1e-200, false}, Case{120, 4, 1.0, true},
                                           Case{300, 4, 1.0, false}, Case{300, 1, 1.0, false}));

TEST(SyevdSizes, QueriesSmallSizesAndErrors) {
  qel_serv_set_num_threads(1);
  double work[4] = {};
  Int iwork[2] = {}, info = -1;
  double a[4] = {5.0, 0, 0, 0}, w[2];
  // A length of -1 asks for sizes. a has 4 entries while n is 10, so a query must answer without
  // going through the matrix.
  qel_lapack_dsyevd('V', 'U', 10, a, 10, w, work, -1, iwork, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 1.0 + 60 + 200);
  EXPECT_EQ(iwork[0], 53);
  // Here the -1 is in the integer length, and one of the two is enough to make a query. Without
  // vectors the answer 2600 is well above the minimum 2n + 1 = 201.
  qel_lapack_dsyevd('N', 'L', 100, a, 100, w, work, 1, iwork, -1, info);
  EXPECT_EQ(work[0], 200.0 + 24 * 100);
  EXPECT_EQ(iwork[0], 1);
  qel_lapack_dsyevd('V', 'U', 0, a, 1, w, work, 1, iwork, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 1.0);
  // Order 1 returns the entry as the eigenvalue and 1 as its vector. a[0] still holds 5 because
  // the calls before had to leave it alone.
  qel_lapack_dsyevd('V', 'U', 1, a, 1, w, work, 1, iwork, 1, info);
  EXPECT_EQ(w[0], 5.0);
  EXPECT_EQ(a[0], 1.0);
  // info is minus the position of the first bad argument, counting jobz as 1: lda is 5, lwork 8
  // and liwork 10.
  struct Bad {
    char jobz, uplo;
    Int n, lda, lwork, liwork, info;
  };
  // For n = 2 the minimums are 21 doubles and 13 integers with vectors and 5 doubles without, so
  // 20, 12 and 4 each fall one short. When both lengths are short the earlier one is reported, and
  // a query with a bad jobz still gets the error.
  for (const Bad& b :
       {Bad{'X', 'U', 2, 2, 100, 100, -1}, Bad{'V', 'X', 2, 2, 100, 100, -2},
        Bad{'V', 'U', -1, 2, 100, 100, -3}, Bad{'V', 'U', 2, 1, 100, 100, -5}, Bad{'V', 'U', 2, 2, 20, 1, -8},
        Bad{'V', 'U', 2, 2, 21, 12, -10}, Bad{'N', 'U', 2, 2, 4, 1, -8}, Bad{'X', 'U', 2, 2, -1, 1, -1}}) {
    std::vector<double> big(100);
    std::vector<Int> ibig(100);
    qel_lapack_dsyevd(b.jobz, b.uplo, b.n, a, b.lda, w, big.data(), b.lwork, ibig.data(), b.liwork, info);
    EXPECT_EQ(info, b.info);
  }
  qel_serv_set_num_threads(0);
}

TEST(SyevdSizes, NonFiniteEntriesAreReportedNotIterated) {
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    for (const char jobz : {'N', 'V'}) {
      const Int n = 40;
      std::vector<double> a = symmetric(n, n, 'L', 1.0, 9, false), w(n, 0.0), work(1 + 6 * n + 2 * n * n);
      std::vector<Int> iwork(3 + 5 * n);
      // Row 5, column 3 lies in the lower triangle, the one this call names.
      a[5 + 3 * n] = bad;
      Int info = 0;
      qel_lapack_dsyevd(jobz, 'L', n, a.data(), n, w.data(), work.data(), static_cast<Int>(work.size()),
                        iwork.data(), static_cast<Int>(iwork.size()), info);
      EXPECT_EQ(info, 1);
      // w started as zeros, so NaN here means that the driver filled in the values itself.
      for (const double v : w) EXPECT_TRUE(std::isnan(v));
      EXPECT_GE(work[0], 2.0 * n + 1);
      // Order 1 is its own eigenvalue, finite or not, and is not reported.
      double one = bad, w1 = 0, work1 = 0;
      Int iwork1 = 0;
      qel_lapack_dsyevd(jobz, 'U', 1, &one, 1, &w1, &work1, 1, &iwork1, 1, info);
      EXPECT_EQ(info, 0);
      // NaN compares unequal to itself and needs isnan, while infinity can be compared directly.
      EXPECT_TRUE(std::isnan(bad) ? std::isnan(w1) : w1 == bad) << w1;
    }
  }
}

/// A Hermitian matrix in the uplo triangle (real diagonal); the other triangle holds NaN.
std::vector<zcomplex> hermitian(Int n, Int lda, char uplo, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<zcomplex> a(lda * n, zcomplex{nan, nan});
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i <= j; ++i) {
      // A braced list is evaluated left to right, so the real part is drawn before the imaginary
      // one. A diagonal element draws a single number.
      zcomplex v{u(gen), i == j ? 0.0 : u(gen)};
      if (uplo == 'U') {
        a[i + j * lda] = v;
      } else {
        // The mirrored element is the conjugate, so both triangles describe the same matrix for
        // one seed.
        a[j + i * lda] = conj(v);
      }
    }
  }
  return a;
}

// The diagonal is returned as real whatever its imaginary part holds. Off the diagonal, an element
// outside the stored triangle is the conjugate of its mirror image.
zcomplex hentry(const std::vector<zcomplex>& a, Int lda, char uplo, Int i, Int j) {
  if (i == j) return zcomplex{a[i + i * lda].re, 0.0};
  if ((uplo == 'U') == (i < j)) return a[i + j * lda];
  return conj(a[j + i * lda]);
}

double hresidual(const std::vector<zcomplex>& a0, Int lda, char uplo, Int n, const double* w,
                 const zcomplex* z, Int ldz) {
  if (n == 0) return 0.0;
  long double worst = 0, norm = 0;
  for (Int i = 0; i < n; ++i)
    for (Int j = 0; j < n; ++j)
      norm = std::max(norm, std::hypot((long double)hentry(a0, lda, uplo, i, j).re,
                                       (long double)hentry(a0, lda, uplo, i, j).im));
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      long double re = -static_cast<long double>(w[j]) * z[i + j * ldz].re,
                  im = -static_cast<long double>(w[j]) * z[i + j * ldz].im;
      for (Int k = 0; k < n; ++k) {
        const zcomplex h = hentry(a0, lda, uplo, i, k), v = z[k + j * ldz];
        // The complex product h * v is written out on long doubles, since a zcomplex result would
        // hold its parts in double.
        re += static_cast<long double>(h.re) * v.re - static_cast<long double>(h.im) * v.im;
        im += static_cast<long double>(h.re) * v.im + static_cast<long double>(h.im) * v.re;
      }
      worst = std::max(worst, std::hypot(re, im));
    }
  }
  return static_cast<double>(worst / (static_cast<long double>(n) * n * test::eps * std::max(norm, 1e-300L)));
}

class Heevd : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(Heevd, EigenvectorsAndEigenvaluesWithTheMinimumWorkspace) {
  const Case c = GetParam();
  const test::Team team(c.threads);
  const Int n = c.n, lda = n + 2;
  for (const char uplo : {'U', 'L'}) {
    const std::vector<zcomplex> a0 = hermitian(n, lda, uplo, 5 + n);
    std::vector<zcomplex> a = a0;
    std::vector<double> w(n);
    // For n = 25 the minimums are 50 + 625 = 675 complex, 1 + 125 + 1250 = 1376 real and 128
    // integer entries.
    const Int lwork = n <= 1 ? 1 : 2 * n + n * n, lrwork = n <= 1 ? 1 : 1 + 5 * n + 2 * n * n,
              liwork = n <= 1 ? 1 : 3 + 5 * n;
    std::vector<zcomplex> work(lwork);
    std::vector<double> rwork(lrwork);
    std::vector<Int> iwork(liwork);
    Int info = -1;
    qel_lapack_zheevd('V', uplo, n, a.data(), lda, w.data(), work.data(), lwork, rwork.data(), lrwork,
                      iwork.data(), liwork, info);
    ASSERT_EQ(info, 0) << uplo;
    EXPECT_TRUE(test::ascending(w.data(), n)) << uplo;
    EXPECT_TRUE(test::residual_ok(hresidual(a0, lda, uplo, n, w.data(), a.data(), lda), 30)) << uplo;
    EXPECT_TRUE(test::residual_ok(test::orthogonality(n, a.data(), lda), 30)) << uplo;
    std::vector<zcomplex> b = a0, work_n(n <= 1 ? 1 : n + 1);
    std::vector<double> v(n), rwork_n(std::max<Int>(1, n));
    Int iw = 0;
    qel_lapack_zheevd('N', uplo, n, b.data(), lda, v.data(), work_n.data(), static_cast<Int>(work_n.size()),
                      rwork_n.data(), static_cast<Int>(rwork_n.size()), &iw, 1, info);
    ASSERT_EQ(info, 0);
    // The allowance is absolute, with the 1 covering a last eigenvalue near zero. For n = 0 the
    // loop body does not run, so w[n - 1] is not read.
    for (Int i = 0; i < n; ++i) EXPECT_NEAR(v[i], w[i], 100 * n * test::eps * (1 + std::fabs(w[n - 1])));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Heevd,
                         ::testing::Values(Case{0, 1, 1.0, false}, Case{1, 1, 1.0, false},
                                           Case{2, 1, 1.0, false}, Case{25, 1, 1.0, false},
                                           Case{26, 4, 1.0, false}, Case{100, 2, 1.0, false},
                                           Case{160, 4, 1.0, false}, Case{200, 1, 1.0, false}));

TEST(HeevdSizes, QueriesAndErrors) {
  qel_serv_set_num_threads(1);
  zcomplex work[2], a[4] = {};
  double rwork[2], w[2];
  Int iwork[2], info = -1;
  qel_lapack_zheevd('V', 'U', 10, a, 10, w, work, -1, rwork, 1, iwork, 1, info);
  EXPECT_EQ(info, 0);
  // 430 exceeds the minimum 2n + n^2 = 120, while the real and integer answers equal theirs: 1 +
  // 50 + 200 = 251 and 3 + 50 = 53.
  EXPECT_EQ(work[0].re, 430.0);
  EXPECT_EQ(rwork[0], 251.0);
  EXPECT_EQ(iwork[0], 53);
  qel_lapack_zheevd('N', 'U', 100, a, 100, w, work, -1, rwork, 1, iwork, 1, info);
  EXPECT_EQ(work[0].re, 2100.0);
  EXPECT_EQ(rwork[0], 100.0);
  EXPECT_EQ(iwork[0], 1);
  // A Hermitian diagonal is real, so the 7 must be ignored: the eigenvalue is 3 and the vector 1 +
  // 0i.
  a[0] = zcomplex{3.0, 7.0};
  qel_lapack_zheevd('V', 'L', 1, a, 1, w, work, 1, rwork, 1, iwork, 1, info);
  EXPECT_EQ(w[0], 3.0);
  EXPECT_EQ(a[0].re, 1.0);
  EXPECT_EQ(a[0].im, 0.0);
  std::vector<zcomplex> big(400);
  std::vector<double> rbig(400);
  std::vector<Int> ibig(400);
  // With n = 4 the minimums are 53 reals and 23 integers, so 10 and 5 are too short; lrwork is
  // argument 10 and liwork argument 12. a has 4 entries, so the driver must return before it reads
  // a 4 by 4 matrix.
  qel_lapack_zheevd('V', 'U', 4, a, 4, w, big.data(), 400, rbig.data(), 10, ibig.data(), 400, info);
  EXPECT_EQ(info, -10);
  qel_lapack_zheevd('V', 'U', 4, a, 4, w, big.data(), 400, rbig.data(), 400, ibig.data(), 5, info);
  EXPECT_EQ(info, -12);
  qel_lapack_zheevd('N', 'U', 4, a, 4, w, big.data(), 4, rbig.data(), 400, ibig.data(), 400, info);  // n + 1
  EXPECT_EQ(info, -8);
  qel_serv_set_num_threads(0);
}

}  // namespace
}  // namespace qel
