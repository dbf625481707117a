// The single-thread complex triangular solve and multiply of CPU types 0 and 1 and their
// dispatchers: every case on orders that enter each blocking level against the oracle, NaN where
// A may not be read, the alpha steps, and what a zero on the diagonal gives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/def/ztrxm_def.h"
#include "blas/kernels/sse3/ztrxm_sse3.h"
#include "blas/level3r/trxm_check.h"
#include "support/heap.h"

namespace qel::test {
namespace {

struct Size {
  Int tri, free;
};
// Triangles of 1 to 17 (kernel blocks of 16, groups of 4), past 32, 64, 128, 256 and 512 (the
// levels' blocks), and free sizes past the chunks and slabs of 256, 512 and 1024.
const Size kSizes[] = {{1, 3},  {2, 5},   {3, 4},  {4, 1},   {5, 9},   {6, 2},   {7, 5},    {8, 3},
                       {9, 4},  {10, 7},  {11, 1}, {12, 6},  {13, 4},  {14, 2},  {15, 8},   {16, 5},
                       {17, 9}, {33, 10}, {65, 6}, {131, 5}, {259, 3}, {513, 2}, {20, 260}, {33, 1030}};

struct Variant {
  const char* name;
  ztrxm_fn* solve;
  ztrxm_fn* multiply;
};
const Variant kVariants[] = {
    {"def", qel_blas_ztrsm_def, qel_blas_ztrmm_def},
    {"sse3", qel_blas_ztrsm_sse3, qel_blas_ztrmm_sse3},
    {"dispatched",
     [](Side s, Uplo u, Op t, Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
        Int ldb) { qel_blas_xztrsm(s, u, t, d, m, n, al, a, lda, b, ldb); },
     [](Side s, Uplo u, Op t, Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
        Int ldb) { qel_blas_xztrmm(s, u, t, d, m, n, al, a, lda, b, ldb); }},
};

TEST(Ztrxm, EveryCaseOnEveryBlockingLevelMatchesTheOracle) {
  const zcomplex alphas[] = {{0.5, -0.75}, {1.0, 0.0}, {1.0, -0.0}, {-2.0, 0.25}};
  std::uint64_t seed = 1;
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    for (const TrxmCase& c : all_cases(true))
      for (const Size& s : kSizes) {
        const Int m = c.side == Side::Left ? s.tri : s.free, n = c.side == Side::Left ? s.free : s.tri;
        const int phase = static_cast<int>(seed % 2) * 8;
        check_trxm(v.solve, true, c, m, n, alphas[seed % 4], 1 + seed % 2, phase, seed);
        check_trxm(v.multiply, false, c, m, n, alphas[(seed + 1) % 4], 1 + seed % 2, 8 - phase, seed + 7);
        ++seed;
      }
  }
}

zcomplex nan_z() { return {quiet_nan(), quiet_nan()}; }

// alpha = 0 (either sign of zero) stores +0 without reading A (NaN there) or B (NaN and infinity);
// n = 0 and m = 0 touch nothing; a NaN in either part of alpha is not 0 or 1 and reaches every
// element.
TEST(Ztrxm, AlphaStepsAndEmptyProblems) {
  for (const Variant& v : kVariants)
    for (ztrxm_fn* f : {v.solve, v.multiply})
      for (const TrxmCase& c : all_cases(true)) {
        SCOPED_TRACE(std::string(v.name) + " " + describe(c, 20, 11));
        const Int m = 20, n = 11, k = c.side == Side::Left ? m : n;
        GuardedMatrix<zcomplex> a(k, k, k);
        for (Int j = 0; j < k; ++j)
          for (Int i = 0; i < k; ++i) a(i, j) = nan_z();
        GuardedMatrix<zcomplex> b(m, n, m + 1, 8);
        for (zcomplex zero : {zcomplex{0.0, 0.0}, zcomplex{-0.0, -0.0}}) {
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) b(i, j) = (i + j) % 3 == 0 ? nan_z() : zcomplex{INFINITY, -INFINITY};
          f(c.side, c.uplo, c.trans, c.diag, m, n, zero, a.data(), k, b.data(), b.ld());
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i)
              ASSERT_TRUE(b(i, j).re == 0.0 && b(i, j).im == 0.0 && !std::signbit(b(i, j).re) &&
                          !std::signbit(b(i, j).im));
          ASSERT_TRUE(b.padding_intact());
        }

