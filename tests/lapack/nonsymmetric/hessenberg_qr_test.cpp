// The Hessenberg QR driver over both iterations: Schur residuals and orthogonality in long
// double at orders on each side of the crossover and of the accumulated sweep, the crossovers of
// the driver and of the deflation window told apart bit for bit, the retry of a failed small
// iteration, exceptional shifts on a cyclic permutation, eigenvalues only, isolated eigenvalues,
// the sweep's three accumulation modes, its shift pairing and its order-2 block, the first
// column of the shift polynomial, workspace queries and argument errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/double_shift_qr.h"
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

TEST(Dhseqr, TheCrossoverChoosesTheIteration) {
  // Up to order 75 the driver's Schur form is the double-shift iteration's, bit for bit; from 76
  // on it is another algorithm's, so its bits differ.
  for (Int n : {75, 76}) {
    const auto h0 = random_hessenberg(n, 500 + static_cast<unsigned>(n));
    auto h = h0, t = h0;
    std::vector<double> z(n * n), q(n * n, 0.0), wr(n), wi(n), work(10 * n);
    for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0;
    Int info = -1, small = -1;
    qel_lapack_dhseqr('S', 'I', n, 1, n, h.data(), n, wr.data(), wi.data(), z.data(), n, work.data(), 10 * n,
                      info);
    qel_lapack_dlahqr(true, true, n, 1, n, t.data(), n, wr.data(), wi.data(), 1, n, q.data(), n, small);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(small, 0);
    EXPECT_EQ(h == t && z == q, n == 75) << n;
  }
}

TEST(Dlaqr3, AWindowWiderThan75IsReducedByTheMultishiftIteration) {
  // Up to 75 rows the top-level deflation reduces its window as the lower level does (by the
  // double-shift iteration), bit for bit; a wider window goes to the nested multishift call.
  const Int n = 240;
  const auto h0 = random_hessenberg(n, 91);
  for (Int nw : {75, 76}) {
    std::vector<double> out[2];
    for (int level = 0; level < 2; ++level) {
      auto h = h0;
      std::vector<double> z(n * n, 0.0), sr(n), si(n), v(nw * nw), t(nw * n), wv(n * nw), work(4 * n);
      for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
      Int ns = -1, nd = -1;
      const auto deflate = level == 0 ? &qel_lapack_dlaqr3 : &qel_lapack_dlaqr2;
      deflate(true, true, n, 1, n, nw, h.data(), n, 1, n, z.data(), n, ns, nd, sr.data(), si.data(), v.data(),
              nw, n, t.data(), nw, n, wv.data(), n, work.data(), 4 * n);
      EXPECT_EQ(ns + nd, nw);
      EXPECT_TRUE(
          test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
      out[level] = h;
    }
    EXPECT_EQ(out[0] == out[1], nw == 75) << nw;
  }
}

TEST(Dhseqr, AFailedSmallIterationIsRetriedByTheMultishiftOne) {
  // No sweep converges with a NaN in H: below order 49 the retry runs in the 49 x 49 buffer and
  // its H is copied back, from 49 on it runs in place; either way the failure is reported and H
  // is cleared below its subdiagonal.
  for (Int n : {8, 60}) {
    auto h = random_hessenberg(n, 33);
    h[3 + 2 * n] = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> z(n * n), wr(n), wi(n), work(n);
    Int info = 0;
    qel_lapack_dhseqr('E', 'I', n, 1, n, h.data(), n, wr.data(), wi.data(), z.data(), n, work.data(), n,
                      info);
    EXPECT_GT(info, 0) << n;
    EXPECT_LE(info, n) << n;
    for (Int j = 0; j < n; ++j)
      for (Int i = j + 2; i < n; ++i) ASSERT_EQ(h[i + j * n], 0.0) << n << ": " << i << "," << j;
  }
}

// Matrices on which the small iteration gives up with every number finite, and the retry
// finishes: the companion matrix of (x^2 + 1)^2, whose double pair +-i is defective (order 4, the
// 49 x 49 buffer), and a random Hessenberg matrix graded by 1000^(-(i+j)/2) (order 50, in place).
TEST(Dhseqr, TheRetryFinishesWhatTheSmallIterationGaveUp) {
  const Int n4 = 4;
  std::vector<double> pair(n4 * n4, 0.0);
  pair[0 + 1 * n4] = -2.0;
  pair[0 + 3 * n4] = -1.0;
  for (Int i = 1; i < n4; ++i) pair[i + (i - 1) * n4] = 1.0;
  auto graded = random_hessenberg(50, 1);
  for (Int j = 0; j < 50; ++j)
    for (Int i = 0; i < 50; ++i) graded[i + j * 50] *= std::pow(1e3, -static_cast<double>(i + j) / 2.0);
  for (const auto& h0 : {pair, graded}) {
    const Int n = static_cast<Int>(std::sqrt(static_cast<double>(h0.size())));
    std::vector<double> wr(n), wi(n), z(n * n), work(n);
    auto h = h0;
    Int info = 0;
    qel_lapack_dlahqr(true, false, n, 1, n, h.data(), n, wr.data(), wi.data(), 1, n, z.data(), 1, info);
    ASSERT_EQ(info, n) << "the small iteration alone gives up on the last row";
    h = h0;
    info = -1;
    qel_lapack_dhseqr('S', 'I', n, 1, n, h.data(), n, wr.data(), wi.data(), z.data(), n, work.data(), n,
                      info);
    ASSERT_EQ(info, 0) << n;
    expect_schur(n, h, wr, wi);
    EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30))
        << n;
    EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, z.data(), n), 30)) << n;
  }
  // A defective pair is found to about the square root of eps.
  auto h = pair;
  std::vector<double> wr(n4), wi(n4), work(n4);
  Int info = -1;
  qel_lapack_dhseqr('E', 'N', n4, 1, n4, h.data(), n4, wr.data(), wi.data(), nullptr, 1, work.data(), n4,
                    info);
  ASSERT_EQ(info, 0);
  for (Int j = 0; j < n4; ++j) EXPECT_NEAR(std::hypot(wr[j], std::abs(wi[j]) - 1.0), 0.0, 1e-7) << j;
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

