// The complex rotation of CPU type 1: s*y and conj(s)*x as complex products first, then
// x' = c*x + s*y and y' = c*y - conj(s)*x, one pair at a time.
#include "lapack/base/zrot.h"
#include "lapack/kernels/common/pair_walk.h"

namespace qel {

void qel_lapack_zrot_sse3(Int n, zcomplex* cx, Int incx, zcomplex* cy, Int incy, double c, zcomplex s) {
  if (n <= 0) return;
  walk_pairs(n, cx, incx, cy, incy, [=](zcomplex& x, zcomplex& y) {
    const zcomplex x0 = x, y0 = y;
    const zcomplex sy = s * y0, csx = conj(s) * x0;
    x = zcomplex{c * x0.re + sy.re, c * x0.im + sy.im};
    y = zcomplex{c * y0.re - csx.re, c * y0.im - csx.im};
  });
}

}  // namespace qel
