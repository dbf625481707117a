// The vector kernels of every CPU type, called directly: order of sums bit for bit against the
// scalar models, element updates against plain formulas, guarded storage for reads and writes
// outside the vectors, and the rules on special values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blas/dispatch/level1.h"
#include "blas/kernels/common/level1/scal_copy_swap.h"
#include "blas/level1/fixture.h"
#include "blas/level1/models.h"

namespace qel::test {
namespace {

using model::same_bits;
constexpr double inf = std::numeric_limits<double>::infinity();

// A failing check evaluates both arguments a second time for the message, so they must have no
// side effects. Some uses pass a kernel call directly, which is fine for a reduction because it
// only reads.
#define EXPECT_BITS(a, b) EXPECT_TRUE(same_bits((a), (b))) << (a) << " vs " << (b)

TEST(RealReductions, DotSumAndNormFollowEachTypesOrder) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name());
    Vec<double> x(c.n, c.incx, c.px, 1), y(c.n, c.incy, c.py, 2);
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(type_name(t));
      const double dot = qel_blas_xddot.variant(t)(c.n, x.data(), c.incx, y.data(), c.incy);
      // Types 2 and 3 follow the wide order. Types 0 and 1 use the narrow model, whose first
      // argument tells type 1 from type 0.
      const double want = t >= 2 ? model::ddot_wide(c.n, x.data(), c.incx, y.data(), c.incy)
                                 : model::ddot_narrow(t == 1, c.n, x.data(), c.incx, y.data(), c.incy);
      EXPECT_BITS(dot, want);
      EXPECT_BITS(qel_blas_xdasum.variant(t)(c.n, x.data(), c.incx),
                  model::dasum(t >= 2, c.n, x.data(), c.incx));
      // The norm visits |incx| upward from the pointer.
      std::vector<double> seen;
      const Int s = c.incx < 0 ? -c.incx : c.incx;
      for (Int i = 0; i < c.n; ++i) seen.push_back(x.data()[i * s]);
      const double norm = qel_blas_xdnrm2.variant(t)(c.n, x.data(), c.incx);
      // A single element is expected back as its plain absolute value, without the rounding that
      // the general computation could bring in. For n = 0 the model receives an empty list.
      EXPECT_BITS(norm, c.n == 1 ? std::fabs(seen[0]) : model::nrm2(seen));
    }
    EXPECT_TRUE(x.g.padding_intact());
    EXPECT_TRUE(y.g.padding_intact());
  }
}

TEST(RealReductions, WorkedOrdersAndSpecialValues) {
  // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and -1e16 + 1 to -1e16. Pairing
  // neighbours therefore loses both ones and gives 0, while adding by lanes gives (1e16 - 1e16) +
  // (1 + 1) = 2.
  alignas(16) double x[4] = {1e16, 1, -1e16, 1}, ones[4] = {1, 1, 1, 1};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    // Types 2 and 3 pair (1e16 + 1) with (-1e16 + 1); types 0 and 1 add lane by lane.
    EXPECT_EQ(qel_blas_xddot.variant(t)(4, x, 1, ones, 1), t >= 2 ? 0.0 : 2.0);
    // A product of -0 added to +0 gives +0.
    const double mz = -0.0, one = 1.0;
    EXPECT_FALSE(std::signbit(qel_blas_xddot.variant(t)(1, &mz, 1, &one, 1)));
    EXPECT_EQ(qel_blas_xddot.variant(t)(0, nullptr, 1, nullptr, 1), 0.0);
    const double neg[2] = {-0.0, -inf};
    EXPECT_EQ(qel_blas_xdasum.variant(t)(2, neg, 1), inf);
    const double v3[3] = {3, 4, 0};
    EXPECT_EQ(qel_blas_xdnrm2.variant(t)(2, v3, 1), 5.0);
    // Increment 0 reads the 3 four times: sqrt(4 * 9) = 6.
    EXPECT_EQ(qel_blas_xdnrm2.variant(t)(4, v3, 0), 6.0);
    // The squares would be 1e600 and 1e-600, one beyond the range and the other rounded to 0, so
    // both norms depend on scaling before squaring.
    const double big[2] = {1e300, 1e300}, tiny[2] = {1e-300, 1e-300};
    EXPECT_NEAR(qel_blas_xdnrm2.variant(t)(2, big, 1) / 1e300, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(qel_blas_xdnrm2.variant(t)(2, tiny, 1) / 1e-300, std::sqrt(2.0), 1e-15);
    const double one_inf[3] = {1, inf, 2}, two_inf[2] = {inf, -inf}, nan[2] = {1, std::nan("")};
    // One infinity gives infinity. Two of them give NaN whatever their signs, so an infinite input
    // does not by itself mean an infinite norm.
    EXPECT_EQ(qel_blas_xdnrm2.variant(t)(3, one_inf, 1), inf);
    EXPECT_TRUE(std::isnan(qel_blas_xdnrm2.variant(t)(2, two_inf, 1)));
    EXPECT_TRUE(std::isnan(qel_blas_xdnrm2.variant(t)(2, nan, 1)));
    EXPECT_TRUE(std::isnan(qel_blas_xdasum.variant(t)(2, nan, 1)));
  }
}

