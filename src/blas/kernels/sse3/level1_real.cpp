// The real vector operations of CPU type 1 (SSE3): each family's template with this type's
// constants.
#include "blas/dispatch/level1.h"
#include "blas/kernels/common/level1/asum_nrm2.h"
#include "blas/kernels/common/level1/daxpy.h"
#include "blas/kernels/common/level1/ddot.h"
#include "blas/kernels/common/level1/iamax.h"
#include "blas/kernels/common/level1/rot.h"
#include "blas/kernels/common/level1/rotg.h"
#include "blas/kernels/common/level1/scal_copy_swap.h"
#include "core/lanes.h"

namespace qel {
namespace {
// Binds the real vector operations to the shared level-1 templates. The constants here are passed
// as template arguments, so the loop shape of axpy, scal, copy, swap and dot is fixed at compile
// time and changing a value affects this CPU type alone. The remaining operations take a lane
// type, plain flags or nothing. Each wrapper forwards lengths and strides unchanged and keeps no
// state.
constexpr l1::AxpyShape kAxpy{16, 8, false, true};
constexpr l1::ScalShape kScal{16, true};
constexpr l1::MoveShape kCopy{8, true, 0, false};
constexpr l1::MoveShape kSwap{8, true, 0, false};
constexpr l1::DotV4Shape kDot{32, true, false, false};
}  // namespace

void qel_blas_daxpy_sse3(Int n, double alpha, const double* x, Int incx, double* y, Int incy) {
  l1::daxpy<Sse3, kAxpy>(n, alpha, x, incx, y, incy);
}
double qel_blas_ddot_sse3(Int n, const double* x, Int incx, const double* y, Int incy) {
  // The dot template takes only a shape and no lane type, unlike daxpy and dscal, so kDot alone
  // carries this type's choices.
  return l1::ddot_v4<kDot>(n, x, incx, y, incy);
}
void qel_blas_dscal_sse3(Int n, double alpha, double* x, Int incx) {
  l1::dscal<Sse3, kScal>(n, alpha, x, incx);
}
void qel_blas_dcopy_sse3(Int n, const double* x, Int incx, double* y, Int incy) {
  l1::dcopy<kCopy>(n, x, incx, y, incy);
}
void qel_blas_dswap_sse3(Int n, double* x, Int incx, double* y, Int incy) {
  l1::dswap<kSwap>(n, x, incx, y, incy);
}
double qel_blas_dasum_sse3(Int n, const double* x, Int incx) { return l1::dasum_narrow(n, x, incx); }
double qel_blas_dnrm2_sse3(Int n, const double* x, Int incx) { return l1::dnrm2(n, x, incx); }
// The first template argument picks the search: true for the largest magnitude, false for the
// smallest. Both searches keep the second at 1.
Int qel_blas_idamax_sse3(Int n, const double* x, Int incx) { return l1::idamax<true, 1>(n, x, incx); }
Int qel_blas_idamin_sse3(Int n, const double* x, Int incx) { return l1::idamax<false, 1>(n, x, incx); }
void qel_blas_drot_sse3(Int n, double* x, Int incx, double* y, Int incy, double c, double s) {
  l1::drot<Sse3>(n, x, incx, y, incy, c, s);
}
void qel_blas_drotm_sse3(Int n, double* x, Int incx, double* y, Int incy, const double* param) {
  l1::drotm<Sse3>(n, x, incx, y, incy, param);
}
void qel_blas_drotg_sse3(double& a, double& b, double& c, double& s) { l1::drotg(a, b, c, s); }
// d1, d2 and x1 are updated in place while y1 is only read; param receives the description of the
// rotation, in the form that drotm takes as its own param.
void qel_blas_drotmg_sse3(double& d1, double& d2, double& x1, double y1, double* param) {
  l1::drotmg(d1, d2, x1, y1, param);
}

}  // namespace qel
