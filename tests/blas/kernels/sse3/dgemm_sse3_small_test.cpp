// The type-1 small multiply and C-only steps against scalar models of their order of sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "blas/kernels/sse3/dgemm_sse3.h"
#include "sse3_model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedMatrix;

/// The dot product of the transposed-A, non-transposed-B case: sequential for k < 9, otherwise
/// in rounds of eight steps split over two lanes (and, for `split`, two accumulators), the lane
/// phase set by the 16-byte phase of B's column.
double model_dot_tn(Int k, const double* a, const double* b, bool split) {
  const auto addr = reinterpret_cast<std::uintptr_t>(b);
  double sum = 0.0;
  // The wide path starts at nine steps because one step may be peeled first, and nine less one
  // still leaves a full round of eight.
  if (k < 9) {
    for (Int l = 0; l < k; ++l) sum = sum + a[l] * b[l];
    return sum;
  }
  // A column of B that starts 8 bytes past a 16-byte boundary has its first product peeled, which
  // puts the remaining pairs on the boundary. With k = 17 and p = 1 the two rounds cover l = 1 to
  // 16 and leave no tail; with p = 0 they cover 0 to 15 and l = 16 is added alone.
  const Int p = addr % 16 == 8 ? 1 : 0;
  double x[2] = {p ? a[0] * b[0] : 0.0, 0.0}, y[2] = {0.0, 0.0};
  const Int rounds = (k - p) / 8;
  for (Int r = 0; r < rounds; ++r)
    for (Int q = 0; q < 4; ++q) {
      const Int l = p + 8 * r + 2 * q;
      // With `split`, the second and fourth pairs of a round (offsets 2, 3, 6 and 7) go to y and
      // the others to x.
      double* acc = split && q % 2 ? y : x;
      acc[0] = acc[0] + a[l] * b[l];
      acc[1] = acc[1] + a[l + 1] * b[l + 1];
    }
  // The accumulators are joined lane by lane before the two lanes meet. Another grouping could
  // round differently and fail the bitwise comparison.
  sum = split ? (x[0] + y[0]) + (x[1] + y[1]) : x[0] + x[1];
  for (Int l = p + 8 * rounds; l < k; ++l) sum = sum + a[l] * b[l];
  return sum;
}

struct SmallCase {
  Int m, n, k;
};

TEST(Sse3DgemmSmall, EachTransposeCaseFollowsItsOrderOfSums) {
  // 13 x 2 x 10 and 14 x 1 x 7: two-row passes, an odd last row and both depth groups and single steps.
  const SmallCase cases[] = {{1, 7, 20}, {2, 2, 9},  {5, 1, 17},  {2, 3, 8}, {9, 2, 1},
                             {4, 2, 2},  {1, 1, 33}, {13, 2, 10}, {14, 1, 7}};
  for (Op ta : {Op::NoTrans, Op::Trans})
    for (Op tb : {Op::NoTrans, Op::Trans})
      for (const SmallCase& s : cases)
        for (double beta : {0.0, 1.0, -0.5})
          for (int phase : {0, 8}) {
            const bool an = ta == Op::NoTrans, bn = tb == Op::NoTrans;
            GuardedMatrix<double> a(an ? s.m : s.k, an ? s.k : s.m, (an ? s.m : s.k) + 1, phase);
            // B gets the opposite phase to A. An odd leading dimension also flips the phase from
            // one column to the next, so the model reads it from each column's own address.
            GuardedMatrix<double> b(bn ? s.k : s.n, bn ? s.n : s.k, (bn ? s.k : s.n) + (s.m % 2), 8 - phase);
            GuardedMatrix<double> c(s.m, s.n, s.m + 1, phase);
            a.fill_random(11);
            b.fill_random(12);
            c.fill_random(13);
            // With beta zero the old C must not enter the result, since zero times NaN is still
            // NaN.
            if (beta == 0.0) c(0, 0) = test::quiet_nan();
            const auto old = c.copy();
            const double alpha = 1.5;
            qel_blas_sse3_dgemm_small(ta, tb, s.m, s.n, s.k, alpha, a.data(), a.ld(), b.data(), b.ld(), beta,
                                      c.data(), c.ld());
            ASSERT_TRUE(c.padding_intact());
            for (Int j = 0; j < s.n; ++j)
              for (Int i = 0; i < s.m; ++i) {
                const double c0 = old[static_cast<std::size_t>(i + j * c.ld())];
                double want;
                if (an) {
                  want = beta == 0.0 ? 0.0 : beta == 1.0 ? c0 : beta * c0;
                  // Without transpose the sum starts from the scaled C, and alpha multiplies B's
                  // element before A's does; this order fixes the rounding.
                  for (Int l = 0; l < s.k; ++l) want = want + (alpha * (bn ? b(l, j) : b(j, l))) * a(i, l);
                } else {
                  double temp = 0.0;
                  if (bn) {
                    // The last m % 4 rows and the fourth row of each group use two accumulators.
                    // For m = 13 these are rows 3, 7, 11 and 12; for m = 2 both rows are left
                    // over, so both split.
                    const bool split = i >= s.m - s.m % 4 || i % 4 == 3;
                    temp = model_dot_tn(s.k, &a(0, i), &b(0, j), split);
                  } else {
                    for (Int l = 0; l < s.k; ++l) temp = temp + a(l, i) * b(j, l);
                  }
                  // Here alpha is applied once, after the whole sum. For beta zero nothing is
                  // added to the product, so a result of -0.0 keeps its sign.
                  want = beta == 0.0 ? alpha * temp : beta * c0 + alpha * temp;
                }
                ASSERT_TRUE(test::same_bits(c(i, j), want))
                    << "ta=" << int(ta) << " tb=" << int(tb) << " m=" << s.m << " n=" << s.n << " k=" << s.k
                    << " beta=" << beta << " phase=" << phase << " at (" << i << ", " << j << ")";
              }
          }
}

