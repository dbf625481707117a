// The Hessenberg QR driver over both iterations: Schur residuals and orthogonality in long
// double at orders on each side of the crossover and of the accumulated sweep, exceptional
// shifts on a cyclic permutation, eigenvalues only, isolated eigenvalues, the sweep's three
// accumulation modes, workspace queries and argument errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/hessenberg_qr.h"
#include "lapack/nonsymmetric/multishift_qr.h"
#include "lapack/nonsymmetric/multishift_sweep.h"
#include "service/threads.h"

namespace qel {
namespace {

std::vector<double> random_hessenberg(Int n, unsigned seed) {
  auto h = test::random_square(n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) h[i + j * n] = 0.0;
  return h;
}

void expect_schur(Int n, const std::vector<double>& t, const std::vector<double>& wr,
                  const std::vector<double>& wi) {
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) ASSERT_EQ(t[i + j * n], 0.0) << i << "," << j;
  for (Int j = 0; j < n; ++j) {
    if (j + 1 < n && t[(j + 1) + j * n] != 0.0) {
      ASSERT_TRUE(j + 2 >= n || t[(j + 2) + (j + 1) * n] == 0.0) << j;
      EXPECT_EQ(t[j + j * n], t[(j + 1) + (j + 1) * n]);
      EXPECT_LT(t[j + (j + 1) * n] * t[(j + 1) + j * n], 0.0);
      EXPECT_EQ(wr[j], t[j + j * n]);
      EXPECT_GT(wi[j], 0.0);
      EXPECT_EQ(wi[j + 1], -wi[j]);
      ++j;
    } else {
      EXPECT_EQ(wr[j], t[j + j * n]);
      EXPECT_EQ(wi[j], 0.0);
    }
  }
}

void schur_and_check(Int n, const std::vector<double>& h0) {
  auto h = h0;
  std::vector<double> z(static_cast<std::size_t>(n * n)), wr(n), wi(n);
  double query = 0.0;
  Int info = -1;
  qel_lapack_dhseqr('S', 'I', n, 1, n, h.data(), n, wr.data(), wi.data(), z.data(), n, &query, -1, info);
  ASSERT_EQ(info, 0);
  ASSERT_GE(query, static_cast<double>(n));
  std::vector<double> work(static_cast<std::size_t>(query));
  qel_lapack_dhseqr('s', 'i', n, 1, n, h.data(), n, wr.data(), wi.data(), z.data(), n, work.data(),
                    static_cast<Int>(work.size()), info);
  ASSERT_EQ(info, 0) << n;
  expect_schur(n, h, wr, wi);
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30))
      << n;
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, z.data(), n), 30)) << n;
  // Eigenvalues only, with the minimum workspace. Their sum is the trace, a well-conditioned
  // check at every order; eigenvalue by eigenvalue the two runs agree only as far as the
  // eigenvalues' conditioning allows, which random Hessenberg matrices of large order defeat, so
  // that comparison is made up to order 200.
  auto e = h0;
  std::vector<double> er(n), ei(n), w2(n);
  qel_lapack_dhseqr('E', 'N', n, 1, n, e.data(), n, er.data(), ei.data(), nullptr, 1, w2.data(), n, info);
  ASSERT_EQ(info, 0);
  long double trace = 0.0L, sum = 0.0L, frob = 0.0L;
  for (Int j = 0; j < n; ++j) trace += h0[j + j * n], sum += er[j];
  for (double x : h0) frob += (long double)x * x;
  EXPECT_LT(std::fabs((double)(sum - trace)), 30 * n * test::eps * (double)std::sqrt(frob)) << n;
  if (n > 200) return;
  std::vector<std::complex<double>> a, b;
  for (Int j = 0; j < n; ++j) a.emplace_back(wr[j], wi[j]), b.emplace_back(er[j], ei[j]);
  for (const auto& x : a) {
    double best = 1e300;
    for (const auto& y : b) best = std::min(best, std::abs(x - y));
    EXPECT_LT(best, 1e-8) << n;
  }
}

