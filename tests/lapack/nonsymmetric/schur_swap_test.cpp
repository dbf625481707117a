// Reordering of the real Schur form: block moves in both directions with their ifst and ilst
// rules, the similarity and orthogonality of every move, the standard form afterwards, split and
// rejected swaps, the small Sylvester solve, and argument errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/schur_swap.h"

namespace qel {
namespace {

/// Checks that t is quasi-triangular with every 2 x 2 block in standard form.
void expect_standard(Int n, const std::vector<double>& t) {
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) ASSERT_EQ(t[i + j * n], 0.0) << i << "," << j;
  for (Int j = 0; j + 1 < n; ++j) {
    if (t[(j + 1) + j * n] == 0.0) continue;
    EXPECT_EQ(t[j + j * n], t[(j + 1) + (j + 1) * n]) << j;
    EXPECT_LT(t[j + (j + 1) * n] * t[(j + 1) + j * n], 0.0) << j;
    ASSERT_TRUE(j + 2 >= n || t[(j + 2) + (j + 1) * n] == 0.0);
    ++j;
  }
}

struct Move {
  Int n;
  std::vector<Int> pairs;  // 0-based first rows of the 2 x 2 blocks
  Int ifst, ilst;          // 1-based, as passed
  Int ifst_out, ilst_out;  // as returned
};

class Dtrexc : public testing::TestWithParam<Move> {};

TEST_P(Dtrexc, MovesTheBlockBySimilarity) {
  const auto& s = GetParam();
  const Int n = s.n;
  auto t = test::schur_matrix(n, s.pairs, 17 + static_cast<unsigned>(n + s.ifst));
  const auto t0 = t;
  std::vector<double> q(n * n, 0.0), work(n);
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0;
  Int ifst = s.ifst, ilst = s.ilst, info = -1;
  // The moved block's eigenvalue (real part) is found at ilst afterwards.
  const Int first = (s.ifst > 1 && t0[(s.ifst - 1) + (s.ifst - 2) * n] != 0.0) ? s.ifst - 1 : s.ifst;
  const double moved = t0[(first - 1) + (first - 1) * n];
  qel_lapack_dtrexc('V', n, t.data(), n, q.data(), n, ifst, ilst, work.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(ifst, s.ifst_out);
  EXPECT_EQ(ilst, s.ilst_out);
  expect_standard(n, t);
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, t0.data(), n, q.data(), n, t.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, q.data(), n), 30));
  EXPECT_NEAR(t[(ilst - 1) + (ilst - 1) * n], moved, 1e3 * test::eps);
  // Without Q the same T comes out.
  auto t2 = t0;
  Int f2 = s.ifst, l2 = s.ilst;
  qel_lapack_dtrexc('n', n, t2.data(), n, nullptr, 1, f2, l2, work.data(), info);
  EXPECT_EQ(t2, t);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Dtrexc,
    testing::Values(Move{6, {}, 1, 6, 1, 6}, Move{6, {}, 5, 2, 5, 2},             // 1x1 forward, backward
                    Move{7, {2}, 1, 7, 1, 7}, Move{7, {2}, 7, 1, 7, 1},           // past a 2x2
                    Move{7, {1}, 2, 7, 2, 6}, Move{7, {1}, 3, 7, 2, 6},           // 2x2 onto 1x1; second row
                    Move{7, {4}, 1, 5, 1, 6},                                     // 1x1 onto a 2x2
                    Move{8, {0, 5}, 1, 6, 1, 6}, Move{8, {0, 5}, 7, 1, 6, 1},     // 2x2 past 2x2s
                    Move{8, {2, 5}, 3, 6, 3, 6}, Move{9, {0, 3, 7}, 8, 1, 8, 1},  // 2x2 onto 2x2
                    Move{5, {}, 3, 3, 3, 3}, Move{5, {1}, 3, 2, 2, 2}));          // same block

