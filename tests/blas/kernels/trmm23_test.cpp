// The triangular multiply of CPU types 2 and 3: both single-thread drivers on every case and on
// orders that enter each plan level, block walk and edge, against the long double product; the
// packed leaf triangle, its kernels and the narrow right kernels against scalar models of their
// order of sums, bit for bit; the zero rules of the two small multiplies; the work-block fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/trmm/leaf23.h"
#include "blas/kernels/common/trmm/trmm23.h"
#include "blas/level3r/trxm_check.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel::test {
namespace {

struct Driver {
  const char* name;
  int type;
  trxm_fn* f;
};
const Driver kDrivers[] = {{"ssse3", 2, qel_blas_dtrmm_ssse3}, {"sse42", 3, qel_blas_dtrmm_sse42}};

/// The drivers worth running under the installed profile: each on its own CPU type, so that the
/// multiply inside takes the paths that processor takes (type 2 with and without SSE4.1).
std::vector<Driver> drivers_here() {
  std::vector<Driver> v;
  for (const Driver& d : kDrivers)
    if (d.type == current_cpu_type()) v.push_back(d);
  return v;
}

std::uint64_t bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

struct Shape {
  Int tri, free;
};

// Left: orders below 4, with edge rows, past one and two leaf blocks, past 128 and 256 (both
// plans' levels and both split sizes), and 1003 columns (a 1000-column chunk and a 3-column one).
const Shape kLeft[] = {{3, 5},   {7, 9},   {33, 6},  {64, 4},   {65, 7},
                       {100, 5}, {131, 8}, {259, 3}, {7, 1003}, {131, 1003}};
// Right: every narrow width, the first widths of the plan and of the 128-column walk, 65 and 257
// past the plan's blocks, 2000 columns, and more than 512 rows with a leftover block of 12.
const Shape kRight[] = {{1, 9},  {2, 2},   {3, 3},   {4, 10},   {5, 1},     {6, 17},  {7, 9},  {8, 33},
                        {9, 9},  {10, 1},  {11, 4},  {12, 3},   {13, 33},   {14, 2},  {15, 7}, {16, 9},
                        {17, 8}, {65, 37}, {257, 7}, {2000, 3}, {140, 600}, {131, 33}};

TEST(Trmm23Driver, EveryCaseMatchesTheLongDoubleProduct) {
  std::uint64_t seed = 11;
  for (const Driver& d : drivers_here()) {
    SCOPED_TRACE(d.name);
    for (const TrxmCase& c : all_cases()) {
      const bool left = c.side == Side::Left;
      for (const Shape& s : left ? std::vector<Shape>(std::begin(kLeft), std::end(kLeft))
                                 : std::vector<Shape>(std::begin(kRight), std::end(kRight))) {
        const Int m = left ? s.tri : s.free, n = left ? s.free : s.tri;
        const double alpha = seed % 3 == 0 ? 1.0 : (seed % 3 == 1 ? -0.75 : 1.25);
        check_trxm(d.f, false, c, m, n, alpha, 1 + seed % 2, static_cast<int>(seed % 2) * 8, seed);
        ++seed;
      }
    }
  }
}

// alpha = 0 gives +0 without reading A or B; a NaN alpha reaches every element on each path
// (left, the narrow right kernels, the wide right side); empty blocks change nothing.
TEST(Trmm23Driver, AlphaZeroNanAndEmptyBlocks) {
  for (const Driver& d : kDrivers)
    for (const TrxmCase& c : all_cases())
      for (Int width : {5, 40}) {
        SCOPED_TRACE(std::string(d.name) + " " + describe(c, 9, width));
        const Int m = c.side == Side::Left ? width : 9, n = c.side == Side::Left ? 9 : width;
        const Int k = c.side == Side::Left ? m : n;
        GuardedMatrix<double> a(k, k, k);
        for (Int j = 0; j < k; ++j)
          for (Int i = 0; i < k; ++i) a(i, j) = quiet_nan();
        GuardedMatrix<double> b(m, n, m + 1, 8);
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) b(i, j) = (i + j) % 2 == 0 ? quiet_nan() : INFINITY;
        d.f(c.side, c.uplo, c.trans, c.diag, m, n, 0.0, a.data(), k, b.data(), b.ld());
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) ASSERT_EQ(bits(b(i, j)), 0U);
        ASSERT_TRUE(b.padding_intact());

