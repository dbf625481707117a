// Balancing and its undoing: the permutation isolates a permuted block-triangular pair and the
// back-transformation recovers the permutations exactly; scaling evens a badly scaled pair with
// clamped powers of 10; the quick paths and the argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack/generalized/ggbal.h"
#include "pair.h"

namespace qel {
namespace {

template <class T>
class Ggbal : public ::testing::Test {};
using Types = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Ggbal, Types);

// ML^T * M * MR for permutation matrices (all n x n, exact).
template <Scalar T>
std::vector<T> permuted(Int n, const std::vector<T>& ml, const std::vector<T>& m, const std::vector<T>& mr) {
  // Column i of ml has its single 1 in row r and column j of mr in row c, so the product's entry
  // (i, j) is m(r, c). It is copied, not computed, which permits exact comparison. Each column
  // must hold a 1, otherwise r or c stays -1 and the lookup leaves the matrix.
  std::vector<T> out(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      Int r = -1, c = -1;
      for (Int k = 0; k < n; ++k) {
        if (ml[k + i * n] == T{1.0}) r = k;
        if (mr[k + j * n] == T{1.0}) c = k;
      }
      out[i + j * n] = m[r + c * n];
    }
  return out;
}

TYPED_TEST(Ggbal, PermutationIsolatesTheTriangularEnds) {
  using T = TypeParam;
  const Int n = 9;
  // Upper triangular but for a full block in rows and columns 4..6 (1-based), then permuted.
  std::vector<T> u = test::random_matrix<T>(n, n, 3), w = test::random_matrix<T>(n, n, 4);
  // With 0-based indices, the entries kept below the diagonal are those in rows 3 to 5 of columns
  // 3 and 4, the lower part of a full 3-by-3 block.
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i)
      if (!(i >= 3 && i <= 5 && j >= 3)) u[i + j * n] = w[i + j * n] = T{};
  std::vector<Int> perm(n);
  for (Int k = 0; k < n; ++k) perm[k] = k;
  std::shuffle(perm.begin(), perm.end(), std::mt19937(5));
  std::vector<T> a(u.size()), b(u.size());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      // Rows and columns move by the same permutation in both matrices: if perm[0] is 4 and
      // perm[1] is 7, entry (0,1) lands at (4,7).
      a[perm[i] + perm[j] * n] = u[i + j * n];
      b[perm[i] + perm[j] * n] = w[i + j * n];
    }
  std::vector<T> ab = a, bb = b;
  // The -1.0 presets are neither a row index nor a scale factor, so entries the call leaves alone
  // can be recognized below.
  std::vector<double> ls(n, -1.0), rs(n, -1.0), work(6 * n);
  Int ilo = 0, ihi = 0, info = -1;
  ggbal<T>('P', n, ab.data(), n, bb.data(), n, ilo, ihi, ls.data(), rs.data(), work.data(), info);
  ASSERT_EQ(info, 0);
  // Only the 3-by-3 block cannot be deflated, so ilo..ihi spans three rows.
  EXPECT_EQ(ihi - ilo, 2);
  // Indices are 1-based. Outside the window everything below the diagonal must be exactly zero,
  // since permuting only moves entries.
  for (Int j = 1; j <= n; ++j)
    for (Int i = j + 1; i <= n; ++i)
      if (j < ilo || i > ihi) {
        EXPECT_EQ(ab[(i - 1) + (j - 1) * n], T{}) << i << "," << j;
        EXPECT_EQ(bb[(i - 1) + (j - 1) * n], T{}) << i << "," << j;
      }
  for (Int j = ilo; j <= ihi; ++j) EXPECT_EQ(ls[j - 1], -1.0);  // not written for "P"
  // The back-transformation of the identity gives the two permutations.
  std::vector<T> ml(static_cast<std::size_t>(n * n)), mr(ml.size());
  for (Int k = 0; k < n; ++k) ml[k + k * n] = mr[k + k * n] = T{1.0};
  ggbak<T>('P', 'L', n, ilo, ihi, ls.data(), rs.data(), n, ml.data(), n, info);
  ASSERT_EQ(info, 0);
  ggbak<T>('P', 'R', n, ilo, ihi, ls.data(), rs.data(), n, mr.data(), n, info);
  ASSERT_EQ(info, 0);
  // Applying the recovered permutations to the caller's pair must reproduce the balanced pair bit
  // for bit. This ties the indices in ls and rs to the swaps really made, including their order.
  EXPECT_EQ(permuted<T>(n, ml, a, mr), ab);
  EXPECT_EQ(permuted<T>(n, ml, b, mr), bb);
}

