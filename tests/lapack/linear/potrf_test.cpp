// The blocked Cholesky factorizations on full storage: the sequential body, the threaded tile
// factorization with full and short teams, failing pivots, a refused table, the solve and the
// driver, and the triangular products of the inverse.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "lapack/linear/cholesky.h"
#include "service/threads.h"
#include "spd.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

using test::GuardedMatrix;

struct Threads {
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
};

/// The `upper` triangle of a in g, NaN in the other strict triangle.
void load(GuardedMatrix<double>& g, bool upper, Int n, const std::vector<double>& a) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) g(i, j) = (upper ? i <= j : i >= j) ? a[i + j * n] : test::quiet_nan();
}

bool opposite_untouched(bool upper, const GuardedMatrix<double>& g) {
  for (Int j = 0; j < g.cols(); ++j)
    for (Int i = 0; i < g.rows(); ++i)
      if ((upper ? i > j : i < j) && !std::isnan(g(i, j))) return false;
  return g.padding_intact();
}

enum class Route { body, threaded };

/// Factors a (n x n) through the route; checks the residual and the untouched triangle.
void factor_and_check(Route route, bool upper, Int n, const std::vector<double>& a) {
  GuardedMatrix<double> g(n, n, n + 1, n % 2 == 0 ? 0 : 8);
  load(g, upper, n, a);
  Int info = -5;
  if (route == Route::body) {
    EXPECT_EQ(qel_lapack_dpotrf_seq_body(upper ? Uplo::Upper : Uplo::Lower, n, g.data(), g.ld(), info, 0, 0),
              0);
  } else {
    qel_lapack_dpotrf(upper ? 'u' : 'l', n, g.data(), g.ld(), info);
  }
  EXPECT_EQ(info, 0);
  const double r = test::factor_residual(upper, n, a, g.data(), g.ld());
  EXPECT_TRUE(test::residual_ok(r, 30.0)) << r;
  EXPECT_TRUE(opposite_untouched(upper, g));
}

TEST(PotrfSequential, FactorsThroughBlocksAndLeaves) {
  // 129: six blocks of 24 (the last of 9); 145: seven, the last one column wide, so the one
  // before it updates a single column; 460: blocks of 32; 1100: 128, each a leaf.
  const Threads threads(1);
  for (bool upper : {true, false})
    for (Int n : {20, 129, 145, 460, 1100}) {
      SCOPED_TRACE(testing::Message() << "upper " << upper << " n " << n);
      factor_and_check(Route::body, upper, n, test::spd(n, 3 + n));
    }
}

TEST(PotrfThreaded, FactorsOnTeamsOfEverySize) {
  // 13 threads outnumber the first tile row of n = 129 (tiles of 16, nt = 9): five start without
  // a task.
  for (int team : {1, 2, 3, 4, 8, 13})
    for (bool upper : {true, false})
      for (Int n : {127, 128, 129, 300, 1001}) {
        if (n == 1001 && team != 4 && team != 8) continue;
        const Threads threads(team);
        SCOPED_TRACE(testing::Message() << "team " << team << " upper " << upper << " n " << n);
        factor_and_check(Route::threaded, upper, n, test::spd(n, 17 + n));
      }
}

TEST(PotrfThreaded, InsideAParallelRegionRunsOnOneThread) {
  const Int n = 300;
  const std::vector<double> a = test::spd(n, 1);
  bool ok[2] = {false, false};
#pragma omp parallel num_threads(2)
  {
    const int t = omp_get_thread_num();
    std::vector<double> f = a;
    Int info = -1;
    qel_lapack_dpotrf(t == 0 ? 'U' : 'L', n, f.data(), n, info);
    ok[t] = info == 0 && test::residual_ok(test::factor_residual(t == 0, n, a, f.data(), n), 30.0);
  }
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
}