TEST(RealUpdates, AxpyScalCopySwapMatchElementFormulas) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name());
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(type_name(t));
      const double alpha = 0.7109375;
      Vec<double> x(c.n, c.incx, c.px, 3), y(c.n, c.incy, c.py, 4);
      {
        auto want = y.logical();
        const auto xs = x.logical();
        // With incy = 0 the products pile up in one element, in vector order. The expected value
        // is built in the same order, because another order could round differently.
        if (c.incy == 0 && c.n > 0) {
          double acc = y.g[0];
          for (Int i = 0; i < c.n; ++i) acc = acc + alpha * xs[i];
          want[0] = acc;
        } else {
          for (Int i = 0; i < c.n; ++i) want[i] = want[i] + alpha * xs[i];
        }
        qel_blas_xdaxpy.variant(t)(c.n, alpha, x.data(), c.incx, y.data(), c.incy);
        for (Int i = 0; i < (c.incy == 0 ? std::min<Int>(c.n, 1) : c.n); ++i) EXPECT_BITS(y.g[i], want[i]);
      }
      {
        // The scaling gets a vector of its own, since x is still the source of the copy further
        // down.
        Vec<double> z(c.n, c.incx, c.px, 5);
        auto want = z.logical();
        if (c.incx == 0 && c.n > 0) {
          for (Int i = 0; i < c.n; ++i) want[0] = want[0] * alpha;
        } else {
          for (auto& w : want) w = w * alpha;
        }
        qel_blas_xdscal.variant(t)(c.n, alpha, z.data(), c.incx);
        // At increment 0 there is just one stored element to compare, and none when n is 0.
        for (Int i = 0; i < (c.incx == 0 ? std::min<Int>(c.n, 1) : c.n); ++i) EXPECT_BITS(z.g[i], want[i]);
        EXPECT_TRUE(z.g.padding_intact());
      }
      {
        Vec<double> dst(c.n, c.incy, c.py, 6);
        qel_blas_xdcopy.variant(t)(c.n, x.data(), c.incx, dst.data(), c.incy);
        if (c.incy == 0) {
          if (c.n > 0) {
            // All writes fall on one place, and the last one, from element n - 1, is what stays.
            EXPECT_BITS(dst.g[0], x.g[c.n - 1]);
          }
        } else {
          for (Int i = 0; i < c.n; ++i) EXPECT_BITS(dst.g[i], x.g[i]);
        }
        EXPECT_TRUE(dst.g.padding_intact());
      }
      // Zero increments are left out because the swap then passes values along a chain;
      // ZeroIncrementsChainAndSpecialScalars has a worked case.
      if (c.incx != 0 && c.incy != 0) {
        Vec<double> a(c.n, c.incx, c.px, 7), b(c.n, c.incy, c.py, 8);
        const auto a0 = a.logical(), b0 = b.logical();
        qel_blas_xdswap.variant(t)(c.n, a.data(), c.incx, b.data(), c.incy);
        for (Int i = 0; i < c.n; ++i) {
          EXPECT_BITS(a.g[i], b0[i]);
          EXPECT_BITS(b.g[i], a0[i]);
        }
        EXPECT_TRUE(a.g.padding_intact() && b.g.padding_intact());
      }
      EXPECT_TRUE(x.g.padding_intact());
      EXPECT_TRUE(y.g.padding_intact());
    }
  }
}

TEST(RealUpdates, LongCopiesMoveEveryElement) {
  // Past the length from which y is written with non-temporal stores, on both phases and with a
  // remainder after the streamed passes.
  for (Int n : {l1::kStreamCopy + 13, l1::kStreamCopy + 32}) {
    for (int phase : {0, 8}) {
      SCOPED_TRACE("n=" + std::to_string(n) + " phase=" + std::to_string(phase));
      const Vec<double> x(n, 1, phase, 9);
      for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(type_name(t));
        Vec<double> y(n, 1, phase, 10);
        qel_blas_xdcopy.variant(t)(n, x.data(), 1, y.data(), 1);
        // Mismatches are counted rather than checked one by one, so a broken copy of this length
        // reports one failure instead of thousands.
        Int wrong = 0;
        for (Int i = 0; i < n; ++i) wrong += same_bits(y.g[i], x.g[i]) ? 0 : 1;
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(y.g.padding_intact());
      }
      EXPECT_TRUE(x.g.padding_intact());
    }
  }
}

