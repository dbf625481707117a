// The orthogonal-factorization exports through their 32-bit interface: an LQ factorization and
// the Q it defines, a QR's Q, queries and argument errors, in real and complex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qel/lapack.h"

namespace {

// Checks the LQ, QR and pivoted QR routines by rebuilding the input from its factors, or by using
// matrices whose factors are obvious. A factorization leaves its triangle and its reflectors in
// one array, so a test copies that array before the generator turns the reflectors into Q.
// Workspace comes from a query with lwork = -1 or from a fixed size. The random inputs use fixed
// seeds, so a run can be repeated, and error tests look for both the negated argument position in
// info and the captured text.
std::vector<double> random_values(std::size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = u(gen);
  return v;
}

TEST(OrthogonalExports, LqFactorAndItsQReproduceA) {
  // lda = 41 is one more than m, so each column ends in a spare element and a mix-up of lda and m
  // would show.
  int m = 40, n = 70, lda = 41, info = -7, query = -1;
  std::vector<double> a = random_values(static_cast<std::size_t>(lda * n), 1), a0 = a, tau(40);
  double size = 0;
  dgelqf(&m, &n, a.data(), &lda, tau.data(), &size, &query, &info);
  EXPECT_EQ(info, 0);
  // The query answers 32 * m = 1280 elements, scaled by the rows because LQ works row by row.
  EXPECT_EQ(size, 32.0 * m);
  int lwork = static_cast<int>(size);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgelqf(&m, &n, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  // L is still needed from a, so dorglq builds Q in a copy. It uses all k = m = 40 reflectors and
  // yields 40 orthonormal rows of length 70.
  std::vector<double> q = a;
  int k = m;
  dorglq(&m, &n, &k, q.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  // A = L*Q with L the lower triangle of the factored a.
  double err = 0, norm = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      // The sum is kept in long double so that, where that type is wider than double, the check
      // adds little rounding of its own.
      long double s = 0;
      // The sum stops at l = i because entries of a right of the diagonal are reflector data, not
      // part of L.
      for (int l = 0; l <= i; ++l) s += static_cast<long double>(a[i + l * lda]) * q[l + j * lda];
      err += static_cast<double>((s - a0[i + j * lda]) * (s - a0[i + j * lda]));
      norm += a0[i + j * lda] * a0[i + j * lda];
    }
  // The bound is on the relative Frobenius error: 30 * 70 * 2.2e-16, about 4.6e-13.
  EXPECT_LT(std::sqrt(err / norm), 30 * n * 2.2e-16);
}

TEST(OrthogonalExports, QrGeneratorFormsOrthonormalColumns) {
  // Reflectors of a known Q: e1 mapped onto -e1 by one reflector with v = (1, 0, 0) and tau = 2.
  int m = 3, n = 2, k = 1, lda = 3, info = -7, lwork = 2;
  // The 9s must not reach the result: the leading 1 of v is implied rather than read from a[0],
  // and column 2 has no reflector as k = 1. I - 2*v*v^T is diag(-1, 1, 1), whose first two columns
  // are expected.
  std::vector<double> a{9, 0, 0, 9, 9, 9}, tau{2.0}, work(2);
  dorgqr(&m, &n, &k, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  const std::vector<double> expect{-1, 0, 0, 0, 1, 0};
  EXPECT_EQ(a, expect);
}

TEST(OrthogonalExports, PivotedQrReturnsA32BitPermutation) {
  // Column 3 is fixed and comes first; the free columns follow by decreasing norm.
  int m = 3, n = 3, lda = 3, info = -7, lwork = 3 * 3 + 1 + 200;
  std::vector<double> a{1, 0, 0, 0, 5, 0, 0, 0, 0.5}, tau(3), work(static_cast<std::size_t>(lwork));
  // Any nonzero entry marks a column as fixed, so 7 serves although there is no column 7. On
  // return the array holds column numbers instead.
  int jpvt[3] = {0, 0, 7};
  dgeqp3(&m, &n, a.data(), &lda, jpvt, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(jpvt[0], 3);
  EXPECT_EQ(jpvt[1], 2);
  EXPECT_EQ(jpvt[2], 1);
  // The diagonal of R has the column norms in pivot order, 0.5, 5 and 1. The smallest leads
  // because it was fixed, and signs are left open.
  EXPECT_DOUBLE_EQ(std::fabs(a[0]), 0.5);
  EXPECT_DOUBLE_EQ(std::fabs(a[4]), 5.0);
  EXPECT_DOUBLE_EQ(std::fabs(a[8]), 1.0);
}

TEST(OrthogonalExports, PivotedQrWithoutRowsStillReturnsAPermutation) {
  // m = 0: nothing to factor, but jpvt must still name the columns of A*P, the fixed ones
  // first in their order; no entry of a (one row of storage, lda = 1) moves.
  struct Marks {
    std::vector<int> in;
    std::vector<int> fixed;  // the columns that must lead, in order
  };
  // A nonzero mark of either sign fixes its column, and its value does not matter: {0, 5, 0, -1}
  // fixes columns 2 and 4, and {3, 0, 0, 1} fixes 1 and 4.
  for (const Marks& c : {Marks{{0, 0, 0, 0}, {}}, Marks{{0, 5, 0, -1}, {2, 4}}, Marks{{3, 0, 0, 1}, {1, 4}},
                         Marks{{1, 1, 1, 1}, {1, 2, 3, 4}}}) {
    for (const bool complex : {false, true}) {
      int m = 0, n = 4, lda = 1, lwork = 64, info = -7;
      // Eight doubles hold one row of four complex entries, of which the real call uses half. With
      // min(m, n) = 0 there are no reflectors, so the 9s in tau must survive.
      std::vector<double> a{1.5, -2.5, 3.5, -4.5, 5.5, -6.5, 7.5, -8.5}, tau{9.0, 9.0}, work(128), rwork(8);
      const std::vector<double> a0 = a;
      std::vector<int> jpvt = c.in;
      if (complex) {
        zgeqp3(&m, &n, a.data(), &lda, jpvt.data(), tau.data(), work.data(), &lwork, rwork.data(), &info);
      } else {
        dgeqp3(&m, &n, a.data(), &lda, jpvt.data(), tau.data(), work.data(), &lwork, &info);
      }
      // Names the routine and the marks in any failure reported below, since all cases share the
      // same assertions.
      SCOPED_TRACE(testing::Message() << (complex ? "zgeqp3" : "dgeqp3") << " marks " << c.in[0] << c.in[1]
                                      << c.in[2] << c.in[3]);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(a, a0);
      EXPECT_EQ(tau, (std::vector<double>{9.0, 9.0}));
      // Sorting proves that each column number occurs once. The order of the free columns behind
      // the fixed ones is left open, except when nothing is fixed and the identity is required.
      std::vector<int> sorted = jpvt;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
      EXPECT_EQ(std::vector<int>(jpvt.begin(), jpvt.begin() + static_cast<long>(c.fixed.size())), c.fixed);
      if (c.fixed.empty()) {
        EXPECT_EQ(jpvt, (std::vector<int>{1, 2, 3, 4}));
      }
    }
  }
}

TEST(OrthogonalExports, ReportArgumentErrorsUnderTheirNames) {
  int m = 3, n = 4, k = 0, lda = 3, lwork = 10, info = 0;
  double a[12] = {}, tau[1] = {}, work[10] = {};
  testing::internal::CaptureStdout();
  dorgqr(&m, &n, &k, a, &lda, tau, work, &lwork, &info);  // n > m
  EXPECT_EQ(info, -2);
  // With the sizes exchanged, this asks for 4 rows of length 3. lda = 3 is then too small as well,
  // but the earlier position, 2, is the one reported.
  dorglq(&n, &m, &k, a, &lda, tau, work, &lwork, &info);  // n < m
  EXPECT_EQ(info, -2);
  int bad_lda = 2;
  dgelqf(&m, &n, a, &bad_lda, tau, work, &lwork, &info);
  EXPECT_EQ(info, -4);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 2 was incorrect on entry to DORGQR"), std::string::npos);
  EXPECT_NE(out.find("Parameter 2 was incorrect on entry to DORGLQ"), std::string::npos);
  EXPECT_NE(out.find("Parameter 4 was incorrect on entry to DGELQF"), std::string::npos);
}

using zc = std::complex<double>;

// Draws two reals per element, so the values fill the square from -1 to 1 in both parts.
std::vector<zc> random_complex(std::size_t count, unsigned seed) {
  const std::vector<double> v = random_values(2 * count, seed);
  std::vector<zc> z(count);
  for (std::size_t i = 0; i < count; ++i) z[i] = {v[2 * i], v[2 * i + 1]};
  return z;
}

TEST(OrthogonalExports, ComplexLqFactorAndItsQReproduceA) {
  int m = 40, n = 70, lda = 41, info = -7, query = -1;
  std::vector<zc> a = random_complex(static_cast<std::size_t>(lda * n), 3), a0 = a, tau(40);
  zc size;
  zgelqf(&m, &n, a.data(), &lda, tau.data(), &size, &query, &info);
  EXPECT_EQ(info, 0);
  // The size arrives in the real part and counts complex elements, with a zero imaginary part.
  EXPECT_EQ(size, zc(32.0 * m, 0));
  int lwork = static_cast<int>(size.real());
  std::vector<zc> work(static_cast<std::size_t>(lwork));
  zgelqf(&m, &n, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  std::vector<zc> q = a;
  int k = m;
  zunglq(&m, &n, &k, q.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  double err = 0, norm = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      std::complex<long double> s = 0;
      // A = L*Q takes Q as zunglq returns it, with no conjugation.
      for (int l = 0; l <= i; ++l)
        s += std::complex<long double>(a[i + l * lda]) * std::complex<long double>(q[l + j * lda]);
      // std::norm is the squared magnitude, so err and norm are sums of squares and the root is
      // taken once at the end.
      err += std::norm(std::complex<double>(s) - a0[i + j * lda]);
      norm += std::norm(a0[i + j * lda]);
    }
  EXPECT_LT(std::sqrt(err / norm), 30 * n * 2.3e-16);
}

TEST(OrthogonalExports, ComplexQrQAndPivotedQr) {
  // The Q of a 3 x 2 whose QR is trivial: the columns are already orthonormal up to sign.
  int m = 3, n = 2, k = 2, lda = 3, info = -7, lwork = 64;
  // The columns are (i, 0, 0) and (0, 2, 0), with norms 1 and 2, so pivoting exchanges them.
  std::vector<zc> a{{0, 1}, 0, 0, 0, {2, 0}, 0}, tau(2), work(64);
  int jpvt[2] = {0, 0};
  std::vector<double> rwork(4);
  zgeqp3(&m, &n, a.data(), &lda, jpvt, tau.data(), work.data(), &lwork, rwork.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(jpvt[0], 2);  // the column of norm 2 first
  EXPECT_EQ(jpvt[1], 1);
  EXPECT_DOUBLE_EQ(std::abs(a[0]), 2.0);
  EXPECT_DOUBLE_EQ(std::abs(a[4]), 1.0);
  // The input is partly imaginary, yet the leading diagonal entry of R must come out exactly real.
  EXPECT_EQ(a[0].imag(), 0.0);
  zungqr(&m, &n, &k, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  // Q's columns are the pivoted columns of A over their norms, times a unit factor.
  EXPECT_NEAR(std::abs(a[1]), 1.0, 1e-15);
  EXPECT_NEAR(std::abs(a[3]), 1.0, 1e-15);
}

TEST(OrthogonalExports, ComplexQueriesAndArgumentErrors) {
  int m = 3, n = 4, k = 0, lda = 3, lwork = 10, info = 0, query = -1;
  zc a[12] = {}, tau[1] = {}, work[10] = {};
  int jpvt[4] = {};
  double rwork[8] = {};
  zgeqp3(&m, &n, a, &lda, jpvt, tau, work, &query, rwork, &info);
  EXPECT_EQ(info, 0);
  // The pivoted query answers 32 * (n + 1) = 160 for n = 4.
  EXPECT_EQ(work[0], zc(32.0 * 5, 0));
  testing::internal::CaptureStdout();
  zungqr(&m, &n, &k, a, &lda, tau, work, &lwork, &info);  // n > m
  EXPECT_EQ(info, -2);
  zunglq(&n, &m, &k, a, &lda, tau, work, &lwork, &info);  // n < m
  EXPECT_EQ(info, -2);
  int bad_lda = 2;
  zgelqf(&m, &n, a, &bad_lda, tau, work, &lwork, &info);
  EXPECT_EQ(info, -4);
  // The minimum is n + 1 = 5 complex elements, so 4 is one short.
  int short_work = 4;
  zgeqp3(&m, &n, a, &lda, jpvt, tau, work, &short_work, rwork, &info);
  EXPECT_EQ(info, -8);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 2 was incorrect on entry to ZUNGQR"), std::string::npos);
  EXPECT_NE(out.find("Parameter 2 was incorrect on entry to ZUNGLQ"), std::string::npos);
  EXPECT_NE(out.find("Parameter 4 was incorrect on entry to ZGELQF"), std::string::npos);
  EXPECT_NE(out.find("Parameter 8 was incorrect on entry to ZGEQP3"), std::string::npos);
}

}  // namespace
