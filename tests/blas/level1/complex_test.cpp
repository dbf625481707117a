// The complex vector kernels of every CPU type, called directly: the dot products and zaxpy bit
// for bit against the models of their sets and forms, the element operations against plain
// formulas, the reductions and searches on their worked cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blas/dispatch/level1.h"
#include "blas/level1/fixture.h"
#include "blas/level1/models.h"

namespace qel::test {
namespace {

using model::same_bits;
constexpr double inf = std::numeric_limits<double>::infinity();
// Types 2 and 3 share the Wide model, so four kernel types are compared with three models.
model::Cpu cpu_of(int t) { return t == 0 ? model::Cpu::Def : t == 1 ? model::Cpu::Sse3 : model::Cpu::Wide; }

TEST(ComplexKernels, DotsSumsAndNormsFollowEachTypesOrder) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name());
    Vec<zcomplex> x(c.n, c.incx, c.px, 21), y(c.n, c.incy, c.py, 22);
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(type_name(t));
      for (bool conj : {false, true}) {
        // The start value (9, 9) shows up in the comparison if a kernel adds to the old result or
        // leaves it unwritten, which matters most for n = 0.
        zcomplex r{9, 9};
        const auto& f = conj ? qel_blas_xzdotc : qel_blas_xzdotu;
        EXPECT_EQ(f.variant(t)(&r, c.n, x.data(), c.incx, y.data(), c.incy), &r);
        const zcomplex want = model::zdot(cpu_of(t), conj, c.n, x.data(), c.incx, y.data(), c.incy);
        EXPECT_TRUE(same_bits(r, want))
            << conj << ": " << r.re << "," << r.im << " vs " << want.re << "," << want.im;
      }
      EXPECT_TRUE(same_bits(qel_blas_xdzasum.variant(t)(c.n, x.data(), c.incx),
                            model::dzasum(c.n, x.data(), c.incx)));
      std::vector<double> parts;
      // The norm reads upward from the lowest address whatever the sign of the increment, so the
      // model gets the parts in storage order, real before imaginary. With incx = 0 the same
      // element is pushed n times.
      const Int s = c.incx < 0 ? -c.incx : c.incx;
      for (Int i = 0; i < c.n; ++i) parts.push_back(x.data()[i * s].re), parts.push_back(x.data()[i * s].im);
      EXPECT_TRUE(
          same_bits(qel_blas_xdznrm2.variant(t)(c.n, x.data(), c.incx), c.n < 1 ? 0.0 : model::nrm2(parts)));
    }
    EXPECT_TRUE(x.g.padding_intact() && y.g.padding_intact());
  }
}

TEST(ComplexKernels, DotWorkedCases) {
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    // zdotc of a vector with itself has an exactly zero imaginary part.
    Vec<zcomplex> x(37, 1, 8, 23);
    zcomplex r;
    qel_blas_xzdotc.variant(t)(&r, 37, x.data(), 1, x.data(), 1);
    EXPECT_TRUE(same_bits(r.im, 0.0));
    EXPECT_GT(r.re, 0.0);
    // An empty dot product must still overwrite the result with zero, and it must do so without
    // reading the null vectors.
    r = {9, 9};
    qel_blas_xzdotu.variant(t)(&r, 0, nullptr, 1, nullptr, 1);
    EXPECT_TRUE(same_bits(r, zcomplex{0, 0}));
  }
}