TEST(RealUpdates, ZeroIncrementsChainAndSpecialScalars) {
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    double y0 = 1.0;
    const double big[4] = {1e16, 1, 1, -1e16};
    // In vector order 1 + 1e16 rounds to 1e16, the next two ones vanish the same way, and -1e16
    // leaves 0. The exact sum is 3, so adding x up separately before touching y could give another
    // result.
    qel_blas_xdaxpy.variant(t)(4, 1.0, big, 1, &y0, 0);
    EXPECT_EQ(y0, 0.0);
    // alpha = 0 leaves y alone even where x holds NaNs; a NaN alpha reaches every element.
    double y[3] = {1, 2, 3};
    const double xn[3] = {std::nan(""), inf, 1};
    qel_blas_xdaxpy.variant(t)(3, -0.0, xn, 1, y, 1);
    EXPECT_EQ(y[0], 1.0);
    qel_blas_xdaxpy.variant(t)(3, std::nan(""), y, 1, y, 1);
    for (double v : y) EXPECT_TRUE(std::isnan(v));
    // dscal multiplies by 0 and by NaN; only 1.0 may skip.
    double s[3] = {-5, 3, inf};
    qel_blas_xdscal.variant(t)(3, 0.0, s, 1);
    // The sign of each element survives the multiplication by 0, and infinity turns into NaN, so
    // filling the vector with zeros would fail on the first and third elements.
    EXPECT_TRUE(std::signbit(s[0]) && s[0] == 0.0);
    EXPECT_TRUE(!std::signbit(s[1]) && s[1] == 0.0);
    EXPECT_TRUE(std::isnan(s[2]));
    double u[2] = {1, 2};
    qel_blas_xdscal.variant(t)(2, std::nan(""), u, 1);
    EXPECT_TRUE(std::isnan(u[0]) && std::isnan(u[1]));
    double w[1] = {1};
    qel_blas_xdscal.variant(t)(3, 2.0, w, 0);
    // The one element is doubled three times: 1, 2, 4, 8.
    EXPECT_EQ(w[0], 8.0);
    // dswap with incy = 0 chains: x becomes (9, 1, 2), y[0] ends as 3.
    double sx[3] = {1, 2, 3}, sy = 9;
    qel_blas_xdswap.variant(t)(3, sx, 1, &sy, 0);
    EXPECT_EQ(sx[0], 9.0);
    EXPECT_EQ(sx[1], 1.0);
    EXPECT_EQ(sx[2], 2.0);
    EXPECT_EQ(sy, 3.0);
  }
}