TEST(Sse3DgemmSmall, NoDepthDoesOnlyTheBetaStep) {
  for (Op ta : {Op::NoTrans, Op::Trans})
    for (Int k : {0, -3})
      for (double beta : {0.0, 1.0, 2.0}) {
        GuardedMatrix<double> a(4, 4, 4), b(4, 4, 4), c(3, 2, 4);
        a.fill_random(1);
        b.fill_random(2);
        c.fill_random(3);
        c(0, 0) = -0.0;
        c(1, 1) = INFINITY;
        const auto old = c.copy();
        // The infinite alpha would turn any product that reached C into an infinity or NaN, so a
        // match shows that only beta acted.
        qel_blas_sse3_dgemm_small(ta, Op::NoTrans, 3, 2, k, INFINITY, a.data(), 4, b.data(), 4, beta,
                                  c.data(), 4);
        ASSERT_TRUE(c.padding_intact());
        for (Int j = 0; j < 2; ++j)
          for (Int i = 0; i < 3; ++i) {
            const double c0 = old[static_cast<std::size_t>(i + 4 * j)];
            // Beta zero has to store +0.0 even over the infinity, and beta one has to keep the
            // -0.0, which adding an empty sum of +0.0 would lose.
            const double want = beta == 0.0 ? 0.0 : beta == 1.0 ? c0 : beta * c0;
            EXPECT_TRUE(test::same_bits(c(i, j), want)) << "ta=" << int(ta) << " k=" << k << " beta=" << beta;
          }
      }
}

TEST(Sse3DgemmSmall, ZeroAndScaleTouchOnlyTheBlock) {
  GuardedMatrix<double> c(13, 3, 14, 8);
  c.fill_random(5);
  c(4, 1) = test::quiet_nan();
  qel_blas_sse3_dgemm_zeroc(13, 3, c.data(), 14);
  ASSERT_TRUE(c.padding_intact());
  for (Int j = 0; j < 3; ++j)
    for (Int i = 0; i < 13; ++i) EXPECT_TRUE(test::same_bits(c(i, j), 0.0));
  c(2, 2) = 0.0;
  c(3, 2) = 1.25;
  qel_blas_sse3_dgemm_scalec(13, 3, -1.0, c.data(), 14);
  ASSERT_TRUE(c.padding_intact());
  // The sign of zero changes only if the element is really multiplied by -1.0.
  EXPECT_TRUE(test::same_bits(c(2, 2), -0.0));
  EXPECT_EQ(c(3, 2), -1.25);
  // An empty block in either dimension leaves C alone, so the -1.25 must be neither doubled nor
  // cleared.
  qel_blas_sse3_dgemm_scalec(0, 3, 2.0, c.data(), 14);
  qel_blas_sse3_dgemm_zeroc(13, 0, c.data(), 14);
  EXPECT_EQ(c(3, 2), -1.25);
}

TEST(Sse3DgemmSmall, EveryRowWalkScalesOrClearsEachElementOnce) {
  // Below and above the 12-row stretch that goes in aligned rounds, with and without its leading
  // element, and the single rows after it; an odd leading dimension moves every other column's phase.
  for (Int m : {3, 11, 12, 13, 20, 27, 29})
    for (int phase : {0, 8})
      for (Int extra : {0, 1})
        for (double beta : {0.75, -1.0, 0.0}) {
          const Int ld = m + extra;
          GuardedMatrix<double> c(m, 3, ld, phase);
          c.fill_random(static_cast<std::uint64_t>(m + 100 * phase + extra));
          c(m - 1, 0) = INFINITY;
          c(0, 1) = -0.0;
          c(m / 2, 2) = test::quiet_nan();
          const auto old = c.copy();
          // Unlike the multiply's beta step, scaling by zero is a true product here: the infinity
          // and NaN give NaN, and negative elements give -0.0. An element scaled twice by 0.75
          // would show a factor of 0.5625.
          qel_blas_sse3_dgemm_scalec(m, 3, beta, c.data(), ld);
          ASSERT_TRUE(c.padding_intact());
          for (Int j = 0; j < 3; ++j)
            for (Int i = 0; i < m; ++i)
              ASSERT_TRUE(test::same_bits(c(i, j), beta * old[static_cast<std::size_t>(i + j * ld)]))
                  << "scale m=" << m << " phase=" << phase << " ld=" << ld << " beta=" << beta << " at (" << i
                  << ", " << j << ")";
          // The block still holds a NaN at this point, so clearing has to store zeros rather than
          // multiply by zero.
          qel_blas_sse3_dgemm_zeroc(m, 3, c.data(), ld);
          ASSERT_TRUE(c.padding_intact());
          for (Int j = 0; j < 3; ++j)
            for (Int i = 0; i < m; ++i)
              ASSERT_TRUE(test::same_bits(c(i, j), 0.0))
                  << "zero m=" << m << " at (" << i << ", " << j << ")";
        }
}

}  // namespace
}  // namespace qel
