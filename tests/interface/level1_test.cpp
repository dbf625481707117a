// The CBLAS vector functions and the rotation exports: what each hands to its routine (widened
// increments, by-value scalars, the result pointer) and the 0-based index convention.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blas/dispatch/level1.h"
#include "blas/level1/fixture.h"
#include "interface/cblas_codes.h"
#include "qel/cblas.h"
#include "qel/lapack.h"

namespace qel::test {
namespace {

using model::same_bits;

// The first checks compare each CBLAS call bit for bit with a direct call of its routine. The
// later ones use copies, swaps and exact factors, so the expected values follow from the vectors
// themselves. The calls run on shared vectors, each starting from what the previous one left, so
// reordering them changes the expected relations.
TEST(CblasLevel1, ForwardsToTheRoutinesWithSignExtendedIncrements) {
  // The two vectors get opposite signs, so each pass has a negative increment. Zero extension
  // would turn -3 into 4294967293 and send the routine far outside the vector.
  for (int inc : {1, -1, 2, -3}) {
    SCOPED_TRACE(inc);
    const int n = 37;
    Vec<double> x(n, inc, 8, 51), y(n, -inc, 0, 52);
    EXPECT_TRUE(same_bits(cblas_ddot(n, x.data(), inc, y.data(), -inc),
                          qel_blas_ddot(n, x.data(), inc, y.data(), -inc)));
    EXPECT_TRUE(same_bits(cblas_dasum(n, x.data(), inc), qel_blas_xdasum(n, x.data(), inc)));
    EXPECT_TRUE(same_bits(cblas_dnrm2(n, x.data(), inc), qel_blas_xdnrm2(n, x.data(), inc)));
    // Built with the same arguments as y, so the direct call starts from the same values as the
    // CBLAS call.
    Vec<double> y2(n, -inc, 0, 52);
    cblas_daxpy(n, 0.25, x.data(), inc, y.data(), -inc);
    qel_blas_xdaxpy(n, 0.25, x.data(), inc, y2.data(), -inc);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(y.g[i], y2.g[i]));
    cblas_dcopy(n, x.data(), inc, y.data(), -inc);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(y.g[i], x.g[i]));
    // Doubling is exact, which allows plain equality from here on. For a starting value v, (x, y)
    // goes from (v, 2v) to (2v, v) by the swap, (v, -2v) by drot and (-2v, -v) by drotm.
    cblas_dscal(n, 2.0, y.data(), -inc);
    for (int i = 0; i < n; ++i) EXPECT_EQ(y.g[i], 2.0 * x.g[i]);
    cblas_dswap(n, x.data(), inc, y.data(), -inc);
    for (int i = 0; i < n; ++i) EXPECT_EQ(x.g[i], 2.0 * y.g[i]);
    cblas_drot(n, x.data(), inc, y.data(), -inc, 0.0, 1.0);  // (x, y) := (y, -x)
    for (int i = 0; i < n; ++i) EXPECT_EQ(y.g[i], -2.0 * x.g[i]);
    const double flag1[5] = {1, 0, 0, 0, 0};
    cblas_drotm(n, x.data(), inc, y.data(), -inc, flag1);  // (x, y) := (y, -x)
    for (int i = 0; i < n; ++i) EXPECT_EQ(x.g[i], 2.0 * y.g[i]);

    Vec<zcomplex> zx(n, inc, 0, 53), zy(n, -inc, 8, 54);
    EXPECT_TRUE(same_bits(cblas_dzasum(n, zx.data(), inc), qel_blas_xdzasum(n, zx.data(), inc)));
    EXPECT_TRUE(same_bits(cblas_dznrm2(n, zx.data(), inc), qel_blas_xdznrm2(n, zx.data(), inc)));
    zcomplex got{}, want{};
    // The result pointer is last here but first in the routine, and alpha below is passed by
    // address here but by value there.
    cblas_zdotc_sub(n, zx.data(), inc, zy.data(), -inc, &got);
    qel_blas_xzdotc(&want, n, zx.data(), inc, zy.data(), -inc);
    EXPECT_TRUE(same_bits(got, want));
    cblas_zdotu_sub(n, zx.data(), inc, zy.data(), -inc, &got);
    qel_blas_xzdotu(&want, n, zx.data(), inc, zy.data(), -inc);
    EXPECT_TRUE(same_bits(got, want));
    const zcomplex alpha{0.5, -2};
    Vec<zcomplex> zy2(n, -inc, 8, 54);
    cblas_zaxpy(n, &alpha, zx.data(), inc, zy.data(), -inc);
    qel_blas_xzaxpy(n, alpha, zx.data(), inc, zy2.data(), -inc);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(zy.g[i], zy2.g[i]));
    cblas_zcopy(n, zx.data(), inc, zy.data(), -inc);
    cblas_zscal(n, &alpha, zy.data(), -inc);
    cblas_zswap(n, zx.data(), inc, zy.data(), -inc);
    // The copy and the scaling made zy alpha times the old zx, and the swap exchanged them, so zy
    // now holds the unscaled values.
    for (int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(zx.g[i], alpha * zy.g[i]));
    // zdrot with c = 0, s = 1: (x, y) := (y, -x), through the 64-bit increments.
    const auto x0 = zx.logical(), y0 = zy.logical();
    const double c = 0, s = 1;
    const int incy = -inc;
    zdrot(&n, zx.data(), &inc, zy.data(), &incy, &c, &s);
    for (int i = 0; i < n; ++i) {
      // The zero products are kept in the expected value because they can affect the sign of a
      // zero, which a comparison of bits would notice.
      EXPECT_TRUE(same_bits(zx.g[i], zcomplex{c * x0[i].re + s * y0[i].re, c * x0[i].im + s * y0[i].im}));
      EXPECT_TRUE(same_bits(zy.g[i], zcomplex{c * y0[i].re - s * x0[i].re, c * y0[i].im - s * x0[i].im}));
    }
    // Checked once at the end of the pass, so a stray write by any of the calls above shows up
    // here.
    EXPECT_TRUE(zx.g.padding_intact() && zy.g.padding_intact() && x.g.padding_intact() &&
                y.g.padding_intact());
  }
}

