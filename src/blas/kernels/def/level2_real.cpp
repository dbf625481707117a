// The matrix-vector operations of CPU type 0, SSE2 only: dgemv with its own loops, dsymv, dsyr,
// dspr and dsyr2.
#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/gemv_driver.h"
#include "blas/kernels/common/level2/symv.h"
#include "blas/kernels/common/level2/syr.h"
#include "blas/kernels/common/level2/syr2.h"

namespace qel {

// Binds the real matrix-vector products and the symmetric rank-1 and rank-2 updates to shared
// templates, with Sse2 as the lane type. The functions keep no state and pass their arguments
// through unchanged, so the numerical work and the handling of strides lie in the templates.
void qel_blas_dgemv_def(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                        Int incx, double beta, double* y, Int incy) {
  l2::gemv_driver_def<Sse2>(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void qel_blas_dsymv_def(Uplo uplo, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                        double beta, double* y, Int incy) {
  l2::symv<Sse2>(uplo, n, alpha, a, lda, x, incx, beta, y, incy);
}
void qel_blas_dsyr_def(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* a, Int lda) {
  l2::syr<Sse2, false>(uplo, n, alpha, x, incx, a, lda);
}
void qel_blas_dspr_def(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* ap) {
  // The packed triangle has no constant distance between columns, so there is no leading dimension
  // to pass; 0 fills the slot the full-storage form uses for lda.
  l2::syr<Sse2, true>(uplo, n, alpha, x, incx, ap, 0);
}
void qel_blas_dsyr2_def(Uplo uplo, Int n, double alpha, const double* x, Int incx, const double* y, Int incy,
                        double* a, Int lda) {
  l2::syr2<Sse2>(uplo, n, alpha, x, incx, y, incy, a, lda);
}

}  // namespace qel
