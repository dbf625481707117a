// The triangular multiplies of CPU type 0: the diagonal-block kernel with the blocked ztrmv, and ztpmv.
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/ztpmv.h"
#include "blas/kernels/common/zlevel2/ztrmv_diag.h"
#include "blas/kernels/common/zlevel2/ztrxv_blocked.h"

namespace qel {

void qel_blas_ztrmv_diag_def(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x,
                             Int incx) {
  zl2::ztrmv_diag<zl2::ScalarMul>(uplo, trans, diag, n, a, lda, x, incx);
}
void qel_blas_ztrmv_def(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x,
                        Int incx) {
  zl2::ztrmv_blocked(&qel_blas_ztrmv_diag_def, uplo, trans, diag, n, a, lda, x, incx);
}
void qel_blas_ztpmv_def(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  zl2::ztpmv<zl2::ScalarMul>(uplo, trans, diag, n, ap, x, incx);
}

}  // namespace qel