TEST(CblasLevel1, RotationExportsKeepTheirArguments) {
  double a = 3, b = 4, c, s;
  cblas_drotg(&a, &b, &c, &s);
  // Exact last digits, not the rounded 5 and 5/3: another order of operations in the routine can
  // fail these lines.
  EXPECT_EQ(a, 4.999999999999999);
  EXPECT_EQ(b, 1.6666666666666665);
  double d1 = 1, d2 = 1, b1 = 1, p[5];
  // With products 1*1*1 = 1 and 1*2*2 = 4 the second dominates, giving flag 1 and u = 1 + 0.5*0.5
  // = 1.25. Hence d1 = 1/1.25 = 0.8 and b1 = 2*1.25 = 2.5.
  cblas_drotmg(&d1, &d2, &b1, 2.0, p);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(d1, 0.8);
  EXPECT_EQ(b1, 2.5);
  zcomplex ca{0, 1}, sz;
  const zcomplex cb{1, 0};
  double cz;
  zrotg_(&ca, &cb, &cz, &sz);
  EXPECT_EQ(cz, 0.7071067811865475);
  EXPECT_EQ(ca.im, 1.4142135623730951);
  // zdrot: n below 1 reads neither c nor s.
  const int zero = 0, one = 1;
  // The null pointers make any access to the vectors or the rotation a crash, so returning is the
  // whole check.
  zdrot(&zero, nullptr, &one, nullptr, &one, nullptr, nullptr);
}

TEST(CblasLevel1, IndexSearchesAreZeroBased) {
  const double x[4] = {1, -7, 7, 2};
  // -7 and 7 tie in magnitude, and the first one wins.
  EXPECT_EQ(cblas_idamax(4, x, 1), 1u);
  EXPECT_EQ(cblas_idamin(4, x, 1), 0u);
  // An empty vector or an increment below 1 also yields 0, which the caller can't tell from a hit
  // on the first element.
  EXPECT_EQ(cblas_idamax(0, x, 1), 0u);
  EXPECT_EQ(cblas_idamax(4, x, 0), 0u);
  EXPECT_EQ(cblas_idamax(4, x, -1), 0u);
  EXPECT_EQ(cblas_idamax(1, x, 1), 0u);
  // The index counts elements, not storage places: 7 is element 1 at offset 2.
  EXPECT_EQ(cblas_idamax(2, x, 2), 1u);
  const zcomplex z[3] = {{3, 4}, {0, 6}, {0.5, -0.25}};
  EXPECT_EQ(cblas_izamin(3, z, 1), 2u);
  // Size is |re| + |im|, giving 7, 6 and 0.75; by modulus the second element, 6 against 5, would
  // have won.
  EXPECT_EQ(cblas_izamax(3, z, 1), 0u);
  EXPECT_EQ(cblas_izamax(-3, z, 1), 0u);
}

TEST(CblasCodes, LettersOfTheColumnMajorRequest) {
  EXPECT_EQ(trans_letter(111), 'N');
  EXPECT_EQ(trans_letter(112), 'T');
  EXPECT_EQ(trans_letter(113), 'C');
  // A row-major matrix read by columns is its transpose, so N and T trade places. 113 becomes N, a
  // letter that carries no conjugation.
  EXPECT_EQ(flipped_trans_letter(111), 'T');
  EXPECT_EQ(flipped_trans_letter(112), 'N');
  EXPECT_EQ(flipped_trans_letter(113), 'N');
  EXPECT_EQ(uplo_letter(121, false), 'U');
  // The flag stands for that same transposition, which turns upper into lower and, for side, left
  // into right. The diagonal stays where it is, so diag_letter takes no flag.
  EXPECT_EQ(uplo_letter(121, true), 'L');
  EXPECT_EQ(uplo_letter(122, true), 'U');
  EXPECT_EQ(side_letter(141, false), 'L');
  EXPECT_EQ(side_letter(141, true), 'R');
  EXPECT_EQ(side_letter(142, true), 'L');
  EXPECT_EQ(diag_letter(132), 'U');
  EXPECT_EQ(diag_letter(131), 'N');
  EXPECT_FALSE(valid_layout(100));
  EXPECT_TRUE(valid_layout(101) && valid_layout(102));
  // These values lie just outside each accepted range.
  EXPECT_FALSE(valid_trans(110) || valid_trans(114) || valid_uplo(123) || valid_diag(130) || valid_side(143));
}

}  // namespace
}  // namespace qel::test