TEST(Rotations, ApplyElementStepOnEveryPath) {
  // Each row holds the flag and four matrix entries, with 9 in the entries which that flag's form
  // must not read. The flag works by sign: -7 acts like -1 and 0.5 like 1. NaN is neither below
  // nor above 0 and so takes the form of flag 0. Only exactly -2 means no change.
  const double params[][5] = {
      {-1, 0.5, -0.25, 0.125, 2},         {0, 9, -0.25, 0.125, 9},    {1, 0.5, 9, 9, 2},  {-2, 9, 9, 9, 9},
      {std::nan(""), 9, -0.25, 0.125, 9}, {-7, 0.5, -0.25, 0.125, 2}, {0.5, 0.5, 9, 9, 2}};
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name());
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(type_name(t));
      const double cs = 0.6, sn = -0.8;
      Vec<double> x(c.n, c.incx, c.px, 9), y(c.n, c.incy, c.py, 10);
      auto wx = x.logical(), wy = y.logical();
      // Step by step through the storage, so that zero increments chain as the kernels do.
      {
        std::vector<double> sx(wx), sy(wy);
        // A zero increment leaves one stored element to compare, however many steps were applied
        // to it.
        const Int nx = c.incx == 0 ? std::min<Int>(c.n, 1) : c.n,
                  ny = c.incy == 0 ? std::min<Int>(c.n, 1) : c.n;
        for (Int i = 0; i < c.n; ++i) {
          double& a = sx[c.incx == 0 ? 0 : i];
          double& b = sy[c.incy == 0 ? 0 : i];
          // na keeps the new value aside until b has been computed from the old a.
          const double na = cs * a + sn * b;
          b = cs * b - sn * a;
          a = na;
        }
        qel_blas_xdrot.variant(t)(c.n, x.data(), c.incx, y.data(), c.incy, cs, sn);
        for (Int i = 0; i < nx; ++i) EXPECT_BITS(x.g[i], sx[i]);
        for (Int i = 0; i < ny; ++i) EXPECT_BITS(y.g[i], sy[i]);
      }
      for (const auto& p : params) {
        Vec<double> a(c.n, c.incx, c.px, 11), b(c.n, c.incy, c.py, 12);
        std::vector<double> sa = a.logical(), sb = b.logical();
        const double f = p[0];
        // Flag -2 skips the loop, so the expected vectors stay equal to the inputs. NaN compares
        // unequal to -2 and goes on to the last branch.
        for (Int i = 0; i < c.n && f != -2; ++i) {
          double& u = sa[c.incx == 0 ? 0 : i];
          double& v = sb[c.incy == 0 ? 0 : i];
          double nu, nv;
          if (f < 0) {
            // The entries are stored by column: p[1] and p[2] multiply u, p[3] and p[4] multiply
            // v. Both results are taken from the old pair before either is stored.
            nu = p[1] * u + p[3] * v, nv = p[2] * u + p[4] * v;
          } else if (f > 0) {
            nu = p[1] * u + v, nv = p[4] * v - u;
          } else {
            nu = u + p[3] * v, nv = p[2] * u + v;
          }
          u = nu, v = nv;
        }
        qel_blas_xdrotm.variant(t)(c.n, a.data(), c.incx, b.data(), c.incy, p);
        for (Int i = 0; i < (c.incx == 0 ? std::min<Int>(c.n, 1) : c.n); ++i) EXPECT_BITS(a.g[i], sa[i]);
        for (Int i = 0; i < (c.incy == 0 ? std::min<Int>(c.n, 1) : c.n); ++i) EXPECT_BITS(b.g[i], sb[i]);
        EXPECT_TRUE(a.g.padding_intact() && b.g.padding_intact());
      }
      EXPECT_TRUE(x.g.padding_intact() && y.g.padding_intact());
    }
  }
}

TEST(Rotations, IdentityRotationHasNoShortcut) {
  for (int t = 0; t < 4; ++t) {
    double x = 2, y = inf;
    // x becomes 1 * 2 + 0 * inf = NaN, while y becomes 1 * inf - 0 * 2 = inf. Returning early for
    // c = 1 and s = 0 would leave x at 2.
    qel_blas_xdrot.variant(t)(1, &x, 1, &y, 1, 1.0, 0.0);
    EXPECT_TRUE(std::isnan(x));
    EXPECT_EQ(y, inf);
    double a = -0.0, b = 0.0;
    // -0 + 0 * 0 gives +0, so even on finite input a skipped rotation would show in the sign.
    qel_blas_xdrot.variant(t)(1, &a, 1, &b, 1, 1.0, 0.0);
    EXPECT_FALSE(std::signbit(a));
  }
}

