// Pivoted QR: the older driver and the blocked steps followed by the unblocked ones, on random
// and on nearly dependent columns (where the partial norms must be recomputed), with fixed
// columns. Checked by ||A*P - Q*R|| and by the pivot order the norms impose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "householder.h"
#include "lapack/orthogonal/pivoted_qr.h"
#include "support/guarded.h"

namespace qel {
namespace {

/// Columns 2k+1 nearly equal column 2k (relative difference 1e-9): their partial norms collapse.
std::vector<double> nearly_dependent(Int m, Int n, Int ld) {
  std::vector<double> a = test::random_matrix(m, n, ld, 5);
  for (Int j = 1; j < n; j += 2)
    for (Int i = 0; i < m; ++i) a[i + j * ld] = a[i + (j - 1) * ld] * (1.0 + 1e-9 * (i % 3 - 1));
  return a;
}

/// ||A(:, jpvt) - H(1)...H(k) R|| / (n eps ||A||).
double pivoted_residual(Int m, Int n, const std::vector<double>& a0, const std::vector<double>& f, Int ld,
                        const std::vector<double>& tau, const std::vector<Int>& jpvt) {
  const Int k = std::min(m, n);
  long double err = 0.0L, size = 0.0L;
  for (Int j = 0; j < n; ++j) {
    std::vector<long double> col(static_cast<std::size_t>(m), 0.0L);
    for (Int l = 0; l <= std::min(j, m - 1); ++l) col[l] = f[l + j * ld];
    for (Int i = k - 1; i >= 0; --i) {
      long double d = col[i];
      for (Int r = i + 1; r < m; ++r) d += f[r + i * ld] * col[r];
      col[i] -= tau[i] * d;
      for (Int r = i + 1; r < m; ++r) col[r] -= tau[i] * d * f[r + i * ld];
    }
    for (Int r = 0; r < m; ++r) {
      const long double x = a0[r + (jpvt[j] - 1) * ld];
      err += (col[r] - x) * (col[r] - x);
      size += x * x;
    }
  }
  return static_cast<double>(std::sqrt(err / size) / (std::max<Int>(1, n) * test::eps));
}

bool is_permutation_of_columns(const std::vector<Int>& jpvt) {
  std::vector<Int> s = jpvt;
  std::sort(s.begin(), s.end());
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] != static_cast<Int>(i) + 1) return false;
  return true;
}

/// |R(i,i)| never grows along the free part: the greedy pivoting's promise.
bool diagonal_decreases(Int from, Int k, const std::vector<double>& f, Int ld) {
  for (Int i = from + 1; i < k; ++i)
    if (std::fabs(f[i + i * ld]) > std::fabs(f[(i - 1) + (i - 1) * ld]) * (1 + 1e-12)) return false;
  return true;
}

TEST(Geqpf, PivotsFreeColumnsAndKeepsFixedOnesInFront) {
  struct Case {
    Int m, n;
    bool dependent;
    std::vector<Int> marks;  // empty: all free
  };
  const Case cases[] = {
      {40, 30, false, {}}, {30, 40, true, {}}, {50, 50, true, {}}, {6, 4, false, {0, 5, 0, -1}}};
  for (const Case& c : cases) {
    const Int ld = c.m + 1;
    std::vector<double> a =
        c.dependent ? nearly_dependent(c.m, c.n, ld) : test::random_matrix(c.m, c.n, ld, 9);
    const std::vector<double> a0 = a;
    std::vector<Int> jpvt = c.marks.empty() ? std::vector<Int>(c.n, 0) : c.marks;
    std::vector<double> tau(std::min(c.m, c.n)), work(3 * c.n);
    Int info = -1;
    qel_lapack_dgeqpf(c.m, c.n, a.data(), ld, jpvt.data(), tau.data(), work.data(), info);
    SCOPED_TRACE(testing::Message() << c.m << " x " << c.n);
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(is_permutation_of_columns(jpvt));
    EXPECT_TRUE(test::residual_ok(pivoted_residual(c.m, c.n, a0, a, ld, tau, jpvt), 30));
    const Int fixed = c.marks.empty() ? 0 : 2;
    EXPECT_TRUE(diagonal_decreases(fixed, std::min(c.m, c.n), a, ld));
    if (!c.marks.empty()) {
      EXPECT_EQ(jpvt[0], 2);
      EXPECT_EQ(jpvt[1], 4);
    }
  }
  Int info = 0, piv = 0;
  double x = 0;
  qel_lapack_dgeqpf(2, 1, &x, 1, &piv, &x, &x, info);
  EXPECT_EQ(info, -4);
}