// In a triangular pair a row or column can be split off at every step, so the active window
// shrinks to the single position 1. ls and rs start at zero, so the ones must have been written.
TYPED_TEST(Ggbal, TriangularPairDeflatesCompletely) {
  using T = TypeParam;
  const Int n = 6;
  std::vector<T> a = test::random_matrix<T>(n, n, 1), b = test::random_matrix<T>(n, n, 2);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) a[i + j * n] = b[i + j * n] = T{};
  const std::vector<T> a0 = a;
  std::vector<double> ls(n), rs(n), work(6 * n);
  Int ilo = 0, ihi = 0, info = -1;
  ggbal<T>('B', n, a.data(), n, b.data(), n, ilo, ihi, ls.data(), rs.data(), work.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 1);
  EXPECT_EQ(ls[0], 1.0);
  EXPECT_EQ(rs[0], 1.0);
}

TYPED_TEST(Ggbal, ScalingEvensTheMagnitudes) {
  using T = TypeParam;
  const Int n = 7;
  std::vector<T> a = test::random_matrix<T>(n, n, 9), b = test::random_matrix<T>(n, n, 10);
  // Rows and columns scaled by wildly different powers of ten: D1 (A, B) D2.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      // The exponent is a row term plus a column term, so row and column scaling can undo it. It
      // runs from -50 (i % 4 = 0, j % 3 = 2) to 90 (i % 4 = 3, j % 3 = 0), a range of 140 decades.
      const double s = std::pow(10.0, 30.0 * static_cast<double>(i % 4) - 25.0 * static_cast<double>(j % 3));
      a[i + j * n] = s * a[i + j * n];
      b[i + j * n] = s * b[i + j * n];
    }
  const std::vector<T> a0 = a, b0 = b;
  std::vector<double> ls(n), rs(n), work(6 * n);
  Int ilo = 0, ihi = 0, info = -1;
  ggbal<T>('S', n, a.data(), n, b.data(), n, ilo, ihi, ls.data(), rs.data(), work.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, n);
  // Decades between the smallest and largest magnitude. A zero entry would make this infinite, so
  // it suits only matrices without zeros.
  const auto spread = [&](const std::vector<T>& m) {
    double lo = 1e300, hi = 0;
    for (const T& x : m) {
      lo = std::min(lo, test::abs_of(x));
      hi = std::max(hi, test::abs_of(x));
    }
    return std::log10(hi / lo);
  };
  EXPECT_LT(spread(a), 8.0);
  EXPECT_GT(spread(a0), 100.0);
  for (Int k = 0; k < n; ++k) {
    // Powers of ten within the clamps.
    for (double f : {ls[k], rs[k]}) {
      // The factor must be a power of ten up to rounding in log10. The bounds lie half a step
      // outside the whole exponents -306 and 307, so that rounding cannot decide the test.
      const double e = std::log10(f);
      EXPECT_NEAR(e, std::round(e), 1e-9);
      EXPECT_GE(e, -306.5);
      EXPECT_LE(e, 307.5);
    }
  }
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      // The scaled entry is ls(i) * a0(i, j) * rs(j). The ratio is checked, not the difference,
      // because the magnitudes differ too much for one absolute tolerance.
      const double want = test::abs_of(a0[i + j * n]) * ls[i] * rs[j];
      EXPECT_NEAR(test::abs_of(a[i + j * n]) / want, 1.0, 1e-13);
    }
  // The back-transformation scales the rows of V by the right factors.
  std::vector<T> v(static_cast<std::size_t>(n), T{1.0});
  // V is a single column of ones, so row k turns into exactly rs[k].
  ggbak<T>('S', 'R', n, ilo, ihi, ls.data(), rs.data(), 1, v.data(), n, info);
  for (Int k = 0; k < n; ++k) EXPECT_EQ(v[k], T{rs[k]});
}

