// Swaps of adjacent blocks and block moves on real generalized Schur pairs: the equivalence with
// the original pair and the orthogonality of Q and Z in long double, the Schur shape after each
// swap, the eigenvalues in their new order, 1-1, 1-2, 2-1 and 2-2 swaps at the top, inside and at
// the bottom, moves in both directions with a block that splits on the way, rejection of a swap
// that overflows, and the workspace and argument rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <tuple>
#include <vector>

#include "lapack/generalized/reorder_real.h"
#include "pair.h"
#include "schur_pair.h"

namespace qel {
namespace {

using lc = std::complex<long double>;

// The pair being reordered and the orthogonal factors with M = Q A Z^T, N = Q B Z^T throughout.
struct Pencil {
  Int n;
  std::vector<double> a, b, q, z, m, nb;

  explicit Pencil(const test::SchurPair& p, unsigned seed) : n(p.n), a(p.s), b(p.t) {
    q = test::random_orthogonal(n, seed);
    z = test::random_orthogonal(n, seed + 1);
    m = product(q, a, z);
    nb = product(q, b, z);
  }
  // X Y W^T in double.
  std::vector<double> product(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>& w) const {
    std::vector<double> out(static_cast<std::size_t>(n * n));
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) {
        long double s = 0;
        for (Int k = 0; k < n; ++k)
          for (Int l = 0; l < n; ++l)
            s += static_cast<long double>(x[i + k * n]) * y[k + l * n] * w[j + l * n];
        out[i + j * n] = static_cast<double>(s);
      }
    return out;
  }
  double A(Int i, Int j) const { return a[(i - 1) + (j - 1) * n]; }
  double B(Int i, Int j) const { return b[(i - 1) + (j - 1) * n]; }
};

void expect_equivalent(const Pencil& p) {
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(p.n, p.q.data(), p.m.data(), p.z.data(), p.a.data()), 30));
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(p.n, p.q.data(), p.nb.data(), p.z.data(), p.b.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<double>(p.n, p.q.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<double>(p.n, p.z.data()), 30));
}

// Exact zeros below the quasi-triangle of A and the triangle of B, no two adjacent subdiagonal
// entries, and a diagonal B under each 2-by-2 block with complex eigenvalues.
void expect_schur_shape(const Pencil& p) {
  for (Int j = 1; j <= p.n; ++j) {
    for (Int i = j + 1; i <= p.n; ++i) EXPECT_EQ(p.B(i, j), 0.0) << i << "," << j;
    for (Int i = j + 2; i <= p.n; ++i) EXPECT_EQ(p.A(i, j), 0.0) << i << "," << j;
  }
  for (Int k = 1; k < p.n; ++k) {
    if (p.A(k + 1, k) == 0.0) continue;
    EXPECT_TRUE(k + 2 > p.n || p.A(k + 2, k + 1) == 0.0) << k;
    EXPECT_EQ(p.B(k, k + 1), 0.0) << k;
    ++k;
  }
}

// The eigenvalues of the diagonal pencil in rows and columns r..r+k-1 (k = 1 or 2), sorted.
std::vector<lc> block_eigenvalues(const Pencil& p, Int r, Int k) {
  if (k == 1) return {lc(p.A(r, r) / static_cast<long double>(p.B(r, r)))};
  const long double s11 = p.A(r, r), s21 = p.A(r + 1, r), s12 = p.A(r, r + 1), s22 = p.A(r + 1, r + 1);
  const long double t11 = p.B(r, r), t12 = p.B(r, r + 1), t22 = p.B(r + 1, r + 1);
  const long double qa = t11 * t22, qb = -(s11 * t22 + s22 * t11 - s21 * t12), qc = s11 * s22 - s21 * s12;
  const lc root = std::sqrt(lc(qb * qb - 4 * qa * qc));
  std::vector<lc> w = {(-qb + root) / (2 * qa), (-qb - root) / (2 * qa)};
  std::sort(w.begin(), w.end(),
            [](lc x, lc y) { return x.real() != y.real() ? x.real() < y.real() : x.imag() < y.imag(); });
  return w;
}

void expect_same_values(const std::vector<lc>& x, const std::vector<lc>& y, const char* what) {
  ASSERT_EQ(x.size(), y.size()) << what;
  for (std::size_t i = 0; i < x.size(); ++i)
    EXPECT_LT(std::abs(x[i] - y[i]), 1e-10L * (1 + std::abs(y[i]))) << what << " " << i;
}