TEST(Dlaqr5, ShiftsArePairedBeforeTheSweep) {
  // Each bulge takes a real pair or a conjugate pair: a real shift in front of a pair moves
  // behind it, and a NaN in an imaginary part compares as equal, so it moves nothing.
  const Int n = 10, kdu = 3;
  const auto h0 = random_hessenberg(n, 12);
  struct Case {
    double si[4], si_after[4], sr_after[4];
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{0.0, 0.5, -0.5, 0.0}, {0.5, -0.5, 0.0, 0.0}, {2.0, 3.0, 1.0, 4.0}},
      {{0.5, -0.5, 0.0, 0.0}, {0.5, -0.5, 0.0, 0.0}, {1.0, 2.0, 3.0, 4.0}},
      {{nan, 0.0, 0.0, 0.0}, {nan, 0.0, 0.0, 0.0}, {1.0, 2.0, 3.0, 4.0}},
  };
  for (const auto& c : cases) {
    auto h = h0;
    double sr[4] = {1.0, 2.0, 3.0, 4.0}, si[4];
    std::copy(c.si, c.si + 4, si);
    std::vector<double> v(6), u(1), wv(n * kdu), wh(kdu * n);
    // Only the first two shifts are used (nshfts = 3), but the shuffle runs over all three.
    qel_lapack_dlaqr5(false, false, 0, n, 1, n, 3, sr, si, h.data(), n, 1, n, nullptr, 1, v.data(), 3,
                      u.data(), 1, n, wv.data(), n, n, wh.data(), kdu);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(sr[i], c.sr_after[i]) << i;
      if (std::isnan(c.si_after[i])) {
        EXPECT_TRUE(std::isnan(si[i])) << i;
      } else {
        EXPECT_EQ(si[i], c.si_after[i]) << i;
      }
    }
    EXPECT_EQ(sr[3], 4.0);
  }
}

