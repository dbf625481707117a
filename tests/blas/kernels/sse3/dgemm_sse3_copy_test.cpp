// The panel copies of the type-1 multiply against the panel layouts built from their description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/sse3/dgemm_sse3.h"
#include "sse3_model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedBuffer;
using test::GuardedMatrix;

/// A destination that ends at an unreadable page and starts 16-byte aligned, filled with canaries.
struct Panel {
  // The count is in doubles and becomes bytes for the guarded buffer. The canary fill runs once
  // both members are built, so a double that a copy skips holds a canary rather than stale data.
  explicit Panel(std::size_t doubles) : size(doubles), buf(doubles * 8, 0) {
    for (std::size_t i = 0; i < size; ++i) data()[i] = test::canary();
  }
  double* data() const { return static_cast<double*>(buf.data()); }
  std::size_t size;
  GuardedBuffer buf;
};

::testing::AssertionResult same_panel(const Panel& got, const std::vector<double>& want) {
  if (got.size != want.size()) return ::testing::AssertionFailure() << "size";
  // Bits are compared because == would take -0.0 for +0.0 and would reject a NaN that was copied
  // correctly.
  for (std::size_t i = 0; i < want.size(); ++i)
    if (!test::same_bits(got.data()[i], want[i]))
      return ::testing::AssertionFailure() << "double " << i << ": " << got.data()[i] << " vs " << want[i];
  return ::testing::AssertionSuccess();
}

// The row counts reach each remainder modulo 4 with up to three full units before it: 13 is three
// units and one row over.
const Int kRows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13};
// Depths are padded up to a multiple of 4, so 110 and 113 need padding steps while 112 needs none.
const Int kDepths[] = {1, 2, 3, 4, 5, 8, 9, 110, 112, 113};

TEST(Sse3DgemmCopy, APanelsOfBothTransposesFollowTheLayout) {
  for (Int m : kRows)
    for (Int k : kDepths)
      for (double alpha : {1.5, -0.75}) {
        // An odd m + k puts A at phase 8 and its transpose at phase 0, an even one the other way
        // round, so the two sources start on opposite 8-byte halves.
        const int phase = static_cast<int>((m + k) % 2) * 8;
        // The stored A (m x k) and its transpose (k x m), each ending at an unreadable page.
        GuardedMatrix<double> an(m, k, m + (k % 3), phase), at(k, m, k + (m % 2), 8 - phase);
        an.fill_random(static_cast<std::uint64_t>(100 * m + k));
        for (Int i = 0; i < m; ++i)
          for (Int l = 0; l < k; ++l) at(l, i) = an(i, l);
        const auto want = test::model_a_panel(
            m, k, [&](Int i, Int l) { return an(i, l); }, alpha);
        Panel pn(want.size()), pt(want.size()), pt7(want.size());
        qel_blas_sse3_dgemm_copya_n(m, k, an.data(), an.ld(), pn.data(), alpha);
        qel_blas_dgemm_copyat_sse3(m, k, at.data(), at.ld(), pt.data(), alpha);
        // This overload takes an extra Int before alpha. It is held to the same expected panel as
        // the plain call, so the value passed there must not change the result.
        qel_blas_dgemm_copyat_sse3(m, k, at.data(), at.ld(), pt7.data(), Int{12345}, alpha);
        EXPECT_TRUE(same_panel(pn, want)) << "N, m=" << m << " k=" << k << " alpha=" << alpha;
        EXPECT_TRUE(same_panel(pt, want)) << "T, m=" << m << " k=" << k << " alpha=" << alpha;
        EXPECT_TRUE(same_panel(pt7, want)) << "dispatched T, m=" << m << " k=" << k;
      }
}

TEST(Sse3DgemmCopy, FillerIsZeroTimesAlphaAndPaddingPositiveZero) {
  // m = 5, k = 2: a full unit, then a row-pair unit whose second value is 0.0*alpha.
  GuardedMatrix<double> a(5, 2, 5);
  a.fill_random(7);
  // Depth 2 is padded to 4 steps: 4 rows by 4 steps for the full unit, then 2 slots by 4 steps for
  // the fifth row, 24 doubles in all.
  Panel p(4 * 4 + 2 * 4);
  qel_blas_sse3_dgemm_copya_n(5, 2, a.data(), 5, p.data(), -2.0);
  // The row-pair unit follows the 16 doubles of the full unit. Its doubles 0 to 3 are the two real
  // steps, each a row value and its filler; 4 to 7 are the padding steps.
  const double* last = p.data() + 16;
  EXPECT_TRUE(test::same_bits(last[1], -0.0)) << "filler of a negative alpha";
  EXPECT_TRUE(test::same_bits(last[4], 0.0) && test::same_bits(last[5], 0.0)) << "zero steps stay +0.0";
  qel_blas_sse3_dgemm_copya_n(5, 2, a.data(), 5, p.data(), std::nan(""));
  EXPECT_TRUE(std::isnan(last[1])) << "filler of a NaN alpha";
  EXPECT_TRUE(test::same_bits(last[5], 0.0));
}

TEST(Sse3DgemmCopy, BPanelsOfBothTransposesAreExactImages) {
  const Int cols[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13};
  for (Int n : cols)
    for (Int k : kDepths) {
      const int phase = static_cast<int>(n % 2) * 8;
      GuardedMatrix<double> bn(k, n, k + (n % 2), phase), bt(n, k, n + 1, 8 - phase);
      bn.fill_random(static_cast<std::uint64_t>(31 * n + k));
      bn(k - 1, n - 1) = test::canary();  // a NaN payload is copied bit for bit
      // For k = n = 1 this is the element that just took the canary, so the 1 x 1 case carries
      // only the negative zero.
      bn(0, 0) = -0.0;
      // The transpose is filled after the special values are placed, so both sources carry them
      // and can share one expected panel.
      for (Int l = 0; l < k; ++l)
        for (Int j = 0; j < n; ++j) bt(j, l) = bn(l, j);
      const auto want = test::model_b_panel(k, n, [&](Int l, Int j) { return bn(l, j); });
      Panel pn(want.size()), pt(want.size());
      qel_blas_sse3_dgemm_copyb_n(k, n, bn.data(), bn.ld(), pn.data());
      qel_blas_sse3_dgemm_copyb_t(k, n, bt.data(), bt.ld(), pt.data());
      EXPECT_TRUE(same_panel(pn, want)) << "N, n=" << n << " k=" << k;
      EXPECT_TRUE(same_panel(pt, want)) << "T, n=" << n << " k=" << k;
    }
}

TEST(Sse3DgemmCopy, EmptyBlocksWriteNothing) {
  Panel p(8);
  GuardedMatrix<double> a(4, 4, 4);
  a.fill_random(1);
  qel_blas_sse3_dgemm_copya_n(0, 4, a.data(), 4, p.data(), 1.0);
  qel_blas_dgemm_copyat_sse3(4, 0, a.data(), 4, p.data(), 1.0);
  qel_blas_sse3_dgemm_copyb_n(0, 4, a.data(), 4, p.data());
  qel_blas_sse3_dgemm_copyb_t(4, 0, a.data(), 4, p.data());
  for (std::size_t i = 0; i < p.size; ++i) EXPECT_TRUE(test::is_canary(p.data()[i]));
}

}  // namespace
}  // namespace qel
