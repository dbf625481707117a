// The LU factorizations: sequential, recursive threaded and task-scheduled, and the interchanges.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lapack/base/pivot.h"
#include "lapack/linear/getrf.h"
#include "lu_check.h"
#include "service/threads.h"
#include "support/heap.h"

namespace qel {
namespace {

using test::lu_residual;
using test::random_matrix;

/// Sets the library's all-domain thread count for one test.
struct Threads {
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
};

using Factor = std::function<void(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info)>;

struct Method {
  const char* name;
  Factor factor;
};

const Method methods[] = {
    {"getf2",
     [](Int m, Int n, double* a, Int lda, Int* p, Int& info) { qel_lapack_dgetf2(m, n, a, lda, p, info); }},
    {"seq",
     [](Int m, Int n, double* a, Int lda, Int* p, Int& info) {
       info = 0;
       EXPECT_EQ(qel_lapack_dgetrf_seq(m, n, a, lda, p, info), 0);
     }},
    {"ib", [](Int m, Int n, double* a, Int lda, Int* p,
              Int& info) { EXPECT_EQ(qel_lapack_dgetrf_ib(m, n, a, lda, p, info, 0, 0), 0); }},
    {"front",
     [](Int m, Int n, double* a, Int lda, Int* p, Int& info) { qel_lapack_dgetrf(m, n, a, lda, p, info); }},
};

struct Shape {
  Int m, n, ld;
};

// Square, tall and wide; below and above every crossover and block width (20 x 300 is narrower
// than the threaded block: factored unblocked; 100 x 33 ends on a tall panel of one column,
// whose interchange reaches the columns on its left); odd leading dimensions.
const Shape shapes[] = {{1, 1, 1},       {5, 3, 7},       {3, 5, 3},       {17, 17, 17},    {64, 64, 65},
                        {65, 65, 65},    {129, 129, 131}, {200, 200, 201}, {300, 120, 301}, {100, 33, 101},
                        {150, 300, 151}, {40, 300, 41},   {20, 300, 20},   {333, 333, 333}, {520, 700, 521}};

void expect_factors(const Method& method, const Shape& s, unsigned seed) {
  const auto a = random_matrix(s.m, s.n, s.ld, seed);
  auto lu = a;
  const Int k = std::min(s.m, s.n);
  std::vector<Int> ipiv(static_cast<std::size_t>(k) + 1, -99);
  Int info = -77;
  method.factor(s.m, s.n, lu.data(), s.ld, ipiv.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[k], -99) << "a pivot beyond min(m, n) was written";
  const double r = lu_residual(s.m, s.n, a, lu, s.ld, ipiv);
  EXPECT_TRUE(test::residual_ok(r, 30.0)) << "residual " << r;
  // Padding rows stay as they were.
  for (Int j = 0; j < s.n; ++j)
    for (Int i = s.m; i < s.ld; ++i) ASSERT_EQ(lu[i + j * s.ld], a[i + j * s.ld]);
}

TEST(Getrf, EveryMethodFactorsEveryShape) {
  // Three threads divide neither of the recursive threaded LU's block widths (32, 128): its last
  // slice of the late interchanges is the wider one.
  for (const int t : {1, 2, 3, 4, 8}) {
    const Threads threads(t);
    for (const Method& method : methods)
      for (const Shape& s : shapes) {
        SCOPED_TRACE(std::string(method.name) + " " + std::to_string(s.m) + "x" + std::to_string(s.n) +
                     " on " + std::to_string(t) + " threads");
        expect_factors(method, s, static_cast<unsigned>(s.m * 31 + s.n));
      }
  }
}

TEST(Getrf, RecursiveThreadedOnAWideMatrix) {
  // With 8 threads the front hands n > 2800 to the recursive threaded LU.
  const Threads threads(8);
  const Shape s{300, 2801, 300};
  expect_factors(methods[3], s, 5);
  expect_factors(methods[2], s, 6);
}

TEST(Getrf, TaskTableOnLargerSquareAndTallMatrices) {
  const Threads threads(8);
  for (const Shape& s : {Shape{1000, 1000, 1001}, Shape{1400, 600, 1400}}) {
    SCOPED_TRACE(std::to_string(s.m) + "x" + std::to_string(s.n));
    expect_factors(methods[3], s, 7);
  }
}

TEST(Getrf, FirstZeroPivotColumnOnEveryPath) {
  // Exactly zero columns stay zero under the elimination: the first one is info.
  for (const int t : {1, 4}) {
    const Threads threads(t);
    for (const Method& method : methods)
      for (const Shape& s : {Shape{200, 200, 200}, Shape{150, 300, 150}, Shape{300, 120, 300}}) {
        SCOPED_TRACE(std::string(method.name) + " " + std::to_string(s.m) + "x" + std::to_string(s.n));
        auto a = random_matrix(s.m, s.n, s.ld, 11);
        for (const Int zero : {Int{90}, Int{30}, Int{110}})
          for (Int i = 0; i < s.m; ++i) a[i + (zero - 1) * s.ld] = 0.0;
        std::vector<Int> ipiv(static_cast<std::size_t>(std::min(s.m, s.n)));
        Int info = -1;
        method.factor(s.m, s.n, a.data(), s.ld, ipiv.data(), info);
        EXPECT_EQ(info, 30);
        EXPECT_TRUE(std::isfinite(a[(s.m - 1) + (s.n - 1) * s.ld])) << "later columns are still factored";
      }
  }
}

TEST(Getrf, NanPivotCountsAsZeroAndIsNeitherSwappedNorScaled) {
  // Column 1 is all NaN, column 2 is 1, 4. Whatever row the search names, the NaN pivot sets
  // info = 1 and no row moves: A(1, 2) keeps its 1.
  const double nan = std::nan("");
  std::vector<double> a{nan, nan, 1.0, 4.0};
  std::vector<Int> ipiv(2);
  Int info = -1;
  qel_lapack_dgetf2(2, 2, a.data(), 2, ipiv.data(), info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(a[2], 1.0);
}

TEST(Getrf, EmptyAndBadArguments) {
  Int info = 5, ipiv = -3;
  qel_lapack_dgetrf(0, 4, nullptr, 1, &ipiv, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv, -3);
  testing::internal::CaptureStdout();
  struct Bad {
    Int m, n, lda, info;
  };
  for (const Bad& b : {Bad{-1, 3, 3, -1}, Bad{3, -1, 3, -2}, Bad{3, 3, 2, -4}, Bad{0, 0, 0, -4}}) {
    qel_lapack_dgetrf(b.m, b.n, nullptr, b.lda, nullptr, info);
    EXPECT_EQ(info, b.info);
    qel_lapack_dgetrf_ib(b.m, b.n, nullptr, b.lda, nullptr, info, 0, 0);
    EXPECT_EQ(info, b.info);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 4 was incorrect on entry to DGETRF"), std::string::npos);
}

TEST(Getrf, WithoutTheTableTheRecursiveLuFactors) {
  const Threads threads(4);
  const Shape s{400, 400, 401};
  test::HeapFailure fail(0);
  expect_factors(methods[3], s, 13);
}

TEST(Getrf, FewerThreadsGrantedThanAsked) {
  // Inside a region of the caller, the LU's own regions get one thread unless nesting is on; with
  // dynamic mode off the library still asks for four.
  const Threads threads(4);
  const int saved = omp_get_max_active_levels();
  omp_set_max_active_levels(1);
  for (const Shape& s : {Shape{200, 200, 200}, Shape{40, 300, 40}}) {
    SCOPED_TRACE(std::to_string(s.m) + "x" + std::to_string(s.n));
#pragma omp parallel num_threads(2)
    {
#pragma omp single
      expect_factors(methods[3], s, 17);
    }
  }
  omp_set_max_active_levels(saved);
}

/// ||P*A - L*U||_1 / (min(m, n) * eps * ||A||_1) for complex factors.
double complex_lu_residual(Int m, Int n, const std::vector<zcomplex>& a, const std::vector<zcomplex>& lu,
                           const std::vector<Int>& ipiv) {
  const Int k = std::min(m, n);
  std::vector<zcomplex> pa(a);
  for (Int i = 0; i < k; ++i)
    for (Int j = 0; j < n; ++j) std::swap(pa[i + j * m], pa[ipiv[i] - 1 + j * m]);
  long double worst = 0, anorm = 0;
  for (Int j = 0; j < n; ++j) {
    long double col = 0, acol = 0;
    for (Int i = 0; i < m; ++i) {
      test::lcomplex s;
      for (Int q = 0; q <= std::min({i, j, k - 1}); ++q) {
        const test::lcomplex l = q == i ? test::lcomplex{1, 0} : test::widen(lu[i + q * m]);
        s = s + l * test::widen(lu[q + j * m]);
      }
      col += test::abs_diff(pa[i + j * m], s);
      acol += test::abs_wide(test::widen(a[i + j * m]));
    }
    worst = std::max(worst, col);
    anorm = std::max(anorm, acol);
  }
  return static_cast<double>(worst / (static_cast<long double>(std::max<Int>(k, 1)) * test::eps * anorm));
}

TEST(Zgetf2, FactorsTallAndWideMatrices) {
  for (const auto& [m, n] : {std::pair<Int, Int>{30, 20}, {20, 30}, {1, 4}, {25, 25}}) {
    SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(n));
    const auto re = random_matrix(m, n, m, 71), im = random_matrix(m, n, m, 72);
    std::vector<zcomplex> a(static_cast<std::size_t>(m * n));
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = {re[i], im[i]};
    auto lu = a;
    std::vector<Int> ipiv(static_cast<std::size_t>(std::min(m, n)));
    Int info = -1;
    qel_lapack_zgetf2(m, n, lu.data(), m, ipiv.data(), info);
    EXPECT_EQ(info, 0);
    const double r = complex_lu_residual(m, n, a, lu, ipiv);
    EXPECT_TRUE(test::residual_ok(r, 30.0)) << "residual " << r;
  }
}

TEST(Zgetf2, ZeroPivotNeedsBothPartsZeroOrNan) {
  const double nan = std::nan("");
  struct Case {
    zcomplex pivot;
    Int info;
  };
  for (const Case& c : {Case{{0.0, nan}, 1}, Case{{nan, nan}, 1}, Case{{0.0, 0.0}, 1}, Case{{nan, 1.0}, 0}}) {
    // One row: the search can only name p.
    std::vector<zcomplex> a{c.pivot, {1.0, 0.0}};
    std::vector<Int> ipiv(1);
    Int info = -1;
    qel_lapack_zgetf2(1, 2, a.data(), 1, ipiv.data(), info);
    EXPECT_EQ(info, c.info) << c.pivot.re << " " << c.pivot.im;
  }
}

TEST(Zgetf2, TinyPivotDividesWithoutOverflow) {
  // |p| = 5e-309 lies below the safe minimum: 1/p overflows, so each entry is divided directly.
  const zcomplex p{3e-309, 4e-309};
  std::vector<zcomplex> a{p, {1e-309, 0.0}};
  std::vector<Int> ipiv(1);
  Int info = -1;
  qel_lapack_zgetf2(2, 1, a.data(), 2, ipiv.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(a[1].re, 0.12, 1e-15);  // 1e-309 / (3e-309 + 4e-309 i) = 0.12 - 0.16 i
  EXPECT_NEAR(a[1].im, -0.16, 1e-15);
}

// Below a pivot under the safe minimum 2^-1022 (a complex one: of modulus under it) the
// multipliers are quotients, each rounded once; from there on they are products with the rounded
// reciprocal. Pivots of both signs at 0.75 and 1.5 times that bound, and complex ones on both axes
// and off them (moduli 0.625 and 1.06 times it); the subnormal candidates below each are smaller in
// the search's measure, so that column 1 keeps its row and its multipliers follow from the input.
TEST(Getf2, PivotsNearTheSafeMinimumDivideOnlyBelowIt) {
  const double below = 0x1.8p-1023, above = 0x1.8p-1022;
  struct Pivot {
    double re, im;
    bool divides;
  };
  const Pivot pivots[] = {{below, 0.0, true},
                          {-below, 0.0, true},
                          {above, 0.0, false},
                          {-above, 0.0, false},
                          {0.0, below, true},
                          {0.0, -above, false},
                          {0x1.8p-1024, -0x1p-1023, true},
                          {-below, below, false}};
  const Int m = 9;
  std::mt19937_64 gen(3);
  std::uniform_int_distribution<std::int64_t> part(-(std::int64_t{7} << 47), std::int64_t{7} << 47);
  const auto sub = [&] { return std::ldexp(static_cast<double>(part(gen)), -1074); };
  // The multipliers of a factored m x 1 matrix against the model of the way its pivot picks.
  const auto expect_column = [&](const auto pivot, const auto& candidates, const auto& lu, bool divides) {
    int differ = 0;
    for (Int i = 1; i < m; ++i) {
      const auto divided = test::quotient(candidates[i], pivot),
                 multiplied = candidates[i] * reciprocal_by_quotients(pivot);
      differ += !test::bitwise_equal(divided, multiplied);
      EXPECT_TRUE(test::bitwise_equal(lu[i], divides ? divided : multiplied)) << "row " << i + 1;
    }
    EXPECT_GT(differ, 0);  // the two ways are told apart
  };
  for (const Pivot& p : pivots) {
    SCOPED_TRACE("pivot " + std::to_string(p.re / 0x1p-1022) + " + " + std::to_string(p.im / 0x1p-1022) +
                 " i times 2^-1022");
    std::vector<zcomplex> z(m);
    z[0] = {p.re, p.im};
    for (Int i = 1; i < m; ++i) z[i] = {sub(), sub()};
    std::vector<Int> ipiv(1);
    Int info = -1;
    auto zlu = z;
    qel_lapack_zgetf2(m, 1, zlu.data(), m, ipiv.data(), info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ipiv[0], 1);
    expect_column(z[0], z, zlu, p.divides);
    if (p.im != 0.0) continue;
    std::vector<double> a(m);
    for (Int i = 0; i < m; ++i) a[i] = z[i].re;
    for (const Method& method : methods) {
      SCOPED_TRACE(method.name);
      auto lu = a;
      method.factor(m, 1, lu.data(), m, ipiv.data(), info);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(ipiv[0], 1);
      expect_column(a[0], a, lu, p.divides);
    }
  }
}

// Interchanges: a scalar model of the sequence, applied to row labels.
std::vector<double> model_swaps(std::vector<double> a, Int rows, Int n, Int k1, Int k2,
                                const std::vector<Int>& ipiv, Int incx) {
  for (Int j = 0; j < n; ++j) {
    if (incx > 0) {
      for (Int i = k1, ix = k1; i <= k2; ++i, ix += incx)
        std::swap(a[i - 1 + j * rows], a[ipiv[ix - 1] - 1 + j * rows]);
    } else {
      for (Int i = k2, ix = 1 + (k2 - 1) * -incx; i >= k1; --i, ix += incx)
        std::swap(a[i - 1 + j * rows], a[ipiv[ix - 1] - 1 + j * rows]);
    }
  }
  return a;
}

TEST(Laswp, FollowsTheSequenceInBothDirections) {
  const Int rows = 11, n = 3;
  std::vector<double> a(rows * n);
  for (Int i = 0; i < rows * n; ++i) a[i] = static_cast<double>(i);
  // Pivots for rows 2..10 (nine interchanges: two steps of four and one single), some repeated.
  const std::vector<Int> ipiv{1, 5, 3, 9, 5, 11, 7, 7, 10, 11, 11, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11};
  struct Case {
    Int k1, k2, incx;
  };
  for (const Case c : {Case{2, 10, 1}, Case{2, 10, -1}, Case{1, 11, 2}, Case{3, 7, -2}, Case{4, 4, 1}}) {
    SCOPED_TRACE(std::to_string(c.k1) + ".." + std::to_string(c.k2) + " by " + std::to_string(c.incx));
    auto got = a;
    qel_lapack_dlaswp(n, got.data(), rows, c.k1, c.k2, ipiv.data(), c.incx);
    EXPECT_EQ(got, model_swaps(a, rows, n, c.k1, c.k2, ipiv, c.incx));
    std::vector<zcomplex> z(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) z[i] = {a[i], -a[i]};
    qel_lapack_zlaswp(n, z.data(), rows, c.k1, c.k2, ipiv.data(), c.incx);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(z[i], (zcomplex{got[i], -got[i]}));
  }
  // Undoing in reverse restores; incx = 0 or k2 < k1 does nothing.
  auto round = a;
  qel_lapack_dlaswp(n, round.data(), rows, 1, 11, ipiv.data(), 1);
  qel_lapack_dlaswp(n, round.data(), rows, 1, 11, ipiv.data(), -1);
  EXPECT_EQ(round, a);
  qel_lapack_dlaswp(n, round.data(), rows, 1, 11, ipiv.data(), 0);
  qel_lapack_dlaswp(n, round.data(), rows, 5, 4, ipiv.data(), 1);
  EXPECT_EQ(round, a);
}

TEST(Laswp, ComplexGroupsOfSixteenColumnsCoverEveryColumn) {
  const Int rows = 4, n = 37;
  std::vector<zcomplex> z(rows * n);
  for (Int i = 0; i < rows * n; ++i) z[i] = {static_cast<double>(i), 1.0};
  const std::vector<Int> ipiv{4, 3, 3, 4};
  qel_lapack_zlaswp(n, z.data(), rows, 1, 4, ipiv.data(), 1);
  for (Int j = 0; j < n; ++j) {
    // Rows (1, 2, 3, 4) become (4, 3, 2, 1) after 1<->4 and 2<->3.
    EXPECT_EQ(z[0 + j * rows].re, static_cast<double>(3 + j * rows));
    EXPECT_EQ(z[1 + j * rows].re, static_cast<double>(2 + j * rows));
  }
}

}  // namespace
}  // namespace qel