TEST(Dlaqr5, AnOrderTwoBlockTakesOneDoubleShiftStep) {
  // KBOT = KTOP + 1: one order-2 reflector from the shifts' first column, applied to rows and
  // columns 3..4 of H (all of them, as the Schur form is wanted) and to Z; H(5, 3), below the
  // block, is not cleared.
  const Int n = 6, ktop = 3, kbot = 4;
  auto h0 = random_hessenberg(n, 14);
  h0[(ktop - 1) + (ktop - 2) * n] = 0.0;  // H(3, 2)
  h0[kbot + (kbot - 1) * n] = 0.0;        // H(5, 4)
  auto h = h0;
  h[kbot + (ktop - 1) * n] = 9.0;  // H(5, 3)
  std::vector<double> z(n * n, 0.0), v(3), u(9), wv(9), wh(9);
  for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
  double sr[2] = {0.25, 0.25}, si[2] = {0.75, -0.75};
  qel_lapack_dlaqr5(true, true, 0, n, ktop, kbot, 2, sr, si, h.data(), n, 1, n, z.data(), n, v.data(), 3,
                    u.data(), 3, 3, wv.data(), 3, 3, wh.data(), 3);
  EXPECT_EQ(h[kbot + (ktop - 1) * n], 9.0);
  h[kbot + (ktop - 1) * n] = 0.0;
  EXPECT_NE(h, h0);
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, z.data(), n), 30));
  // Outside rows and columns 3..4, Z is the identity still.
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      const bool inside = i >= ktop - 1 && i < kbot && j >= ktop - 1 && j < kbot;
      EXPECT_TRUE(inside || z[i + j * n] == (i == j ? 1.0 : 0.0)) << i << "," << j;
    }
  }
}

TEST(Dlaqr5, ANaNIsNeverTakenForANegligibleSubdiagonal) {
  // The deflation check inside the sweep treats a NaN as zero, so it never tests it: no entry is
  // set to zero, which would report a deflation that never happened. A bulge that meets the NaN
  // is refreshed past it (a NaN in the refresh test accepts), so the subdiagonal below stays
  // finite.
  const Int n = 12;
  auto h = random_hessenberg(n, 41);
  h[3 + 2 * n] = std::numeric_limits<double>::quiet_NaN();  // H(4, 3)
  std::vector<double> v(6), u(1), wv(n * 3), wh(3 * n);
  double sr[4] = {0.3, 0.3, -0.2, -0.2}, si[4] = {0.5, -0.5, 0.4, -0.4};
  qel_lapack_dlaqr5(true, false, 0, n, 1, n, 4, sr, si, h.data(), n, 1, n, nullptr, 1, v.data(), 3, u.data(),
                    1, n, wv.data(), n, n, wh.data(), 6);
  EXPECT_TRUE(std::isnan(h[3 + 2 * n]));
  for (Int j = 0; j + 1 < n; ++j) EXPECT_NE(h[(j + 1) + j * n], 0.0) << j;
  for (Int j = 3; j + 1 < n; ++j) EXPECT_TRUE(std::isfinite(h[(j + 1) + j * n])) << j;
}

TEST(Dlaqr1, ScaledFirstColumnAndAZeroOrNaNScale) {
  // Real shifts 1 and 2 on rows (2 1 0), (3 4 1), (0 5 6): (H - 1)(H - 2) e1 = (3, 9, 15),
  // divided by s = |2 - 2| + |3| + |0| = 3; the order-2 column from the leading 2 x 2 block.
  const double h[9] = {2, 3, 0, 1, 4, 5, 0, 1, 6};
  double v[3];
  qel_lapack_dlaqr1(3, h, 3, 1.0, 0.0, 2.0, 0.0, v);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 3.0);
  EXPECT_EQ(v[2], 5.0);
  qel_lapack_dlaqr1(2, h, 3, 1.0, 0.0, 2.0, 0.0, v);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 3.0);
  // A zero or NaN scale gives the zero vector.
  const double z[9] = {2, 0, 0, 1, 4, 5, 0, 1, 6};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double w[9] = {nan, 3, 0, 1, 4, 5, 0, 1, 6};
  for (const double* m : {z, w}) {
    v[0] = v[1] = v[2] = 7.0;
    qel_lapack_dlaqr1(3, m, 3, 2.0, 0.0, 2.0, 0.0, v);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
  }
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
