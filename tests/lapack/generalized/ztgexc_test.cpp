// Reordering of complex generalized Schur pairs: moves down and up keep the pair triangular and
// the equivalence with the original pair, carry the eigenvalue to its new place and report the
// position of the last swap; a swap with a NaN or an overflowing window is refused and leaves
// the pair as it was; the argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/tgexc_complex.h"
#include "pair.h"

namespace qel {
namespace {

using Mat = std::vector<zcomplex>;

struct Pair {
  Int n;
  Mat a, b, s, p, q, z;
};

Pair make_schur(Int n, unsigned seed) {
  Pair r{n,
         test::random_matrix<zcomplex>(n, n, seed),
         test::random_matrix<zcomplex>(n, n, seed + 1),
         {},
         {},
         Mat(n * n),
         Mat(n * n)};
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) r.b[i + j * n] = {};
  r.s = r.a;
  r.p = r.b;
  Int info = -1;
  gghrd<zcomplex>('I', 'I', n, 1, n, r.s.data(), n, r.p.data(), n, r.q.data(), n, r.z.data(), n, info);
  Mat alpha(n), beta(n), work(n);
  std::vector<double> rwork(n);
  qel_lapack_zhgeqz('S', 'V', 'V', n, 1, n, r.s.data(), n, r.p.data(), n, alpha.data(), beta.data(),
                    r.q.data(), n, r.z.data(), n, work.data(), n, rwork.data(), info);
  EXPECT_EQ(info, 0);
  return r;
}

// The eigenvalue s/p of diagonal entry k (from 1).
std::complex<double> ratio(const Pair& r, Int k) {
  const zcomplex s = r.s[(k - 1) * (r.n + 1)], p = r.p[(k - 1) * (r.n + 1)];
  return std::complex<double>(s.re, s.im) / std::complex<double>(p.re, p.im);
}

void expect_schur(const Pair& r) {
  const Int n = r.n;
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) {
      EXPECT_EQ(r.s[i + j * n], zcomplex{}) << i << "," << j;
      EXPECT_EQ(r.p[i + j * n], zcomplex{}) << i << "," << j;
    }
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<zcomplex>(n, r.q.data(), r.a.data(), r.z.data(), r.s.data()), 30));
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<zcomplex>(n, r.q.data(), r.b.data(), r.z.data(), r.p.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<zcomplex>(n, r.q.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<zcomplex>(n, r.z.data()), 30));
}

Int move(Pair& r, Int ifst, Int& ilst) {
  Int info = -99;
  qel_lapack_ztgexc(true, true, r.n, r.s.data(), r.n, r.p.data(), r.n, r.q.data(), r.n, r.z.data(), r.n, ifst,
                    ilst, info);
  return info;
}

TEST(Ztgexc, MovesDownAndUp) {
  struct Case {
    Int n, ifst, ilst, reported;
  };
  // Down ends one short of the requested row, up exactly on it.
  for (const Case& c : {Case{6, 1, 6, 5}, Case{8, 2, 5, 4}, Case{12, 3, 4, 3}, Case{7, 7, 1, 1},
                        Case{9, 6, 2, 2}, Case{10, 5, 4, 4}}) {
    Pair r = make_schur(c.n, 60 + static_cast<unsigned>(c.n));
    const std::complex<double> moved = ratio(r, c.ifst);
    Int ilst = c.ilst;
    ASSERT_EQ(move(r, c.ifst, ilst), 0);
    EXPECT_EQ(ilst, c.reported);
    expect_schur(r);
    EXPECT_LT(std::abs(ratio(r, c.ilst) - moved), 1e-12 * (1 + std::abs(moved)));
  }
}

