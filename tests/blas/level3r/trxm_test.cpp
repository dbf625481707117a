// The single-thread triangular solve and multiply of CPU types 0 and 1 and their dispatchers:
// every case on orders that enter each blocking level, NaN where A may not be read, the alpha
// steps, and bit-exact models of the kernels whose order of sums is fixed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "blas/dispatch/level3r.h"
#include "blas/kernels/def/dtrxm_def.h"
#include "blas/kernels/sse3/dtrxm_sse3.h"
#include "blas/level3r/trxm_check.h"

namespace qel::test {
namespace {

struct Size {
  Int tri, free;
};
// Orders past 64, 128, 256, 512 and 1024 with the other size small, and free sizes past the
// chunks of every level.
const Size kSizes[] = {{1, 3},   {2, 2},   {7, 5},    {17, 9},    {66, 64},   {129, 3},
                       {257, 5}, {513, 3}, {1025, 2}, {150, 131}, {40, 1030}, {33, 2100}};

struct Variant {
  const char* name;
  trxm_fn* solve;
  trxm_fn* multiply;
};
const Variant kVariants[] = {
    {"def", qel_blas_dtrsm_def, qel_blas_dtrmm_def},
    {"sse3", qel_blas_dtrsm_sse3, qel_blas_dtrmm_sse3},
    {"dispatched",
     [](Side s, Uplo u, Op t, Diag d, Int m, Int n, double al, const double* a, Int lda, double* b, Int ldb) {
       qel_blas_xdtrsm(s, u, t, d, m, n, al, a, lda, b, ldb);
     },
     [](Side s, Uplo u, Op t, Diag d, Int m, Int n, double al, const double* a, Int lda, double* b, Int ldb) {
       qel_blas_xdtrmm(s, u, t, d, m, n, al, a, lda, b, ldb);
     }},
};

TEST(Trxm, EveryCaseOnEveryBlockingLevelMatchesTheOracle) {
  std::uint64_t seed = 1;
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    for (const TrxmCase& c : all_cases())
      for (const Size& s : kSizes) {
        const Int m = c.side == Side::Left ? s.tri : s.free, n = c.side == Side::Left ? s.free : s.tri;
        if (s.tri > 300 && s.free > 300) continue;
        const int phase = static_cast<int>(seed % 2) * 8;
        check_trxm(v.solve, true, c, m, n, seed % 3 == 0 ? 1.0 : -0.75, 1 + seed % 2, phase, seed);
        check_trxm(v.multiply, false, c, m, n, seed % 3 == 1 ? 1.0 : 1.25, 1 + seed % 2, 8 - phase, seed + 7);
        ++seed;
      }
  }
}

// The named entries that start the sweep at its second or third level, and the right-side ones
// of CPU type 1, which leave a left-side call alone. The solves take no alpha.
TEST(Trxm, LevelEntriesMatchTheOracle) {
  struct Entry {
    const char* name;
    trxm_fn* f;
    bool solve, right_only;
  };
  const Entry entries[] = {
      {"def dtrsm blk", qel_blas_def_dtrsm_blk, true, false},
      {"def dtrsm inner", qel_blas_def_dtrsm_inner, true, false},
      {"sse3 dtrsm right blk", qel_blas_sse3_dtrsm_right_blk, true, true},
      {"sse3 dtrsm right inner", qel_blas_sse3_dtrsm_right_inner, true, true},
      {"def dtrmm blk", qel_blas_def_dtrmm_blk, false, false},
      {"def dtrmm diag", qel_blas_def_dtrmm_diag, false, false},
      {"sse3 dtrmm blk", qel_blas_sse3_dtrmm_blk, false, false},
      {"sse3 dtrmm diag", qel_blas_sse3_dtrmm_diag, false, false},
  };
  std::uint64_t seed = 300;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    for (const TrxmCase& c : all_cases())
      for (const Size& s : {Size{7, 5}, Size{150, 131}, Size{300, 9}}) {
        if (e.right_only && c.side == Side::Left) continue;
        const Int m = c.side == Side::Left ? s.tri : s.free, n = c.side == Side::Left ? s.free : s.tri;
        check_trxm(e.f, e.solve, c, m, n, e.solve ? 1.0 : -0.75, 1, static_cast<int>(seed % 2) * 8, seed);
        ++seed;
      }
  }
  // A left-side call of a right-side entry changes nothing.
  GuardedMatrix<double> a(4, 4, 4), b(4, 3, 4);
  fill_triangle(a, Uplo::Lower, Diag::NonUnit, 5);
  b.fill_random(6);
  const std::vector<double> b0 = b.copy();
  for (trxm_fn* f : {qel_blas_sse3_dtrsm_right_blk, qel_blas_sse3_dtrsm_right_inner}) {
    f(Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit, 4, 3, 1.0, a.data(), 4, b.data(), 4);
    EXPECT_EQ(b.copy(), b0);
  }
}