        b(3, 4) = {5.0, 6.0};
        f(c.side, c.uplo, c.trans, c.diag, m, 0, {}, a.data(), k, b.data(), b.ld());
        f(c.side, c.uplo, c.trans, c.diag, 0, c.side == Side::Left ? n : 0, {}, a.data(), 1, b.data(), 1);
        ASSERT_EQ(b(3, 4), (zcomplex{5.0, 6.0}));

        GuardedMatrix<zcomplex> t(k, k, k);
        fill_triangle(t, c.uplo, c.diag, 3);
        for (zcomplex alpha :
             {zcomplex{quiet_nan(), 0.0}, zcomplex{0.0, quiet_nan()}, zcomplex{1.0, quiet_nan()}}) {
          b.fill_random(4);
          f(c.side, c.uplo, c.trans, c.diag, m, n, alpha, t.data(), k, b.data(), b.ld());
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) ASSERT_TRUE(std::isnan(b(i, j).re) && std::isnan(b(i, j).im));
        }
      }
}

// alpha = 1 is an ordinary scalar to the blockwise scaling (CPU type 0 both sides, type 1 on the
// right): an infinite real part times (1, 0) makes the imaginary part NaN. Type 1 on the left
// skips its one scaling pass for alpha = (1, 0) and (1, -0) and keeps (inf, 0); the multiply
// applies alpha to every sum.
TEST(Ztrxm, AlphaOneIsSkippedOnlyByTheLeftPrescaleOfType1) {
  const zcomplex a[1] = {{1.0, 0.0}};
  const zcomplex inf{INFINITY, 0.0};
  for (Side s : {Side::Left, Side::Right})
    for (zcomplex one : {zcomplex{1.0, 0.0}, zcomplex{1.0, -0.0}}) {
      zcomplex b0[1] = {inf}, b1[1] = {inf}, bm[1] = {inf};
      qel_blas_ztrsm_def(s, Uplo::Upper, Op::NoTrans, Diag::Unit, 1, 1, one, a, 1, b0, 1);
      qel_blas_ztrsm_sse3(s, Uplo::Upper, Op::NoTrans, Diag::Unit, 1, 1, one, a, 1, b1, 1);
      qel_blas_ztrmm_sse3(s, Uplo::Upper, Op::NoTrans, Diag::Unit, 1, 1, one, a, 1, bm, 1);
      EXPECT_TRUE(b0[0].re == INFINITY && std::isnan(b0[0].im));
      EXPECT_TRUE(std::isnan(bm[0].im));
      if (s == Side::Left) {
        EXPECT_TRUE(b1[0].re == INFINITY && b1[0].im == 0.0);
      } else {
        EXPECT_TRUE(b1[0].re == INFINITY && std::isnan(b1[0].im));
      }
    }
}

// A zero on a non-unit diagonal is not detected: the solve runs to its end and that row (left)
// or column (right) of X, and every one solved after it, is NaN in both parts.
TEST(Ztrxm, ZeroDiagonalGivesNaNFromItsIndexOn) {
  const Int k = 40, free = 6, z = 25;
  for (const Variant& v : kVariants)
    for (const TrxmCase& c : all_cases(true)) {
      if (c.diag == Diag::Unit) continue;
      SCOPED_TRACE(std::string(v.name) + " " + describe(c, k, free));
      const bool left = c.side == Side::Left;
      const Int m = left ? k : free, n = left ? free : k;
      GuardedMatrix<zcomplex> a(k, k, k);
      fill_triangle(a, c.uplo, c.diag, 5);
      a(z, z) = {0.0, 0.0};
      GuardedMatrix<zcomplex> b(m, n, m);
      b.fill_random(6);
      v.solve(c.side, c.uplo, c.trans, c.diag, m, n, {1.0, 0.0}, a.data(), k, b.data(), m);
      // The index is solved after z when the walk reaches it later.
      const bool upper_op = (c.uplo == Uplo::Upper) == (c.trans == Op::NoTrans);
      const bool later_is_below = left ? !upper_op : upper_op;
      for (Int t = 0; t < k; ++t) {
        const bool poisoned = t == z || (later_is_below ? t > z : t < z);
        for (Int f = 0; f < free; ++f) {
          const zcomplex x = left ? b(t, f) : b(f, t);
          ASSERT_EQ(std::isnan(x.re) && std::isnan(x.im), poisoned) << t << " " << f;
        }
      }
    }
}