TEST(Ztgexc, NothingToMove) {
  Pair r = make_schur(4, 5);
  const Pair before = r;
  Int ilst = 3;
  EXPECT_EQ(move(r, 3, ilst), 0);
  EXPECT_EQ(ilst, 3);
  EXPECT_EQ(r.s, before.s);
  EXPECT_EQ(r.q, before.q);
  Int info = -1;
  ilst = 1;
  zcomplex one{1, 0};
  qel_lapack_ztgexc(true, true, 1, &one, 1, &one, 1, &one, 1, &one, 1, 1, ilst, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilst, 1);
}

TEST(Ztgexc, RefusedSwapStopsTheMove) {
  // A NaN in the window of the third swap: the first two stay, the third is refused and
  // changes nothing, and ilst reports its first row.
  Pair r = make_schur(6, 9);
  r.s[3 + 3 * 6] = {std::nan(""), 0.0};
  const std::complex<double> moved = ratio(r, 1);
  Pair two = r;  // the first two swaps alone
  Int ilst2 = 3;
  ASSERT_EQ(move(two, 1, ilst2), 0);
  Int ilst = 6;
  EXPECT_EQ(move(r, 1, ilst), 1);
  EXPECT_EQ(ilst, 3);
  EXPECT_LT(std::abs(ratio(r, 3) - moved), 1e-12 * (1 + std::abs(moved)));
  for (std::size_t k = 0; k < r.s.size(); ++k) {
    EXPECT_TRUE(r.s[k] == two.s[k] || std::isnan(two.s[k].re)) << k;
    EXPECT_EQ(r.p[k], two.p[k]) << k;
    EXPECT_EQ(r.q[k], two.q[k]) << k;
    EXPECT_EQ(r.z[k], two.z[k]) << k;
  }
}

TEST(Ztgexc, OverflowingWindowIsRefused) {
  // Entries near 1e200: the products that build the right rotation overflow, and the swap is
  // refused rather than applied.
  Mat a = {{3e200, 1e200}, {}, {2e200, -1e200}, {1e200, 2e200}};
  Mat b = {{1e200, 0}, {}, {5e199, 5e199}, {2e200, 0}};
  const Mat a0 = a, b0 = b;
  Mat q = {{1, 0}, {}, {}, {1, 0}}, z = q;
  Int info = -99;
  qel_lapack_ztgex2(true, true, 2, a.data(), 2, b.data(), 2, q.data(), 2, z.data(), 2, 1, info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(a, a0);
  EXPECT_EQ(b, b0);
  EXPECT_EQ(q, (Mat{{1, 0}, {}, {}, {1, 0}}));
}

TEST(Ztgexc, ReportsArguments) {
  Mat m(16);
  struct Case {
    bool wantq, wantz;
    Int n, lda, ldb, ldq, ldz, ifst, ilst, info;
  };
  for (const Case& c :
       {Case{false, false, -1, 1, 1, 1, 1, 1, 1, -3}, Case{false, false, 4, 3, 4, 1, 1, 1, 1, -5},
        Case{false, false, 4, 4, 3, 1, 1, 1, 1, -7}, Case{false, false, 4, 4, 4, 0, 1, 1, 1, -9},
        Case{true, false, 4, 4, 4, 3, 1, 1, 1, -9}, Case{false, true, 4, 4, 4, 1, 3, 1, 1, -11},
        Case{false, false, 4, 4, 4, 1, 0, 1, 1, -11}, Case{false, false, 4, 4, 4, 1, 1, 0, 1, -12},
        Case{false, false, 4, 4, 4, 1, 1, 5, 1, -12}, Case{false, false, 4, 4, 4, 1, 1, 1, 5, -13},
        Case{false, false, 4, 4, 4, 1, 1, 2, 2, 0}}) {
    Int ilst = c.ilst, info = 99;
    qel_lapack_ztgexc(c.wantq, c.wantz, c.n, m.data(), c.lda, m.data(), c.ldb, m.data(), c.ldq, m.data(),
                      c.ldz, c.ifst, ilst, info);
    EXPECT_EQ(info, c.info) << c.info;
    EXPECT_EQ(ilst, c.ilst);
  }
}

}  // namespace
}  // namespace qel