// alpha = 0 stores +0 without reading A (NaN there) or B; n = 0 touches nothing; a NaN alpha
// reaches every element; m = 0 writes nothing.
TEST(Trxm, AlphaStepsAndEmptyProblems) {
  for (const Variant& v : kVariants)
    for (trxm_fn* f : {v.solve, v.multiply})
      for (const TrxmCase& c : all_cases()) {
        SCOPED_TRACE(std::string(v.name) + " " + describe(c, 20, 11));
        const Int m = 20, n = 11, k = c.side == Side::Left ? m : n;
        GuardedMatrix<double> a(k, k, k);
        for (Int j = 0; j < k; ++j)
          for (Int i = 0; i < k; ++i) a(i, j) = quiet_nan();
        GuardedMatrix<double> b(m, n, m + 1, 8);
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) b(i, j) = (i + j) % 3 == 0 ? quiet_nan() : INFINITY;
        f(c.side, c.uplo, c.trans, c.diag, m, n, -0.0, a.data(), k, b.data(), b.ld());
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) ASSERT_TRUE(b(i, j) == 0.0 && !std::signbit(b(i, j)));
        ASSERT_TRUE(b.padding_intact());

        b(3, 4) = 5.0;
        f(c.side, c.uplo, c.trans, c.diag, m, 0, 0.0, a.data(), k, b.data(), b.ld());
        f(c.side, c.uplo, c.trans, c.diag, 0, c.side == Side::Left ? n : 0, 0.0, a.data(), 1, b.data(), 1);
        ASSERT_EQ(b(3, 4), 5.0);

        GuardedMatrix<double> t(k, k, k);
        fill_triangle(t, c.uplo, c.diag, 3);
        b.fill_random(4);
        f(c.side, c.uplo, c.trans, c.diag, m, n, NAN, t.data(), k, b.data(), b.ld());
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) ASSERT_TRUE(std::isnan(b(i, j)));
      }
}

// A zero coefficient is not skipped: an infinite solved value meets it and gives NaN.
TEST(Trxm, ZeroCoefficientsAreNotSkipped) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    double a[4] = {1.0, 0.0, 0.0, 1.0};  // lower and upper parts both 0
    for (Side s : {Side::Left, Side::Right}) {
      // Left: column (inf, 1), row 0 solved first; right: row (1, inf), column 1 solved first.
      double b[2] = {s == Side::Left ? INFINITY : 1.0, s == Side::Left ? 1.0 : INFINITY};
      const Int m = s == Side::Left ? 2 : 1, n = s == Side::Left ? 1 : 2;
      v.solve(s, Uplo::Lower, Op::NoTrans, Diag::NonUnit, m, n, 1.0, a, 2, b, m);
      EXPECT_TRUE(std::isnan(s == Side::Left ? b[1] : b[0])) << (s == Side::Left ? "left" : "right");
    }
  }
}

/// The sum of the inner-product kernels of CPU type 0: b - sum x*y with a lead term, terms in
/// two alternating lanes of `step`-term passes, lanes added, the rest one by one.
double model_lanes(const double* x, const double* y, Int L, Int lead, Int step, double b) {
  Int t = 0;
  for (; t < lead && t < L; ++t) b = b - x[t] * y[t];
  if (lead >= L) return b;
  const Int end = t + (L - t) / step * step;
  if (end > t) {
    double l0 = b, l1 = 0.0;
    for (; t < end; t += 2) {
      l0 = l0 - x[t] * y[t];
      l1 = l1 - x[t + 1] * y[t + 1];
    }
    b = l0 + l1;
  }
  for (; t < L; ++t) b = b - x[t] * y[t];
  return b;
}