TEST(Dtrexc, ErrorsAndQuickReturns) {
  double t[4] = {1, 0, 2, 3}, q[4] = {1, 0, 0, 1}, work[2];
  Int ifst = 1, ilst = 1, info = 0;
  testing::internal::CaptureStdout();
  const auto call = [&](char c, Int n, Int ldt, Int ldq, Int f, Int l) {
    ifst = f, ilst = l;
    qel_lapack_dtrexc(c, n, t, ldt, q, ldq, ifst, ilst, work, info);
    return info;
  };
  EXPECT_EQ(call('X', 2, 2, 2, 1, 2), -1);
  EXPECT_EQ(call('I', 2, 2, 2, 1, 2), -1);  // the reordering has no Q from the identity
  EXPECT_EQ(call('V', -1, 2, 2, 1, 1), -2);
  EXPECT_EQ(call('V', 2, 1, 2, 1, 2), -4);
  EXPECT_EQ(call('V', 2, 2, 1, 1, 2), -6);
  EXPECT_EQ(call('N', 2, 2, 0, 1, 2), -6);
  EXPECT_EQ(call('V', 2, 2, 2, 3, 2), -7);
  EXPECT_EQ(call('V', 0, 1, 1, 1, 1), -7);  // n = 0 cannot name a block
  EXPECT_EQ(call('V', 2, 2, 2, 1, 0), -8);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 7 was incorrect on entry to DTREXC"), std::string::npos);
  EXPECT_EQ(call('V', 1, 1, 1, 1, 1), 0);
  // Equal 1 x 1 eigenvalues swap with the identity rotation: nothing changes.
  double e[4] = {2, 0, 5, 2}, eq[4] = {1, 0, 0, 1};
  ifst = 1, ilst = 2;
  qel_lapack_dtrexc('V', 2, e, 2, eq, 2, ifst, ilst, work, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(e[2], 5.0);
  EXPECT_EQ(eq[0], 1.0);
  EXPECT_EQ(eq[2], 0.0);
}

TEST(Dtrexc, ExchangedOneByOneBlocksKeepTheirValuesExactly) {
  const Int n = 3;
  std::vector<double> t{0.1, 0, 0, 0.7, 0.3, 0, -0.2, 0.9, 0.6}, q(9, 0.0), work(n);
  q[0] = q[4] = q[8] = 1.0;
  Int ifst = 1, ilst = 3, info = 0;
  qel_lapack_dtrexc('V', n, t.data(), n, q.data(), n, ifst, ilst, work.data(), info);
  EXPECT_EQ(t[0], 0.3);
  EXPECT_EQ(t[4], 0.6);
  EXPECT_EQ(t[8], 0.1);
}

/// T and Q (from the identity) after the given swaps (j1, n1, n2), made one by one.
struct Swaps {
  std::vector<double> t, q;
  Swaps(Int n, std::vector<double> t0, std::initializer_list<std::array<Int, 3>> swaps)
      : t(std::move(t0)), q(static_cast<std::size_t>(n * n), 0.0) {
    for (Int i = 0; i < n; ++i) q[static_cast<std::size_t>(i + i * n)] = 1.0;
    std::vector<double> work(static_cast<std::size_t>(n));
    for (const auto& [j1, n1, n2] : swaps) {
      Int info = -1;
      qel_lapack_dlaexc(true, n, t.data(), n, q.data(), n, j1, n1, n2, work.data(), info);
      EXPECT_EQ(info, 0) << "swap at " << j1;
    }
  }
};

/// Bit for bit equality of two arrays.
void expect_same(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t e = 0; e < got.size(); ++e)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got[e]), std::bit_cast<std::uint64_t>(want[e]))
        << what << " " << e;
}

