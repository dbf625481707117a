// The complex LU family: the factorizations on every path, the solve and driver, the inverse from
// the factors and the triangular inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lapack/linear/getrf.h"
#include "lapack/linear/getri.h"
#include "lapack/linear/getrs.h"
#include "lapack/linear/trtri.h"
#include "support/heap.h"
#include "zcheck.h"

namespace qel {
namespace {

using test::Threads;
using test::zvec;

using Factor = std::function<void(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info)>;

// Runs the complex LU factorizations, solves and inverses on random matrices and judges most
// results by a residual scaled to pass under 30. The factorization tests reach the routines
// through a table of adapters with one common signature, so the same shapes and checks run on
// every path. Outputs are preset to values a correct call must replace or must leave alone, which
// exposes both missing and stray writes. Where two paths must agree exactly, or an input must
// survive, the bytes are compared instead. Error cases also capture stdout and look for the
// routine's name in the report.
struct Method {
  const char* name;
  // Calls the routine under test. Extra arguments and return codes are dealt with inside each
  // adapter, so callers look only at the factors, ipiv and info.
  Factor factor;
};

// The order matters: TaskTableOnLargerMatrices takes the front as methods[4], so an entry added
// before it would silently change what that test runs.
const Method methods[] = {
    {"getf2",
     [](Int m, Int n, zcomplex* a, Int lda, Int* p, Int& info) { qel_lapack_zgetf2(m, n, a, lda, p, info); }},
    {"seq",
     [](Int m, Int n, zcomplex* a, Int lda, Int* p, Int& info) {
       // expect_factors passes info as -77. This adapter clears it first, while getf2, ib and the
       // front receive the -77 as it is and have to replace it themselves.
       info = 0;
       EXPECT_EQ(qel_lapack_zgetrf_seq(m, n, a, lda, p, info), 0);
     }},
    {"ib", [](Int m, Int n, zcomplex* a, Int lda, Int* p,
              Int& info) { EXPECT_EQ(qel_lapack_zgetrf_ib(m, n, a, lda, p, info, 0, 0), 0); }},
    // Three slots, whatever team the regions get.
    {"ib_omp",
     [](Int m, Int n, zcomplex* a, Int lda, Int* p, Int& info) {
       // Cleared before the call as for seq, so info is 0 on entry here too.
       info = 0;
       EXPECT_EQ(qel_lapack_zgetrf_ib_omp(3, m, n, a, lda, p, info, 0, 0), 0);
     }},
    {"front",
     [](Int m, Int n, zcomplex* a, Int lda, Int* p, Int& info) { qel_lapack_zgetrf(m, n, a, lda, p, info); }},
};

struct Shape {
  // ld must be at least m; where it is larger, rows m to ld - 1 of each column are padding that
  // expect_factors compares afterwards.
  Int m, n, ld;
};

// Square, tall and wide, on both sides of the block widths of both tables (8, 16, 32, 64, 128)
// and of the crossover 64 of the front; odd leading dimensions.
const Shape shapes[] = {{1, 1, 1},       {5, 3, 7},     {3, 5, 3},      {9, 9, 9},       {16, 16, 16},
                        {17, 17, 19},    {33, 40, 33},  {65, 65, 67},   {129, 129, 131}, {200, 120, 201},
                        {120, 200, 121}, {40, 300, 41}, {300, 41, 300}, {260, 260, 260}};

// Factors a copy and keeps the original, since the residual needs both. The sentinels in ipiv and
// info and the padding catch writes that a residual alone would not show.
void expect_factors(const Method& method, const Shape& s, unsigned seed) {
  const zvec a = test::zrandom(s.m, s.n, s.ld, seed);
  zvec lu = a;
  const Int k = std::min(s.m, s.n);
  // One slot more than the min(m, n) pivots: for 5x3 the routine may fill ipiv[0] to ipiv[2], and
  // ipiv[3] must still be -99.
  std::vector<Int> ipiv(static_cast<std::size_t>(k) + 1, -99);
  Int info = -77;
  method.factor(s.m, s.n, lu.data(), s.ld, ipiv.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[k], -99) << "a pivot beyond min(m, n) was written";
  const double r = test::zlu_residual(s.m, s.n, a, lu, s.ld, ipiv);
  EXPECT_TRUE(test::residual_ok(r, 30.0)) << "residual " << r;
  // For 5x3 with ld 7 this visits rows 5 and 6 (from 0) of the three columns.
  for (Int j = 0; j < s.n; ++j)
    for (Int i = s.m; i < s.ld; ++i) ASSERT_TRUE(lu[i + j * s.ld] == a[i + j * s.ld]) << "padding written";
}

TEST(ZGetrf, EveryMethodFactorsEveryShape) {
  for (const int t : {1, 2, 4, 8}) {
    const Threads threads(t);
    for (const Method& method : methods)
      for (const Shape& s : shapes) {
        SCOPED_TRACE(std::string(method.name) + " " + std::to_string(s.m) + "x" + std::to_string(s.n) +
                     " on " + std::to_string(t) + " threads");
        // The seed depends on the shape alone, so each method and thread count factors the same
        // matrix: 5x3 gives 5 * 31 + 3 = 158. A failure on one path can be compared directly with
        // the others.
        expect_factors(method, s, static_cast<unsigned>(s.m * 31 + s.n));
      }
  }
}

TEST(ZGetrf, TaskTableOnLargerMatrices) {
  // With 5 to 8 threads the block width is 16 below order 1500: many panels and owned runs.
  for (const int t : {3, 6, 8}) {
    const Threads threads(t);
    for (const Shape& s : {Shape{520, 520, 521}, Shape{700, 300, 700}, Shape{300, 700, 300}}) {
      SCOPED_TRACE(std::to_string(s.m) + "x" + std::to_string(s.n) + " on " + std::to_string(t));
      // methods[4] is the front, the entry that calls qel_lapack_zgetrf.
      expect_factors(methods[4], s, 7);
    }
  }
  // The tasks choose the pivots of the sequential factorization: in exact arithmetic the same, and
  // a random matrix has no near ties.
  const Shape s{520, 520, 520};
  const zvec a = test::zrandom(s.m, s.n, s.ld, 17);
  zvec x = a, y = a;
  std::vector<Int> px(520), py(520);
  // ix starts at -1 so that the front has to write the 0 checked below; iy starts at 0, as in the
  // seq adapter.
  Int ix = -1, iy = 0;
  {
    // The block ends the eight-thread setting before the sequential run that follows.
    const Threads threads(8);
    qel_lapack_zgetrf(s.m, s.n, x.data(), s.ld, px.data(), ix);
  }
  qel_lapack_zgetrf_seq(s.m, s.n, y.data(), s.ld, py.data(), iy);
  EXPECT_EQ(ix, 0);
  // Only the pivots are compared, not the factors: the two paths may round differently in the
  // entries and still choose the same rows.
  EXPECT_EQ(px, py);
}

TEST(ZGetrf, OneThreadAndSmallOrdersAreTheSequentialFactorization) {
  for (const Shape& s : {Shape{64, 64, 64}, Shape{300, 200, 300}}) {
    // Each shape tests one reason for going sequential. The 64x64 matrix has four threads but is
    // small; the 300x200 one is large but has a single thread.
    const Threads threads(s.n <= 64 ? 4 : 1);
    const zvec a = test::zrandom(s.m, s.n, s.ld, 3);
    zvec x = a, y = a;
    // n pivots are enough because both shapes have m >= n. py copies px only for its length.
    std::vector<Int> px(static_cast<std::size_t>(s.n)), py(px);
    Int ix = -1, iy = 0;
    qel_lapack_zgetrf(s.m, s.n, x.data(), s.ld, px.data(), ix);
    EXPECT_EQ(qel_lapack_zgetrf_seq(s.m, s.n, y.data(), s.ld, py.data(), iy), 0);
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(px, py);
    // Equality of bytes, not closeness: the front must perform the same operations in the same
    // order as the sequential routine here.
    EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(zcomplex)), 0);
  }
}

