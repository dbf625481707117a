// The complex vector operations of CPU type 1 (SSE3).
#include "blas/dispatch/level1.h"
#include "blas/kernels/common/level1/asum_nrm2.h"
#include "blas/kernels/common/level1/iamax.h"
#include "blas/kernels/common/level1/rot.h"
#include "blas/kernels/common/level1/rotg.h"
#include "blas/kernels/common/level1/zaxpy.h"
#include "blas/kernels/common/level1/zdot.h"
#include "blas/kernels/common/level1/zscal_copy_swap.h"
#include "core/lanes.h"

namespace qel {
namespace {
// Binds the complex vector operations to the shared level-1 templates, with the SSE3 choice made
// by a kind, a lane type or a shape constant. Each function only forwards its arguments, so
// strides and lengths reach the templates unchecked and no state is kept between calls. Copy and
// swap have separate shapes of equal value, so one can be tuned without moving the other.
constexpr l1::MoveShape kCopy{8, true, 0, false};
constexpr l1::MoveShape kSwap{8, true, 0, false};
}  // namespace

zcomplex* qel_blas_zdotu_sse3(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y,
                              Int incy) {
  return l1::zdot<l1::ZdotKind::Sse3, false>(result, n, x, incx, y, incy);
}
zcomplex* qel_blas_zdotc_sse3(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y,
                              Int incy) {
  // The flag true selects the conjugated product, false above the plain one; the sum goes out
  // through result, and the template's pointer is returned.
  return l1::zdot<l1::ZdotKind::Sse3, true>(result, n, x, incx, y, incy);
}
void qel_blas_zaxpy_sse3(Int n, zcomplex alpha, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  l1::zaxpy<l1::ZaxpyKind::Sse3>(n, alpha, x, incx, y, incy);
}
void qel_blas_zscal_sse3(Int n, zcomplex alpha, zcomplex* x, Int incx) {
  l1::zscal<Sse3, 16, false>(n, alpha, x, incx);
}
// A real alpha has its own template, so no complex product with a zero imaginary part is needed.
void qel_blas_zdscal_sse3(Int n, double alpha, zcomplex* x, Int incx) { l1::zdscal<Sse3>(n, alpha, x, incx); }
void qel_blas_zcopy_sse3(Int n, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  l1::zcopy<nullptr, kCopy>(n, x, incx, y, incy);
}
void qel_blas_zswap_sse3(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy) {
  l1::zswap<nullptr, kSwap>(n, x, incx, y, incy);
}
double qel_blas_dzasum_sse3(Int n, const zcomplex* x, Int incx) { return l1::dzasum(n, x, incx); }
double qel_blas_dznrm2_sse3(Int n, const zcomplex* x, Int incx) { return l1::dznrm2(n, x, incx); }
// The maximum and minimum searches share one template; true looks for the largest element, false
// for the smallest.
Int qel_blas_izamax_sse3(Int n, const zcomplex* x, Int incx) { return l1::izamax<true>(n, x, incx); }
Int qel_blas_izamin_sse3(Int n, const zcomplex* x, Int incx) { return l1::izamax<false>(n, x, incx); }
void qel_blas_zdrot_sse3(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy, double c, double s) {
  l1::zdrot<Sse3>(n, x, incx, y, incy, c, s);
}
// ca is taken by reference because it receives the rotated value; cb is only an input. The cosine
// c is real while s is complex.
void qel_blas_zrotg_sse3(zcomplex& ca, zcomplex cb, double& c, zcomplex& s) { l1::zrotg(ca, cb, c, s); }

}  // namespace qel
