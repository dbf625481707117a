// The single-thread multiply of CPU type 1: residuals against a long double triple loop over a
// table of shapes that enters each path, the blocked order of sums bit for bit, and the exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/sse3/dgemm_sse3.h"
#include "sse3_model.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

using test::GuardedMatrix;

// The text in `why` is used only in failure messages; the path a shape takes follows from m, n and
// k alone.
struct Shape {
  Int m, n, k;
  const char* why;
};

// Depth blocks of 112 with a short first block, halved blocks for 113..224, B read in place or
// packed on both sides of m + n + k = 384, several m blocks and n chunks, tall shallow products.
const Shape kShapes[] = {
    {3, 3, 3, "smallest blocked product"},
    {9, 7, 112, "one 112-step block"},
    {50, 30, 113, "kb 56, first block of 1 step"},
    {37, 45, 200, "kb 100, first block of 100"},
    {41, 30, 224, "kb 112 by halving, B in place for transb N"},
    {100, 100, 224, "kb 112 by halving, B packed, whole 4 x 4 tiles"},
    {20, 13, 225, "kb 112, first block of 1 step"},
    {100, 100, 184, "m + n + k = 384"},
    {101, 99, 185, "m + n + k = 385"},
    {100, 100, 300, "whole 4 x 4 tiles, first block of 76"},
    {130, 257, 230, "first block of 6, edge tiles"},
    {501, 6, 10, "two m blocks"},
    {4, 2001, 5, "two n chunks"},
    {9990, 10, 8, "m + n = 10000, k = 8: m blocks of 1536"},
};

struct Operands {
  /// C at 16-byte phase `phase` with leading dimension m + c_extra.
  Operands(Op ta, Op tb, Int m, Int n, Int k, int phase, Int c_extra = 1)
      : a(ta == Op::NoTrans ? m : k, ta == Op::NoTrans ? k : m, (ta == Op::NoTrans ? m : k) + 1, phase),
        b(tb == Op::NoTrans ? k : n, tb == Op::NoTrans ? n : k, (tb == Op::NoTrans ? k : n) + 3, 8 - phase),
        c(m, n, m + c_extra, phase),
        trans_a(ta != Op::NoTrans),
        trans_b(tb != Op::NoTrans) {
    // The seeds depend only on m, n and k, so two Operands built with the same arguments hold the
    // same matrices. The tests that compare the driver with the small multiply rely on this: each
    // side gets its own C to overwrite.
    a.fill_random(static_cast<std::uint64_t>(m * 7 + n * 3 + k));
    b.fill_random(static_cast<std::uint64_t>(m + n * 5 + k * 11));
    c.fill_random(static_cast<std::uint64_t>(m * 13 + n + k));
  }
  // These two read the stored matrices as op(A), m x k, and op(B), k x n, so the reference code
  // needs no transpose cases of its own.
  double op_a(Int i, Int l) const { return trans_a ? a(l, i) : a(i, l); }
  double op_b(Int l, Int j) const { return trans_b ? b(j, l) : b(l, j); }
  GuardedMatrix<double> a, b, c;
  bool trans_a, trans_b;
};

