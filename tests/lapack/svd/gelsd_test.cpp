// Minimum-norm least squares: the solution against the pseudo-inverse formed in long double
// (normal equations of the factors of a known rank), the singular values against Jacobi, every
// path at the minimum and the queried workspace with a guard page behind WORK; rank-deficient
// problems, the special values of rcond, no right-hand sides, entries near 1e+-290, the data and
// argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "lapack/svd/gelsd.h"
#include "support/guarded.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::LDense;

/// x := M^-1 x for the k x k M (column-major), Gaussian elimination with partial pivoting.
void solve(Int k, LDense mtx, LDense& x, Int cols) {
  for (Int c = 0; c < k; ++c) {
    Int p = c;
    for (Int r = c + 1; r < k; ++r)
      if (std::fabs(mtx[r + c * k]) > std::fabs(mtx[p + c * k])) p = r;
    for (Int j = 0; j < k; ++j) std::swap(mtx[c + j * k], mtx[p + j * k]);
    for (Int j = 0; j < cols; ++j) std::swap(x[c + j * k], x[p + j * k]);
    for (Int r = c + 1; r < k; ++r) {
      const long double f = mtx[r + c * k] / mtx[c + c * k];
      for (Int j = c; j < k; ++j) mtx[r + j * k] -= f * mtx[c + j * k];
      for (Int j = 0; j < cols; ++j) x[r + j * k] -= f * x[c + j * k];
    }
  }
  for (Int c = k - 1; c >= 0; --c)
    for (Int j = 0; j < cols; ++j) {
      long double v = x[c + j * k];
      for (Int q = c + 1; q < k; ++q) v -= mtx[c + q * k] * x[q + j * k];
      x[c + j * k] = v / mtx[c + c * k];
    }
}

struct Problem {
  Int m, n, r, nrhs;
  LDense l, rt;  // A = L (m x r) * R (r x n)
  std::vector<double> a, b;
  Int lda, ldb;
};

Problem make(Int m, Int n, Int r, Int nrhs, Int lda, double scale, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Problem p{m, n, r, nrhs, LDense(m * r), LDense(r * n), {}, {}, lda, std::max<Int>({1, m, n}) + 1};
  for (auto& v : p.l) v = u(gen);
  for (auto& v : p.rt) v = u(gen);
  p.a.assign(lda * n, 0.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double s = 0;
      for (Int q = 0; q < r; ++q) s += p.l[i + q * m] * p.rt[q + j * r];
      p.a[i + j * lda] = static_cast<double>(s) * scale;
    }
  p.b.assign(p.ldb * std::max<Int>(1, nrhs), 0.0);
  for (Int j = 0; j < nrhs; ++j)
    for (Int i = 0; i < m; ++i) p.b[i + j * p.ldb] = u(gen);
  return p;
}

/// The minimum-norm solution pinv(A)*b = R^T (R R^T)^-1 (L^T L)^-1 L^T b of the rounded A's
/// exact factors (A as stored differs from L*R only by rounding).
LDense pinv_solution(const Problem& p, double scale) {
  const Int m = p.m, n = p.n, r = p.r, k = p.nrhs;
  LDense ltl(r * r, 0.0L), rrt(r * r, 0.0L), y(r * k, 0.0L);
  for (Int a = 0; a < r; ++a)
    for (Int c = 0; c < r; ++c) {
      for (Int i = 0; i < m; ++i) ltl[a + c * r] += p.l[i + a * m] * p.l[i + c * m];
      for (Int j = 0; j < n; ++j) rrt[a + c * r] += p.rt[a + j * r] * p.rt[c + j * r];
    }
  for (Int j = 0; j < k; ++j)
    for (Int a = 0; a < r; ++a)
      for (Int i = 0; i < m; ++i) y[a + j * r] += p.l[i + a * m] * p.b[i + j * p.ldb];
  solve(r, ltl, y, k);
  solve(r, rrt, y, k);
  LDense x(n * k, 0.0L);
  for (Int j = 0; j < k; ++j)
    for (Int i = 0; i < n; ++i)
      for (Int a = 0; a < r; ++a) x[i + j * n] += p.rt[a + i * r] * y[a + j * r] / scale;
  return x;
}

struct Case {
  Int m, n, r, nrhs, lda;
};