        b(2, 3) = 5.0;
        d.f(c.side, c.uplo, c.trans, c.diag, m, 0, 2.0, a.data(), k, b.data(), b.ld());
        d.f(c.side, c.uplo, c.trans, c.diag, 0, n, 2.0, a.data(), k, b.data(), b.ld());
        ASSERT_EQ(b(2, 3), 5.0);

        fill_triangle(a, c.uplo, c.diag, 5);
        b.fill_random(6);
        d.f(c.side, c.uplo, c.trans, c.diag, m, n, NAN, a.data(), k, b.data(), b.ld());
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) ASSERT_TRUE(std::isnan(b(i, j))) << i << "," << j;
      }
}

// Type 2, right, upper, N, m = 4, n = 9, all ones, alpha = 1e200: the product (at most 9e200) is
// finite, although the first strip's packed values overflow; the update of the next strip must
// not multiply them by the zero rows of its right operand.
TEST(Trmm23Driver, RightToLeftStepsIgnoreTheStripsOwnPackedColumns) {
  for (const TrxmCase& c : {TrxmCase{Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit},
                            TrxmCase{Side::Right, Uplo::Lower, Op::Trans, Diag::NonUnit}}) {
    SCOPED_TRACE(describe(c, 4, 9));
    const Int m = 4, n = 9;
    std::vector<double> a(n * n, 1.0), b(m * n, 1.0);
    qel_blas_dtrmm_ssse3(c.side, c.uplo, c.trans, c.diag, m, n, 1e200, a.data(), n, b.data(), m);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        ASSERT_TRUE(std::isfinite(b[i + j * m])) << i << "," << j;
        EXPECT_NEAR(b[i + j * m] / 1e200, static_cast<double>(j + 1), 1e-14) << i << "," << j;
      }
  }
}

// Without the work block each driver leaves B as it was until the type 0 driver computes the
// product; the multiply on a packed panel without its B area uses the unpacked operand.
TEST(Trmm23Driver, WithoutWorkMemoryTheProductIsStillRight) {
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.name);
    HeapFailure none(0);
    for (const TrxmCase& c : all_cases()) {
      const Int m = c.side == Side::Left ? 70 : 13, n = c.side == Side::Left ? 13 : 140;
      check_trxm(d.f, false, c, m, n, -1.5, 1, 0, 21);
    }
  }
  const Int m = 6, n = 10, k = 5, ldp = 4 * 8;
  GuardedMatrix<double> a(m, k, m), b(k, n, k), c(m, n, m);
  a.fill_random(1);
  b.fill_random(2);
  c.fill_random(3);
  std::vector<double> packed(ldp, 0.0);
  for (Int l = 0; l < k; ++l)
    for (Int r = 0; r < 4; ++r) packed[4 * l + r] = 2.0 * a(r, l);
  const std::vector<double> c0 = c.copy();
  {
    HeapFailure none(0);
    qel_blas_ssse3_dgemm_packed_a(Op::NoTrans, Op::NoTrans, m, n, k, 2.0, a.data(), m, packed.data(), ldp,
                                  b.data(), k, 1.0, c.data(), m);
  }
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double s = c0[i + j * m];
      for (Int l = 0; l < k; ++l) s += 2.0L * a(i, l) * b(l, j);
      EXPECT_NEAR(c(i, j), static_cast<double>(s), 1e-13) << i << "," << j;
    }
}