/// max |C - ref| / ((k + 2) eps (|alpha| sum |a||b| + |beta| |c|)), from a long double triple loop;
/// below 1 for any order of sums.
double residual(const Operands& o, Int m, Int n, Int k, double alpha, double beta,
                const std::vector<double>& c0) {
  double worst = 0.0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      // `sum` is the reference product and `mag` the sum of absolute products. The error bound
      // must grow with `mag`, because terms that cancel leave a small sum but not a small rounding
      // error.
      long double sum = 0, mag = 0;
      for (Int l = 0; l < k; ++l) {
        sum += static_cast<long double>(o.op_a(i, l)) * o.op_b(l, j);
        mag += std::fabs(static_cast<long double>(o.op_a(i, l)) * o.op_b(l, j));
      }
      // The saved copy keeps the leading dimension of C, so it is indexed with ld and not with m.
      const double old = c0[static_cast<std::size_t>(i + j * o.c.ld())];
      // With beta 0 the old value is left out instead of multiplied, since it may be a NaN planted
      // by the test and 0 * NaN is NaN.
      const long double ref = alpha * sum + (beta == 0.0 ? 0.0L : static_cast<long double>(beta) * old);
      // The tiny last term keeps the division defined when every product and the old value are
      // zero.
      const long double scale =
          (k + 2) * test::eps * (std::fabs(alpha) * mag + (beta == 0.0 ? 0.0L : std::fabs(beta * old))) +
          1e-300L;
      worst = std::max(worst, static_cast<double>(std::fabs(o.c(i, j) - ref) / scale));
      // A NaN needs its own test: std::max(worst, NaN) compares false and returns `worst`, so a
      // NaN element would otherwise go unnoticed.
      if (std::isnan(o.c(i, j))) return INFINITY;
    }
  return worst;
}

/// The blocked path's order: the last r = k mod kb (or kb) steps first, combined with beta, then
/// each kb-deep block from depth 0 added in; every block an ascending sum of alpha*op(A) times op(B).
double model_element(const Operands& o, Int i, Int j, Int k, double alpha, double beta, double old) {
  // Halving rounds down to a multiple of 4: k = 113 gives 56, k = 200 gives 100, k = 223 gives 108
  // and k = 224 gives 112. Outside 113..224 the block is 112 deep.
  const Int kb = (k >= 113 && k <= 224) ? std::max<Int>(4, k / 2 / 4 * 4) : 112;
  // A depth that divides evenly still gives a full first block, never an empty one: k = 224 has r
  // = 112 and kr = 112. For k = 300, r = 76 and kr = 224, and for k = 5, r = 5 and kr = 0, so no
  // later block follows.
  const Int r = k % kb == 0 ? kb : k % kb, kr = k - r;
  const auto pa = [&](Int ii, Int l) { return alpha * o.op_a(ii, l); };
  const auto pb = [&](Int l, Int jj) { return o.op_b(l, jj); };
  const double first = test::model_sum(i, j, kr, k, pa, pb);
  // Beta enters once, with the first block. A beta of 0 drops the old value, and a NaN beta fails
  // both comparisons and so reaches the multiplication.
  double c = beta == 1.0 ? first + old : beta == 0.0 ? first : first + old * beta;
  // For k = 300 the sum over steps 224..299 is already in c; steps 0..111 and then 112..223 are
  // added. Each block is summed from zero before it is added, so another block size or order could
  // change the last bits.
  for (Int l0 = 0; l0 < kr; l0 += kb) c = test::model_sum(i, j, l0, l0 + kb, pa, pb) + c;
  return c;
}

TEST(Sse3Dgemm, ShapesOfEveryPathMatchTheBlockedOrderAndTheOracle) {
  for (const Shape& s : kShapes)
    for (Op ta : {Op::NoTrans, Op::Trans})
      for (Op tb : {Op::NoTrans, Op::Trans})
        for (double beta : {0.0, 1.0, -0.7}) {
          const int phase = static_cast<int>((s.m + s.k) % 2) * 8;
          // Both parities of ldc, so that whole tiles take the aligned and the split C accesses.
          Operands o(ta, tb, s.m, s.n, s.k, phase, tb == Op::NoTrans ? 0 : 1);
          // The NaN is planted before the copy below is taken, and both checks skip the old value
          // for beta 0, so it shows up only if the driver reads C.
          if (beta == 0.0) o.c(s.m - 1, 0) = test::quiet_nan();  // never read
          const auto c0 = o.c.copy();
          const double alpha = -1.25;
          qel_blas_dgemm_sse3(ta, tb, s.m, s.n, s.k, alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), beta,
                              o.c.data(), o.c.ld());
          const std::string where = std::string(s.why) + ", ta=" + std::to_string(int(ta)) +
                                    " tb=" + std::to_string(int(tb)) + " beta=" + std::to_string(beta);
          ASSERT_TRUE(o.c.padding_intact()) << where;
          // The two checks complement each other: the residual shows that the product is right
          // whatever the order of sums, while the bit comparison below pins the order itself.
          EXPECT_TRUE(test::residual_ok(residual(o, s.m, s.n, s.k, alpha, beta, c0), 1.0)) << where;
          for (Int j = 0; j < s.n; ++j)
            for (Int i = 0; i < s.m; ++i) {
              const double want =
                  model_element(o, i, j, s.k, alpha, beta, c0[static_cast<std::size_t>(i + j * o.c.ld())]);
              ASSERT_TRUE(test::same_bits(o.c(i, j), want)) << where << " at (" << i << ", " << j << ")";
            }
        }
}