TEST(Rotations, GivensConstructionKeepsTheScaledFormula) {
  struct Row {
    double a, b, r, z, c, s;
  };
  // For (3, 4) the pinned r is 4.999999999999999 and not 5, so a more accurate formula would fail
  // here. r takes the sign of the input with the larger magnitude. z is s when a is that input, as
  // for (-4, 3), and otherwise 1 / c, as for (3, 4), or 1 when c is 0.
  const Row rows[] = {
      {3, 4, 4.999999999999999, 1.6666666666666665, 0.6000000000000001, 0.8000000000000002},
      {-4, 3, -4.999999999999999, -0.6000000000000001, 0.8000000000000002, -0.6000000000000001},
      {0, 2, 2, 1, 0, 1},
      {0, -0.0, 0, 0, 1, 0}};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    for (const Row& row : rows) {
      double a = row.a, b = row.b, c = -9, s = -9;
      qel_blas_xdrotg.variant(t)(a, b, c, s);
      EXPECT_EQ(a, row.r);
      EXPECT_EQ(b, row.z);
      EXPECT_EQ(c, row.c);
      EXPECT_EQ(s, row.s);
    }
    // On a tie in magnitude the sign comes from b, so r is negative, c = 1 / r is negative and s =
    // -1 / r is positive. z is then 1 / c.
    double a = 1, b = -1, c, s;
    qel_blas_xdrotg.variant(t)(a, b, c, s);
    EXPECT_EQ(c, -0.7071067811865475);
    EXPECT_EQ(s, 0.7071067811865475);
    EXPECT_EQ(a, -1.4142135623730951);
    EXPECT_EQ(b, 1.0 / c);
    // Near the top of the range the scale itself overflows; the rotation is still right.
    a = 1e308, b = 1e308;
    qel_blas_xdrotg.variant(t)(a, b, c, s);
    EXPECT_NEAR(c, 0.7071067811865476, 1e-15);
    EXPECT_NEAR(s, 0.7071067811865476, 1e-15);
    EXPECT_NEAR(a / 1e308, std::sqrt(2.0), 1e-15);

    zcomplex ca{0, 0}, sz{};
    double cz = -1;
    // With a zero first input there is no direction to keep: c is 0, s is 1, and ca takes over the
    // second input unchanged.
    qel_blas_xzrotg.variant(t)(ca, zcomplex{1, 2}, cz, sz);
    EXPECT_EQ(cz, 0.0);
    EXPECT_TRUE(same_bits(sz, zcomplex{1, 0}) && same_bits(ca, zcomplex{1, 2}));
    ca = {0, 1};
    // Both moduli are 1, so the length is sqrt(2). The result keeps the direction of ca, which is
    // i, and s carries that direction as well.
    qel_blas_xzrotg.variant(t)(ca, zcomplex{1, 0}, cz, sz);
    EXPECT_EQ(cz, 0.7071067811865475);
    EXPECT_TRUE(same_bits(sz, zcomplex{0, 0.7071067811865475}));
    EXPECT_TRUE(same_bits(ca, zcomplex{0, 1.4142135623730951}));
    ca = {3, 4};
    qel_blas_xzrotg.variant(t)(ca, zcomplex{0, 0}, cz, sz);
    EXPECT_EQ(cz, 1.0);
    EXPECT_TRUE(same_bits(ca, zcomplex{3, 4}));
    // The plain modulus overflows for (1e200, 0) and underflows for (1e-170, 0).
    ca = {1e200, 0};
    // The tiny s = 1 / 1e200 must survive. If the modulus of ca overflowed on the way, s would not
    // come out as 1e-200.
    qel_blas_xzrotg.variant(t)(ca, zcomplex{1, 0}, cz, sz);
    EXPECT_EQ(cz, 1.0);
    EXPECT_EQ(ca.re, 1e200);
    EXPECT_NEAR(sz.re / 1e-200, 1.0, 1e-15);
    ca = {1e-170, 0};
    qel_blas_xzrotg.variant(t)(ca, zcomplex{1e-170, 0}, cz, sz);
    EXPECT_NEAR(cz, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(sz.re, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(ca.re / 1e-170, std::sqrt(2.0), 1e-15);
  }
}

// The unit in the last place of a double next to x (a subnormal's unit at least).
long double unit_of(long double x) {
  int e;
  // frexp writes x as m * 2^e with m in [0.5, 1), so the unit is 2^(e - 53); for x = 1, e is 1 and
  // the unit 2^-52. For 1e-320, e is -1063 and the formula would give 2^-1116, finer than a double
  // can store, so the floor of 2^-1074 applies.
  std::frexp(static_cast<double>(x), &e);
  return std::max(std::ldexp(1.0L, e - 53), std::ldexp(1.0L, -1074));
}
// Error of a result in units of the last place of the exact value x; a result whose exact value
// is beyond the range must be the infinity of its sign.
double ulps_off(double got, long double x) {
  if (std::fabs(x) > static_cast<long double>(std::numeric_limits<double>::max()))
    return std::isinf(got) && std::signbit(got) == std::signbit(x) ? 0.0 : inf;
  if (!std::isfinite(got)) return inf;
  return static_cast<double>(std::fabs(got - x) / unit_of(x));
}
// The same for a complex value, measured by the modulus of its error against its own modulus.
double ulps_off(zcomplex got, long double re, long double im) {
  const long double m = std::sqrt(re * re + im * im);
  // Past the range the parts are judged separately, because one can overflow while the other stays
  // finite. For (1.5e308, 1e308) with (1e308, -1.5e308) the exact result is about (2.12e308,
  // 1.41e308), so only the real part has to be infinite.
  if (m > static_cast<long double>(std::numeric_limits<double>::max()))
    return std::max(ulps_off(got.re, re), ulps_off(got.im, im));
  if (!std::isfinite(got.re) || !std::isfinite(got.im)) return inf;
  // Measuring against the modulus allows a small part next to a large one to be off by more than
  // its own last place.
  const long double dr = got.re - re, di = got.im - im;
  return static_cast<double>(std::sqrt(dr * dr + di * di) / unit_of(m));
}

// Finite inputs at the ends of the range, where the rotated length overflows or falls among the
// subnormals, or the modulus of a subnormal has few digits: c and s are still the rotation of the
// stored inputs to a few units, and r is infinite only where its exact value is beyond the range.
TEST(Rotations, GivensConstructionAtTheEndsOfTheRange) {
  // Two inputs of 1.5e308 have the length 2.12e308, beyond the largest double, about 1.8e308,
  // although c and s are still 0.707. A value of 1e-320 is only some 2000 times the smallest
  // subnormal, so it carries about 11 bits.
  const double big = 1.5e308, tiny = 1e-320;
  const struct {
    double a, b;
  } reals[] = {{big, big}, {-big, 1e308}, {tiny, tiny}, {3e-320, -7e-320}, {1e-310, -2e-310}, {big, 1e-320}};
  const struct {
    zcomplex a, b;
  } complexes[] = {{{big, 0}, {big, 0}},
                   {{big, 1e308}, {1e308, -big}},
                   {{1, 1}, {big, big}},
                   {{tiny, tiny}, {tiny, 0}},
                   {{tiny, 0}, {0, -tiny}},
                   {{3e-320, 7e-320}, {-2e-320, 0}},
                   {{2e-308, -1.5e-308}, {0, 3e-321}},
                   {{-2e-310, 5e-311}, {1e-200, 1e-200}}};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    for (const auto& in : reals) {
      SCOPED_TRACE(testing::Message() << in.a << " " << in.b);
      double a = in.a, b = in.b, c = -9, s = -9;
      qel_blas_xdrotg.variant(t)(a, b, c, s);
      // The reference relies on long double having a wider exponent range than double: 1.5e308
      // squared is 2.25e616 and 1e-320 squared is 1e-640. The strict comparison gives r the sign
      // of y on a tie, as the kernel does.
      const long double x = in.a, y = in.b,
                        r = std::copysign(std::sqrt(x * x + y * y), std::fabs(x) > std::fabs(y) ? x : y);
      EXPECT_LE(ulps_off(c, x / r), 4.0) << c;
      EXPECT_LE(ulps_off(s, y / r), 4.0) << s;
      EXPECT_LE(ulps_off(a, r), 4.0) << a;
    }
    for (const auto& in : complexes) {
      SCOPED_TRACE(testing::Message() << in.a.re << " " << in.a.im << " " << in.b.re << " " << in.b.im);
      zcomplex ca = in.a, s{-9, -9};
      double c = -9;
      qel_blas_xzrotg.variant(t)(ca, in.b, c, s);
      const long double ar = in.a.re, ai = in.a.im, br = in.b.re, bi = in.b.im;
      // The division by abs_a below needs a nonzero first input, which every row in complexes has;
      // a new row must keep to that.
      const long double abs_a = std::sqrt(ar * ar + ai * ai),
                        norm = std::sqrt(abs_a * abs_a + br * br + bi * bi);
      const long double ur = ar / abs_a, ui = ai / abs_a;  // the direction of ca
      EXPECT_LE(ulps_off(c, abs_a / norm), 4.0) << c;
      // The expected s is the direction of ca times the conjugate of the second input, divided by
      // the length: (ur + i ui)(br - i bi) / norm, split into its real and imaginary parts.
      EXPECT_LE(ulps_off(s, (ur * br + ui * bi) / norm, (ui * br - ur * bi) / norm), 4.0)
          << s.re << " " << s.im;
      EXPECT_LE(ulps_off(ca, ur * norm, ui * norm), 4.0) << ca.re << " " << ca.im;
    }
  }
}