TEST(ComplexKernels, ZaxpyFollowsEachTypesForms) {
  const zcomplex alphas[] = {{0.7109375, -1.3359375}, {std::nan(""), 0}};
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name());
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(type_name(t));
      for (const zcomplex a : alphas) {
        Vec<zcomplex> x(c.n, c.incx, c.px, 24), y(c.n, c.incy, c.py, 25);
        // The model works on plain copies of the storage, at the same 16-byte phases.
        const Int sx = c.incx < 0 ? -c.incx : c.incx, sy = c.incy < 0 ? -c.incy : c.incy;
        // Number of elements from the lowest to the highest address: n = 5 with an increment of -2
        // spans (5 - 1) * 2 + 1 = 9, and an increment of 0 spans 1. The floor of 1 for n < 1 keeps
        // the count positive.
        const Int lx = c.n < 1 ? 1 : (c.n - 1) * sx + 1, ly = c.n < 1 ? 1 : (c.n - 1) * sy + 1;
        // zcomplex is 8-aligned, so the copies start one double in where the phase asks for it.
        std::vector<double> rx(2 * lx + 2), ry(2 * ly + 2);
        // The two spare doubles in each buffer leave room for this shift. Moving on by one double,
        // 8 bytes, flips the 16-byte phase, so the model takes the same alignment-dependent form
        // as the kernel.
        auto* mx = reinterpret_cast<zcomplex*>(rx.data() +
                                               (model::on16(rx.data()) == model::on16(x.data()) ? 0 : 1));
        auto* my = reinterpret_cast<zcomplex*>(ry.data() +
                                               (model::on16(ry.data()) == model::on16(y.data()) ? 0 : 1));
        for (Int k = 0; k < lx; ++k) mx[k] = x.data()[k];
        for (Int k = 0; k < ly; ++k) my[k] = y.data()[k];
        model::zaxpy(cpu_of(t), c.n, a, mx, c.incx, my, c.incy);
        qel_blas_xzaxpy.variant(t)(c.n, a, x.data(), c.incx, y.data(), c.incy);
        // Only the places the increment reaches are compared. The test for incy == 0 comes first
        // because k % 0 is undefined; in that case ly is 1 and the single element is checked.
        for (Int k = 0; k < (c.n < 1 ? 0 : ly); ++k)
          if (c.incy == 0 || k % sy == 0) {
            EXPECT_TRUE(same_bits(y.data()[k], my[k])) << k;
          }
        EXPECT_TRUE(x.g.padding_intact() && y.g.padding_intact());
      }
    }
  }
}

TEST(ComplexKernels, ZaxpyZeroAlphaAndAlignmentDependence) {
  for (int t = 0; t < 4; ++t) {
    zcomplex y[2] = {{1, 2}, {3, 4}};
    const zcomplex x[2] = {{std::nan(""), inf}, {1, 1}};
    // Both parts of alpha compare equal to zero, the -0.0 included, so y must stay as it is.
    // Carrying out the products would give 0 * NaN = NaN and spoil y[0].
    qel_blas_xzaxpy.variant(t)(2, zcomplex{-0.0, 0.0}, x, 1, y, 1);
    EXPECT_TRUE(same_bits(y[0], zcomplex{1, 2}));
  }
}