// CPU type 3's right side takes no work block: with the heap refused its narrow kernels still run
// and give the same bits, rather than the call going to the type 0 driver.
TEST(Trmm23Driver, TypeThreeRightSideNeedsNoWorkMemory) {
  for (const TrxmCase& c : all_cases()) {
    if (c.side != Side::Right) continue;
    for (const Int n : {Int{3}, Int{7}}) {
      SCOPED_TRACE(describe(c, 13, n));
      const Int m = 13;
      GuardedMatrix<double> a(n, n, n), with(m, n, m);
      a.fill_random(31);
      GuardedMatrix<double> without(m, n, m);
      with.fill_random(32);
      without.fill_random(32);
      qel_blas_dtrmm_sse42(c.side, c.uplo, c.trans, c.diag, m, n, -1.5, a.data(), n, with.data(), m);
      {
        HeapFailure none(0);
        qel_blas_dtrmm_sse42(c.side, c.uplo, c.trans, c.diag, m, n, -1.5, a.data(), n, without.data(), m);
      }
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < m; ++i) ASSERT_EQ(bits(with(i, j)), bits(without(i, j))) << i << "," << j;
    }
  }
}

// ---- The multiply on a packed A panel ----------------------------------------------------------

// Rows in whole groups from the panel, the rest from the unpacked A; two column blocks past
// 10000; a transposed B; a panel used from its fifth column on; beta = 0 clears NaN in C.
TEST(Trmm23PackedA, MatchesTheProductOnEveryPath) {
  struct Case {
    Int m, n, k, skip;
    Op tb;
    double beta;
  };
  for (const Case& t : {Case{6, 4, 5, 0, Op::NoTrans, 1.0}, Case{3, 7, 6, 0, Op::Trans, 1.0},
                        Case{8, 10001, 4, 0, Op::NoTrans, 1.0}, Case{9, 12, 124, 4, Op::Trans, 0.0},
                        Case{5, 2, 9, 0, Op::NoTrans, -0.5}}) {
    SCOPED_TRACE("m=" + std::to_string(t.m) + " n=" + std::to_string(t.n) + " k=" + std::to_string(t.k));
    const double alpha = -1.25;
    const Int w = t.k + t.skip, ldp = 4 * round_up4(w);
    GuardedMatrix<double> a(t.m, w, t.m), c(t.m, t.n, t.m + 1, 8);
    GuardedMatrix<double> b(t.tb == Op::NoTrans ? t.k : t.n, t.tb == Op::NoTrans ? t.n : t.k,
                            (t.tb == Op::NoTrans ? t.k : t.n) + 1);
    a.fill_random(4);
    b.fill_random(5);
    c.fill_random(6);
    if (t.beta == 0.0) c(0, 0) = quiet_nan();
    const std::vector<double> c0 = c.copy();
    std::vector<double> panel(static_cast<std::size_t>(ldp * (t.m / 4 + 1)), 0.0);
    qel_blas_ssse3_dgemm_copya_n_2(t.m, w, a.data(), t.m, panel.data(), ldp, alpha);
    qel_blas_ssse3_dgemm_packed_a(Op::NoTrans, t.tb, t.m, t.n, t.k, alpha, a.data() + t.skip * t.m, t.m,
                                  panel.data() + 4 * t.skip, ldp, b.data(), b.ld(), t.beta, c.data(), c.ld());
    ASSERT_TRUE(c.padding_intact());
    for (Int j = 0; j < t.n; ++j)
      for (Int i = 0; i < t.m; ++i) {
        long double s = t.beta == 0.0 ? 0.0L : static_cast<long double>(t.beta) * c0[i + j * c.ld()], g = 0;
        for (Int l = 0; l < t.k; ++l) {
          const double bl = t.tb == Op::NoTrans ? b(l, j) : b(j, l);
          s += static_cast<long double>(alpha) * a(i, l + t.skip) * bl;
          g += std::fabs(static_cast<long double>(alpha) * a(i, l + t.skip) * bl);
        }
        ASSERT_LE(std::fabs(c(i, j) - s), (t.k + 2) * 4 * eps * (g + std::fabs(s)) + 1e-300) << i << "," << j;
      }
  }
}