Int swap(Pencil& p, Int j1, Int n1, Int n2, bool vectors = true) {
  std::vector<double> work(static_cast<std::size_t>(std::max(p.n * (n1 + n2), 2 * (n1 + n2) * (n1 + n2))));
  Int info = -99;
  qel_lapack_dtgex2(vectors, vectors, p.n, p.a.data(), p.n, p.b.data(), p.n, p.q.data(), p.n, p.z.data(), p.n,
                    j1, n1, n2, work.data(), static_cast<Int>(work.size()), info);
  return info;
}

TEST(Tgex2, SwapsEveryPairOfBlockOrders) {
  const Int n = 7;
  unsigned seed = 1;
  for (Int n1 : {1, 2})
    for (Int n2 : {1, 2})
      for (Int j1 : {Int{1}, Int{3}, n + 1 - n1 - n2}) {
        std::vector<Int> pairs;
        if (n1 == 2) pairs.push_back(j1);
        if (n2 == 2) pairs.push_back(j1 + n1);
        seed += 7;
        Pencil p(test::schur_pair(n, pairs, seed), seed);
        const std::vector<lc> first = block_eigenvalues(p, j1, n1),
                              second = block_eigenvalues(p, j1 + n1, n2);
        Pencil bare = p;
        ASSERT_EQ(swap(p, j1, n1, n2), 0) << n1 << n2 << " at " << j1;
        expect_equivalent(p);
        expect_schur_shape(p);
        // The blocks come out exchanged, each of its own order.
        if (n2 == 2) {
          EXPECT_NE(p.A(j1 + 1, j1), 0.0);
        }
        if (n1 == 2) {
          EXPECT_NE(p.A(j1 + n2 + 1, j1 + n2), 0.0);
        }
        expect_same_values(block_eigenvalues(p, j1, n2), second, "leading");
        expect_same_values(block_eigenvalues(p, j1 + n2, n1), first, "trailing");
        // Without Q and Z the pair comes out the same.
        ASSERT_EQ(swap(bare, j1, n1, n2, false), 0);
        EXPECT_EQ(bare.a, p.a);
        EXPECT_EQ(bare.b, p.b);
      }
}

