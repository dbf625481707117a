// The bulge reflector kernels: every variant against a scalar model of its stated order of
// operations, bit for bit, across lengths that take each path and both 16-byte phases of each
// column; ignored increments; empty lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "lapack/base/bulge_reflectors.h"
#include "support/guarded.h"

namespace qel {
namespace {

// Checks kernels that update two or three vectors in place by sum = x + w2 y + w3 z, s = tau sum,
// then subtract multiples of s from each vector. The expected values are worked out element by
// element from the untouched inputs before a kernel runs, with each addition in a fixed order,
// because a different grouping changes the rounding and the comparison is by bits. Real kernels
// share one model for all CPU types; complex ones have two, chosen by type.
constexpr qel_cpu_type types[] = {cpu_def, cpu_sse3, cpu_ssse3, cpu_sse42};

// Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, and a NaN matches only a
// NaN with the same bits.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(zcomplex a, zcomplex b) { return same(a.re, b.re) && same(a.im, b.im); }

TEST(BulgeReflectors, RealKernelsMatchTheScalarOrderOnEveryPath) {
  const double tau = 1.37, w2 = -0.61, w3 = 0.29;
  for (qel_cpu_type type : types) {
    for (Int n : {0, 1, 8, 9, 10, 17, 33}) {
      for (int px : {0, 8}) {
        for (int py : {0, 8}) {
          for (int pz : {0, 8}) {
            // The leading dimension is kept at 1 or more so that n = 0 still builds a matrix.
            test::GuardedMatrix<double> x(n, 1, std::max<Int>(1, n), px), y(n, 1, std::max<Int>(1, n), py),
                z(n, 1, std::max<Int>(1, n), pz);
            x.fill_random(1), y.fill_random(2), z.fill_random(3);
            std::vector<double> ex(n), ey(n), ez(n), fx(n), fy(n);
            for (Int i = 0; i < n; ++i) {
              // The order of rounding is part of the expectation: w2 y is formed first, x is added
              // to it, and w3 z comes last. Adding w3 z earlier could change the last bit.
              double t = w2 * y(i, 0);
              t = t + x(i, 0);
              t = t + w3 * z(i, 0);
              const double s = t * tau;
              ex[i] = x(i, 0) - s, ey[i] = y(i, 0) - w2 * s, ez[i] = z(i, 0) - s * w3;
              const double s2 = (w2 * y(i, 0) + x(i, 0)) * tau;
              fx[i] = x(i, 0) - s2, fy[i] = y(i, 0) - s2 * w2;
            }
            // The order 3 call overwrites x and y, so the order 2 call needs its own copies of the
            // inputs, taken first.
            auto x2 = x.copy(), y2 = y.copy();
            // The elements are contiguous, yet increments of 2 and 7 are passed: the results match
            // only if the kernel steps by one regardless.
            qel_lapack_xdrefl3.variant(type)(n, x.data(), 1, y.data(), 2, z.data(), 7, tau, w2, w3);
            qel_lapack_xdrefl2.variant(type)(n, x2.data(), 1, y2.data(), 3, tau, w2);
            for (Int i = 0; i < n; ++i) {
              ASSERT_TRUE(same(x(i, 0), ex[i]) && same(y(i, 0), ey[i]) && same(z(i, 0), ez[i]))
                  << "order 3, type " << type << " n " << n << " i " << i << " phases " << px << py << pz;
              ASSERT_TRUE(same(x2[i], fx[i]) && same(y2[i], fy[i])) << "order 2, type " << type << " n " << n;
            }
            ASSERT_TRUE(x.padding_intact() && y.padding_intact() && z.padding_intact());
          }
        }
      }
    }
  }
}

/// The packed grouping of the SSE3 variants and the term-by-term grouping of CPU type 0.
zcomplex product(zcomplex a, zcomplex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
// Gives s times the conjugate of w: for s = 1+2i and w = 3+4i the parts are 3+8 = 11 and 6-4 = 2.
zcomplex product_conj(zcomplex s, zcomplex w) {
  return {s.re * w.re + s.im * w.im, s.im * w.re - s.re * w.im};
}

TEST(BulgeReflectors, ComplexKernelsFollowTheirGrouping) {
  const zcomplex tau{1.1, -0.4}, w2{0.3, 0.7}, w3{-0.5, 0.2};
  const Int n = 11;
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<zcomplex> x0(n), y0(n), z0(n);
  for (Int i = 0; i < n; ++i) x0[i] = {u(gen), u(gen)}, y0[i] = {u(gen), u(gen)}, z0[i] = {u(gen), u(gen)};
  for (int order : {3, 2}) {
    std::vector<zcomplex> px(n), py(n), pz(n), sx(n), sy(n), sz(n);
    for (Int i = 0; i < n; ++i) {
      // The packed form rounds the whole product w2 y before adding x. The scalar form below adds
      // x.re to w2.re y.re and only then subtracts w2.im y.im, which is equal in exact arithmetic
      // but not in the last bit.
      zcomplex sum = product(w2, y0[i]) + x0[i];
      if (order == 3) sum = sum + product(w3, z0[i]);
      const zcomplex s = product(tau, sum);
      px[i] = x0[i] - s, py[i] = y0[i] - product_conj(s, w2), pz[i] = z0[i] - product_conj(s, w3);
      double re = w2.re * y0[i].re + x0[i].re;
      re = re - w2.im * y0[i].im;
      double im = w2.im * y0[i].re + x0[i].im;
      im = im + w2.re * y0[i].im;
      if (order == 3) {
        re = re + w3.re * z0[i].re, re = re - w3.im * z0[i].im;
        im = im + w3.im * z0[i].re, im = im + w3.re * z0[i].im;
      }
      const double sr = tau.re * re - tau.im * im, si = re * tau.im + im * tau.re;
      sx[i] = {x0[i].re - sr, x0[i].im - si};
      // This is y - s conj(w2) with the conjugate carried by the negated w2.im, and the two terms
      // are applied to y one after the other instead of being summed first as in product_conj.
      sy[i] = {(y0[i].re - w2.re * sr) + (-w2.im) * si, (y0[i].im - w2.re * si) - (-w2.im) * sr};
      sz[i] = {(z0[i].re - w3.re * sr) + (-w3.im) * si, (z0[i].im - w3.re * si) - (-w3.im) * sr};
    }
    for (qel_cpu_type type : types) {
      // Every type starts from fresh copies, since the kernels work in place.
      auto x = x0, y = y0, z = z0;
      if (order == 3) {
        qel_lapack_xzrefl3.variant(type)(n, x.data(), 2, y.data(), 1, z.data(), 1, tau, w2, w3);
      } else {
        qel_lapack_xzrefl2.variant(type)(n, x.data(), 1, y.data(), 5, tau, w2);
      }
      const bool scalar = type == cpu_def;
      for (Int i = 0; i < n; ++i) {
        EXPECT_TRUE(same(x[i], scalar ? sx[i] : px[i])) << order << " " << type << " " << i;
        EXPECT_TRUE(same(y[i], scalar ? sy[i] : py[i])) << order << " " << type << " " << i;
        if (order == 3) {
          EXPECT_TRUE(same(z[i], scalar ? sz[i] : pz[i])) << order << " " << type << " " << i;
        } else {
          EXPECT_TRUE(same(z[i], z0[i]));
        }
      }
    }
  }
  // Empty and negative lengths touch nothing.
  auto x = x0;
  qel_lapack_xzrefl3(0, x.data(), 1, x.data(), 1, x.data(), 1, tau, w2, w3);
  qel_lapack_xzrefl2(-3, x.data(), 1, x.data(), 1, tau, w2);
  EXPECT_TRUE(same(x[0], x0[0]));
}

}  // namespace
}  // namespace qel
