// ztpsv of CPU type 0: its own one-column code.
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/ztpsv.h"

namespace qel {

void qel_blas_ztpsv_def(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  zl2::ztpsv<true>(uplo, trans, diag, n, ap, x, incx);
}

}  // namespace qel