// Equal magnitudes are already balanced, so the factors must be exactly 1 and the matrix
// unchanged, with no rounding allowed.
TYPED_TEST(Ggbal, EqualEntriesNeedNoScaling) {
  using T = TypeParam;
  const Int n = 4;
  std::vector<T> a(n * n, T{1.0}), b(n * n, T{1.0});
  std::vector<double> ls(n), rs(n), work(6 * n);
  Int ilo = 0, ihi = 0, info = -1;
  ggbal<T>('S', n, a.data(), n, b.data(), n, ilo, ihi, ls.data(), rs.data(), work.data(), info);
  EXPECT_EQ(ls, std::vector<double>(n, 1.0));
  EXPECT_EQ(rs, std::vector<double>(n, 1.0));
  EXPECT_EQ(a, std::vector<T>(n * n, T{1.0}));
}

TYPED_TEST(Ggbal, QuickPathsAndArguments) {
  using T = TypeParam;
  std::vector<T> m(16, T{2.0});
  std::vector<double> ls(4, -1.0), rs(4, -1.0), work(24);
  Int ilo = -5, ihi = -5, info = -1;
  ggbal<T>('N', 4, m.data(), 4, m.data(), 4, ilo, ihi, ls.data(), rs.data(), work.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 4);
  EXPECT_EQ(ls, std::vector<double>(4, 1.0));
  ilo = ihi = -5;
  ggbal<T>('B', 0, m.data(), 1, m.data(), 1, ilo, ihi, ls.data(), rs.data(), work.data(), info);
  EXPECT_EQ(info, 0);
  // For order zero ilo keeps the caller's -5, so no range can be read from such a call.
  EXPECT_EQ(ilo, -5);
  // Order one: nothing to balance, the scales are ones.
  ls[0] = rs[0] = -1.0;
  ggbal<T>('B', 1, m.data(), 1, m.data(), 1, ilo, ihi, ls.data(), rs.data(), work.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 1);
  EXPECT_EQ(ls[0], 1.0);
  EXPECT_EQ(rs[0], 1.0);
  // Each row breaks one argument, and info is minus its position in the call: job 1, n 2, lda 4,
  // ldb 6.
  struct Bal {
    char job;
    Int n, lda, ldb, info;
  };
  for (const Bal c :
       {Bal{'X', 4, 4, 4, -1}, Bal{'P', -1, 4, 4, -2}, Bal{'P', 4, 3, 4, -4}, Bal{'P', 4, 4, 3, -6}}) {
    ggbal<T>(c.job, c.n, m.data(), c.lda, m.data(), c.ldb, ilo, ihi, ls.data(), rs.data(), work.data(), info);
    EXPECT_EQ(info, c.info);
  }
  // Positions here are job 1, side 2, n 3, ilo 4, ihi 5, m 8 and ldv 10. For order zero the
  // accepted range is ilo = ihi = 1; ihi = 0 is refused with -5.
  struct Bak {
    char job, side;
    Int n, ilo, ihi, m, ldv, info;
  };
  for (const Bak c :
       {Bak{'X', 'R', 4, 1, 4, 1, 4, -1}, Bak{'P', 'X', 4, 1, 4, 1, 4, -2}, Bak{'P', 'R', -1, 1, 4, 1, 4, -3},
        Bak{'P', 'R', 4, 0, 4, 1, 4, -4}, Bak{'P', 'R', 4, 2, 1, 1, 4, -5}, Bak{'P', 'R', 0, 1, 0, 1, 1, -5},
        Bak{'P', 'R', 4, 1, 4, -1, 4, -8}, Bak{'P', 'R', 4, 1, 4, 1, 3, -10},
        Bak{'P', 'L', 0, 1, 1, 1, 1, 0}}) {
    ggbak<T>(c.job, c.side, c.n, c.ilo, c.ihi, ls.data(), rs.data(), c.m, m.data(), c.ldv, info);
    EXPECT_EQ(info, c.info);
  }
}

}  // namespace
}  // namespace qel