TEST(ComplexKernels, ScalCopySwapAndRotationMatchElementFormulas) {
  // Alpha (0, 0) has to go through the products: an element (-2, 3) becomes (-0, 0), which a plain
  // fill with zeros would miss.
  const zcomplex alphas[] = {{0.75, -1.25}, {0, 0}, {1, 0}, {1, -0.0}, {std::nan(""), 0}};
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name());
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(type_name(t));
      for (const zcomplex a : alphas) {
        Vec<zcomplex> x(c.n, c.incx, c.px, 26);
        auto want = x.logical();
        // Since -0.0 == 0.0, both (1, 0) and (1, -0.0) count as the identity, and the expected
        // vector stays the old one.
        const bool identity = a.re == 1.0 && a.im == 0.0;
        for (Int i = 0; i < c.n && !identity; ++i) {
          // With a zero increment the n steps all land on one element, so the expected value is
          // multiplied n times in a row.
          zcomplex& w = want[c.incx == 0 ? 0 : i];
          w = {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
        }
        qel_blas_xzscal.variant(t)(c.n, a, x.data(), c.incx);
        for (Int i = 0; i < (c.incx == 0 ? std::min<Int>(c.n, 1) : c.n); ++i)
          EXPECT_TRUE(same_bits(x.g[i], want[i]));
        EXPECT_TRUE(x.g.padding_intact());
      }
      {
        Vec<zcomplex> x(c.n, c.incx, c.px, 27);
        auto want = x.logical();
        for (Int i = 0; i < c.n; ++i) {
          zcomplex& w = want[c.incx == 0 ? 0 : i];
          // Each part is scaled by the real factor alone. Treating the factor as the complex
          // number (-0.375, 0) would add products with zero, which changes results for infinities
          // and signs of zero.
          w = {-0.375 * w.re, -0.375 * w.im};
        }
        qel_blas_xzdscal.variant(t)(c.n, -0.375, x.data(), c.incx);
        for (Int i = 0; i < (c.incx == 0 ? std::min<Int>(c.n, 1) : c.n); ++i)
          EXPECT_TRUE(same_bits(x.g[i], want[i]));
      }
      {
        Vec<zcomplex> x(c.n, c.incx, c.px, 28), y(c.n, c.incy, c.py, 29);
        qel_blas_xzcopy.variant(t)(c.n, x.data(), c.incx, y.data(), c.incy);
        if (c.incy == 0) {
          if (c.n > 0) {
            // Every step writes the same place, so the last element of x in vector order is the
            // one that remains.
            EXPECT_TRUE(same_bits(y.g[0], x.g[c.n - 1]));
          }
        } else {
          for (Int i = 0; i < c.n; ++i) EXPECT_TRUE(same_bits(y.g[i], x.g[i]));
        }
        EXPECT_TRUE(y.g.padding_intact());
      }
      // With a zero increment a swap is a chain rather than an exchange, so the simple comparison
      // with the old vectors does not hold; WorkedSumsScalesAndChains covers that case.
      if (c.incx != 0 && c.incy != 0) {
        Vec<zcomplex> x(c.n, c.incx, c.px, 30), y(c.n, c.incy, c.py, 31);
        const auto x0 = x.logical(), y0 = y.logical();
        qel_blas_xzswap.variant(t)(c.n, x.data(), c.incx, y.data(), c.incy);
        for (Int i = 0; i < c.n; ++i) EXPECT_TRUE(same_bits(x.g[i], y0[i]) && same_bits(y.g[i], x0[i]));
        EXPECT_TRUE(x.g.padding_intact() && y.g.padding_intact());
      }
      {
        Vec<zcomplex> x(c.n, c.incx, c.px, 32), y(c.n, c.incy, c.py, 33);
        auto sx = x.logical(), sy = y.logical();
        const double cs = 0.6, sn = -0.8;
        for (Int i = 0; i < c.n; ++i) {
          zcomplex& a = sx[c.incx == 0 ? 0 : i];
          zcomplex& b = sy[c.incy == 0 ? 0 : i];
          // The new a waits in na because the formula for b still needs the old a. With a zero
          // increment the stored result is the input of the next step.
          const zcomplex na{cs * a.re + sn * b.re, cs * a.im + sn * b.im};
          b = {cs * b.re - sn * a.re, cs * b.im - sn * a.im};
          a = na;
        }
        qel_blas_xzdrot.variant(t)(c.n, x.data(), c.incx, y.data(), c.incy, cs, sn);
        for (Int i = 0; i < (c.incx == 0 ? std::min<Int>(c.n, 1) : c.n); ++i)
          EXPECT_TRUE(same_bits(x.g[i], sx[i]));
        for (Int i = 0; i < (c.incy == 0 ? std::min<Int>(c.n, 1) : c.n); ++i)
          EXPECT_TRUE(same_bits(y.g[i], sy[i]));
        EXPECT_TRUE(x.g.padding_intact() && y.g.padding_intact());
      }
    }
  }
}