TEST(Dtrexc, APairThatSplitsIsMovedAsTwoBlocks) {
  // A nearly real pair (c = -1e-20) moved forward past a 1 x 1 block: the first swap leaves it
  // as two real eigenvalues, which are then moved one at a time.
  const Int n = 4;
  std::vector<double> t{1,
                        -1e-20,
                        0,
                        0,
                        1,
                        1,
                        0,
                        0,
                        -0.72718592726760556,
                        -0.097570192310923676,
                        1 - 1e-3 * 0.73224671197493452,
                        0,
                        -0.95795154316654596,
                        -0.29820377243416085,
                        0.2,
                        5};
  const auto t0 = t;
  std::vector<double> q(16, 0.0), work(n);
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0;
  Int ifst = 1, ilst = 3, info = -1;
  qel_lapack_dtrexc('V', n, t.data(), n, q.data(), n, ifst, ilst, work.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(ilst, 2);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) EXPECT_EQ(t[i + j * n], 0.0) << i << "," << j;  // split: triangular
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, t0.data(), n, q.data(), n, t.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, q.data(), n), 30));
  EXPECT_NEAR(t[0], 1.0 - 1e-3 * 0.73224671197493452, 1e-15);
  // One swap of the pair with the 1 x 1 block, after which the split pair is where it must go.
  const Swaps one(n, t0, {{1, 2, 1}});
  expect_same(t, one.t, "T");
  expect_same(q, one.q, "Q");

  // The same with one more block behind: the two halves of the split pair are then moved on
  // past it one at a time.
  const Int n5 = 5;
  std::vector<double> t5(25, 0.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) t5[i + j * n5] = t0[i + j * n];
  const double last[5] = {0.3, -0.1, 0.4, 0.6, 7};
  for (Int i = 0; i < n5; ++i) t5[i + 4 * n5] = last[i];
  const auto t50 = t5;
  std::vector<double> q5(25, 0.0), work5(n5);
  for (Int i = 0; i < n5; ++i) q5[i + i * n5] = 1.0;
  ifst = 1, ilst = 4, info = -1;
  qel_lapack_dtrexc('V', n5, t5.data(), n5, q5.data(), n5, ifst, ilst, work5.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(ilst, 3);
  for (Int j = 0; j < n5; ++j)
    for (Int i = j + 1; i < n5; ++i) EXPECT_EQ(t5[i + j * n5], 0.0) << i << "," << j;
  EXPECT_TRUE(
      test::residual_ok(test::similarity_residual(n5, t50.data(), n5, q5.data(), n5, t5.data(), n5), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n5, q5.data(), n5), 30));
  EXPECT_NEAR(t5[0], 1.0 - 1e-3 * 0.73224671197493452, 1e-15);
  EXPECT_NEAR(t5[1 + 1 * n5], 5.0, 1e-14);
  // The split pair's second half goes on first, then its first half: the swaps the pair would
  // take if still counted as one block give other values, about 1e-9 away.
  const Swaps three(n5, t50, {{1, 2, 1}, {3, 1, 1}, {2, 1, 1}});
  expect_same(t5, three.t, "T");
  expect_same(q5, three.q, "Q");

  // The reversed order (J T^T J, J the reversal) moved backward: the pair at the end goes to the
  // front past the same blocks.
  std::vector<double> r5(25), qr(25, 0.0);
  for (Int j = 0; j < n5; ++j)
    for (Int i = 0; i < n5; ++i) r5[i + j * n5] = t50[(n5 - 1 - j) + (n5 - 1 - i) * n5];
  const auto r50 = r5;
  for (Int i = 0; i < n5; ++i) qr[i + i * n5] = 1.0;
  ifst = 4, ilst = 1, info = -1;
  qel_lapack_dtrexc('V', n5, r5.data(), n5, qr.data(), n5, ifst, ilst, work5.data(), info);
  ASSERT_EQ(info, 0);
  for (Int j = 0; j < n5; ++j)
    for (Int i = j + 2; i < n5; ++i) EXPECT_EQ(r5[i + j * n5], 0.0) << i << "," << j;
  EXPECT_TRUE(
      test::residual_ok(test::similarity_residual(n5, r50.data(), n5, qr.data(), n5, r5.data(), n5), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n5, qr.data(), n5), 30));
  const Swaps back(n5, r50, {{3, 1, 2}, {2, 1, 1}, {3, 1, 1}, {1, 1, 1}, {2, 1, 1}});
  expect_same(r5, back.t, "T");
  expect_same(qr, back.q, "Q");
}