// L U T, CPU type 0, 2 x 2 tiles on an even block: each pair's sums follow the lane model, the
// lead term decided by the address of column f of A; both phases of A.
TEST(TrsmDefKernel, TransposedUpperTilesFollowTheLaneModel) {
  const Int m = 12, n = 4;
  for (int phase : {0, 8}) {
    GuardedMatrix<double> a(m, m, m + 1, phase);
    fill_triangle(a, Uplo::Upper, Diag::NonUnit, 9);
    GuardedMatrix<double> b(m, n, m, 0);
    b.fill_random(10);
    std::vector<double> x(m * n);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) x[i + j * m] = b(i, j);
    // Model: rows from the top in pairs (f, f+1).
    for (Int j = 0; j < n; ++j)
      for (Int f = 0; f < m; f += 2) {
        const double* xf = &a(0, f);
        const double* xs = &a(0, f + 1);
        const Int L = f;
        const auto addr = reinterpret_cast<std::uintptr_t>(xf);
        const Int lead = L < 3 ? L : (addr % 16 == 0 ? 0 : 1);
        const double tf = model_lanes(xf, &x[j * m], L, lead, 2, x[f + j * m]);
        const double ts = model_lanes(xs, &x[j * m], L, lead, 2, x[f + 1 + j * m]);
        const double vf = tf * (1.0 / a(f, f));
        x[f + j * m] = vf;
        x[f + 1 + j * m] = (ts - a(f, f + 1) * vf) * (1.0 / a(f + 1, f + 1));
      }
    qel_blas_def_dtrsm_kernel_lut_1(Diag::NonUnit, m, n, 1.0, a.data(), a.ld(), b.data(), b.ld());
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) ASSERT_EQ(b(i, j), x[i + j * m]) << phase << " " << i << " " << j;
  }
}

// The column-update kernels of CPU type 1 divide, and equal the unblocked column algorithm bit for
// bit whatever the grouping of rows and columns.
TEST(TrsmSse3Kernel, ColumnUpdatesEqualTheUnblockedAlgorithm) {
  for (Int m : {15, 16}) {
    const Int n = 7;
    GuardedMatrix<double> a(m, m, m);
    fill_triangle(a, Uplo::Upper, Diag::NonUnit, 11);
    GuardedMatrix<double> b(m, n, m + 1, 8);
    b.fill_random(12);
    std::vector<double> x(m * n);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) x[i + j * m] = b(i, j);
    for (Int j = 0; j < n; ++j)
      for (Int k = m - 1; k >= 0; --k) {
        x[k + j * m] = x[k + j * m] / a(k, k);
        for (Int i = 0; i < k; ++i) x[i + j * m] = x[i + j * m] - x[k + j * m] * a(i, k);
      }
    qel_blas_sse3_dtrsm_kernel_lun(Diag::NonUnit, m, n, a.data(), a.ld(), b.data(), b.ld());
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) ASSERT_EQ(b(i, j), x[i + j * m]) << m << " " << i << " " << j;
  }
}

// The recursive steps of the CPU type 1 left case drivers, called by name: each solves the row
// block it is given in place, a full block of 64 rows, the short last blocks (22, 17 rows: a
// remainder step at the far end) and, unbounded, a taller one.
TEST(TrsmSse3Steps, NamedStepsSolveTheirBlock) {
  std::uint64_t seed = 400;
  for (const TrxmCase& c : all_cases()) {
    if (c.side != Side::Left || c.trans == Op::ConjTrans) continue;
    trsm_left_fn* const step =
        c.trans == Op::NoTrans
            ? (c.uplo == Uplo::Upper ? qel_blas_sse3_dtrsm_lun_rec : qel_blas_sse3_dtrsm_lln_rec)
            : (c.uplo == Uplo::Upper ? qel_blas_sse3_dtrsm_lut_rec : qel_blas_sse3_dtrsm_llt_rec);
    const auto run = [&](Side, Uplo, Op, Diag d, Int m, Int n, double, const double* a, Int lda, double* b,
                         Int ldb) { step(d, m, n, a, lda, b, ldb); };
    for (Int m : {64, 22, 17, 150}) {
      check_trxm(run, true, c, m, 9, 1.0, 1, static_cast<int>(seed % 2) * 8, seed);
      ++seed;
    }
  }
}