TEST(Rotations, ModifiedGivensConstructionAndItsDegenerateInputs) {
  struct Row {
    double d1, d2, x1, y1;
    double od1, od2, ox1;
    double param[5];
    int written;  // number of leading param entries checked by flag
  };
  // First row: the entries are -1/2 and 1 * 1 / (1 * 2) = 0.5, so u = 1 + 0.25 = 1.25, both
  // weights become 1 / 1.25 = 0.8 and x1 becomes 2 * 1.25 = 2.5. In the third row the weight 1e8
  // is too large and is divided by 4096^2, giving 5.96; x1 and the first row of the matrix are
  // multiplied by 4096 to make up for it.
  const Row rows[] = {
      {1, 1, 2, 1, 0.8, 0.8, 2.5, {0, 0, -0.5, 0.5, 0}, 0},
      {1, 1, 1, 2, 0.8, 0.8, 2.5, {1, 0.5, 0, 0, 0.5}, 1},
      {1e8, 1, 1, 1, 5.960464417934356, 0.9999999900000002, 4096.00004096, {-1, 4096, -1, 4.096e-05, 1}, -1},
      {1, 1e10, 1e6, 1, 0.9900990099009901, 590.1449977761387, 1.01e6, {-1, 1, -0.004096, 10000, 4096}, -1},
  };
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    for (const Row& r : rows) {
      double d1 = r.d1, d2 = r.d2, x1 = r.x1, p[5] = {9, 9, 9, 9, 9};
      qel_blas_xdrotmg.variant(t)(d1, d2, x1, r.y1, p);
      EXPECT_EQ(d1, r.od1);
      EXPECT_EQ(d2, r.od2);
      EXPECT_EQ(x1, r.ox1);
      EXPECT_EQ(p[0], r.param[0]);
      // Entries implied by the flag must keep the 9 they started with. Flag 0 writes only p[2] and
      // p[3], flag 1 only p[1] and p[4], and flag -1 writes the full matrix.
      if (r.written == 0) {
        EXPECT_EQ(p[2], r.param[2]);
        EXPECT_EQ(p[3], r.param[3]);
        EXPECT_EQ(p[1], 9.0);
      } else if (r.written == 1) {
        EXPECT_EQ(p[1], r.param[1]);
        EXPECT_EQ(p[4], r.param[4]);
        EXPECT_EQ(p[2], 9.0);
      } else {
        for (int k = 1; k < 5; ++k) EXPECT_EQ(p[k], r.param[k]) << k;
      }
    }
    double d1 = 1e-9, d2 = 1, x1 = 1, p[5];
    // Here y1 has the larger weighted square, 1e-6 against 1e-9, so the weights change places. The
    // new d2 is 1e-9 / 1.001, which is below 1 / 4096^2, so it is multiplied by 4096^2 to give
    // 0.01676. The second row of the matrix is divided by 4096 in return: -1 / 4096 and 1000 /
    // 4096 = 0.244140625.
    qel_blas_xdrotmg.variant(t)(d1, d2, x1, 1e-3, p);
    EXPECT_EQ(d2, 0.016760455544455547);
    EXPECT_EQ(p[1], 1.0000000000000002e-06);
    EXPECT_EQ(p[2], -1.0 / 4096);
    EXPECT_EQ(p[4], 0.244140625);
    // A first weight that falls below the range is raised into it; the full H keeps the weighted
    // length and annihilates y1.
    d1 = 1e-9, d2 = 1, x1 = 1;
    qel_blas_xdrotmg.variant(t)(d1, d2, x1, 1e-6, p);
    EXPECT_EQ(p[0], -1.0);
    EXPECT_GT(d1, 1.0 / (4096.0 * 4096.0));
    EXPECT_LE(d1, 4096.0 * 4096.0);
    EXPECT_DOUBLE_EQ(x1, p[1] * 1 + p[3] * 1e-6);
    EXPECT_NEAR(p[2] * 1 + p[4] * 1e-6, 0.0, 1e-22);
    // The weighted length before the call is 1e-9 * 1^2 + 1 * (1e-6)^2 = 1e-9 + 1e-12, and y1 adds
    // nothing to it afterwards.
    EXPECT_DOUBLE_EQ(d1 * x1 * x1, 1e-9 + 1e-12);
    // Inputs whose weights could never be brought into range end with the zero result: a weight
    // turned negative, q2 < 0, and a pivot u that rounds to 0.
    const double degenerate[][4] = {
        {-1, 1, 1, 1}, {1, -1, 0, 1e-200}, {1, -1, 1, 1}, {2.0, -1.0000000000000004, 3.0, 4.242640687119284}};
    // In the second row d2 * y1 * y1 is -1e-400, which rounds to -0 and is not below 0, so that
    // product alone does not reveal the negative weight. In the last row the weighted squares are
    // about 18 and -18 and nearly cancel.
    for (const auto& in : degenerate) {
      d1 = in[0], d2 = in[1], x1 = in[2];
      double q[5] = {9, 9, 9, 9, 9};
      qel_blas_xdrotmg.variant(t)(d1, d2, x1, in[3], q);
      EXPECT_EQ(q[0], -1.0);
      EXPECT_EQ(d1, 0.0);
      EXPECT_EQ(d2, 0.0);
      EXPECT_EQ(x1, 0.0);
      for (int k = 1; k < 5; ++k) EXPECT_EQ(q[k], 0.0);
    }
    d1 = 1, d2 = 0, x1 = 5;
    double q[5] = {9, 9, 9, 9, 9};
    // With d2 = 0 the second component has no weight, so nothing needs rotating: the flag becomes
    // -2, x1 stays 5, and the matrix entries are not written.
    qel_blas_xdrotmg.variant(t)(d1, d2, x1, 1, q);
    EXPECT_EQ(q[0], -2.0);
    EXPECT_EQ(q[1], 9.0);
    EXPECT_EQ(x1, 5.0);
  }
}