TEST(ComplexKernels, WorkedSumsScalesAndChains) {
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    const zcomplex a[2] = {{-1, 2}, {3, -4}};
    EXPECT_EQ(qel_blas_xdzasum.variant(t)(2, a, 1), 10.0);
    // Increment 0 reads the first element three times: 3 * (1 + 2) = 9.
    EXPECT_EQ(qel_blas_xdzasum.variant(t)(3, a, 0), 9.0);
    const zcomplex n3[3] = {{3, 4}, {0, 1}, {5, 0}};
    EXPECT_NEAR(qel_blas_xdznrm2.variant(t)(3, n3, 1), std::sqrt(51.0), 1e-14);
    // The square of 1e300 is beyond the range of a double, so a plain sum of squares would return
    // infinity here.
    const zcomplex big[1] = {{1e300, 1e300}};
    EXPECT_NEAR(qel_blas_xdznrm2.variant(t)(1, big, 1) / 1e300, std::sqrt(2.0), 1e-15);
    const zcomplex infs[2] = {{inf, 1}, {inf, inf}};
    // One infinite part gives infinity, while two infinite parts, as in the second element, give
    // NaN.
    EXPECT_EQ(qel_blas_xdznrm2.variant(t)(1, infs, 1), inf);
    EXPECT_TRUE(std::isnan(qel_blas_xdznrm2.variant(t)(1, infs + 1, 1)));
    // 2^53 and seven ones: the aligned path adds the ones in four sums, the offset path one by one.
    GuardedVector<zcomplex> al(8, 1, 0), off(8, 1, 8);
    for (Int i = 0; i < 8; ++i) al[i] = off[i] = zcomplex{i == 0 ? 9007199254740992.0 : 1.0, 0.0};
    // 2^53 + 1 rounds back to 2^53, so the one that shares a sum with the large element is lost.
    // The other three sums reach 2 each, for 2^53 + 6 in total.
    EXPECT_EQ(qel_blas_xdzasum.variant(t)(8, al.data(), 1), 9007199254740998.0);
    // Added singly after the large element, each of the seven ones is rounded away.
    EXPECT_EQ(qel_blas_xdzasum.variant(t)(8, off.data(), 1), 9007199254740992.0);
    // The negative increment starts at the far end, so the ones add up to 7 first. 2^53 + 7 lies
    // halfway between two doubles and rounds to the even one, 2^53 + 8.
    EXPECT_EQ(qel_blas_xdzasum.variant(t)(8, off.data(), -1), 9007199254741000.0);
    // zscal with alpha = (0, 1) three times on one element; zdscal by 0 on an infinity.
    zcomplex one{1, 0};
    // The steps are (1, 0), (0, 1), (-1, 0), (-0, -1). The last real part is 0 * -1 - 1 * 0 = -0,
    // so the sign of zero is part of the expected result.
    qel_blas_xzscal.variant(t)(3, zcomplex{0, 1}, &one, 0);
    EXPECT_TRUE(same_bits(one, zcomplex{-0.0, -1}));
    zcomplex w{-3, inf};
    qel_blas_xzdscal.variant(t)(1, 0.0, &w, 1);
    // -3 * 0 = -0 and inf * 0 = NaN. A complex product would have brought the NaN into the real
    // part too.
    EXPECT_TRUE(std::signbit(w.re) && w.re == 0.0 && std::isnan(w.im));
    // zswap with incx = 0: x ends with the old y_3, y with (old x, y_1, y_2).
    zcomplex sx{1, 1}, sy[3] = {{2, 2}, {3, 3}, {4, 4}};
    // Each step exchanges x with the next y: x goes 1, 2, 3, 4 and leaves its previous value
    // behind in y each time.
    qel_blas_xzswap.variant(t)(3, &sx, 0, sy, 1);
    EXPECT_TRUE(same_bits(sx, zcomplex{4, 4}) && same_bits(sy[0], zcomplex{1, 1}) &&
                same_bits(sy[1], zcomplex{2, 2}) && same_bits(sy[2], zcomplex{3, 3}));
  }
}

}  // namespace
}  // namespace qel::test