TEST(PotrfThreaded, ReportsTheFirstFailingColumn) {
  // With 4 threads n = 129 has tiles of 24: column 53 is local column 5 of the third tile.
  for (bool upper : {true, false})
    for (double bad : {-1.0, test::quiet_nan()})
      for (Int column : {3, 53, 400}) {
        const Threads threads(4);
        const Int n = column == 400 ? 600 : 129;
        std::vector<double> a = test::spd(n, 9);
        a[(column - 1) * (n + 1)] = bad;
        GuardedMatrix<double> g(n, n, n);
        load(g, upper, n, a);
        Int info = 0;
        qel_lapack_dpotrf(upper ? 'U' : 'L', n, g.data(), n, info);
        EXPECT_EQ(info, column) << upper << " " << bad;
        EXPECT_TRUE(opposite_untouched(upper, g));
        // The leading block of order info - 1 holds its factor.
        const Int k = column - 1;
        std::vector<double> lead(static_cast<std::size_t>(k * k));
        for (Int j = 0; j < k; ++j)
          for (Int i = 0; i < k; ++i) lead[i + j * k] = a[i + j * n];
        if (k > 0) {
          EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, k, lead, g.data(), n), 30.0));
        }
      }
}

TEST(PotrfThreaded, WithoutItsTableRunsTheSequentialBody) {
  const Threads threads(4);
  for (bool upper : {true, false}) {
    const Int n = 400;
    const std::vector<double> a = test::spd(n, 2);
    GuardedMatrix<double> g(n, n, n);
    load(g, upper, n, a);
    Int info = -1;
    {
      const test::HeapFailure fail(0);
      qel_lapack_dpotrf(upper ? 'U' : 'L', n, g.data(), n, info);
    }
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, n, a, g.data(), n), 30.0));
  }
}

