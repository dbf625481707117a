// The multiply of CPU type 2 on a pre-packed A panel, against a long double triple loop: the
// panel path with an odd last row and odd depth, column blocks, the small sizes that must not
// read the panel, the scalar tests, and the refused work block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/ztrmm/packed_multiply.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

constexpr Op N = Op::NoTrans, T = Op::Trans, C = Op::ConjTrans;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Case {
  Int m, n, k;
  Op transb;
};

/// C := alpha*A*op(B) + beta*C through the packed panel, checked against the triple loop; `poison`
/// fills the panel with NaN instead of packing it (for sizes that must not read it).
void check(Case s, zcomplex alpha, zcomplex beta, int phase, bool poison = false) {
  const Int m = s.m, n = s.n, k = s.k;
  const bool bn = s.transb == N;
  test::GuardedMatrix<zcomplex> a(m, k, m + 1, phase), b(bn ? k : n, bn ? n : k, (bn ? k : n) + 3, phase),
      c(m, n, m + 2, phase);
  a.fill_random(1 + m);
  b.fill_random(2 + n);
  c.fill_random(3 + k);
  const Int ldp = 2 * ((k + 1) / 2 * 2);
  std::vector<zcomplex> panel(static_cast<std::size_t>((m / 2 + 1) * ldp + 2), zcomplex{nan, nan});
  // The panel area of the type-2 multiply is 16-byte aligned; so is this one.
  zcomplex* pa = panel.data() + (reinterpret_cast<std::uintptr_t>(panel.data()) % 16 != 0 ? 1 : 0);
  if (!poison) qel_blas_ssse3_zgemm_copya_n(m, k, a.data(), a.ld(), pa, ldp, alpha);
  const std::vector<zcomplex> c0 = c.copy();
  qel_blas_ssse3_zgemm_packed_a(N, s.transb, m, n, k, alpha, a.data(), a.ld(), pa, ldp, b.data(), b.ld(),
                                beta, c.data(), c.ld());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      test::lcomplex sum;
      for (Int l = 0; l < k; ++l) {
        zcomplex bv = bn ? b(l, j) : b(j, l);
        if (s.transb == C) bv.im = -bv.im;
        sum = sum + test::widen(a(i, l)) * test::widen(bv);
      }
      const test::lcomplex want =
          test::widen(alpha) * sum +
          test::widen(beta) * test::widen(c0[static_cast<std::size_t>(i + j * c.ld())]);
      const double bound = 8.0 * static_cast<double>(k + 2) * test::eps;
      ASSERT_LE(static_cast<double>(test::abs_diff(c(i, j), want)), bound)
          << "m=" << m << " n=" << n << " k=" << k << " i=" << i << " j=" << j;
    }
  EXPECT_TRUE(c.padding_intact());
}

TEST(ZgemmPackedA, PanelAndPlainOperandsAgree) {
  const zcomplex alpha{0.75, -1.25}, beta{0.5, 0.25};
  for (Op tb : {N, T, C})
    for (Case s : {Case{3, 5, 5, tb}, Case{4, 3, 3, tb}, Case{9, 17, 128, tb}, Case{16, 33, 127, tb},
                   Case{7, 9, 64, tb}, Case{3, 4500, 5, tb}})
      for (int phase : {0, 8}) check(s, alpha, beta, phase);
}

TEST(ZgemmPackedA, SmallSizesLeaveThePanelUnread) {
  const zcomplex alpha{-1.0, 0.0}, beta{1.0, 0.0};
  for (Case s : {Case{2, 9, 9, N}, Case{9, 2, 9, T}, Case{9, 9, 2, C}, Case{1, 5, 7, N}})
    check(s, alpha, beta, 8, true);
}