TEST(IndexSearch, FirstExtremeAndNanRules) {
  struct Row {
    std::vector<double> x;
    Int inc;
    Int max, min;
  };
  const double nan = std::nan("");
  // The expected indices count from 1, and ties go to the first element. A NaN replaces whatever
  // was found before it and gives way to the next number: in {9, nan, 1} the 9 is forgotten and
  // both searches return 3. A NaN in last place is itself the answer, as in {1, 2, nan}.
  const Row rows[] = {
      {{3, -3, 3}, 1, 1, 1},          {{-0.0, 0.0}, 1, 1, 1},    {{1, -7, 7, 2}, 1, 2, 1},
      {{inf, -inf}, 1, 1, 1},         {{1, nan, 5, 2}, 1, 3, 4}, {{9, nan, 1}, 1, 3, 3},
      {{1, 2, nan}, 1, 3, 3},         {{nan, 1, 2}, 1, 3, 2},    {{0, nan, 5, 4}, 1, 3, 4},
      {{5, 100, 1, 100, 7}, 2, 3, 2}, {{nan}, 1, 1, 1},          {{4, 3, 2, 1, 0, 1, 2, 3, 4}, 1, 1, 5}};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(type_name(t));
    for (const Row& r : rows) {
      // The row with increment 2 lists five values but has three elements, 5, 1 and 7, so the two
      // values of 100 must not be found.
      const Int n = r.inc == 2 ? 3 : static_cast<Int>(r.x.size());
      EXPECT_EQ(qel_blas_xidamax.variant(t)(n, r.x.data(), r.inc), r.max);
      EXPECT_EQ(qel_blas_xidamin.variant(t)(n, r.x.data(), r.inc), r.min);
    }
    const double one = 1;
    EXPECT_EQ(qel_blas_xidamax.variant(t)(0, &one, 1), 0);
    // An increment below 1 returns 0 even for a single element, so that check has to come before
    // any shortcut for n = 1.
    EXPECT_EQ(qel_blas_xidamax.variant(t)(1, &one, 0), 0);
    EXPECT_EQ(qel_blas_xidamin.variant(t)(3, &one, -1), 0);
    // For n = 1 the answer is known without looking at the element, so the null pointer must not
    // be read.
    EXPECT_EQ(qel_blas_xidamax.variant(t)(1, nullptr, 1), 1);

    // Complex elements are ranked by |re| + |im|, here 7 and 6. Ranked by modulus, 5 and 6, both
    // answers would be reversed.
    const zcomplex z[] = {{3, 4}, {0, 6}};
    EXPECT_EQ(qel_blas_xizamax.variant(t)(2, z, 1), 1);
    EXPECT_EQ(qel_blas_xizamin.variant(t)(2, z, 1), 2);
    const zcomplex zn[] = {{1, 0}, {nan, 0}, {0.5, 0}, {0.25, 0}};
    EXPECT_EQ(qel_blas_xizamax.variant(t)(4, zn, 1), 3);
    EXPECT_EQ(qel_blas_xizamin.variant(t)(4, zn, 1), 4);
    // 1e308 + 1e308 overflows to infinity and ties with the infinite element, so the first one
    // wins. Among the last three the sums are 2, 2.5 and 2.5, which puts the maximum at 2 and the
    // minimum at 1. With increment 2 the sums are inf, 2 and 2.5, so the minimum is at 2.
    const zcomplex zt[] = {{1e308, 1e308}, {inf, 0}, {1, 1}, {-2, 0.5}, {0, -2.5}};
    EXPECT_EQ(qel_blas_xizamax.variant(t)(2, zt, 1), 1);
    EXPECT_EQ(qel_blas_xizamax.variant(t)(3, zt + 2, 1), 2);
    EXPECT_EQ(qel_blas_xizamin.variant(t)(3, zt + 2, 1), 1);
    EXPECT_EQ(qel_blas_xizamin.variant(t)(3, zt, 2), 2);
    EXPECT_EQ(qel_blas_xizamax.variant(t)(5, zt, 0), 0);
    EXPECT_EQ(qel_blas_xizamax.variant(t)(1, zt, 0), 0);
    EXPECT_EQ(qel_blas_xizamax.variant(t)(1, nullptr, 7), 1);
  }
}

}  // namespace
}  // namespace qel::test