/// The second row of a one-column pass: four partial sums P1, P2 (first vector), Q1, Q2 (second)
/// over passes of 8, combined as (P1 + Q1) + (P2 + Q2).
double model_split(const double* x, const double* y, Int L, Int lead, double b) {
  Int t = 0;
  for (; t < lead && t < L; ++t) b = b - x[t] * y[t];
  if (lead >= L) return b;
  const Int end = t + (L - t) / 8 * 8;
  if (end > t) {
    double p1 = b, p2 = 0.0, q1 = 0.0, q2 = 0.0;
    for (; t < end; t += 8) {
      p1 = p1 - x[t] * y[t], p2 = p2 - x[t + 1] * y[t + 1], q1 = q1 - x[t + 2] * y[t + 2],
      q2 = q2 - x[t + 3] * y[t + 3];
      p1 = p1 - x[t + 4] * y[t + 4], p2 = p2 - x[t + 5] * y[t + 5], q1 = q1 - x[t + 6] * y[t + 6],
      q2 = q2 - x[t + 7] * y[t + 7];
    }
    b = (p1 + q1) + (p2 + q2);
  }
  for (; t < L; ++t) b = b - x[t] * y[t];
  return b;
}

// L U T, CPU type 1: the dot products split by the start address of B: four-column groups in
// pairs from 3 terms, single columns in passes of 8 from 9 terms, the pair's second row in four
// partial sums; both 16-byte phases of B.
TEST(TrsmSse3Kernel, TransposedUpperSumsFollowTheAddressOfB) {
  const Int m = 24, n = 5;
  for (int phase : {0, 8}) {
    GuardedMatrix<double> a(m, m, m);
    fill_triangle(a, Uplo::Upper, Diag::NonUnit, 15);
    GuardedMatrix<double> b(m, n, m + 1, phase);
    b.fill_random(16);
    std::vector<double> x(m * n);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) x[i + j * m] = b(i, j);
    for (Int j = 0; j < n; ++j) {
      const bool group = j < 4;
      const Int j0 = group ? 0 : j;
      const auto addr = reinterpret_cast<std::uintptr_t>(&b(0, j0));
      for (Int f = 0; f < m; f += 2) {
        const Int L = f;
        const Int lead = L < (group ? 3 : 9) ? L : (addr % 16 == 0 ? 0 : 1);
        const double* y = &x[j * m];
        const double s = group ? model_lanes(&a(0, f), y, L, lead, 2, x[f + j * m])
                               : model_lanes(&a(0, f), y, L, lead, 8, x[f + j * m]);
        const double t = group ? model_lanes(&a(0, f + 1), y, L, lead, 2, x[f + 1 + j * m])
                               : model_split(&a(0, f + 1), y, L, lead, x[f + 1 + j * m]);
        const double v = s / a(f, f);
        x[f + j * m] = v;
        x[f + 1 + j * m] = (t - v * a(f, f + 1)) / a(f + 1, f + 1);
      }
    }
    qel_blas_sse3_dtrsm_kernel_lut(Diag::NonUnit, m, n, a.data(), a.ld(), b.data(), b.ld());
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) ASSERT_EQ(b(i, j), x[i + j * m]) << phase << " " << i << " " << j;
  }
}

// The lower column-update and dot-product kernels of CPU type 1 solve their case.
TEST(TrsmSse3Kernel, LowerKernelsSolveTheirCase) {
  struct Kernel {
    trsm_left_fn* f;
    Op trans;
  };
  for (const Kernel& k : {Kernel{qel_blas_sse3_dtrsm_kernel_lln, Op::NoTrans},
                          Kernel{qel_blas_sse3_dtrsm_kernel_llt, Op::Trans}})
    for (Diag d : {Diag::NonUnit, Diag::Unit})
      for (Int m : {1, 15, 16, 33}) {
        const auto solve = [&](Side, Uplo, Op, Diag dd, Int mm, Int nn, double, const double* a, Int lda,
                               double* b, Int ldb) { k.f(dd, mm, nn, a, lda, b, ldb); };
        check_trxm(solve, true, TrxmCase{Side::Left, Uplo::Lower, k.trans, d}, m, 7, 1.0, 1, 8,
                   static_cast<std::uint64_t>(m));
      }
}