// ---- The left leaf -----------------------------------------------------------------------------

/// op(A)(r, s) of a stored triangle, with the unit diagonal as 1.
double op_elem(const GuardedMatrix<double>& a, Uplo uplo, Op op, Diag diag, Int r, Int s) {
  if (r == s && diag == Diag::Unit) return 1.0;
  const Int i = op == Op::NoTrans ? r : s, j = op == Op::NoTrans ? s : r;
  return (uplo == Uplo::Upper ? i <= j : i >= j) ? a(i, j) : 0.0;
}

// Places of the packed triangle, for a mirrored case: m = 8, lower, N.
TEST(Trmm23Leaf, PackedTriangleOfAMirroredCase) {
  const Int m = 8;
  GuardedMatrix<double> a(m, m, m);
  for (Int j = 0; j < m; ++j)
    for (Int i = 0; i < m; ++i) a(i, j) = i >= j ? 10.0 * i + j : quiet_nan();
  std::vector<double> p(trmm23::leaf_panel_size(m), -1.0);
  qel_blas_ssse3_dtrmm_copya(Uplo::Lower, Op::NoTrans, Diag::NonUnit, m, a.data(), m, p.data());
  const double head[12] = {77, 0, 76, 66, 75, 65, 55, 0, 74, 64, 54, 44};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], head[i]) << i;
  for (Int c = 3, q = 12; c >= 0; --c, q += 4)
    for (Int r = 0; r < 4; ++r) EXPECT_EQ(p[q + r], 10.0 * (7 - r) + c);
  const double second[12] = {33, 0, 32, 22, 31, 21, 11, 0, 30, 20, 10, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p[28 + i], second[i]) << i;
  qel_blas_sse42_dtrmm_copya(Uplo::Lower, Op::NoTrans, Diag::Unit, m, a.data(), m, p.data());
  for (int i : {0, 3, 6, 11, 28, 31, 34, 39}) EXPECT_EQ(p[i], 1.0) << i;
}

// Pack and kernel of each shape, both CPU types' names, both diagonals: every result adds its
// terms in increasing column of U from the diagonal term (rows 2 and 4 of a group from zero),
// bit for bit; columns past the last whole group of 4 and rows outside the block are not touched.
TEST(Trmm23Leaf, KernelsFollowTheScalarModel) {
  struct Names {
    trmm_leaf_pack_fn* pack;
    trmm_leaf_kernel_fn *down, *up;
  };
  const Names names[] = {
      {qel_blas_sse42_dtrmm_copya, qel_blas_sse42_dtrmm_kernel_upper, qel_blas_sse42_dtrmm_kernel_lower},
      {qel_blas_ssse3_dtrmm_copya, qel_blas_ssse3_dtrmm_kernel_1, qel_blas_ssse3_dtrmm_kernel_2}};
  alignas(16) static double panel[2112], work[512];
  for (const Names& nm : names)
    for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
      for (Op op : {Op::NoTrans, Op::Trans})
        for (Diag diag : {Diag::NonUnit, Diag::Unit})
          for (Int m : {4, 8, 20, 64})
            for (Int n : {3, 4, 7}) {
              SCOPED_TRACE(describe({Side::Left, uplo, op, diag}, m, n));
              GuardedMatrix<double> a(m, m, m + 3);
              fill_triangle(a, uplo, diag, static_cast<std::uint64_t>(m + n));
              const int phase = static_cast<int>(n % 2) * 8;
              GuardedMatrix<double> b(m, n, m + n % 2, phase);
              b.fill_random(static_cast<std::uint64_t>(m * n));
              const std::vector<double> b0 = b.copy();
              nm.pack(uplo, op, diag, m, a.data(), a.ld(), panel);
              const bool mirror = !trmm23::effective_upper(uplo, op);
              if (mirror)
                nm.up(m, n, panel, work, &b(m - 1, 0), b.ld(), diag);
              else
                nm.down(m, n, panel, work, b.data(), b.ld(), diag);
              ASSERT_TRUE(b.padding_intact());
              const auto row = [&](Int k) { return mirror ? m - 1 - k : k; };
              const auto u = [&](Int i, Int k) { return op_elem(a, uplo, op, diag, row(i), row(k)); };
              for (Int j = 0; j < n; ++j)
                for (Int i = 0; i < m; ++i) {
                  const auto old = [&](Int k) { return b0[row(k) + j * b.ld()]; };
                  double s = old(i);
                  if (j >= n - n % 4) {
                    ASSERT_EQ(bits(b(row(i), j)), bits(s));
                    continue;
                  }
                  if (i % 2 == 1)
                    s = 0.0 + u(i, i) * old(i);
                  else if (diag == Diag::NonUnit)
                    s = u(i, i) * old(i);
                  for (Int k = i + 1; k < m; ++k) s = s + u(i, k) * old(k);
                  ASSERT_EQ(bits(b(row(i), j)), bits(s)) << "row " << row(i) << " col " << j;
                }
            }
}