TEST(ZGetrf, WithoutAnyMemoryStillFactors) {
  // No task table: the recursive threaded factorization, whose multiplies go without memory too.
  const Threads threads(4);
  const Shape s{300, 300, 300};
  const zvec a = test::zrandom(s.m, s.n, s.ld, 9);
  zvec x = a;
  std::vector<Int> ipiv(300);
  Int info = -1;
  {
    // The failure is confined to this block. The matrix, its copy and ipiv are allocated before
    // it, and the residual is computed after it, so only the factorization goes without memory.
    const test::HeapFailure fail(0);
    qel_lapack_zgetrf(s.m, s.n, x.data(), s.ld, ipiv.data(), info);
  }
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(test::zlu_residual(s.m, s.n, a, x, s.ld, ipiv), 30.0));
}

TEST(ZGetrf, FirstZeroPivotColumnOnEveryPath) {
  // Exactly zero columns stay zero under the elimination: the first one is info.
  for (const int t : {1, 4}) {
    const Threads threads(t);
    for (const Method& method : methods)
      for (const Shape& s : {Shape{200, 200, 200}, Shape{150, 300, 150}, Shape{300, 120, 300}}) {
        SCOPED_TRACE(std::string(method.name) + " " + std::to_string(s.m) + "x" + std::to_string(s.n));
        zvec a = test::zrandom(s.m, s.n, s.ld, 11);
        // Columns are counted from 1, hence zero - 1. The smallest, 30, is neither first nor last
        // in the list, and all three lie within min(m, n), which is at least 120 here, so info
        // must be 30 for each shape.
        for (const Int zero : {Int{90}, Int{30}, Int{110}})
          for (Int i = 0; i < s.m; ++i) a[i + (zero - 1) * s.ld] = {};
        std::vector<Int> ipiv(static_cast<std::size_t>(std::min(s.m, s.n)));
        Int info = -1;
        method.factor(s.m, s.n, a.data(), s.ld, ipiv.data(), info);
        EXPECT_EQ(info, 30);
        // The last entry depends on the elimination steps after column 30. Dividing by the zero
        // pivot would have made NaN or infinite multipliers and spread them to this corner.
        const zcomplex last = a[(s.m - 1) + (s.n - 1) * s.ld];
        EXPECT_TRUE(std::isfinite(last.re) && std::isfinite(last.im)) << "later columns are still factored";
      }
  }
}