TEST(ZgemmPackedA, ScalarTests) {
  // m or n below 1: C untouched even for beta zero.
  zcomplex cell{3.0, 4.0};
  qel_blas_ssse3_zgemm_packed_a(N, N, 0, 1, 1, {1, 0}, nullptr, 1, nullptr, 2, nullptr, 1, {0, 0}, &cell, 1);
  qel_blas_ssse3_zgemm_packed_a(N, N, 1, 0, 1, {1, 0}, nullptr, 1, nullptr, 2, nullptr, 1, {0, 0}, &cell, 1);
  EXPECT_EQ(cell.re, 3.0);
  EXPECT_EQ(cell.im, 4.0);
  // alpha zero: C scaled by beta and nothing else read.
  test::GuardedMatrix<zcomplex> c(5, 6, 7, 8);
  c.fill_random(9);
  const std::vector<zcomplex> c0 = c.copy();
  qel_blas_ssse3_zgemm_packed_a(N, N, 5, 6, 8, {0, -0.0}, nullptr, 1, nullptr, 2, nullptr, 1, {2, 0},
                                c.data(), c.ld());
  for (Int j = 0; j < 6; ++j)
    for (Int i = 0; i < 5; ++i) EXPECT_EQ(c(i, j).re, 2.0 * c0[static_cast<std::size_t>(i + j * 7)].re);
  // beta zero stores zeros over NaN.
  for (Int j = 0; j < 6; ++j)
    for (Int i = 0; i < 5; ++i) c(i, j) = {nan, nan};
  qel_blas_ssse3_zgemm_packed_a(N, N, 5, 6, 8, {0, 0}, nullptr, 1, nullptr, 2, nullptr, 1, {0, 0}, c.data(),
                                c.ld());
  for (Int j = 0; j < 6; ++j)
    for (Int i = 0; i < 5; ++i) EXPECT_TRUE(c(i, j).re == 0.0 && c(i, j).im == 0.0);
}

TEST(ZgemmPackedA, NanPartsAreNeitherZeroNorOne) {
  // A NaN in alpha reaches every element; a NaN in beta's imaginary part scales C.
  for (zcomplex alpha : {zcomplex{nan, 0.0}, zcomplex{0.0, nan}}) {
    test::GuardedMatrix<zcomplex> a(5, 6, 5), b(6, 7, 6), c(5, 7, 5);
    a.fill_random(1);
    b.fill_random(2);
    c.fill_random(3);
    std::vector<zcomplex> panel(64);
    qel_blas_ssse3_zgemm_copya_n(5, 6, a.data(), 5, panel.data(), 12, alpha);
    qel_blas_ssse3_zgemm_packed_a(N, N, 5, 7, 6, alpha, a.data(), 5, panel.data(), 12, b.data(), 6, {1, 0},
                                  c.data(), 5);
    for (Int j = 0; j < 7; ++j)
      for (Int i = 0; i < 5; ++i) EXPECT_TRUE(std::isnan(c(i, j).re) || std::isnan(c(i, j).im));
  }
  check(Case{5, 7, 6, N}, {1.0, 0.0}, {1.0, 0.0}, 0);
  test::GuardedMatrix<zcomplex> c(4, 4, 4);
  c.fill_random(4);
  qel_blas_ssse3_zgemm_packed_a(N, N, 4, 4, 4, {0, 0}, nullptr, 1, nullptr, 2, nullptr, 1, {1.0, nan},
                                c.data(), 4);
  for (Int j = 0; j < 4; ++j)
    for (Int i = 0; i < 4; ++i) EXPECT_TRUE(std::isnan(c(i, j).re) || std::isnan(c(i, j).im));
}

TEST(ZgemmPackedA, RefusedWorkBlockTakesTheSmallMultiply) {
  test::HeapFailure refuse(0);
  for (Op tb : {N, C}) check(Case{9, 40, 33, tb}, {0.5, 2.0}, {0.0, 1.0}, 8);
  EXPECT_GE(refuse.requests(), 1);
}

}  // namespace
}  // namespace qel