// Without transpose, type 3's small multiply skips a zero B(k,j), so the NaN in column k of A
// does not reach B; type 2's skips nothing.
TEST(Trmm23Leaf, SmallMultipliesDifferOnZeros) {
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower}) {
    SCOPED_TRACE(uplo == Uplo::Upper ? "upper" : "lower");
    const Int m = 3;
    double a[9];
    for (Int j = 0; j < 3; ++j)
      for (Int i = 0; i < 3; ++i) a[i + 3 * j] = (j == 1) ? quiet_nan() : 1.0 + i + 3 * j;
    double b3[3] = {2.0, 0.0, 4.0}, b2[3] = {2.0, 0.0, 4.0};
    qel_blas_sse42_dtrmm_small(Side::Left, uplo, Op::NoTrans, Diag::NonUnit, m, 1, 1.0, a, 3, b3, 3);
    qel_blas_ssse3_dtrmm_kernel_small(Side::Left, uplo, Op::NoTrans, Diag::NonUnit, m, 1, a, 3, b2, 3);
    for (Int i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(b3[i])) << i;
    EXPECT_TRUE(std::isnan(b2[uplo == Uplo::Upper ? 0 : 2]));
  }
}

// Type 2's transposed small multiply: from the start value, one term alone when the column of B
// lies 8 bytes past a 16-byte boundary, then 8-term groups in two 2-lane partial sums (pairs 1
// and 3, pairs 2 and 4), lanes joined, the rest one by one.
TEST(Trmm23Leaf, TransposedSmallMultiplyOfTypeTwoGroupsItsTerms) {
  const Int m = 30;
  for (int phase : {0, 8}) {
    GuardedMatrix<double> a(m, m, m);
    fill_triangle(a, Uplo::Upper, Diag::NonUnit, 3);
    GuardedMatrix<double> b(m, 1, m, phase);
    b.fill_random(4);
    const std::vector<double> b0 = b.copy();
    qel_blas_ssse3_dtrmm_kernel_small(Side::Left, Uplo::Upper, Op::Trans, Diag::NonUnit, m, 1, a.data(), m,
                                      b.data(), m);
    for (Int i = 0; i < m; ++i) {
      double s = b0[i] * a(i, i);
      Int t = 0;
      if (i >= 9) {
        if (phase == 8) s = s + a(0, i) * b0[0], t = 1;
        if (i - t >= 8) {
          double p0 = s, p1 = 0, q0 = 0, q1 = 0;
          for (; i - t >= 8; t += 8) {
            p0 = p0 + a(t, i) * b0[t];
            q0 = q0 + a(t + 1, i) * b0[t + 1];
            p1 = p1 + a(t + 2, i) * b0[t + 2];
            q1 = q1 + a(t + 3, i) * b0[t + 3];
            p0 = p0 + a(t + 4, i) * b0[t + 4];
            q0 = q0 + a(t + 5, i) * b0[t + 5];
            p1 = p1 + a(t + 6, i) * b0[t + 6];
            q1 = q1 + a(t + 7, i) * b0[t + 7];
          }
          s = (p0 + p1) + (q0 + q1);
        }
      }
      for (; t < i; ++t) s = s + a(t, i) * b0[t];
      ASSERT_EQ(bits(b(i, 0)), bits(s)) << "phase " << phase << " row " << i;
    }
  }
}