TEST(ZGetf2, APivotIsZeroOnlyWhenBothPartsAreZeroOrNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    zcomplex pivot;
    Int info;
  };
  // For (0, 1e-300) the square underflows to zero, so a zero test on re^2 + im^2 would wrongly
  // report it; the expected info of 0 demands a test on the parts. A NaN beside a zero counts as a
  // zero pivot and gives info 1.
  for (const Case& c : {Case{{0.0, 0.0}, 1}, Case{{nan, 0.0}, 1}, Case{{0.0, nan}, 1}, Case{{0.0, 1e-300}, 0},
                        Case{{1e300, -1e300}, 0}}) {
    // The second candidate has the same measure, so the first is the pivot.
    zcomplex a[2] = {c.pivot, c.pivot.re == 1e300 ? zcomplex{1e300, 1e300} : c.pivot};
    Int ipiv = 0, info = -1;
    qel_lapack_zgetf2(2, 1, a, 2, &ipiv, info);
    EXPECT_EQ(info, c.info) << c.pivot.re << " " << c.pivot.im;
    // Only the 1e300 case has two different candidates, so only there do the chosen row and the
    // multiplier tell anything.
    if (c.info == 0 && c.pivot.re == 1e300) {
      // The multiplier (1+i)/(1-i) = i, with no overflow in re^2 + im^2.
      EXPECT_EQ(ipiv, 1);
      EXPECT_NEAR(a[1].re, 0.0, 1e-15);
      EXPECT_NEAR(a[1].im, 1.0, 1e-15);
    }
  }
}