TEST(PotrfThreaded, ChecksItsArguments) {
  struct Case {
    char uplo;
    Int n, lda, info;
  };
  double a[4] = {4, 0, 0, 4};
  for (const Case& c : {Case{'X', -1, 0, -1}, Case{'U', -1, 1, -2}, Case{'L', 2, 1, -4}, Case{'l', 0, 0, -4},
                        Case{'U', 0, 1, 0}}) {
    Int info = 7;
    testing::internal::CaptureStdout();
    qel_lapack_dpotrf(c.uplo, c.n, a, c.lda, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(out.find("DPOTRF") != std::string::npos, c.info != 0);
  }
  EXPECT_EQ(a[0], 4.0);
}

TEST(Posv, SolvesOrLeavesTheRightHandSides) {
  const Threads threads(4);
  for (bool upper : {true, false})
    for (Int n : {5, 200}) {
      const Int nrhs = 7;
      const std::vector<double> a = test::spd(n, 4);
      GuardedMatrix<double> g(n, n, n);
      load(g, upper, n, a);
      GuardedMatrix<double> b(n, nrhs, n + 1);
      b.fill_random(6);
      const std::vector<double> b0 = b.copy();
      Int info = -1;
      qel_lapack_dposv(upper ? 'U' : 'L', n, nrhs, g.data(), n, b.data(), b.ld(), info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(test::residual_ok(test::solve_residual(n, nrhs, a, b.data(), b0.data(), b.ld()), 30.0));
      EXPECT_TRUE(b.padding_intact());
      // Not positive definite at column 5: B keeps its input.
      std::vector<double> bad = a;
      bad[4 * (n + 1)] = -2.0;
      load(g, upper, n, bad);
      std::vector<double> bb = b0;
      qel_lapack_dposv(upper ? 'U' : 'L', n, nrhs, g.data(), n, bb.data(), b.ld(), info);
      EXPECT_EQ(info, 5);
      EXPECT_EQ(std::memcmp(bb.data(), b0.data(), bb.size() * sizeof(double)), 0);
    }
}

TEST(Posv, ChecksItsArgumentsInOrder) {
  struct Case {
    char uplo;
    Int n, nrhs, lda, ldb, info;
  };
  double a[4] = {4, 0, 0, 4}, b[2] = {1, 1};
  for (const Case& c : {Case{'Q', -1, -1, 0, 0, -1}, Case{'U', -1, -1, 1, 1, -2}, Case{'L', 2, -1, 2, 2, -3},
                        Case{'U', 2, 1, 1, 2, -5}, Case{'U', 0, 1, 1, 0, -7}}) {
    Int info = 3;
    testing::internal::CaptureStdout();
    qel_lapack_dposv(c.uplo, c.n, c.nrhs, a, c.lda, b, c.ldb, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DPOSV "), std::string::npos);
    EXPECT_EQ(info, c.info);
    info = 3;
    testing::internal::CaptureStdout();
    qel_lapack_dpotrs(c.uplo, c.n, c.nrhs, a, c.lda, b, c.ldb, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DPOTRS"), std::string::npos);
    EXPECT_EQ(info, c.info);
  }
  // nrhs = 0: A is still factored.
  Int info = -1;
  qel_lapack_dposv('U', 2, 0, a, 2, b, 2, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(a[0], 2.0);
}

TEST(Lauum, FormsTheProductOfTheTriangleWithItsTranspose) {
  for (bool upper : {true, false})
    for (Int n : {1, 30, 64, 65, 150}) {
      std::vector<double> t = test::spd(n, 8);  // any triangle will do
      GuardedMatrix<double> g(n, n, n);
      load(g, upper, n, t);
      Int info = -1;
      (n == 30 ? qel_lapack_dlauu2 : qel_lapack_dlauum)(upper ? 'U' : 'L', n, g.data(), n, info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(opposite_untouched(upper, g));
      long double worst = 0;
      for (Int j = 0; j < n; ++j)
        for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) {
          long double s = 0;
          for (Int k = 0; k < n; ++k) {
            // upper: (U*U^T)(i, j) = sum_k U(i, k) U(j, k); lower: (L^T*L)(i, j) = sum_k L(k, i) L(k, j).
            const bool in = upper ? (k >= i && k >= j) : (k >= i && k >= j);
            if (in)
              s += upper ? static_cast<long double>(t[i + k * n]) * t[j + k * n]
                         : static_cast<long double>(t[k + i * n]) * t[k + j * n];
          }
          worst = std::max(worst, std::fabs(s - g(i, j)));
        }
      EXPECT_LT(static_cast<double>(worst), 30.0 * n * test::eps * 4.0 * n) << upper << n;
    }
  // A bad triangle letter is reported and the matrix left as it was.
  double a[1] = {2.0};
  Int info = 0;
  testing::internal::CaptureStdout();
  qel_lapack_dlauum('X', 1, a, 1, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("DLAUUM"), std::string::npos);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(a[0], 2.0);
}

TEST(Potri, InvertsFromTheFactorOrStopsAtAZeroDiagonal) {
  for (bool upper : {true, false})
    for (Int n : {1, 40, 130}) {
      const std::vector<double> a = test::spd(n, 12);
      GuardedMatrix<double> g(n, n, n);
      load(g, upper, n, a);
      Int info = -1;
      qel_lapack_dpotrf(upper ? 'U' : 'L', n, g.data(), n, info);
      qel_lapack_dpotri(upper ? 'U' : 'L', n, g.data(), n, info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(opposite_untouched(upper, g));
      // ||A*X - I|| / (n*eps*||A||_1*max|X|), X read from its stored triangle.
      long double worst = 0, norm_a = 0, max_x = 0;
      for (Int j = 0; j < n; ++j) {
        long double col = 0;
        for (Int i = 0; i < n; ++i) {
          col += std::fabs(a[i + j * n]);
          const bool stored = upper ? i <= j : i >= j;
          max_x = std::max(max_x, std::fabs(static_cast<long double>(stored ? g(i, j) : g(j, i))));
          long double s = 0;
          for (Int k = 0; k < n; ++k) {
            const bool in = upper ? k <= j : k >= j;
            s += static_cast<long double>(a[i + k * n]) * (in ? g(k, j) : g(j, k));
          }
          worst = std::max(worst, std::fabs(s - (i == j ? 1.0L : 0.0L)));
        }
        norm_a = std::max(norm_a, col);
      }
      EXPECT_TRUE(test::residual_ok(static_cast<double>(worst / (n * test::eps * norm_a * max_x)), 30.0))
          << upper << n;
    }
  double f[9] = {2, 0, 0, 1, 3, 0, 1, 1, 0};  // an upper factor with U(3,3) = 0
  const double f0[9] = {2, 0, 0, 1, 3, 0, 1, 1, 0};
  Int info = 0;
  qel_lapack_dpotri('U', 3, f, 3, info);
  EXPECT_EQ(info, 3);
  EXPECT_EQ(std::memcmp(f, f0, sizeof f), 0);  // the factor stays as it was
  testing::internal::CaptureStdout();
  qel_lapack_dpotri('U', 3, f, 2, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("DPOTRI"), std::string::npos);
  EXPECT_EQ(info, -4);
}

}  // namespace
}  // namespace qel