TEST(Sse3Dgemm, SmallDimensionsTakeTheSmallMultiply) {
  const Shape shapes[] = {{2, 9, 9, "m = 2"}, {9, 2, 9, "n = 2"}, {9, 9, 2, "k = 2"}, {5, 5, 0, "k = 0"}};
  for (const Shape& s : shapes)
    for (Op ta : {Op::NoTrans, Op::Trans})
      for (double beta : {0.0, 1.0, 3.0}) {
        // For k = 0 the matrices are still built with one step, so they have storage, while the
        // calls below pass the real k of 0.
        Operands o(ta, Op::NoTrans, s.m, s.n, std::max<Int>(s.k, 1), 0),
            want(ta, Op::NoTrans, s.m, s.n, std::max<Int>(s.k, 1), 0);
        qel_blas_dgemm_sse3(ta, Op::NoTrans, s.m, s.n, s.k, 0.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                            beta, o.c.data(), o.c.ld());
        qel_blas_sse3_dgemm_small(ta, Op::NoTrans, s.m, s.n, s.k, 0.5, want.a.data(), want.a.ld(),
                                  want.b.data(), want.b.ld(), beta, want.c.data(), want.c.ld());
        for (Int j = 0; j < s.n; ++j)
          for (Int i = 0; i < s.m; ++i) ASSERT_TRUE(test::same_bits(o.c(i, j), want.c(i, j))) << s.why;
      }
}

TEST(Sse3Dgemm, AlphaZeroAndEmptyShapesTouchOnlyWhatTheyMust) {
  for (double beta : {0.0, 1.0, 3.0}) {
    Operands o(Op::NoTrans, Op::NoTrans, 7, 6, 5, 8);
    o.a(0, 0) = test::quiet_nan();  // A and B are not read when alpha is 0
    // The negative zero shows whether C is really left alone: adding a +0.0 product to it would
    // give +0.0. With beta 0 the NaN must be replaced, not multiplied.
    o.c(1, 1) = beta == 0.0 ? test::quiet_nan() : -0.0;
    const auto c0 = o.c.copy();
    qel_blas_dgemm_sse3(Op::NoTrans, Op::NoTrans, 7, 6, 5, 0.0, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                        beta, o.c.data(), o.c.ld());
    ASSERT_TRUE(o.c.padding_intact());
    for (Int j = 0; j < 6; ++j)
      for (Int i = 0; i < 7; ++i) {
        const double old = c0[static_cast<std::size_t>(i + j * o.c.ld())];
        // Beta 0 must store +0.0, beta 1 must keep the old bits, and 3.0 must give the plain
        // product, here -0.0 for the planted element.
        EXPECT_TRUE(test::same_bits(o.c(i, j), beta == 0.0 ? 0.0 : beta == 1.0 ? old : beta * old)) << beta;
      }
  }
  Operands o(Op::NoTrans, Op::NoTrans, 4, 4, 4, 0);
  const auto c0 = o.c.copy();
  // Beta is 0 in both calls, so a driver that went on to scale C before checking m and n would
  // clear it and fail the comparison.
  qel_blas_dgemm_sse3(Op::NoTrans, Op::NoTrans, 0, 4, 4, 1.0, o.a.data(), 4, o.b.data(), 4, 0.0, o.c.data(),
                      o.c.ld());
  qel_blas_dgemm_sse3(Op::NoTrans, Op::NoTrans, 4, -1, 4, 1.0, o.a.data(), 4, o.b.data(), 4, 0.0, o.c.data(),
                      o.c.ld());
  EXPECT_TRUE(std::equal(c0.begin(), c0.end(), o.c.data(), test::same_bits)) << "m or n below 1";
}