// ---- The narrow right kernels ------------------------------------------------------------------

struct NarrowName {
  const char* name;
  Uplo uplo;
  Op op;
  trmm_narrow_fn* f;
};
const NarrowName kNarrow[] = {
    {"ssse3 run", Uplo::Upper, Op::NoTrans, qel_blas_ssse3_dtrmm_kernel_run},
    {"ssse3 rlt", Uplo::Lower, Op::Trans, qel_blas_ssse3_dtrmm_kernel_rlt},
    {"ssse3 rln", Uplo::Lower, Op::NoTrans, qel_blas_ssse3_dtrmm_kernel_rln},
    {"ssse3 rut", Uplo::Upper, Op::Trans, qel_blas_ssse3_dtrmm_kernel_rut},
    {"sse42 run", Uplo::Upper, Op::NoTrans, qel_blas_sse42_dtrmm_kernel_run},
    {"sse42 rlt", Uplo::Lower, Op::Trans, qel_blas_sse42_dtrmm_kernel_rlt},
    {"sse42 rln", Uplo::Lower, Op::NoTrans, qel_blas_sse42_dtrmm_kernel_rln},
    {"sse42 rut", Uplo::Upper, Op::Trans, qel_blas_sse42_dtrmm_kernel_rut},
};

/// The row formula: new B(i,j) from the old row, coefficients alpha*op(A)(k,j) (the elements
/// themselves for alpha 1.0; alpha, or B(i,j) itself with alpha 1.0, for a unit diagonal), terms
/// in increasing k, k = 1..j when op(A) is upper, k = j..n otherwise. Type 3's column path (past 8
/// columns) starts op(A) upper from the diagonal term instead, then adds k = 1..j-1 (upper N) or
/// k = j-1..1 (lower T).
double narrow_model(const NarrowName& k, Diag diag, double alpha, const GuardedMatrix<double>& a, Int n,
                    const double* x, Int j, bool column_path) {
  const bool upper = (k.uplo == Uplo::Upper) == (k.op == Op::NoTrans), one = alpha == 1.0;
  const auto coef = [&](Int s) {
    if (s == j && diag == Diag::Unit) return alpha;
    const double e = op_elem(a, k.uplo, k.op, diag, s, j);
    return one ? e : alpha * e;
  };
  const auto term = [&](Int s) { return (s == j && diag == Diag::Unit && one) ? x[s] : x[s] * coef(s); };
  if (upper && column_path) {
    double s = term(j);
    for (Int t = 0; t < j; ++t) s = s + term(k.op == Op::NoTrans ? t : j - 1 - t);
    return s;
  }
  const Int lo = upper ? 0 : j, hi = upper ? j : n - 1;
  double s = term(lo);
  for (Int t = lo + 1; t <= hi; ++t) s = s + term(t);
  return s;
}