TEST(ZGetrs, SolvesWithEachTransposeOption) {
  const Threads threads(4);
  for (const Int n : {1, 40, 150})
    for (const Int nrhs : {1, 5}) {
      const zvec a = test::zrandom(n, n, n, 21);
      zvec lu = a;
      std::vector<Int> ipiv(static_cast<std::size_t>(n));
      Int info = -1;
      qel_lapack_zgetrf(n, n, lu.data(), n, ipiv.data(), info);
      ASSERT_EQ(info, 0);
      // The right-hand sides have leading dimension n + 1 while the matrix has n, so a routine
      // that mixes up the two strides gives a wrong solution.
      const zvec b = test::zrandom(n, nrhs, n + 1, 22);
      zvec t_result;
      // The transpose must come before the conjugate transpose, because the 'C' pass compares its
      // solution with the t_result saved by the 't' pass. The lower-case letter also checks that
      // case is ignored.
      for (const char trans : {'N', 't', 'C'}) {
        SCOPED_TRACE(std::string(1, trans) + " n=" + std::to_string(n) + " nrhs=" + std::to_string(nrhs));
        zvec x = b;
        qel_lapack_zgetrs(trans, n, nrhs, lu.data(), n, ipiv.data(), x.data(), n + 1, info);
        EXPECT_EQ(info, 0);
        // Folded to upper case so that the residual and the comparisons below deal with one
        // spelling.
        const char op = static_cast<char>(upper(trans));
        EXPECT_TRUE(test::residual_ok(
            test::zsolve_residual(op, n, nrhs, a.data(), n, x.data(), b.data(), n + 1), 30.0));
        if (op == 'T') t_result = x;
        if (op == 'C' && n > 1) {
          EXPECT_NE(std::memcmp(x.data(), t_result.data(), x.size() * sizeof(zcomplex)), 0)
              << "the conjugate transpose is not the transpose";
        }
      }
    }
}

