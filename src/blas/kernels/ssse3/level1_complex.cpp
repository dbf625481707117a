// The complex vector operations of CPU type 2 (SSSE3); the same routines as type 3.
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
// Provides the complex vector operations by instantiating shared templates with the settings for
// this processor type. Each entry point makes a single template call and keeps no state, so
// lengths and increments reach the template unchanged. Copy and swap also receive a real-valued
// routine and one of the two shapes defined here.
constexpr l1::MoveShape kCopy{32, true, 32, true};
constexpr l1::MoveShape kSwap{32, true, 16, false};
}  // namespace

zcomplex* qel_blas_zdotu_ssse3(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y,
                               Int incy) {
  return l1::zdot<l1::ZdotKind::Wide, false>(result, n, x, incx, y, incy);
}
// The true flag conjugates x, the only difference from the routine above: for x = y = i this gives
// 1, where zdotu gives -1.
zcomplex* qel_blas_zdotc_ssse3(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y,
                               Int incy) {
  return l1::zdot<l1::ZdotKind::Wide, true>(result, n, x, incx, y, incy);
}
void qel_blas_zaxpy_ssse3(Int n, zcomplex alpha, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  l1::zaxpy<l1::ZaxpyKind::Wide>(n, alpha, x, incx, y, incy);
}
void qel_blas_zscal_ssse3(Int n, zcomplex alpha, zcomplex* x, Int incx) {
  l1::zscal<Sse3, 16, true>(n, alpha, x, incx);
}
// A real alpha scales both parts alike, so no cross products are needed: 2 times 3+4i is 6+8i.
void qel_blas_zdscal_ssse3(Int n, double alpha, zcomplex* x, Int incx) {
  l1::zdscal<Sse3>(n, alpha, x, incx);
}
// A zcomplex is two doubles, so five contiguous elements can be moved as ten doubles by the real
// copy.
void qel_blas_zcopy_ssse3(Int n, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  l1::zcopy<&qel_blas_dcopy_ssse3, kCopy>(n, x, incx, y, incy);
}
void qel_blas_zswap_ssse3(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy) {
  l1::zswap<&qel_blas_dswap_ssse3, kSwap>(n, x, incx, y, incy);
}
double qel_blas_dzasum_ssse3(Int n, const zcomplex* x, Int incx) { return l1::dzasum(n, x, incx); }
double qel_blas_dznrm2_ssse3(Int n, const zcomplex* x, Int incx) { return l1::dznrm2(n, x, incx); }
// The flag selects the largest element when true and the smallest when false, so both searches
// share one template.
Int qel_blas_izamax_ssse3(Int n, const zcomplex* x, Int incx) { return l1::izamax<true>(n, x, incx); }
Int qel_blas_izamin_ssse3(Int n, const zcomplex* x, Int incx) { return l1::izamax<false>(n, x, incx); }
void qel_blas_zdrot_ssse3(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy, double c, double s) {
  l1::zdrot<Sse3>(n, x, incx, y, incy, c, s);
}
// ca is passed by reference because the rotated value replaces it, while cb is only read.
void qel_blas_zrotg_ssse3(zcomplex& ca, zcomplex cb, double& c, zcomplex& s) { l1::zrotg(ca, cb, c, s); }

}  // namespace qel
