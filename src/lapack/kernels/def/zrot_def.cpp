// The complex rotation of CPU type 0, one pair at a time in scalar arithmetic:
//   x'r = (c xr + sr yr) - si yi, x'i = (c xi + si yr) + sr yi,
//   y'r = (c yr - sr xr) - si xi, y'i = (c yi + si xr) - sr xi.
#include "lapack/base/zrot.h"
#include "lapack/kernels/common/pair_walk.h"

namespace qel {

void qel_lapack_zrot_def(Int n, zcomplex* cx, Int incx, zcomplex* cy, Int incy, double c, zcomplex s) {
  if (n <= 0) return;
  const double sr = s.re, si = s.im;
  walk_pairs(n, cx, incx, cy, incy, [=](zcomplex& x, zcomplex& y) {
    const zcomplex x0 = x, y0 = y;
    x = zcomplex{(c * x0.re + sr * y0.re) - si * y0.im, (c * x0.im + si * y0.re) + sr * y0.im};
    y = zcomplex{(c * y0.re - sr * x0.re) - si * x0.im, (c * y0.im + si * x0.re) - sr * x0.im};
  });
}

}  // namespace qel