// Depth 5 is a single block. Depth 150 has kb = 72 and r = 6, so a NaN that enters with the first
// block must also survive two later additions. The pair with alpha 0 covers the exit that only
// scales C.
TEST(Sse3Dgemm, NanAlphaOrBetaReachesTheResult) {
  for (auto [alpha, beta] : {std::pair{test::quiet_nan(), 1.0},
                             {test::quiet_nan(), 0.0},
                             {2.0, test::quiet_nan()},
                             {0.0, test::quiet_nan()}})
    for (Int k : {5, 150}) {
      Operands o(Op::Trans, Op::NoTrans, 9, 8, k, 0);
      qel_blas_dgemm_sse3(Op::Trans, Op::NoTrans, 9, 8, k, alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                          beta, o.c.data(), o.c.ld());
      for (Int j = 0; j < 8; ++j)
        for (Int i = 0; i < 9; ++i)
          ASSERT_TRUE(std::isnan(o.c(i, j))) << "alpha=" << alpha << " beta=" << beta;
    }
}

TEST(Sse3Dgemm, WithoutItsWorkBlockTheSmallMultiplyDoesTheProduct) {
  const Shape shapes[] = {{50, 40, 60, "B in place"}, {130, 90, 230, "B packed"}};
  for (const Shape& s : shapes)
    for (double beta : {0.0, 1.0, -0.7}) {
      // `want` is computed before the heap is made to fail, so the reference run keeps its normal
      // allocations.
      Operands o(Op::NoTrans, Op::Trans, s.m, s.n, s.k, 8), want(Op::NoTrans, Op::Trans, s.m, s.n, s.k, 8);
      qel_blas_sse3_dgemm_small(Op::NoTrans, Op::Trans, s.m, s.n, s.k, 0.75, want.a.data(), want.a.ld(),
                                want.b.data(), want.b.ld(), beta, want.c.data(), want.c.ld());
      {
        // The inner scope limits the failing heap to the driver call and the request count; the
        // element comparison runs after it has ended. At least one request shows that the driver
        // really tried to allocate and did not reuse a block.
        test::HeapFailure heap(0);
        qel_blas_dgemm_sse3(Op::NoTrans, Op::Trans, s.m, s.n, s.k, 0.75, o.a.data(), o.a.ld(), o.b.data(),
                            o.b.ld(), beta, o.c.data(), o.c.ld());
        EXPECT_GE(heap.requests(), 1) << "the driver asked for its block";
      }
      for (Int j = 0; j < s.n; ++j)
        for (Int i = 0; i < s.m; ++i)
          ASSERT_TRUE(test::same_bits(o.c(i, j), want.c(i, j))) << s.why << " beta=" << beta;
    }
}

TEST(Sse3Dgemm, ARepeatedCallTakesItsBlockFromTheThreadsCache) {
  Operands o(Op::NoTrans, Op::NoTrans, 300, 200, 250, 0);
  const auto call = [&] {
    qel_blas_dgemm_sse3(Op::NoTrans, Op::NoTrans, 300, 200, 250, 1.0, o.a.data(), o.a.ld(), o.b.data(),
                        o.b.ld(), 0.0, o.c.data(), o.c.ld());
  };
  // This first call leaves the block in the cache. The counter is created only afterwards and told
  // to keep the cache, so the count covers the second call alone.
  call();
  test::HeapFailure count(-1, test::HeapFailure::Cache::keep);
  call();
  EXPECT_EQ(count.requests(), 0);
}