TEST(Laqps, BlocksEndEarlyOnFlaggedNormsAndTheRestIsUnblocked) {
  // The blocked driver's free-column loop: blocks of up to 32 steps while more than 8 columns
  // remain, then the unblocked steps.
  for (bool dependent : {false, true}) {
    const Int m = 200, n = 150, ld = m, nb = 32;
    std::vector<double> a = dependent ? nearly_dependent(m, n, ld) : test::random_matrix(m, n, ld, 3);
    const std::vector<double> a0 = a;
    std::vector<Int> jpvt(n);
    std::iota(jpvt.begin(), jpvt.end(), 1);
    std::vector<double> tau(n), vn1(n), vn2(n), work(2 * n + (n + 1) * nb);
    for (Int j = 0; j < n; ++j) {
      long double s = 0.0L;
      for (Int i = 0; i < m; ++i) s += static_cast<long double>(a[i + j * ld]) * a[i + j * ld];
      vn1[j] = vn2[j] = static_cast<double>(std::sqrt(s));
    }
    Int j = 1, blocks = 0, short_blocks = 0;
    const Int top = n - 8;
    while (j <= top) {
      const Int jb = std::min(nb, top - j + 1);
      Int fjb = 0;
      qel_lapack_dlaqps(m, n - j + 1, j - 1, jb, fjb, a.data() + (j - 1) * ld, ld, jpvt.data() + (j - 1),
                        tau.data() + (j - 1), vn1.data() + (j - 1), vn2.data() + (j - 1), work.data(),
                        work.data() + jb, n - j + 1);
      ASSERT_GE(fjb, 1);
      ++blocks;
      if (fjb < jb) ++short_blocks;
      j += fjb;
    }
    qel_lapack_dlaqp2(m, n - j + 1, j - 1, a.data() + (j - 1) * ld, ld, jpvt.data() + (j - 1),
                      tau.data() + (j - 1), vn1.data() + (j - 1), vn2.data() + (j - 1), work.data());
    SCOPED_TRACE(testing::Message() << "dependent " << dependent << " blocks " << blocks);
    EXPECT_TRUE(is_permutation_of_columns(jpvt));
    EXPECT_TRUE(test::residual_ok(pivoted_residual(m, n, a0, a, ld, tau, jpvt), 30));
    if (dependent) {
      EXPECT_GT(short_blocks, 0);  // the collapsed partial norms cut blocks short
    } else {
      EXPECT_TRUE(diagonal_decreases(0, n, a, ld));
    }
  }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

TEST(Geqp3, FactorsWithFixedAndFreeColumnsAtEveryWorkspace) {
  struct Case {
    Int m, n, fixed;  // the first `fixed` columns marked
  };
  // 200 x 200 with 80 fixed columns at lwork = 601 wrote past the workspace before the block size
  // was bounded by it.
  for (const Case c :
       {Case{200, 200, 0}, Case{200, 200, 80}, Case{150, 220, 30}, Case{100, 100, 0}, Case{50, 30, 30}}) {
    const Int ld = c.m + 1, n = c.n;
    double q = 0;
    Int info = -1;
    std::vector<Int> jpvt0(n, 0);
    for (Int j = 0; j < c.fixed; ++j) jpvt0[j] = 1;
    qel_lapack_dgeqp3(c.m, n, nullptr, ld, nullptr, nullptr, &q, -1, info);
    EXPECT_EQ(q, 2.0 * n + (n + 1) * 32.0);
    for (Int lwork : {static_cast<Int>(q), 3 * n + 1, 2 * n + (n + 1) * 5}) {
      std::vector<double> a = nearly_dependent(c.m, n, ld), a0 = a, tau(std::min(c.m, n));
      std::vector<Int> jpvt = jpvt0;
      test::GuardedVector<double> work(lwork, 1);
      qel_lapack_dgeqp3(c.m, n, a.data(), ld, jpvt.data(), tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << c.m << " x " << n << " fixed " << c.fixed << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(work.padding_intact());
      EXPECT_TRUE(is_permutation_of_columns(jpvt));
      for (Int j = 0; j < c.fixed; ++j) EXPECT_EQ(jpvt[j], j + 1);
      EXPECT_TRUE(test::residual_ok(pivoted_residual(c.m, n, a0, a, ld, tau, jpvt), 30));
    }
  }
  double w = 0, x = 0;
  Int info = 0, piv = 0;
  qel_lapack_dgeqp3(3, 3, &x, 3, &piv, &x, &w, 9, info);
  EXPECT_EQ(info, -8);
  EXPECT_EQ(w, 6.0 + 4 * 32.0);
}

}  // namespace
}  // namespace qel