class TwoThreads : public testing::Test {
 protected:
  void SetUp() override { qel_serv_set_num_threads(2); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

class Dhseqr : public testing::TestWithParam<Int> {
 protected:
  void SetUp() override { qel_serv_set_num_threads(2); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(Dhseqr, SchurFormOnBothSidesOfTheCrossovers) {
  const Int n = GetParam();
  schur_and_check(n, random_hessenberg(n, 200 + static_cast<unsigned>(n)));
}

INSTANTIATE_TEST_SUITE_P(Orders, Dhseqr, testing::Values(1, 2, 3, 10, 12, 49, 75, 76, 150, 200, 600));

TEST_F(TwoThreads, CyclicPermutationNeedsExceptionalShifts) {
  for (Int n : {12, 90}) {
    std::vector<double> h(n * n, 0.0);
    for (Int i = 1; i < n; ++i) h[i + (i - 1) * n] = 1.0;
    h[(n - 1) * n] = 1.0;
    schur_and_check(n, h);
  }
}

TEST(Dhseqr, IsolatedEigenvaluesAndQuickReturns) {
  const Int n = 6;
  auto h = random_hessenberg(n, 9);
  h[1 + 0 * n] = 0.0;  // row 1 isolated
  h[5 + 4 * n] = 0.0;  // row 6 isolated
  std::vector<double> wr(n), wi(n), z(n * n), work(n);
  Int info = -1;
  qel_lapack_dhseqr('E', 'I', n, 2, 5, h.data(), n, wr.data(), wi.data(), z.data(), n, work.data(), n, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(wr[0], h[0]);
  EXPECT_EQ(wr[5], h[35]);
  EXPECT_EQ(wi[0], 0.0);
  EXPECT_EQ(z[0], 1.0);
  qel_lapack_dhseqr('S', 'I', n, 3, 3, h.data(), n, wr.data(), wi.data(), z.data(), n, work.data(), n, info);
  EXPECT_EQ(wr[2], h[2 + 2 * n]);
  double w = 0.0;
  qel_lapack_dhseqr('E', 'N', 0, 1, 0, h.data(), 1, wr.data(), wi.data(), z.data(), 1, &w, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w, 1.0);
}

TEST(Dhseqr, ArgumentErrors) {
  double h[4] = {}, w[2], z[4], work[2];
  Int info = 0;
  testing::internal::CaptureStdout();
  const auto call = [&](char job, char compz, Int n, Int ilo, Int ihi, Int ldh, Int ldz, Int lwork) {
    qel_lapack_dhseqr(job, compz, n, ilo, ihi, h, ldh, w, w, z, ldz, work, lwork, info);
    return info;
  };
  EXPECT_EQ(call('X', 'N', 2, 1, 2, 2, 1, 2), -1);
  EXPECT_EQ(call('E', 'X', 2, 1, 2, 2, 1, 2), -2);
  EXPECT_EQ(call('E', 'N', -1, 1, 0, 2, 1, 2), -3);
  EXPECT_EQ(call('E', 'N', 2, 0, 2, 2, 1, 2), -4);
  EXPECT_EQ(call('E', 'N', 2, 1, 3, 2, 1, 2), -5);
  EXPECT_EQ(call('E', 'N', 2, 1, 2, 1, 1, 2), -7);
  EXPECT_EQ(call('E', 'V', 2, 1, 2, 2, 1, 2), -11);
  EXPECT_EQ(call('E', 'N', 2, 1, 2, 2, 1, 1), -13);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 13 was incorrect on entry to DHSEQR"), std::string::npos);
}

// The first column of (H - s1 I)(H - s2 I), up to a scale, for a real and a conjugate pair of
// shifts on orders 2 and 3; a column that the shifts annihilate gives zeros.
TEST(Dlaqr1, FirstColumnOfTheShiftedProduct) {
  const double h[9] = {2, 0.5, -0.25, 1, 3, 0.75, -1, 0.5, 4};  // column-major, 3 x 3, ld 3
  struct Shifts {
    double sr1, si1, sr2, si2;
  };
  for (const Shifts& sh : {Shifts{1.5, 0, -0.5, 0}, Shifts{0.25, 2, 0.25, -2}})
    for (Int n : {2, 3}) {
      // Exact product in long double: H^2 e1 - (s1 + s2) H e1 + s1 s2 e1 (s1 s2 real).
      const long double sum = (long double)sh.sr1 + sh.sr2,
                        prod = (long double)sh.sr1 * sh.sr2 - (long double)sh.si1 * sh.si2;
      long double col[3] = {}, want[3] = {};
      for (Int i = 0; i < n; ++i) col[i] = h[i];
      for (Int i = 0; i < n; ++i) {
        for (Int k = 0; k < n; ++k) want[i] += (long double)h[i + 3 * k] * col[k];
        want[i] += -sum * col[i] + (i == 0 ? prod : 0.0L);
      }
      double v[3] = {9, 9, 9};
      qel_lapack_dlaqr1(n, h, 3, sh.sr1, sh.si1, sh.sr2, sh.si2, v);
      // Parallel: every 2 x 2 minor of (v, want) vanishes, and neither is zero.
      long double vn = 0, wn = 0;
      for (Int i = 0; i < n; ++i) vn += std::fabs((long double)v[i]), wn += std::fabs(want[i]);
      ASSERT_GT(vn, 0.0L);
      for (Int i = 0; i < n; ++i)
        for (Int j = i + 1; j < n; ++j)
          EXPECT_LT(std::fabs(v[i] * want[j] - v[j] * want[i]), 8 * test::eps * vn * wn)
              << n << " " << i << j;
      if (n == 2) {
        EXPECT_EQ(v[2], 9.0);
      }
    }
  // H(1,1) = s2, the rest of column 1 zero, s2 real: the product's first column is zero.
  const double z[9] = {1.5, 0, 0, 1, 3, 0.75, -1, 0.5, 4};
  for (Int n : {2, 3}) {
    double v[3] = {9, 9, 9};
    qel_lapack_dlaqr1(n, z, 3, 0.5, 0, 1.5, 0, v);
    for (Int i = 0; i < n; ++i) EXPECT_EQ(v[i], 0.0) << n << " " << i;
  }
}

TEST_F(TwoThreads, TheThreeAccumulationModesOfTheSweepAgree) {
  // One sweep with 16 shifts on a 120 x 120 block, directly, reflectors applied or accumulated.
  const Int n = 120, ns = 16, kdu = 3 * ns - 3;
  const auto h0 = random_hessenberg(n, 77);
  std::vector<double> results[3], zs[3];
  for (Int kacc22 : {0, 1, 2}) {
    auto h = h0;
    std::vector<double> z(n * n, 0.0), sr(ns), si(ns), v(3 * ns / 2), u(kdu * kdu), wv(n * kdu), wh(kdu * n);
    for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
    for (Int i = 0; i < ns; ++i) sr[i] = 0.1 * i - 0.7, si[i] = 0.0;
    qel_lapack_dlaqr5(true, true, kacc22, n, 1, n, ns, sr.data(), si.data(), h.data(), n, 1, n, z.data(), n,
                      v.data(), 3, u.data(), kdu, n, wv.data(), n, n, wh.data(), kdu);
    EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
    EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, z.data(), n), 30));
    results[kacc22] = h;
    zs[kacc22] = z;
  }
  for (Int k = 1; k < 3; ++k)
    for (Int i = 0; i < n * n; ++i) ASSERT_NEAR(results[k][i], results[0][i], 1e-11) << k << " " << i;
}

// The window deflations of both levels by name: an orthogonal similarity accumulated into Z, at
// most nw shifts and deflations, and each real deflated eigenvalue the diagonal entry it leaves.
TEST_F(TwoThreads, NamedWindowDeflationsKeepTheSimilarity) {
  using Deflation = decltype(qel_lapack_dlaqr3);
  struct Run {
    Deflation* f;
    Int n, nw;
  };
  for (const Run& r :
       {Run{qel_lapack_dlaqr2, 60, 15}, Run{qel_lapack_dlaqr3, 60, 15}, Run{qel_lapack_dlaqr3, 300, 100}}) {
    const Int n = r.n, nw = r.nw;
    SCOPED_TRACE(testing::Message() << "n " << n << " nw " << nw);
    const auto h0 = random_hessenberg(n, 91);
    auto h = h0;
    std::vector<double> z(n * n, 0.0), sr(n), si(n), v(nw * nw), t(nw * n), wv(n * nw);
    for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
    Int ns = -1, nd = -1;
    double query = 0;
    r.f(true, true, n, 1, n, nw, h.data(), n, 1, n, z.data(), n, ns, nd, sr.data(), si.data(), v.data(), nw,
        n, t.data(), nw, n, wv.data(), n, &query, -1);
    ASSERT_GE(query, 1.0);
    std::vector<double> work(static_cast<std::size_t>(query));
    r.f(true, true, n, 1, n, nw, h.data(), n, 1, n, z.data(), n, ns, nd, sr.data(), si.data(), v.data(), nw,
        n, t.data(), nw, n, wv.data(), n, work.data(), static_cast<Int>(work.size()));
    EXPECT_GE(ns, 0);
    EXPECT_GE(nd, 0);
    EXPECT_LE(ns + nd, nw);
    for (Int k = n - nd; k < n; ++k)
      if (si[k] == 0.0) {
        EXPECT_EQ(sr[k], h[k + k * n]) << k;
      }
    EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
    EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, z.data(), n), 30));
  }
}

}  // namespace
}  // namespace qel