TEST(Sse3Dgemm, EachDepthBlockGoesToItsNamedKernel) {
  // The first block (the last r steps) takes the member of beta; the later blocks, all kb deep,
  // the 112-step member whenever kb is 112: k = 224 halves to 112 and takes it, k = 223 halves to
  // 108 and does not.
  const double nan = test::quiet_nan();
  // `packed` and `whole` are passed on as they stand, and `r` is the depth of the first block,
  // worked out by hand from k: 336 is three blocks of 112, so r is 112, and 220 has kb = 108 and r
  // = 4.
  struct Pick {
    bool packed, whole;
    Int k, r;
    double beta;
    dgemm_kernel_sse3_fn *first, *steady;  // steady null: k <= 112 has no later block
  };
  // Beta is chosen by value: -0.0 equals 0 and takes the beta0 member, while NaN and infinity take
  // the scaling one. The whole-tile member needs packed B, whole tiles and a depth of 112
  // together, so k = 300 with beta 2 uses it only for the later blocks, after a scaled first block
  // of 76.
  const Pick picks[] = {
      {false, false, 224, 112, 1.0, &qel_blas_sse3_dgemm_kernel_bn_beta1_k112,
       &qel_blas_sse3_dgemm_kernel_bn_beta1_k112},
      {false, false, 223, 7, 1.0, &qel_blas_sse3_dgemm_kernel_bn_beta1, &qel_blas_sse3_dgemm_kernel_bn_beta1},
      {false, false, 225, 1, 1.0, &qel_blas_sse3_dgemm_kernel_bn_beta1,
       &qel_blas_sse3_dgemm_kernel_bn_beta1_k112},
      {false, false, 112, 112, 1.0, &qel_blas_sse3_dgemm_kernel_bn_beta1_k112, nullptr},
      {false, false, 200, 100, -0.0, &qel_blas_sse3_dgemm_kernel_bn_beta0,
       &qel_blas_sse3_dgemm_kernel_bn_beta1},
      {false, false, 336, 112, nan, &qel_blas_sse3_dgemm_kernel_bn_betax,
       &qel_blas_sse3_dgemm_kernel_bn_beta1_k112},
      {false, false, 50, 50, INFINITY, &qel_blas_sse3_dgemm_kernel_bn_betax, nullptr},
      {true, true, 224, 112, 1.0, &qel_blas_sse3_dgemm_kernel_packb_beta1_k112_m4n4,
       &qel_blas_sse3_dgemm_kernel_packb_beta1_k112_m4n4},
      {true, false, 224, 112, 0.0, &qel_blas_sse3_dgemm_kernel_packb_beta0,
       &qel_blas_sse3_dgemm_kernel_packb_beta1_k112},
      {true, false, 220, 4, 1.0, &qel_blas_sse3_dgemm_kernel_packb_beta1,
       &qel_blas_sse3_dgemm_kernel_packb_beta1},
      {true, false, 448, 112, 1.0, &qel_blas_sse3_dgemm_kernel_packb_beta1_k112,
       &qel_blas_sse3_dgemm_kernel_packb_beta1_k112},
      {true, true, 300, 76, 2.0, &qel_blas_sse3_dgemm_kernel_packb_betax,
       &qel_blas_sse3_dgemm_kernel_packb_beta1_k112_m4n4},
  };
  for (const Pick& p : picks) {
    const DgemmSse3Members got = qel_blas_dgemm_sse3_members(p.packed, p.whole, p.k, p.r, p.beta);
    EXPECT_EQ(got.first, p.first) << "packed=" << p.packed << " k=" << p.k << " beta=" << p.beta;
    // With k of at most 112 there is no second block, so the table makes no demand on the member
    // returned for it.
    if (p.steady) {
      EXPECT_EQ(got.steady, p.steady) << "packed=" << p.packed << " k=" << p.k << " beta=" << p.beta;
    }
  }
}

}  // namespace
}  // namespace qel