// The multiply entered at its second level by name: every case, sizes within and past its block.
TEST(Ztrxm, MultiplyFromTheSecondLevelMatchesTheOracle) {
  std::uint64_t seed = 600;
  for (ztrxm_fn* f : {qel_blas_def_ztrmm_diagblk, qel_blas_sse3_ztrmm_diagblk})
    for (const TrxmCase& c : all_cases(true))
      for (const Size& s : {Size{7, 5}, Size{33, 10}, Size{131, 5}}) {
        const Int m = c.side == Side::Left ? s.tri : s.free, n = c.side == Side::Left ? s.free : s.tri;
        check_trxm(f, false, c, m, n, zcomplex{0.5, -0.75}, 1, static_cast<int>(seed % 2) * 8, seed);
        ++seed;
      }
}

// CPU type 1's recursive halves solve any height 16 rows at a time; on a triangle no taller than
// its case driver's block (32 without transpose, 64 with) the case driver is one call of its half.
TEST(Ztrxm, Type1RecursiveHalvesSolveWholeBlocks) {
  struct Half {
    Uplo uplo;
    Op trans;
    ztrsm_left_fn* half;
    ztrsm_left_fn* driver;
    Int block;
  };
  const Half halves[] = {
      {Uplo::Upper, Op::NoTrans, qel_blas_sse3_ztrsm_lun_rec, qel_blas_sse3_ztrsm_lun, 32},
      {Uplo::Lower, Op::NoTrans, qel_blas_sse3_ztrsm_lln_rec, qel_blas_sse3_ztrsm_lln, 32},
      {Uplo::Upper, Op::Trans, qel_blas_sse3_ztrsm_lut_rec, qel_blas_sse3_ztrsm_lut, 64},
      {Uplo::Upper, Op::ConjTrans, qel_blas_sse3_ztrsm_luc_rec, qel_blas_sse3_ztrsm_luc, 64},
      {Uplo::Lower, Op::Trans, qel_blas_sse3_ztrsm_llt_rec, qel_blas_sse3_ztrsm_llt, 64},
      {Uplo::Lower, Op::ConjTrans, qel_blas_sse3_ztrsm_llc_rec, qel_blas_sse3_ztrsm_llc, 64},
  };
  std::uint64_t seed = 400;
  for (const Half& h : halves)
    for (Int m : {h.block - 7, h.block, Int{75}}) {
      const TrxmCase c{Side::Left, h.uplo, h.trans, Diag::NonUnit};
      const auto half = [&](Side, Uplo, Op, Diag d, Int mm, Int nn, zcomplex, const zcomplex* a, Int lda,
                            zcomplex* b, Int ldb) { h.half(d, mm, nn, a, lda, b, ldb); };
      check_trxm(half, true, c, m, 9, zcomplex{1.0, 0.0}, 1, 0, seed++);
      if (m > h.block) continue;
      GuardedMatrix<zcomplex> a(m, m, m);
      fill_triangle(a, c.uplo, c.diag, seed);
      GuardedMatrix<zcomplex> x(m, 9, m), y(m, 9, m);
      x.fill_random(seed + 1);
      y.fill_random(seed + 1);
      h.half(c.diag, m, 9, a.data(), m, x.data(), m);
      h.driver(c.diag, m, 9, a.data(), m, y.data(), m);
      for (Int j = 0; j < 9; ++j)
        for (Int i = 0; i < m; ++i) ASSERT_EQ(x(i, j), y(i, j)) << m << " " << i << " " << j;
    }
}

// The solve and the multiply take no work memory of their own; when the heap refuses every
// block, the multiply they call for the updates goes its memory-free way and every case still
// passes the oracle.
TEST(Ztrxm, ResultsHoldWhenTheHeapRefuses) {
  const HeapFailure refuse(0);
  std::uint64_t seed = 300;
  for (const Variant& v : kVariants)
    for (const TrxmCase& c : all_cases(true)) {
      const Int m = c.side == Side::Left ? 70 : 24, n = c.side == Side::Left ? 24 : 70;
      check_trxm(v.solve, true, c, m, n, zcomplex{0.5, 0.25}, 1, 8, seed);
      check_trxm(v.multiply, false, c, m, n, zcomplex{0.5, 0.25}, 1, 0, seed + 1);
      ++seed;
    }
  EXPECT_GT(refuse.requests(), 0);
}

}  // namespace
}  // namespace qel::test