TEST(ZGesv, SolvesOrLeavesTheRightHandSides) {
  const Threads threads(4);
  for (const Int n : {3, 130}) {
    const Int nrhs = 4;
    const zvec a = test::zrandom(n, n, n, 31);
    const zvec b = test::zrandom(n, nrhs, n, 32);
    zvec lu = a, x = b;
    std::vector<Int> ipiv(static_cast<std::size_t>(n));
    Int info = -1;
    qel_lapack_zgesv(n, nrhs, lu.data(), n, ipiv.data(), x.data(), n, info);
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(
        test::residual_ok(test::zsolve_residual('N', n, nrhs, a.data(), n, x.data(), b.data(), n), 30.0));
    // A zero column 2: A factored, info 2, B untouched.
    zvec sing = a;
    // Column 2 starts at offset n in column-major storage, so the loop clears sing[n] to sing[2n -
    // 1].
    for (Int i = 0; i < n; ++i) sing[i + n] = {};
    // x holds the first solution by now; it is reset to b so that the comparison below can show
    // that the singular call left it alone.
    x = b;
    qel_lapack_zgesv(n, nrhs, sing.data(), n, ipiv.data(), x.data(), n, info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(std::memcmp(x.data(), b.data(), x.size() * sizeof(zcomplex)), 0);
  }
}

TEST(ZGetrsAndGesv, CheckTheirArgumentsInOrder) {
  struct Case {
    const char* name;
    // Minus the position of the first bad argument, as in -5 for lda of zgetrs.
    Int info;
    std::function<void(Int&)> call;
  };
  zcomplex a[4] = {}, b[4] = {};
  Int ipiv[2] = {1, 2};
  // The names are as they appear in the printed report, with ZGESV padded to six characters. The
  // zgetrs case with nrhs = 0 still expects -8, so arguments are checked before any early return
  // for an empty problem. The lower-case 'c' and 'n' must be accepted, or those cases would report
  // -1.
  const Case cases[] = {
      {"ZGETRS", -1, [&](Int& i) { qel_lapack_zgetrs('X', 2, 1, a, 2, ipiv, b, 2, i); }},
      {"ZGETRS", -2, [&](Int& i) { qel_lapack_zgetrs('N', -1, 1, a, 2, ipiv, b, 2, i); }},
      {"ZGETRS", -3, [&](Int& i) { qel_lapack_zgetrs('c', 2, -1, a, 2, ipiv, b, 2, i); }},
      {"ZGETRS", -5, [&](Int& i) { qel_lapack_zgetrs('T', 2, 1, a, 1, ipiv, b, 2, i); }},
      {"ZGETRS", -8, [&](Int& i) { qel_lapack_zgetrs('n', 2, 0, a, 2, ipiv, b, 1, i); }},
      {"ZGESV ", -1, [&](Int& i) { qel_lapack_zgesv(-1, 1, a, 1, ipiv, b, 1, i); }},
      {"ZGESV ", -2, [&](Int& i) { qel_lapack_zgesv(2, -1, a, 2, ipiv, b, 2, i); }},
      {"ZGESV ", -4, [&](Int& i) { qel_lapack_zgesv(2, 1, a, 1, ipiv, b, 2, i); }},
      {"ZGESV ", -7, [&](Int& i) { qel_lapack_zgesv(2, 1, a, 2, ipiv, b, 1, i); }},
      {"ZGETRF", -1, [&](Int& i) { qel_lapack_zgetrf(-1, 1, a, 1, ipiv, i); }},
      {"ZGETRF", -2, [&](Int& i) { qel_lapack_zgetrf(1, -1, a, 1, ipiv, i); }},
      {"ZGETRF", -4, [&](Int& i) { qel_lapack_zgetrf(2, 1, a, 1, ipiv, i); }},
      {"ZGETRF", -1, [&](Int& i) { EXPECT_EQ(qel_lapack_zgetrf_ib(-1, 1, a, 1, ipiv, i, 0, 0), 0); }},
      {"ZGETRF", -2, [&](Int& i) { EXPECT_EQ(qel_lapack_zgetrf_ib(1, -1, a, 1, ipiv, i, 0, 0), 0); }},
      {"ZGETRF", -4, [&](Int& i) { EXPECT_EQ(qel_lapack_zgetrf_ib(2, 1, a, 1, ipiv, i, 0, 0), 0); }},
  };
  for (const Case& c : cases) {
    // Preset to a value no case expects, so info must be written by the call.
    Int info = 5;
    testing::internal::CaptureStdout();
    c.call(info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.name), std::string::npos) << c.name << c.info;
    EXPECT_EQ(info, c.info) << c.name;
  }
  // The cases share a, b and ipiv; a refused call must not have touched them.
  EXPECT_TRUE(a[0] == zcomplex{});
  EXPECT_EQ(ipiv[0], 1);
}

/// Factors a random n x n matrix, then inverts it with lwork entries of workspace.
void expect_inverse(Int n, Int lwork) {
  const zvec a = test::zrandom(n, n, n, 41);
  zvec x = a;
  std::vector<Int> ipiv(static_cast<std::size_t>(n));
  Int info = -1;
  qel_lapack_zgetrf(n, n, x.data(), n, ipiv.data(), info);
  // A fatal assertion leaves only this helper, not the calling test, which goes on with its next
  // size.
  ASSERT_EQ(info, 0);
  // The buffer holds just the lwork entries the routine is told about, not the amount it would
  // prefer.
  zvec work(static_cast<std::size_t>(std::max<Int>(1, lwork)));
  qel_lapack_zgetri(n, x.data(), n, ipiv.data(), work.data(), lwork, info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(test::zinverse_residual(n, a.data(), n, x.data(), n), 30.0));
}

TEST(ZGetri, InvertsBlockedNarrowedAndUnblocked) {
  const Threads threads(4);
  // The query's block size is 64: n*64 runs blocked, n*10 narrows the blocks, n unblocked; 65
  // leaves one column right of the first block of 64.
  for (const Int n : {1, 30, 65, 150}) {
    SCOPED_TRACE(n);
    expect_inverse(n, n * 64);
    // Ten columns of workspace per row count: for n = 150, lwork is 1500 against 9600 in the
    // blocked call and 150 in the unblocked one.
    expect_inverse(n, n * 10);
    expect_inverse(n, n);
  }
}

