// The complex rotation kernels: each CPU type's order of operations, bit for bit, on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lapack/base/zrot.h"
#include "support/guarded.h"

namespace qel {
namespace {

using Kernel = zrot_fn*;

/// The scalar model of each type's order of operations for one pair.
void model(int type, zcomplex& x, zcomplex& y, double c, zcomplex s) {
  // Both results need the old x and y, so copies are taken before x is overwritten.
  const zcomplex x0 = x, y0 = y;
  const double sr = s.re, si = s.im;
  // The three branches compute the same rotation, x = c * x + s * y and y = c * y - conj(s) * x,
  // but round differently. Type 0 adds the si term before the sr term in the imaginary parts, type
  // 1 completes the product with s first, and the other types take the sr term first throughout.
  if (type == 0) {
    x = {(c * x0.re + sr * y0.re) - si * y0.im, (c * x0.im + si * y0.re) + sr * y0.im};
    y = {(c * y0.re - sr * x0.re) - si * x0.im, (c * y0.im + si * x0.re) - sr * x0.im};
  } else if (type == 1) {
    const zcomplex sy{sr * y0.re - si * y0.im, sr * y0.im + si * y0.re};
    const zcomplex csx{sr * x0.re + si * x0.im, sr * x0.im - si * x0.re};
    x = {c * x0.re + sy.re, c * x0.im + sy.im};
    y = {c * y0.re - csx.re, c * y0.im - csx.im};
  } else {
    x = {(c * x0.re + sr * y0.re) - si * y0.im, (c * x0.im + sr * y0.im) + si * y0.re};
    y = {(c * y0.re - sr * x0.re) - si * x0.im, (c * y0.im - sr * x0.im) + si * x0.re};
  }
}

// Comparing bytes tells +0.0 from -0.0 and accepts equal NaNs, which == would not.
bool same_bits(zcomplex a, zcomplex b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Zrot, EveryKernelMatchesItsModelOnEveryPath) {
  const Kernel kernels[] = {qel_lapack_zrot_def, qel_lapack_zrot_sse3, qel_lapack_zrot_ssse3,
                            qel_lapack_zrot_sse42};
  const double c = 0.6;
  // c^2 + |s|^2 = 0.36 + 0.2304 + 0.4096 = 1, a proper rotation with both parts of s nonzero.
  const zcomplex s{0.48, -0.64};
  struct Shape {
    Int n, incx, incy;
    int phase;
  };
  // Unit strides in both directions, mixed and wider strides, a zero stride, a phase of 8 bytes, a
  // single pair and an empty call.
  const Shape shapes[] = {{5, 1, 1, 0}, {7, -1, -1, 0}, {5, 1, 1, 8}, {3, 2, -1, 0}, {6, 2, 3, 0},
                          {4, 0, 1, 0}, {1, 1, 1, 0},   {0, 1, 1, 0}, {9, -2, -2, 8}};
  for (int type = 0; type < 4; ++type)
    for (const Shape& sh : shapes) {
      test::GuardedVector<zcomplex> x(sh.n, sh.incx, sh.phase), y(sh.n, sh.incy, sh.phase);
      x.fill_random(1);
      y.fill_random(2);
      if (sh.incx == 0 && sh.n > 0) x[0] = {0.3, -0.7};
      // The expected values: pairs in walk order, a zero increment reusing its element.
      const Int nx = sh.incx == 0 ? (sh.n > 0 ? 1 : 0) : sh.n;
      std::vector<zcomplex> ex(static_cast<std::size_t>(nx)), ey(static_cast<std::size_t>(sh.n));
      for (Int i = 0; i < nx; ++i) ex[i] = x[i];
      for (Int i = 0; i < sh.n; ++i) ey[i] = y[i];
      // When incx is 0 the x computed for one pair is the input of the next, so the pairs must be
      // handled one after the other.
      for (Int i = 0; i < sh.n; ++i) model(type, ex[sh.incx == 0 ? 0 : i], ey[i], c, s);
      // The kernel works in place, so the expected values had to be copied out and computed before
      // this call.
      kernels[type](sh.n, x.data(), sh.incx, y.data(), sh.incy, c, s);
      for (Int i = 0; i < nx; ++i)
        EXPECT_TRUE(same_bits(x[i], ex[i])) << "type " << type << " n " << sh.n << " x " << i;
      for (Int i = 0; i < sh.n; ++i)
        EXPECT_TRUE(same_bits(y[i], ey[i])) << "type " << type << " n " << sh.n << " y " << i;
      // The gaps between strided elements and the guard areas must be unchanged as well.
      EXPECT_TRUE(x.padding_intact());
      EXPECT_TRUE(y.padding_intact());
    }
}

TEST(Zrot, IdentityAndSwap) {
  for (zrot_fn* k : {qel_lapack_zrot_def, qel_lapack_zrot_sse3, qel_lapack_zrot_sse42}) {
    zcomplex x[2] = {{1, 2}, {3, 4}}, y[2] = {{5, 6}, {7, 8}};
    // c = 1 and s = 0 is the identity, so the next call starts from the original values.
    k(2, x, 1, y, 1, 1.0, {0, 0});
    EXPECT_EQ(x[1], (zcomplex{3, 4}));
    // c = 0 and s = 1 moves y into x and -x into y: x[0] becomes 5 + 6i and y[0] becomes -1 - 2i.
    k(2, x, 1, y, 1, 0.0, {1, 0});
    EXPECT_EQ(x[0], (zcomplex{5, 6}));
    EXPECT_EQ(y[0], (zcomplex{-1, -2}));
  }
}

}  // namespace
}  // namespace qel