void run(const Case& c, Int lwork, double scale, double rcond) {
  SCOPED_TRACE(testing::Message() << c.m << "x" << c.n << " rank " << c.r << " nrhs " << c.nrhs << " lwork "
                                  << lwork << " scale " << scale);
  Problem p = make(c.m, c.n, c.r, c.nrhs, c.lda, scale, static_cast<unsigned>(c.m * 7 + c.n));
  const std::vector<double> a0 = p.a;
  const LDense x = c.nrhs > 0 ? pinv_solution(p, scale) : LDense{};
  const Int k = std::min(c.m, c.n);
  std::vector<double> s(k);
  test::GuardedVector<double> work(lwork, 1);
  std::vector<Int> iwork(std::max<Int>(1, qel_lapack_dgelsd_liwork(c.m, c.n)));
  Int rank = -1, info = -99;
  qel_lapack_dgelsd(c.m, c.n, c.nrhs, p.a.data(), c.lda, p.b.data(), p.ldb, s.data(), rcond, rank,
                    work.data(), lwork, iwork.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(rank, c.r);
  // The singular values of the stored A.
  LDense al(c.m * c.n);
  for (Int j = 0; j < c.n; ++j)
    for (Int i = 0; i < c.m; ++i) al[i + j * c.m] = a0[i + j * c.lda] / scale;
  LDense at(c.n * c.m);
  for (Int j = 0; j < c.n; ++j)
    for (Int i = 0; i < c.m; ++i) at[j + i * c.n] = al[i + j * c.m];
  const auto want = c.m >= c.n ? test::jacobi_values(c.m, c.n, al) : test::jacobi_values(c.n, c.m, at);
  for (Int i = 0; i < k; ++i)
    EXPECT_NEAR(s[i] / scale, static_cast<double>(want[i]), 100 * std::max(c.m, c.n) * test::eps * want[0])
        << i;
  if (c.nrhs == 0) return;
  long double err = 0, nx = 0;
  for (Int j = 0; j < c.nrhs; ++j)
    for (Int i = 0; i < c.n; ++i) {
      const long double d = p.b[i + j * p.ldb] - x[i + j * c.n];
      err += d * d;
      nx += x[i + j * c.n] * x[i + j * c.n];
    }
  // The condition of the rank-r part is modest for these random factors.
  EXPECT_LT(static_cast<double>(std::sqrt(err / nx)), 1e-9);
}

Int queried(Int m, Int n, Int nrhs, Int lda) {
  double w = 0, a = 0, b = 0, s = 0;
  Int rank = 0, iw = 0, info = -99;
  qel_lapack_dgelsd(m, n, nrhs, &a, lda, &b, std::max<Int>({1, m, n}), &s, -1.0, rank, &w, -1, &iw, info);
  EXPECT_EQ(info, 0);
  return static_cast<Int>(w);
}

/// The smallest lwork the driver accepts, found by asking it.
Int minimum(Int m, Int n, Int nrhs, Int lda) {
  const Int top = queried(m, n, nrhs, lda);
  Int lo = 1, hi = top;
  std::vector<double> a(std::max<Int>(1, lda * n)), b(std::max<Int>({1, m, n}) * std::max<Int>(1, nrhs)),
      s(std::max<Int>(1, std::min(m, n)));
  std::vector<double> w(top);
  std::vector<Int> iw(std::max<Int>(1, qel_lapack_dgelsd_liwork(m, n)));
  while (lo < hi) {
    const Int mid = (lo + hi) / 2;
    Int rank = 0, info = 0;
    // An empty matrix passes no other check, so only the workspace test can fail: use m x 0?
    // No: the checks come before the data, so a zero matrix returns early after the test.
    std::fill(a.begin(), a.end(), 0.0);
    qel_lapack_dgelsd(m, n, nrhs, a.data(), lda, b.data(), std::max<Int>({1, m, n}), s.data(), -1.0, rank,
                      w.data(), mid, iw.data(), info);
    if (info == -12) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

TEST(Gelsd, EveryPathAtTheMinimumAndTheQueriedWorkspace) {
  const std::vector<Case> cases = {{60, 20, 20, 2, 61}, {25, 20, 20, 1, 25}, {30, 30, 30, 3, 31},
                                   {20, 25, 20, 2, 20}, {20, 60, 20, 1, 21}, {30, 60, 30, 2, 100},
                                   {2, 1000, 2, 1, 2},  {1, 5, 1, 1, 1},     {5, 1, 1, 2, 5},
                                   {40, 40, 40, 1, 40}, {1, 1, 1, 1, 1}};
  for (const Case& c : cases) {
    run(c, queried(c.m, c.n, c.nrhs, c.lda), 1.0, -1.0);
    run(c, minimum(c.m, c.n, c.nrhs, c.lda), 1.0, -1.0);
  }
}

TEST(Gelsd, RankDeficientScaledAndValuesOnly) {
  for (const Case& c :
       {Case{50, 30, 12, 2, 50}, Case{30, 50, 7, 3, 30}, Case{35, 35, 20, 1, 36}, Case{8, 6, 3, 1, 8}}) {
    run(c, queried(c.m, c.n, c.nrhs, c.lda), 1.0, 1e-10);
    for (const double scale : {1e290, 1e-290}) run(c, queried(c.m, c.n, c.nrhs, c.lda), scale, 1e-10);
  }
  // No right-hand sides: S and the rank, nothing reported.
  for (const Case& c : {Case{40, 30, 10, 0, 40}, Case{30, 70, 30, 0, 30}, Case{26, 30, 26, 0, 26}})
    run(c, queried(c.m, c.n, c.nrhs, c.lda), 1.0, 1e-10);
  // The third column is the sum of the first two, so the computed sigma3 is rounding, below
  // 2^-53 sigma1. An rcond at or below 0, or from 1 up, stands for 2^-53 and drops it; a
  // positive rcond below 1 is used as given. With and without right-hand sides.
  const struct {
    double rcond;
    Int rank;
  } rconds[] = {{0.0, 2}, {-1.0, 2}, {1.0, 2}, {2.0, 2}, {1e-300, 3}, {0.5, 1}};
  for (const auto& rc : rconds)
    for (const Int nrhs : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "rcond " << rc.rcond << " nrhs " << nrhs);
      Problem p{
          3,         3, 2, nrhs, {1, 4, 7, 2, 5, 8.5}, {1, 0, 0, 1, 1, 1}, {1, 4, 7, 2, 5, 8.5, 3, 9, 15.5},
          {1, 2, 3}, 3, 3};
      const LDense x = pinv_solution(p, 1.0);
      double s[3], w[4096];
      Int iw[512], rank = -1, info = -99;
      qel_lapack_dgelsd(3, 3, nrhs, p.a.data(), 3, p.b.data(), 3, s, rc.rcond, rank, w, 4096, iw, info);
      ASSERT_EQ(info, 0);
      EXPECT_EQ(rank, rc.rank);
      if (nrhs == 0 || rc.rank != 2) continue;
      for (Int i = 0; i < 3; ++i) EXPECT_NEAR(p.b[i], static_cast<double>(x[i]), 1e-13) << i;
    }
}

TEST(Gelsd, ChecksArgumentsDataAndEmptyShapes) {
  double a[16] = {1, 2, 3, 4}, b[16] = {1, 1, 1, 1}, s[4], w[4096];
  Int iw[256], rank = 7, info = 0;
  qel_lapack_dgelsd(-1, 2, 1, a, 2, b, 2, s, -1, rank, w, 4096, iw, info);
  EXPECT_EQ(info, -1);
  qel_lapack_dgelsd(2, 2, -1, a, 2, b, 2, s, -1, rank, w, 4096, iw, info);
  EXPECT_EQ(info, -3);
  qel_lapack_dgelsd(2, 3, 1, a, 2, b, 2, s, -1, rank, w, 4096, iw, info);
  EXPECT_EQ(info, -7);
  qel_lapack_dgelsd(2, 2, 1, a, 2, b, 2, s, -1, rank, w, 3, iw, info);
  EXPECT_EQ(info, -12);
  qel_lapack_dgelsd(0, 2, 1, a, 1, b, 2, s, -1, rank, w, 4096, iw, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(rank, 0);
  double bad[4] = {1, std::nan(""), 3, 4};
  qel_lapack_dgelsd(2, 2, 1, bad, 2, b, 2, s, -1, rank, w, 4096, iw, info);
  EXPECT_EQ(info, -4);
  // A right-hand side that is not finite is not scaled: the other right-hand sides, S and the rank
  // come out as without it.
  {
    const double a0[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2};
    double ac[9], s0[3], s1[3], b0[3] = {1, 2, 3};
    std::copy(a0, a0 + 9, ac);
    Int rank0 = -1;
    qel_lapack_dgelsd(3, 3, 1, ac, 3, b0, 3, s0, -1, rank0, w, 4096, iw, info);
    ASSERT_EQ(info, 0);
    for (const double x : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
      std::copy(a0, a0 + 9, ac);
      double bx[6] = {1, 2, 3, 1, x, 3};
      qel_lapack_dgelsd(3, 3, 2, ac, 3, bx, 3, s1, -1, rank, w, 4096, iw, info);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(rank, rank0);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s1[i], s0[i]);
        EXPECT_NEAR(bx[i], b0[i], 1e-14 * std::fabs(b0[i])) << x;
      }
    }
  }
  // A zero matrix: zero solution, zero values, rank 0.
  double z[4] = {0, 0, 0, 0}, bz[4] = {5, 6, 7, 8};
  qel_lapack_dgelsd(2, 2, 2, z, 2, bz, 2, s, -1, rank, w, 4096, iw, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(bz[3], 0.0);
  // The integer workspace size of the exported routine.
  EXPECT_EQ(qel_lapack_dgelsd_liwork(52, 52), 884);
  EXPECT_EQ(qel_lapack_dgelsd_liwork(104, 104), 2080);
  EXPECT_EQ(qel_lapack_dgelsd_liwork(20, 20), 280);
  EXPECT_EQ(qel_lapack_dgelsd_liwork(10, 1000), 290);
  EXPECT_EQ(qel_lapack_dgelsd_liwork(0, 5), 0);
}

}  // namespace
}  // namespace qel