TEST(Tgex2, QuickReturnsAndWorkspace) {
  Pencil p(test::schur_pair(4, {}, 3), 3);
  const Pencil before = p;
  std::vector<double> work(32, -1.0);
  Int info = -99;
  // Nothing to swap: info 0, nothing written, not even work(1) of a query.
  for (const auto& [n, j1, n1, n2] :
       {std::tuple{Int{1}, Int{1}, Int{1}, Int{1}}, std::tuple{Int{4}, Int{1}, Int{0}, Int{1}},
        std::tuple{Int{4}, Int{1}, Int{1}, Int{0}}, std::tuple{Int{4}, Int{4}, Int{1}, Int{1}}}) {
    qel_lapack_dtgex2(true, true, n, p.a.data(), 4, p.b.data(), 4, p.q.data(), 4, p.z.data(), 4, j1, n1, n2,
                      work.data(), -1, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(work[0], -1.0);
  }
  qel_lapack_dtgex2(true, true, 4, p.a.data(), 4, p.b.data(), 4, p.q.data(), 4, p.z.data(), 4, 2, 1, 2,
                    work.data(), -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 18.0);  // max(n*m, 2*m*m) with m = 3
  work[0] = -1.0;
  qel_lapack_dtgex2(true, true, 4, p.a.data(), 4, p.b.data(), 4, p.q.data(), 4, p.z.data(), 4, 2, 1, 2,
                    work.data(), 17, info);
  EXPECT_EQ(info, -16);
  EXPECT_EQ(work[0], -1.0);
  EXPECT_EQ(p.a, before.a);
  EXPECT_EQ(p.q, before.q);
}

TEST(Tgex2, NanFromOverflowOrInputRejectsTheSwap) {
  // Entries near 1e200 in both A and B: the products that set up the rotation of two 1-by-1
  // blocks overflow to inf - inf.
  Pencil big(test::schur_pair(4, {}, 41), 9);
  for (double& x : big.a) x *= 1e200;
  for (double& x : big.b) x *= 1e200;
  big.a[0] = 1e200, big.a[5] = 2e200, big.b[0] = 1.5e200, big.b[5] = 1e200;
  std::vector<Pencil> cases = {big};
  std::vector<std::array<Int, 2>> orders = {{1, 1}};
  // A NaN in the block that couples the two: it reaches the Sylvester solution and every
  // transformation built from it, and the tests must not skip it.
  for (Int n1 : {1, 2})
    for (Int n2 : {1, 2}) {
      std::vector<Int> pairs;
      if (n1 == 2) pairs.push_back(1);
      if (n2 == 2) pairs.push_back(1 + n1);
      Pencil p(test::schur_pair(5, pairs, 40 + static_cast<unsigned>(n1 * 3 + n2)), 9);
      p.a[static_cast<std::size_t>(n1 * 5)] = std::nan("");  // A(1, n1 + 1)
      cases.push_back(p);
      orders.push_back({n1, n2});
    }
  for (std::size_t k = 0; k < cases.size(); ++k) {
    Pencil& p = cases[k];
    const Pencil before = p;
    EXPECT_EQ(swap(p, 1, orders[k][0], orders[k][1]), 1) << k;
    // Bit for bit: compare the representations, NaN included.
    EXPECT_EQ(std::memcmp(p.a.data(), before.a.data(), p.a.size() * sizeof(double)), 0) << k;
    EXPECT_EQ(p.b, before.b) << k;
    EXPECT_EQ(p.q, before.q) << k;
    EXPECT_EQ(p.z, before.z) << k;
  }
}

TEST(Tgex2, EachMatrixKeepsItsOwnAccuracy) {
  // A far smaller than B: a swap accurate only to the size of B would wreck A, so it is refused
  // unless A comes out accurate on its own scale.
  int refused = 0;
  for (Int n1 : {1, 2})
    for (Int n2 : {1, 2}) {
      std::vector<Int> pairs;
      if (n1 == 2) pairs.push_back(2);
      if (n2 == 2) pairs.push_back(2 + n1);
      Pencil p(test::schur_pair(6, pairs, 70 + static_cast<unsigned>(n1 * 3 + n2)), 71);
      for (double& x : p.a) x *= 1e-100;
      for (double& x : p.m) x *= 1e-100;
      const Pencil before = p;
      const Int info = swap(p, 2, n1, n2);
      if (info == 1) {
        ++refused;
        EXPECT_EQ(p.a, before.a);
        EXPECT_EQ(p.b, before.b);
      } else {
        ASSERT_EQ(info, 0);
        expect_equivalent(p);
      }
    }
  EXPECT_GT(refused, 0);
}

TEST(Tgex2, LikeSizedPairsAreJudgedByThePairsThreshold) {
  // Two 2-by-2 blocks with real eigenvalues, A and B of like size, whose dropped lower-left
  // block lies just above 10 eps ||A|| but within the pair's threshold: the swap is sound (A
  // comes back to a few ulps of its own scale) and must be done, not refused for A alone.
  for (const auto& [seed, s33] :
       {std::pair{285u, 0x1.7c1624690613dp+1}, std::pair{12894u, 0x1.6d480dcf1b4aep+0},
        std::pair{17442u, 0x1.16a9f99a5eb4dp+0}}) {
    test::SchurPair sp = test::schur_pair(4, {1, 3}, seed, {1, 3});
    sp.S(3, 3) = s33;
    Pencil p(sp, seed);
    ASSERT_EQ(swap(p, 1, 2, 2), 0) << seed;
    expect_equivalent(p);
    expect_schur_shape(p);
  }
}

// Eigenvalues by row: a 2-by-2 block gives its rows its pair, sorted.
std::vector<lc> eigenvalues_by_row(const Pencil& p) {
  std::vector<lc> w;
  for (Int k = 1; k <= p.n; ++k) {
    const Int size = (k < p.n && p.A(k + 1, k) != 0.0) ? 2 : 1;
    for (lc v : block_eigenvalues(p, k, size)) w.push_back(v);
    k += size - 1;
  }
  return w;
}

Int move(Pencil& p, Int& ifst, Int& ilst) {
  std::vector<double> work(static_cast<std::size_t>(4 * p.n + 16));
  Int info = -99;
  qel_lapack_dtgexc(true, true, p.n, p.a.data(), p.n, p.b.data(), p.n, p.q.data(), p.n, p.z.data(), p.n, ifst,
                    ilst, work.data(), static_cast<Int>(work.size()), info);
  return info;
}

TEST(Tgexc, MovesBlocksDownAndUp) {
  struct Case {
    std::vector<Int> pairs, splitting;
    Int ifst, ilst;   // as given
    Int first, size;  // the block's first row and order before the move
    Int final_ilst;   // where it starts afterwards
  };
  // n = 8 throughout.
  const std::vector<Case> cases = {
      {{3, 6}, {}, 1, 8, 1, 1, 8},   // a 1-by-1 down past 2-by-2 blocks and 1-by-1s to the bottom
      {{1, 5}, {}, 2, 8, 1, 2, 7},   // a 2-by-2, named by its second row, down onto a 1-by-1: one less
      {{2, 6}, {}, 6, 1, 6, 2, 1},   // a 2-by-2 up past 1-by-1s and a 2-by-2
      {{1, 4}, {}, 8, 2, 8, 1, 1},   // a 1-by-1 up to a 2-by-2's second row: to the block's first row
      {{1, 4}, {}, 4, 1, 4, 2, 1},   // 2-by-2 up past a 2-by-2 at the top
      {{1, 6}, {}, 1, 6, 1, 2, 6},   // 2-by-2 down onto a 2-by-2
      {{2}, {2}, 2, 7, 2, 2, 6},     // a block with real eigenvalues, which splits as it moves down
      {{5}, {5}, 5, 1, 5, 2, 1},     // and up
      {{3, 6}, {6}, 6, 1, 6, 2, 1},  // a splitting block up past a 2-by-2
  };
  unsigned seed = 100;
  for (const Case& c : cases) {
    seed += 3;
    Pencil p(test::schur_pair(8, c.pairs, seed, c.splitting), seed);
    std::vector<lc> expected = eigenvalues_by_row(p);
    Int ifst = c.ifst, ilst = c.ilst;
    ASSERT_EQ(move(p, ifst, ilst), 0) << c.ifst << "->" << c.ilst;
    EXPECT_EQ(ifst, c.first);
    EXPECT_EQ(ilst, c.final_ilst);
    expect_equivalent(p);
    expect_schur_shape(p);
    // The moved block's eigenvalues stand at rows ilst.., the others keep their order.
    const std::vector<lc> moved(expected.begin() + (c.first - 1), expected.begin() + (c.first - 1 + c.size));
    expected.erase(expected.begin() + (c.first - 1), expected.begin() + (c.first - 1 + c.size));
    expected.insert(expected.begin() + (ilst - 1), moved.begin(), moved.end());
    std::vector<lc> got = eigenvalues_by_row(p);
    const auto by_value = [](lc x, lc y) {
      return x.real() != y.real() ? x.real() < y.real() : x.imag() < y.imag();
    };
    std::sort(got.begin() + (ilst - 1), got.begin() + (ilst - 1 + c.size), by_value);
    std::sort(expected.begin() + (ilst - 1), expected.begin() + (ilst - 1 + c.size), by_value);
    expect_same_values(got, expected, "order");
  }
}

TEST(Tgexc, ChecksArgumentsAndWorkspace) {
  Pencil p(test::schur_pair(4, {2}, 8), 8);
  const Pencil before = p;
  std::vector<double> work(40, -1.0);
  Int info = 0;
  struct Case {
    bool wantq;
    Int n, lda, ldb, ldq, ldz, ifst, ilst, lwork, info;
  };
  for (const Case& c : {Case{true, -1, 4, 4, 4, 4, 1, 1, 32, -3}, Case{true, 4, 3, 4, 4, 4, 1, 2, 32, -5},
                        Case{true, 4, 4, 3, 4, 4, 1, 2, 32, -7}, Case{true, 4, 4, 4, 3, 4, 1, 2, 32, -9},
                        Case{false, 4, 4, 4, 0, 4, 1, 2, 32, -9}, Case{true, 4, 4, 4, 4, 3, 1, 2, 32, -11},
                        Case{true, 4, 4, 4, 4, 4, 0, 2, 32, -12}, Case{true, 4, 4, 4, 4, 4, 1, 5, 32, -13},
                        Case{true, 4, 4, 4, 4, 4, 1, 2, 31, -15}}) {
    Int ifst = c.ifst, ilst = c.ilst;
    qel_lapack_dtgexc(c.wantq, true, c.n, p.a.data(), c.lda, p.b.data(), c.ldb, p.q.data(), c.ldq, p.z.data(),
                      c.ldz, ifst, ilst, work.data(), c.lwork, info);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(work[0], -1.0);
  }
  EXPECT_EQ(p.a, before.a);
  Int ifst = 1, ilst = 4;
  qel_lapack_dtgexc(true, true, 4, p.a.data(), 4, p.b.data(), 4, p.q.data(), 4, p.z.data(), 4, ifst, ilst,
                    work.data(), -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 32.0);
  EXPECT_EQ(ilst, 4);
  // Both positions inside the same 2-by-2 block: nothing moves.
  ifst = 3, ilst = 2;
  qel_lapack_dtgexc(true, true, 4, p.a.data(), 4, p.b.data(), 4, p.q.data(), 4, p.z.data(), 4, ifst, ilst,
                    work.data(), 32, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ifst, 2);
  EXPECT_EQ(ilst, 2);
  EXPECT_EQ(p.a, before.a);
  ifst = ilst = 1;
  qel_lapack_dtgexc(false, false, 1, p.a.data(), 4, p.b.data(), 4, p.q.data(), 1, p.z.data(), 1, ifst, ilst,
                    work.data(), 20, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 20.0);
}

}  // namespace
}  // namespace qel
