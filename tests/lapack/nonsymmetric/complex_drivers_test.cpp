// The complex eigenvalue and Schur drivers: eigenvector residuals and normalization on both
// sides of the QR crossover, Schur residuals and unitarity, ordering by a selection function
// called once per eigenvalue, scaled inputs, matrices that are not finite, workspace queries and
// argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/complex_drivers.h"
#include "service/threads.h"

namespace qel {
namespace {

using zvec = std::vector<zcomplex>;

class ComplexDrivers : public testing::TestWithParam<Int> {
 protected:
  void SetUp() override { qel_serv_set_num_threads(2); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

/// max_j ||A x_j - w_j x_j|| (right, or ||x_j^H A - w_j x_j^H|| left) / (n eps max|a|).
double vector_residual(Int n, const zvec& a, const zvec& w, const zvec& x, bool left) {
  long double anorm = 0.0L, worst = 0.0L;
  for (const auto& v : a) anorm = std::max(anorm, (long double)std::hypot(v.re, v.im));
  for (Int j = 0; j < n; ++j) {
    const test::lcx lambda = test::wide(w[j]);
    long double r = 0.0L;
    for (Int i = 0; i < n; ++i) {
      test::lcx s = 0.0L;
      for (Int k = 0; k < n; ++k) {
        s += left ? std::conj(test::wide(x[k + j * n])) * test::wide(a[k + i * n])
                  : test::wide(a[i + k * n]) * test::wide(x[k + j * n]);
      }
      const test::lcx xi = left ? std::conj(test::wide(x[i + j * n])) : test::wide(x[i + j * n]);
      r += std::norm(s - lambda * xi);
    }
    worst = std::max(worst, std::sqrt(r));
  }
  return static_cast<double>(worst / (n * test::eps * (anorm > 0 ? anorm : 1.0L)));
}

/// Unit 2-norm, and the entry of largest modulus real and positive.
void expect_normalized(Int n, const zvec& x) {
  for (Int j = 0; j < n; ++j) {
    long double norm = 0.0L, best = -1.0L;
    Int k = 0;
    for (Int i = 0; i < n; ++i) {
      const zcomplex v = x[i + j * n];
      const long double m = (long double)v.re * v.re + (long double)v.im * v.im;
      norm += m;
      if (m > best) best = m, k = i;
    }
    EXPECT_NEAR((double)norm, 1.0, 10 * n * test::eps) << j;
    EXPECT_EQ(x[k + j * n].im, 0.0) << j;
    EXPECT_GT(x[k + j * n].re, 0.0) << j;
  }
}

TEST_P(ComplexDrivers, ZgeevVectorsSatisfyTheirEquations) {
  const Int n = GetParam();
  const auto a0 = test::random_entries<zcomplex>(n * n, 500 + static_cast<unsigned>(n));
  auto a = a0;
  zvec w(n), vl(n * n), vr(n * n);
  std::vector<double> rwork(2 * n);
  zcomplex query{};
  Int info = -1;
  qel_lapack_zgeev('V', 'v', n, a.data(), n, w.data(), vl.data(), n, vr.data(), n, &query, -1, rwork.data(),
                   info);
  ASSERT_EQ(info, 0);
  ASSERT_GE(query.re, 2.0 * n);
  EXPECT_EQ(query.im, 0.0);
  zvec work(static_cast<std::size_t>(query.re));
  qel_lapack_zgeev('V', 'V', n, a.data(), n, w.data(), vl.data(), n, vr.data(), n, work.data(),
                   static_cast<Int>(work.size()), rwork.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(work[0], query);
  EXPECT_TRUE(test::residual_ok(vector_residual(n, a0, w, vr, false), 30)) << n;
  EXPECT_TRUE(test::residual_ok(vector_residual(n, a0, w, vl, true), 30)) << n;
  expect_normalized(n, vr);
  expect_normalized(n, vl);
  // The minimum workspace and eigenvalues alone give the same spectrum.
  auto b = a0;
  zvec w2(n), small(2 * n);
  qel_lapack_zgeev('N', 'N', n, b.data(), n, w2.data(), nullptr, 1, nullptr, 1, small.data(), 2 * n,
                   rwork.data(), info);
  ASSERT_EQ(info, 0);
  for (const auto& x : w) {
    double best = 1e300;
    for (const auto& y : w2) best = std::min(best, std::hypot(x.re - y.re, x.im - y.im));
    EXPECT_LT(best, 1e-9) << n;
  }
}

/// Selects the eigenvalues in the right half-plane, and records the order of the calls.
std::vector<const zcomplex*> calls;
Int right_half(const zcomplex* w) {
  calls.push_back(w);
  return w->re > 0.0 ? -1 : 0;
}

TEST_P(ComplexDrivers, ZgeesOrdersTheSchurForm) {
  const Int n = GetParam();
  const auto a0 = test::random_entries<zcomplex>(n * n, 700 + static_cast<unsigned>(n));
  auto a = a0;
  zvec w(n), vs(n * n), work(4 * n + 64);
  std::vector<double> rwork(n);
  std::vector<Int> bwork(n);
  Int info = -1, sdim = -1;
  calls.clear();
  qel_lapack_zgees('V', 'S', &right_half, n, a.data(), n, sdim, w.data(), vs.data(), n, work.data(),
                   static_cast<Int>(work.size()), rwork.data(), bwork.data(), info);
  ASSERT_EQ(info, 0);
  // Called exactly once for each eigenvalue, in increasing order, on the array w.
  ASSERT_EQ(static_cast<Int>(calls.size()), n);
  for (Int i = 0; i < n; ++i) EXPECT_EQ(calls[i], w.data() + i);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) ASSERT_EQ(a[i + j * n], zcomplex{}) << i << "," << j;
  for (Int j = 0; j < n; ++j) EXPECT_EQ(w[j], a[j + j * n]);
  EXPECT_TRUE(
      test::residual_ok(test::unitary_similarity_residual(n, a0.data(), n, vs.data(), n, a.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::unitarity_residual(n, vs.data(), n), 30));
  Int expected = 0;
  for (Int j = 0; j < n; ++j) expected += w[j].re > 0.0 ? 1 : 0;
  EXPECT_EQ(sdim, expected);
  for (Int j = 0; j < n; ++j) EXPECT_EQ(w[j].re > 0.0, j < sdim) << j;
}

INSTANTIATE_TEST_SUITE_P(Orders, ComplexDrivers, testing::Values(1, 2, 3, 10, 11, 12, 75, 76, 150));

TEST(ComplexDrivers, ScaledInputsComeBackInTheirUnits) {
  for (double s : {1e-300, 1e300}) {
    const Int n = 5;
    const auto a0 = test::random_entries<zcomplex>(n * n, 8);
    auto a = a0, b = a0;
    for (auto& x : b) x = x * s;
    zvec w(n), w2(n), t(n * n), work(40);
    std::vector<double> rwork(2 * n);
    std::vector<Int> bwork(n);
    Int info = -1, sdim = 0;
    qel_lapack_zgeev('N', 'N', n, a.data(), n, w.data(), nullptr, 1, nullptr, 1, work.data(), 40,
                     rwork.data(), info);
    ASSERT_EQ(info, 0);
    qel_lapack_zgeev('N', 'N', n, b.data(), n, w2.data(), nullptr, 1, nullptr, 1, work.data(), 40,
                     rwork.data(), info);
    ASSERT_EQ(info, 0);
    for (Int j = 0; j < n; ++j) {
      EXPECT_NEAR(w2[j].re / s, w[j].re, 1e-12);
      EXPECT_NEAR(w2[j].im / s, w[j].im, 1e-12);
    }
    // The Schur form comes back scaled too, its diagonal in w, and the selection sees the
    // eigenvalues in the units of the input.
    b = a0;
    for (auto& x : b) x = x * s;
    calls.clear();
    qel_lapack_zgees('N', 'S', &right_half, n, b.data(), n, sdim, w2.data(), nullptr, 1, work.data(), 40,
                     rwork.data(), bwork.data(), info);
    ASSERT_EQ(info, 0);
    for (Int j = 0; j < n; ++j) EXPECT_EQ(w2[j], b[j + j * n]);
    for (Int j = 0; j < n; ++j) EXPECT_EQ(w2[j].re > 0.0, j < sdim) << j;
    long double trace_re = 0.0L, sum_re = 0.0L;
    for (Int j = 0; j < n; ++j) trace_re += a0[j + j * n].re, sum_re += w2[j].re / s;
    EXPECT_NEAR((double)trace_re, (double)sum_re, 1e-12);
  }
}

TEST(ComplexDrivers, MatricesThatAreNotFiniteReturnAtOnce) {
  // A NaN, an infinity or an infinite norm answers info = n with NaN eigenvalues and work(1) set,
  // before any scaling: a stays as it was and the selection is never called.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // The last entry has finite parts and an infinite modulus.
  for (zcomplex bad :
       {zcomplex{nan, 0.0}, zcomplex{0.0, inf}, zcomplex{-inf, 1.0}, zcomplex{1.5e308, -1.5e308}}) {
    const Int n = 100;
    auto a = test::random_entries<zcomplex>(n * n, 2);
    a[17] = bad;
    const auto a0 = a;
    zvec w(n), vr(n * n), work(40 * n);
    std::vector<double> rwork(2 * n);
    std::vector<Int> bwork(n);
    Int info = 0, sdim = 7;
    qel_lapack_zgeev('N', 'V', n, a.data(), n, w.data(), nullptr, 1, vr.data(), n, work.data(), 40 * n,
                     rwork.data(), info);
    EXPECT_EQ(info, n);
    EXPECT_TRUE(std::isnan(w[0].re) && std::isnan(w[n - 1].im));
    EXPECT_GE(work[0].re, 2.0 * n);
    EXPECT_TRUE(std::memcmp(a.data(), a0.data(), a.size() * sizeof(zcomplex)) == 0);
    calls.clear();
    work[0] = {};
    qel_lapack_zgees('V', 'S', &right_half, n, a.data(), n, sdim, w.data(), vr.data(), n, work.data(), 40 * n,
                     rwork.data(), bwork.data(), info);
    EXPECT_EQ(info, n);
    EXPECT_EQ(sdim, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_GE(work[0].re, 2.0 * n);
    EXPECT_TRUE(std::isnan(w[3].re));
  }
}

TEST(ComplexDrivers, QueriesAndArgumentErrors) {
  zcomplex a[4] = {}, w[4], work[16];
  double rwork[8];
  Int info = 0, sdim = 5;
  qel_lapack_zgeev('N', 'N', 0, a, 1, w, nullptr, 1, nullptr, 1, work, 1, rwork, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], (zcomplex{1.0, 0.0}));
  qel_lapack_zgees('N', 'N', nullptr, 0, a, 1, sdim, w, nullptr, 1, work, 1, rwork, nullptr, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(sdim, 0);
  // Both vector sets with the minimum 2n; sort "N" never calls select (null here).
  a[0] = {1.0, 0.0}, a[3] = {2.0, 1.0}, a[2] = {0.5, 0.0};
  zcomplex vl[4], vr[4];
  qel_lapack_zgeev('V', 'V', 2, a, 2, w, vl, 2, vr, 2, work, 4, rwork, info);
  EXPECT_EQ(info, 0);
  qel_lapack_zgees('V', 'N', nullptr, 2, a, 2, sdim, w, vl, 2, work, 4, rwork, nullptr, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(sdim, 0);
  testing::internal::CaptureStdout();
  const auto geev = [&](char l, char r, Int n, Int lda, Int ldvl, Int ldvr, Int lwork) {
    qel_lapack_zgeev(l, r, n, a, lda, w, vl, ldvl, vr, ldvr, work, lwork, rwork, info);
    return info;
  };
  EXPECT_EQ(geev('X', 'N', 2, 2, 1, 1, 16), -1);
  EXPECT_EQ(geev('N', 'X', 2, 2, 1, 1, 16), -2);
  EXPECT_EQ(geev('N', 'N', -1, 1, 1, 1, 16), -3);
  EXPECT_EQ(geev('N', 'N', 2, 1, 1, 1, 16), -5);
  EXPECT_EQ(geev('V', 'N', 2, 2, 1, 1, 16), -8);
  EXPECT_EQ(geev('N', 'V', 2, 2, 1, 1, 16), -10);
  for (char l : {'N', 'V'})
    for (char r : {'N', 'V'}) {
      work[0] = {};
      EXPECT_EQ(geev(l, r, 2, 2, 2, 2, 3), -12);  // 2n - 1
      EXPECT_GE(work[0].re, 4.0);                 // written before the error
    }
  const auto gees = [&](char jobvs, char sort, Int n, Int lda, Int ldvs, Int lwork) {
    qel_lapack_zgees(jobvs, sort, nullptr, n, a, lda, sdim, w, vl, ldvs, work, lwork, rwork, nullptr, info);
    return info;
  };
  // A query and a bad argument leave sdim as the caller set it.
  sdim = 7;
  EXPECT_EQ(gees('V', 'S', 2, 2, 2, -1), 0);
  EXPECT_EQ(gees('X', 'N', 2, 2, 2, 16), -1);
  EXPECT_EQ(gees('N', 'X', 2, 2, 2, 16), -2);
  EXPECT_EQ(gees('N', 'N', -1, 1, 1, 16), -4);
  EXPECT_EQ(gees('N', 'N', 2, 1, 1, 16), -6);
  EXPECT_EQ(gees('V', 'N', 2, 2, 1, 16), -10);
  EXPECT_EQ(gees('N', 'N', 2, 2, 1, 3), -12);
  EXPECT_EQ(sdim, 7);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 12 was incorrect on entry to ZGEEV"), std::string::npos);
  EXPECT_NE(out.find("Parameter 10 was incorrect on entry to ZGEES"), std::string::npos);
}

}  // namespace
}  // namespace qel