TEST(ZGetri, AnswersTheQueryAndStopsAtAZeroDiagonal) {
  // Filled with -1 so that the answer to the query cannot be there beforehand.
  zvec work(4, zcomplex{-1.0, -1.0});
  Int ipiv[3] = {1, 2, 3}, info = -1;
  zvec a{{2, 0}, {0, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {3, -1}};  // U(2,2) = 0
  const zvec a0 = a;
  // lwork = -1 asks for the best size, 3 * 64 = 192 in work[0]. The zero diagonal does not matter
  // yet: the query returns info 0 without judging the matrix.
  qel_lapack_zgetri(3, a.data(), 3, ipiv, work.data(), -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(work[0] == (zcomplex{3.0 * 64, 0.0}));
  qel_lapack_zgetri(3, a.data(), 3, ipiv, work.data(), 3, info);
  EXPECT_EQ(info, 2);
  // The matrix must come back byte for byte, so the diagonal has to be searched before anything is
  // overwritten.
  EXPECT_EQ(std::memcmp(a.data(), a0.data(), a.size() * sizeof(zcomplex)), 0);
  testing::internal::CaptureStdout();
  // Two entries are one short of the minimum n = 3, and lwork is the sixth argument, hence -6.
  qel_lapack_zgetri(3, a.data(), 3, ipiv, work.data(), 2, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 6 was incorrect on entry to ZGETRI"),
            std::string::npos);
  EXPECT_EQ(info, -6);
}

/// A well-conditioned n x n triangle in the `upper` (or lower) part of ld n; zeros elsewhere.
zvec triangle(bool upper, Int n, std::uint64_t seed) {
  zvec t = test::zrandom(n, n, n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (upper ? i > j : i < j) t[i + j * n] = {};
      if (i == j) t[i + j * n] = {2.0 + t[i + j * n].re, t[i + j * n].im};
      // Dividing by n bounds the off-diagonal sum of a row: at most n - 1 entries scaled by 0.5/n
      // add up to less than half the largest one, whatever the order. Zeros set above stay zero.
      if (i != j) t[i + j * n] = 0.5 / static_cast<double>(n) * t[i + j * n];
    }
  return t;
}

TEST(ZTrtri, InvertsEveryTriangleAndDiagonal) {
  const Threads threads(4);
  for (const bool upper : {true, false})
    for (const bool unit : {false, true})
      for (const Int n : {1, 20, 64, 65, 130}) {
        SCOPED_TRACE(std::to_string(upper) + std::to_string(unit) + " " + std::to_string(n));
        zvec t = triangle(upper, n, 51 + n);
        // t is the matrix the routine is meant to assume, with ones on the diagonal; x gets the
        // canaries instead.
        if (unit)
          for (Int i = 0; i < n; ++i) t[i + i * n] = {1.0, 0.0};
        zvec x = t;
        // A unit diagonal is not read: a canary there must survive.
        if (unit)
          for (Int i = 0; i < n; ++i) x[i + i * n] = {7.0, 7.0};
        Int info = -1;
        qel_lapack_ztrtri(upper ? 'U' : 'l', unit ? 'u' : 'N', n, x.data(), n, info);
        EXPECT_EQ(info, 0);
        for (Int i = 0; i < n && unit; ++i) EXPECT_TRUE(x[i + i * n] == (zcomplex{7.0, 7.0}));
        // The inverse of a unit triangle has a unit diagonal, so the canaries are replaced by ones
        // before the residual multiplies the full matrices.
        if (unit)
          for (Int i = 0; i < n; ++i) x[i + i * n] = {1.0, 0.0};
        EXPECT_TRUE(test::residual_ok(test::zinverse_residual(n, t.data(), n, x.data(), n), 30.0));
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i) {
            const bool outside = upper ? i > j : i < j;
            // triangle() left zeros on that side, so a nonzero entry there must have been stored
            // by the routine.
            ASSERT_TRUE(!outside || x[i + j * n] == zcomplex{}) << "the other triangle was written";
          }
      }
}

// The unblocked inverse divides: 1/(re + i*im) is re/q and -im/q with q = re^2 + im^2 in extended
// precision, each quotient rounded once. A product with 1/q rounds twice and differs in the last
// bit for some diagonals (4 of the 20000 below), which the draw must meet for the check to mean
// anything.
TEST(ZTrtri, UnblockedReciprocalIsTwoQuotients) {
  std::mt19937_64 gen(29);
  std::uniform_real_distribution<double> part(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  int differ_from_product = 0;
  for (int k = 0; k < 20000; ++k) {
    // One draw a statement: the order of a call's arguments differs between compilers, and so
    // would the diagonals.
    const double re_part = part(gen), im_part = part(gen);
    const int re_exponent = exponent(gen), im_exponent = exponent(gen);
    // Scaling the parts separately by 2^-40 to 2^40 covers diagonals where one part dwarfs the
    // other as well as balanced ones.
    const zcomplex d{std::ldexp(re_part, re_exponent), std::ldexp(im_part, im_exponent)};
    const long double re = d.re, im = d.im, q = re * re + im * im;
    const zcomplex want{static_cast<double>(re / q), static_cast<double>(-im / q)};
    const long double t = 1.0L / q;
    const zcomplex product{static_cast<double>(re * t), static_cast<double>(-im * t)};
    // Adds 1 when the two roundings differ in any bit, so the count shows whether the draw could
    // tell the methods apart.
    differ_from_product += std::memcmp(&want, &product, sizeof want) != 0;
    zcomplex x = d;
    Int info = -1;
    // For order 1 both triangles are the same single entry, so alternating U and L tests both
    // branches against the same expected value.
    qel_lapack_ztrti2(k % 2 == 0 ? 'U' : 'L', 'N', 1, &x, 1, info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(std::memcmp(&x, &want, sizeof x), 0) << d.re << " " << d.im;
  }
  EXPECT_GT(differ_from_product, 0);
}

TEST(ZTrtri, OnlyAnExactComplexZeroIsSingular) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  zvec t = triangle(true, 70, 61);
  // This is diagonal entry 3 counted from 1.
  t[2 + 2 * 70] = {0.0, nan};
  Int info = -1;
  zvec x = t;
  qel_lapack_ztrtri('U', 'N', 70, x.data(), 70, info);
  EXPECT_EQ(info, 0) << "(0, NaN) is not a zero";
  t[5 + 5 * 70] = {0.0, 0.0};
  x = t;
  qel_lapack_ztrtri('U', 'N', 70, x.data(), 70, info);
  // Entry 6 is the exact zero; the (0, NaN) still standing at entry 3 comes earlier and must be
  // passed over.
  EXPECT_EQ(info, 6);
  // Bytes are compared because the matrix still holds a NaN, which is unequal to itself under ==.
  EXPECT_EQ(std::memcmp(x.data(), t.data(), x.size() * sizeof(zcomplex)), 0);
  // The unblocked reciprocal has no overflow in re^2 + im^2.
  zcomplex big{1e300, 1e300};
  qel_lapack_ztrti2('L', 'N', 1, &big, 1, info);
  // 1/(1e300 + 1e300i) is (1 - i)/2e300, or 5e-301 in each part up to sign. The quotient makes the
  // tolerance relative; against 5e-301 itself, 1e-15 would accept even zero.
  EXPECT_NEAR(big.re / 5e-301, 1.0, 1e-15);
  EXPECT_NEAR(big.im / -5e-301, 1.0, 1e-15);
  testing::internal::CaptureStdout();
  qel_lapack_ztrtri('U', 'x', 1, &big, 1, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ZTRTRI"), std::string::npos);
  // The diagonal option 'x' is the second argument.
  EXPECT_EQ(info, -2);
}

}  // namespace
}  // namespace qel