// The right multiply kernel scales every column in the no-transpose cases, also by a factor of
// 1, and skips that scaling in the transposed ones. Only a signaling NaN shows the difference:
// arithmetic quiets it. It sits in the column that no other column is added into, so the scaling
// is the only arithmetic it meets.
TEST(TrmmKernels, RightKernelScalesByOneOnlyWithoutTranspose) {
  using Bits = std::uint64_t;
  const double snan = std::numeric_limits<double>::signaling_NaN();
  const Bits signaling = std::bit_cast<Bits>(snan), quieted = signaling | (Bits{1} << 51);
  struct Case {
    Uplo uplo;
    Op trans;
    Int column;  // the column nothing is added into
    Bits want;
  };
  const Int n = 4;
  const Case cases[] = {{Uplo::Upper, Op::NoTrans, 0, quieted},
                        {Uplo::Lower, Op::NoTrans, n - 1, quieted},
                        {Uplo::Upper, Op::Trans, n - 1, signaling},
                        {Uplo::Lower, Op::Trans, 0, signaling}};
  for (auto* kernel : {qel_blas_def_dtrmm_kernel_right, qel_blas_sse3_dtrmm_kernel_right})
    for (const Case& c : cases)
      for (Int m : {3, 9}) {  // one by one, and through the vector loop
        std::vector<double> a(n * n, 0.5), b(static_cast<std::size_t>(m * n), 1.25);
        for (Int j = 0; j < n; ++j) a[j + j * n] = std::numeric_limits<double>::quiet_NaN();  // unit: unread
        b[static_cast<std::size_t>(1 + c.column * m)] = snan;
        kernel(Side::Right, c.uplo, c.trans, Diag::Unit, m, n, 1.0, a.data(), n, b.data(), m);
        EXPECT_EQ(std::bit_cast<Bits>(b[static_cast<std::size_t>(1 + c.column * m)]), c.want)
            << "uplo " << static_cast<int>(c.uplo) << " trans " << static_cast<int>(c.trans) << " m " << m;
        EXPECT_EQ(b[static_cast<std::size_t>(c.column * m)], 1.25);
      }
}

// The multiply's left kernels give the same values whether a block of even sizes takes the even
// kernel or the general one: the even kernel leaves out only the odd row and column paths.
TEST(TrmmKernels, EvenAndGeneralKernelsAgreeOnEvenBlocks) {
  const Int m = 10, n = 6;
  const trxm_left_kernel_fn* pairs[][2] = {
      {qel_blas_def_dtrmm_kernel_lun_1, qel_blas_def_dtrmm_kernel_lun_2},
      {qel_blas_def_dtrmm_kernel_lln_1, qel_blas_def_dtrmm_kernel_lln_2},
      {qel_blas_def_dtrmm_kernel_lut_1, qel_blas_def_dtrmm_kernel_lut_2},
      {qel_blas_def_dtrmm_kernel_llt_1, qel_blas_def_dtrmm_kernel_llt_2},
      {qel_blas_sse3_dtrmm_kernel_lun_1, qel_blas_sse3_dtrmm_kernel_lun_2},
      {qel_blas_sse3_dtrmm_kernel_llt_1, qel_blas_sse3_dtrmm_kernel_llt_2},
      {qel_blas_def_dtrsm_kernel_lun_1, qel_blas_def_dtrsm_kernel_lun_2},
      {qel_blas_def_dtrsm_kernel_llt_1, qel_blas_def_dtrsm_kernel_llt_2},
  };
  int idx = 0;
  for (auto& p : pairs) {
    const Uplo u = (idx % 2 == 0) ? Uplo::Upper : Uplo::Lower;
    GuardedMatrix<double> a(m, m, m + 1);
    fill_triangle(a, u, Diag::NonUnit, 13);
    GuardedMatrix<double> b1(m, n, m), b2(m, n, m);
    b1.fill_random(14);
    b2.fill_random(14);
    p[0](Diag::NonUnit, m, n, 0.5, a.data(), a.ld(), b1.data(), m);
    p[1](Diag::NonUnit, m, n, 0.5, a.data(), a.ld(), b2.data(), m);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) ASSERT_EQ(b1(i, j), b2(i, j)) << idx;
    ++idx;
  }
}

}  // namespace
}  // namespace qel::test