// ---- the small Sylvester solve ----

TEST(Dlasy2, SolvesEveryShapeAndTransposition) {
  for (Int n1 : {1, 2}) {
    for (Int n2 : {1, 2}) {
      for (bool ltl : {false, true}) {
        for (bool ltr : {false, true}) {
          for (Int isgn : {1, -1}) {
            const auto tl = test::random_square(2, 1 + static_cast<unsigned>(n1));
            const auto tr = test::random_square(2, 5 + static_cast<unsigned>(n2));
            const auto b = test::random_square(2, 9);
            double x[4] = {}, scale = 0, xnorm = 0;
            Int info = -1;
            qel_lapack_dlasy2(ltl, ltr, isgn, n1, n2, tl.data(), 2, tr.data(), 2, b.data(), 2, scale, x, 2,
                              xnorm, info);
            EXPECT_EQ(info, 0);
            EXPECT_EQ(scale, 1.0);
            const auto L = [&](Int i, Int j) { return ltl ? tl[j + 2 * i] : tl[i + 2 * j]; };
            const auto R = [&](Int i, Int j) { return ltr ? tr[j + 2 * i] : tr[i + 2 * j]; };
            double norm = 0.0;
            for (Int i = 0; i < n1; ++i) {
              double row = 0.0;
              for (Int j = 0; j < n2; ++j) {
                long double s = -(long double)scale * b[i + 2 * j];
                for (Int k = 0; k < n1; ++k) s += (long double)L(i, k) * x[k + 2 * j];
                for (Int k = 0; k < n2; ++k) s += (long double)isgn * x[i + 2 * k] * R(k, j);
                EXPECT_LT(std::fabs((double)s), 64 * test::eps * (1 + xnorm))
                    << n1 << n2 << ltl << ltr << isgn;
                row += std::fabs(x[i + 2 * j]);
              }
              norm = std::max(norm, row);
            }
            EXPECT_EQ(xnorm, norm);
          }
        }
      }
    }
  }
}

TEST(Dlasy2, SingularSystemsArePerturbed) {
  const double smlnum = std::ldexp(1.0, -1022) / std::ldexp(1.0, -52);
  double tl = 2.0, tr = -2.0, b = 3.0, x[4] = {}, scale = 0, xnorm = 0;
  Int info = 0;
  qel_lapack_dlasy2(false, false, 1, 1, 1, &tl, 1, &tr, 1, &b, 1, scale, x, 1, xnorm, info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(scale, 1.0 / 3.0);
  EXPECT_EQ(x[0], (3.0 * scale) / smlnum);
  // An all-NaN 2 x 2 by 2 x 2 problem: the pivot search starts on the diagonal and the solve ends.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double nl[4] = {nan, nan, nan, nan}, bb[4] = {1, 2, 3, 4};
  qel_lapack_dlasy2(false, false, 1, 2, 2, nl, 2, nl, 2, bb, 2, scale, x, 2, xnorm, info);
  EXPECT_TRUE(std::isnan(x[0]));
  // Empty orders write nothing.
  scale = 7.0, x[0] = 8.0;
  qel_lapack_dlasy2(false, false, 1, 0, 2, nl, 2, nl, 2, bb, 2, scale, x, 2, xnorm, info);
  EXPECT_EQ(scale, 7.0);
  EXPECT_EQ(x[0], 8.0);
  EXPECT_EQ(info, 0);
}

}  // namespace
}  // namespace qel
