// The complex Hessenberg QR: the single-shift iteration on its own, the sweep (with a NaN that
// must not pass for a negligible entry), and the driver over both iterations at orders on each
// side of the crossover (11/12, also told apart bit for bit), of the accumulated sweep and of the
// nested multishift call; exceptional shifts on a cyclic permutation; the retry of a failed small
// iteration, on a NaN and on nilpotent matrices, and the iteration limit; workspace queries and
// argument errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/hessenberg_qr.h"
#include "lapack/nonsymmetric/multishift_qr.h"
#include "lapack/nonsymmetric/multishift_sweep.h"
#include "lapack/nonsymmetric/single_shift_qr.h"
#include "service/threads.h"

namespace qel {
namespace {

using zvec = std::vector<zcomplex>;

zvec random_hessenberg_z(Int n, unsigned seed) {
  auto h = test::random_entries<zcomplex>(n * n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) h[i + j * n] = {};
  return h;
}

zvec identity_z(Int n) {
  zvec z(static_cast<std::size_t>(n * n));
  for (Int i = 0; i < n; ++i) z[i + i * n] = {1.0, 0.0};
  return z;
}

/// T upper triangular with w its diagonal, and A = Z T Z^H with a unitary Z.
void expect_complex_schur(Int n, const zvec& a, const zvec& t, const zvec& z, const zvec& w) {
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) ASSERT_EQ(t[i + j * n], zcomplex{}) << i << "," << j;
  for (Int j = 0; j < n; ++j) EXPECT_EQ(w[j], t[j + j * n]) << j;
  EXPECT_TRUE(
      test::residual_ok(test::unitary_similarity_residual(n, a.data(), n, z.data(), n, t.data(), n), 30))
      << n;
  EXPECT_TRUE(test::residual_ok(test::unitarity_residual(n, z.data(), n), 30)) << n;
}

/// The n-th roots of unity are the eigenvalues of the cyclic permutation of order n.
void expect_roots_of_unity(Int n, const zvec& w) {
  for (Int k = 0; k < n; ++k) {
    const std::complex<double> root = std::polar(1.0, 2.0 * M_PI * static_cast<double>(k) / n);
    double best = 1e300;
    for (const auto& x : w) best = std::min(best, std::abs(std::complex<double>(x.re, x.im) - root));
    EXPECT_LT(best, 1e-10) << n << " " << k;
  }
}

zvec cyclic_z(Int n) {
  zvec h(static_cast<std::size_t>(n * n));
  for (Int i = 1; i < n; ++i) h[i + (i - 1) * n] = {1.0, 0.0};
  h[(n - 1) * n] = {1.0, 0.0};
  return h;
}

TEST(Zlahqr, SchurFormOfRandomMatrices) {
  for (Int n : {2, 3, 7, 11}) {
    const auto a = random_hessenberg_z(n, 40 + static_cast<unsigned>(n));
    auto t = a;
    auto z = identity_z(n);
    zvec w(n);
    Int info = -1;
    qel_lapack_zlahqr(true, true, n, 1, n, t.data(), n, w.data(), 1, n, z.data(), n, info);
    ASSERT_EQ(info, 0) << n;
    expect_complex_schur(n, a, t, z, w);
  }
}

TEST(Zlahqr, CyclicPermutationNeedsExceptionalShifts) {
  // Every ordinary shift of the cyclic permutation is 0, and no sweep with it makes progress.
  const Int n = 8;
  const auto a = cyclic_z(n);
  auto t = a;
  auto z = identity_z(n);
  zvec w(n);
  Int info = -1;
  qel_lapack_zlahqr(true, true, n, 1, n, t.data(), n, w.data(), 1, n, z.data(), n, info);
  ASSERT_EQ(info, 0);
  expect_complex_schur(n, a, t, z, w);
  expect_roots_of_unity(n, w);
}

TEST(Zlahqr, EigenvaluesOnlyAndOneRowBlocks) {
  const Int n = 6;
  auto h = random_hessenberg_z(n, 3);
  const auto h0 = h;
  zvec w(n, {7.0, 7.0}), zdum(1);
  Int info = -1;
  qel_lapack_zlahqr(false, false, n, 3, 3, h.data(), n, w.data(), 1, 1, zdum.data(), 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[2], h0[2 + 2 * n]);
  EXPECT_EQ(w[1], (zcomplex{7.0, 7.0}));
  EXPECT_TRUE(h == h0);  // no subdiagonal is made real for a one-row block
  // Eigenvalues only: their sum is the trace.
  qel_lapack_zlahqr(false, false, n, 1, n, h.data(), n, w.data(), 1, 1, zdum.data(), 1, info);
  ASSERT_EQ(info, 0);
  std::complex<long double> trace = 0, sum = 0;
  for (Int j = 0; j < n; ++j) trace += std::complex<long double>(h0[j + j * n].re, h0[j + j * n].im);
  for (const auto& x : w) sum += std::complex<long double>(x.re, x.im);
  EXPECT_LT(std::abs(trace - sum), 100 * test::eps);
}

class TwoThreadsZ : public testing::Test {
 protected:
  void SetUp() override { qel_serv_set_num_threads(2); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_F(TwoThreadsZ, TheThreeAccumulationModesOfTheSweepAgree) {
  // One sweep with 16 complex shifts on a 120 x 120 block, reflectors applied or accumulated,
  // and one with the two-row bulge at the bottom of a 2 x 2 block.
  const Int n = 120, ns = 16, kdu = 3 * ns - 3;
  const auto h0 = random_hessenberg_z(n, 78);
  zvec results[3];
  for (Int kacc22 : {0, 1, 2}) {
    auto h = h0;
    auto z = identity_z(n);
    zvec s(ns), v(3 * ns / 2), u(kdu * kdu), wv(n * kdu), wh(kdu * n);
    for (Int i = 0; i < ns; ++i) s[i] = {0.1 * i - 0.7, 0.05 * i};
    qel_lapack_zlaqr5(true, true, kacc22, n, 1, n, ns, s.data(), h.data(), n, 1, n, z.data(), n, v.data(), 3,
                      u.data(), kdu, n, wv.data(), n, n, wh.data(), kdu);
    EXPECT_TRUE(
        test::residual_ok(test::unitary_similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
    EXPECT_TRUE(test::residual_ok(test::unitarity_residual(n, z.data(), n), 30));
    for (Int j = 0; j < n; ++j)
      for (Int i = j + 2; i < n; ++i) ASSERT_EQ(h[i + j * n], zcomplex{}) << kacc22 << " " << i << "," << j;
    results[kacc22] = h;
  }
  for (Int k = 1; k < 3; ++k) {
    for (Int i = 0; i < n * n; ++i) {
      ASSERT_NEAR(results[k][i].re, results[0][i].re, 1e-11) << k << " " << i;
      ASSERT_NEAR(results[k][i].im, results[0][i].im, 1e-11) << k << " " << i;
    }
  }
}

TEST(Zlaqr5, TwoByTwoBlockAndTooFewShifts) {
  const Int n = 5;
  auto h0 = random_hessenberg_z(n, 5);
  h0[1 + 0 * n] = h0[3 + 2 * n] = {};  // rows 2..3 split off from the rest
  zvec s = {{0.3, 0.1}, {-0.2, 0.4}}, v(3), u(9), wv(9), wh(9);
  auto h = h0;
  auto z = identity_z(n);
  // One shift, or an empty block: nothing changes.
  qel_lapack_zlaqr5(true, true, 0, n, 1, n, 1, s.data(), h.data(), n, 1, n, z.data(), n, v.data(), 3,
                    u.data(), 3, 3, wv.data(), 3, 3, wh.data(), 3);
  qel_lapack_zlaqr5(true, true, 0, n, 3, 3, 2, s.data(), h.data(), n, 1, n, z.data(), n, v.data(), 3,
                    u.data(), 3, 3, wv.data(), 3, 3, wh.data(), 3);
  EXPECT_TRUE(h == h0);
  // The 2 x 2 block at rows 2..3: one order-2 reflector; H(4, 2), below the block, is not
  // cleared the way a three-row block's H(ktop+2, ktop) is.
  h[3 + 1 * n] = {9.0, 9.0};
  qel_lapack_zlaqr5(true, true, 0, n, 2, 3, 2, s.data(), h.data(), n, 1, n, z.data(), n, v.data(), 3,
                    u.data(), 3, 3, wv.data(), 3, 3, wh.data(), 3);
  EXPECT_FALSE(h == h0);
  EXPECT_EQ(h[3 + 1 * n], (zcomplex{9.0, 9.0}));
  h[3 + 1 * n] = {};
  EXPECT_TRUE(
      test::residual_ok(test::unitary_similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::unitarity_residual(n, z.data(), n), 30));
}

TEST(Zlaqr5, ANaNIsNeverTakenForANegligibleSubdiagonal) {
  // As in the real sweep: a NaN counts as zero in the deflation check, so no subdiagonal entry
  // is set to zero, and the bulge is refreshed past the NaN, so the subdiagonal below it stays
  // finite.
  const Int n = 12;
  auto h = random_hessenberg_z(n, 42);
  h[3 + 2 * n] = {std::nan(""), 0.0};  // H(4, 3)
  zvec s = {{0.3, 0.5}, {0.3, -0.5}, {-0.2, 0.4}, {-0.2, -0.4}}, v(6), u(1), wv(n * 3), wh(3 * n);
  qel_lapack_zlaqr5(true, false, 0, n, 1, n, 4, s.data(), h.data(), n, 1, n, nullptr, 1, v.data(), 3,
                    u.data(), 1, n, wv.data(), n, n, wh.data(), 6);
  EXPECT_TRUE(std::isnan(h[3 + 2 * n].re) || std::isnan(h[3 + 2 * n].im));
  for (Int j = 0; j + 1 < n; ++j) EXPECT_NE(h[(j + 1) + j * n], zcomplex{}) << j;
  for (Int j = 3; j + 1 < n; ++j) {
    EXPECT_TRUE(std::isfinite(h[(j + 1) + j * n].re) && std::isfinite(h[(j + 1) + j * n].im)) << j;
  }
}

/// The Schur form of h0 by zhseqr with the workspace it asks for, checked; then the eigenvalues
/// alone with the minimum workspace, whose sum must be the trace.
void zschur_and_check(Int n, const zvec& h0) {
  auto t = h0;
  zvec z(static_cast<std::size_t>(n * n)), w(n);
  zcomplex query{};
  Int info = -1;
  qel_lapack_zhseqr('S', 'I', n, 1, n, t.data(), n, w.data(), z.data(), n, &query, -1, info);
  ASSERT_EQ(info, 0);
  ASSERT_GE(query.re, static_cast<double>(n));
  EXPECT_EQ(query.im, 0.0);
  zvec work(static_cast<std::size_t>(query.re));
  qel_lapack_zhseqr('s', 'i', n, 1, n, t.data(), n, w.data(), z.data(), n, work.data(),
                    static_cast<Int>(work.size()), info);
  ASSERT_EQ(info, 0) << n;
  expect_complex_schur(n, h0, t, z, w);
  auto e = h0;
  zvec ew(n), w2(n);
  qel_lapack_zhseqr('E', 'N', n, 1, n, e.data(), n, ew.data(), nullptr, 1, w2.data(), n, info);
  ASSERT_EQ(info, 0);
  std::complex<long double> trace = 0, sum = 0;
  long double frob = 0;
  for (Int j = 0; j < n; ++j) trace += std::complex<long double>(h0[j + j * n].re, h0[j + j * n].im);
  for (const auto& x : ew) sum += std::complex<long double>(x.re, x.im);
  for (const auto& x : h0) frob += (long double)x.re * x.re + (long double)x.im * x.im;
  EXPECT_LT((double)std::abs(sum - trace), 30 * n * test::eps * (double)std::sqrt(frob)) << n;
}

TEST(Zlaqr3, WindowsThatDeflateEverythingAndNothing) {
  const Int n = 30, jw = 8;
  const auto h0 = random_hessenberg_z(n, 61);
  zvec sh(n), v(jw * jw), t(jw * n), wv(n * jw), work(4 * n);
  Int ns = -1, nd = -1;
  // A query for a window of at most 2 rows answers 1 and writes nothing else.
  auto h = h0;
  work[0] = {};
  qel_lapack_zlaqr3(true, true, n, 1, 2, 5, h.data(), n, 1, n, nullptr, n, ns, nd, sh.data(), v.data(), jw, n,
                    t.data(), jw, n, wv.data(), n, work.data(), -1);
  EXPECT_EQ(work[0], (zcomplex{1.0, 0.0}));
  EXPECT_EQ(ns, -1);
  // An empty block or window: nothing at all.
  qel_lapack_zlaqr3(true, true, n, 5, 4, 5, h.data(), n, 1, n, nullptr, n, ns, nd, sh.data(), v.data(), jw, n,
                    t.data(), jw, n, wv.data(), n, work.data(), 4 * n);
  EXPECT_EQ(ns, 0);
  EXPECT_EQ(nd, 0);
  EXPECT_TRUE(h == h0);
  // A one-row window at the top of its block has no spike: it always deflates, and writes no
  // subdiagonal entry.
  qel_lapack_zlaqr3(true, true, n, 7, 7, 3, h.data(), n, 1, n, nullptr, n, ns, nd, sh.data(), v.data(), jw, n,
                    t.data(), jw, n, wv.data(), n, work.data(), 4 * n);
  EXPECT_EQ(ns, 0);
  EXPECT_EQ(nd, 1);
  EXPECT_EQ(sh[6], h0[6 + 6 * n]);
  EXPECT_TRUE(h == h0);
  // A window over the whole split-off block rows 23..30: every eigenvalue deflates and the
  // block becomes triangular, by a unitary similarity that reaches the rest of H and Z.
  h[22 + 21 * n] = {};
  const auto hs = h;
  auto z = identity_z(n);
  qel_lapack_zlaqr2(true, true, n, 23, n, jw, h.data(), n, 1, n, z.data(), n, ns, nd, sh.data(), v.data(), jw,
                    n, t.data(), jw, n, wv.data(), n, work.data(), 4 * n);
  EXPECT_EQ(ns, 0);
  EXPECT_EQ(nd, jw);
  for (Int j = 22; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) ASSERT_EQ(h[i + j * n], zcomplex{}) << i << "," << j;
  for (Int j = 22; j < n; ++j) EXPECT_EQ(sh[j], h[j + j * n]);
  EXPECT_TRUE(
      test::residual_ok(test::unitary_similarity_residual(n, hs.data(), n, z.data(), n, h.data(), n), 30));
}

class Zhseqr : public testing::TestWithParam<Int> {
 protected:
  void SetUp() override { qel_serv_set_num_threads(2); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(Zhseqr, SchurFormOnBothSidesOfTheCrossovers) {
  // 11/12: single-shift and multishift; 150: the accumulated sweep; 501: a deflation window
  // wide enough for the nested multishift call.
  const Int n = GetParam();
  zschur_and_check(n, random_hessenberg_z(n, 300 + static_cast<unsigned>(n)));
}

INSTANTIATE_TEST_SUITE_P(Orders, Zhseqr, testing::Values(1, 2, 3, 11, 12, 49, 75, 76, 150, 501));

TEST(Zhseqr, TheCrossoverChoosesTheIteration) {
  // Up to order 11 the driver's Schur form is the single-shift iteration's, bit for bit; from 12
  // on it is the multishift iteration's, whose bits differ.
  for (Int n : {11, 12}) {
    const auto h0 = random_hessenberg_z(n, 700 + static_cast<unsigned>(n));
    auto h = h0, t = h0;
    auto q = identity_z(n);
    zvec z(n * n), w(n), work(10 * n);
    Int info = -1, small = -1;
    qel_lapack_zhseqr('S', 'I', n, 1, n, h.data(), n, w.data(), z.data(), n, work.data(), 10 * n, info);
    qel_lapack_zlahqr(true, true, n, 1, n, t.data(), n, w.data(), 1, n, q.data(), n, small);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(small, 0);
    EXPECT_EQ(h == t && z == q, n == 11) << n;
  }
}

TEST_F(TwoThreadsZ, CyclicPermutationInTheMultishiftIteration) {
  for (Int n : {12, 90}) {
    zschur_and_check(n, cyclic_z(n));
    auto t = cyclic_z(n);
    zvec w(n), work(n * 10);
    Int info = -1;
    qel_lapack_zhseqr('E', 'N', n, 1, n, t.data(), n, w.data(), nullptr, 1, work.data(), n * 10, info);
    ASSERT_EQ(info, 0);
    expect_roots_of_unity(n, w);
  }
}

TEST(Zhseqr, FailedSmallIterationIsRetriedInTheBuffer) {
  // No sweep converges on a matrix with a NaN: the single-shift iteration gives up, the
  // multishift retry in the 49 x 49 buffer gives up too, and its answer comes back with the
  // partial H copied back and cleared below the subdiagonal.
  const Int n = 8;
  auto h = random_hessenberg_z(n, 21);
  h[3 + 2 * n] = {std::nan(""), 0.0};
  zvec z(n * n), w(n), work(n);
  Int info = 0;
  qel_lapack_zhseqr('E', 'I', n, 1, n, h.data(), n, w.data(), z.data(), n, work.data(), n, info);
  EXPECT_GT(info, 0);
  EXPECT_LE(info, n);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) ASSERT_EQ(h[i + j * n], zcomplex{}) << i << "," << j;
}

// Matrices on which the single-shift iteration gives up with every number finite, and the retry
// in the buffer finishes: T(c) = [0 c 0; 1 0 -c; 0 1 0], whose two off-diagonal products c and -c
// cancel in the characteristic polynomial x^3, so that T(c) is nilpotent with one Jordan block at
// 0. The shifts start at the trailing 2 x 2 block's eigenvalues +-sqrt(-c), far from 0, and close
// in on the triple eigenvalue only linearly: the last row needs 32 sweeps, one more than allowed.
// With c = -3 every entry is real, with c = (-1 + 3i)/2 they are not.
TEST(Zhseqr, TheRetryFinishesWhatTheSmallIterationGaveUp) {
  const Int n = 3;
  for (const zcomplex c : {zcomplex{-3.0, 0.0}, zcomplex{-0.5, 1.5}}) {
    zvec h0(n * n);
    h0[0 + 1 * n] = c, h0[1 + 2 * n] = -c;
    h0[1 + 0 * n] = h0[2 + 1 * n] = {1.0, 0.0};
    auto h = h0;
    zvec z(n * n), w(n), work(n);
    Int info = 0;
    qel_lapack_zlahqr(true, false, n, 1, n, h.data(), n, w.data(), 1, n, z.data(), 1, info);
    ASSERT_EQ(info, n) << "the small iteration alone gives up on the last row";
    h = h0;
    info = -1;
    qel_lapack_zhseqr('S', 'I', n, 1, n, h.data(), n, w.data(), z.data(), n, work.data(), n, info);
    ASSERT_EQ(info, 0) << c.re;
    expect_complex_schur(n, h0, h, z, w);
    // A triple eigenvalue is found to about the cube root of eps; the three sum to the trace, 0.
    std::complex<double> sum = 0.0;
    for (const auto& x : w) {
      EXPECT_LT(std::abs(std::complex<double>(x.re, x.im)), 10 * std::cbrt(test::eps)) << c.re;
      sum += std::complex<double>(x.re, x.im);
    }
    EXPECT_LT(std::abs(sum), 30 * n * test::eps) << c.re;
  }
}

TEST(Zlaqr0, AMatrixThatNeverConvergesEndsAtTheIterationLimit) {
  // With a NaN no window deflates and no shift is usable: the iteration tops its shifts up from
  // the trailing block, gives up after 30 * max(10, n) iterations and names the last row left.
  const Int n = 24;
  auto h = random_hessenberg_z(n, 23);
  h[10 + 9 * n] = {std::nan(""), 0.0};
  auto z = identity_z(n);
  zvec w(n), work(10 * n);
  Int info = 0;
  qel_lapack_zlaqr0(true, true, n, 1, n, h.data(), n, w.data(), 1, n, z.data(), n, work.data(), 10 * n, info);
  EXPECT_GT(info, 0);
  EXPECT_LE(info, n);
}

TEST(Zhseqr, IsolatedEigenvaluesAndQuickReturns) {
  const Int n = 6;
  auto h = random_hessenberg_z(n, 9);
  h[1 + 0 * n] = {};  // row 1 isolated
  h[5 + 4 * n] = {};  // row 6 isolated
  zvec w(n), z(n * n), work(n);
  Int info = -1;
  qel_lapack_zhseqr('E', 'I', n, 2, 5, h.data(), n, w.data(), z.data(), n, work.data(), n, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(w[0], h[0]);
  EXPECT_EQ(w[5], h[35]);
  EXPECT_EQ(z[0], (zcomplex{1.0, 0.0}));
  EXPECT_EQ(z[1], zcomplex{});
  auto before = h;
  qel_lapack_zhseqr('S', 'V', n, 3, 3, h.data(), n, w.data(), z.data(), n, work.data(), n, info);
  EXPECT_EQ(w[2], h[2 + 2 * n]);
  EXPECT_TRUE(h == before);
  zcomplex one{};
  qel_lapack_zhseqr('E', 'N', 0, 1, 0, h.data(), 1, w.data(), z.data(), 1, &one, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(one, (zcomplex{1.0, 0.0}));
}

TEST(Zhseqr, ArgumentErrorsAndQueries) {
  zcomplex h[4] = {}, w[2], z[4], work[2];
  Int info = 0;
  testing::internal::CaptureStdout();
  const auto call = [&](char job, char compz, Int n, Int ilo, Int ihi, Int ldh, Int ldz, Int lwork) {
    work[0] = {};
    qel_lapack_zhseqr(job, compz, n, ilo, ihi, h, ldh, w, z, ldz, work, lwork, info);
    EXPECT_EQ(work[0].re, static_cast<double>(std::max<Int>(1, n)));  // written before the checks
    return info;
  };
  EXPECT_EQ(call('X', 'N', 2, 1, 2, 2, 1, 2), -1);
  EXPECT_EQ(call('E', 'X', 2, 1, 2, 2, 1, 2), -2);
  EXPECT_EQ(call('E', 'N', -1, 1, 0, 2, 1, 2), -3);
  EXPECT_EQ(call('E', 'N', 2, 0, 2, 2, 1, 2), -4);
  EXPECT_EQ(call('E', 'N', 2, 1, 3, 2, 1, 2), -5);
  EXPECT_EQ(call('E', 'N', 2, 1, 2, 1, 1, 2), -7);
  EXPECT_EQ(call('E', 'V', 2, 1, 2, 2, 1, 2), -10);
  EXPECT_EQ(call('E', 'N', 2, 1, 2, 2, 1, 1), -12);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 12 was incorrect on entry to ZHSEQR"), std::string::npos);
  // The multishift routines answer queries from their own sizes: (1, 0) up to order 11, and at
  // least 3 ns / 2 above.
  std::vector<zcomplex> big(100 * 100);
  zcomplex answer{};
  qel_lapack_zlaqr0(true, true, 11, 1, 11, big.data(), 11, w, 1, 11, big.data(), 11, &answer, -1, info);
  EXPECT_EQ(answer, (zcomplex{1.0, 0.0}));
  qel_lapack_zlaqr0(true, true, 100, 1, 100, big.data(), 100, w, 1, 100, big.data(), 100, &answer, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_GE(answer.re, 15.0);
  EXPECT_EQ(answer.im, 0.0);
}

}  // namespace
}  // namespace qel