// n = 1 to 8 on every row path (all scalar below the step, a peeled row, 2- and 8-row steps and
// the rows left over), both phases of B, odd and even ldb, both diagonals, alpha 1 and not, with
// NaN in the other triangle of A: bit for bit the row formula. Type 3's column path (9 to 16)
// keeps that order for op(A) lower and its own for op(A) upper.
TEST(Trmm23Narrow, EveryWidthFollowsTheRowFormula) {
  for (const NarrowName& k : kNarrow)
    for (Diag diag : {Diag::NonUnit, Diag::Unit})
      for (double alpha : {1.0, -1.5})
        for (Int n = 1; n <= 16; ++n) {
          // Past 8 columns only type 3's right leaf calls the kernels.
          const bool type3 = std::string(k.name).rfind("sse42", 0) == 0;
          if (n > 8 && !type3) continue;
          for (Int m : {1, 2, 3, 8, 9, 10, 19})
            for (int phase : {0, 8})
              for (Int extra : {0, 1}) {
                SCOPED_TRACE(std::string(k.name) + " " + describe({Side::Right, k.uplo, k.op, diag}, m, n) +
                             " alpha=" + std::to_string(alpha) + " phase=" + std::to_string(phase));
                GuardedMatrix<double> a(n, n, n + 1);
                fill_triangle(a, k.uplo, diag, static_cast<std::uint64_t>(n * 7 + m));
                GuardedMatrix<double> b(m, n, m + extra, phase);
                b.fill_random(static_cast<std::uint64_t>(m + 3 * n));
                const std::vector<double> b0 = b.copy();
                k.f(diag, m, n, alpha, a.data(), a.ld(), b.data(), b.ld());
                ASSERT_TRUE(b.padding_intact());
                for (Int i = 0; i < m; ++i) {
                  std::vector<double> x(n);
                  for (Int s = 0; s < n; ++s) x[s] = b0[i + s * b.ld()];
                  for (Int j = 0; j < n; ++j)
                    ASSERT_EQ(bits(b(i, j)), bits(narrow_model(k, diag, alpha, a, n, x.data(), j, n > 8)))
                        << "row " << i << " col " << j;
                }
              }
        }
}

// A unit diagonal with alpha 1.0 never writes the column whose only term is its own old value:
// -0.0 and a NaN payload there keep their bits.
TEST(Trmm23Narrow, UnitDiagonalWithAlphaOneLeavesItsLastColumnAlone) {
  for (const NarrowName& k : kNarrow)
    for (Int n = 1; n <= 8; ++n) {
      SCOPED_TRACE(std::string(k.name) + " n=" + std::to_string(n));
      const Int m = 11;
      const bool upper = (k.uplo == Uplo::Upper) == (k.op == Op::NoTrans);
      const Int kept = upper ? 0 : n - 1;
      GuardedMatrix<double> a(n, n, n);
      fill_triangle(a, k.uplo, Diag::Unit, 2);
      GuardedMatrix<double> b(m, n, m);
      b.fill_random(3);
      const std::uint64_t payload = 0x7ff4000000000123ULL;
      for (Int i = 0; i < m; ++i) {
        if (i % 2 == 0) {
          std::memcpy(&b(i, kept), &payload, sizeof payload);
        } else {
          b(i, kept) = -0.0;
        }
      }
      k.f(Diag::Unit, m, n, 1.0, a.data(), n, b.data(), b.ld());
      for (Int i = 0; i < m; ++i) EXPECT_EQ(bits(b(i, kept)), i % 2 == 0 ? payload : bits(-0.0)) << i;
    }
}

// A NaN on the diagonal of a one-column block reaches B, as does any other factor.
TEST(Trmm23Narrow, OneColumnIsScaledByItsDiagonal) {
  for (const NarrowName& k : kNarrow)
    for (double alpha : {1.0, 2.0}) {
      double a = quiet_nan(), b[3] = {1.0, 2.0, 3.0};
      k.f(Diag::NonUnit, 3, 1, alpha, &a, 1, b, 3);
      for (double x : b) EXPECT_TRUE(std::isnan(x)) << k.name;
      a = 4.0;
      double c[3] = {1.0, 2.0, 3.0};
      k.f(Diag::NonUnit, 3, 1, alpha, &a, 1, c, 3);
      EXPECT_EQ(c[2], 3.0 * 4.0 * alpha) << k.name;
    }
}

}  // namespace
}  // namespace qel::test
