// zgeru, zgerc, zher and zhpr of CPU type 1 (SSE3).
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/rank1.h"

namespace qel {

// Binds the complex rank-1 updates to two shared templates, both instantiated for CPU type 1. The
// second template flag means conjugation of y for zger but packed storage for zher, so it can't be
// carried from one to the other.
void qel_blas_zgeru_sse3(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y,
                         Int incy, zcomplex* a, Int lda) {
  zl2::zger<1, false>(m, n, alpha, x, incx, y, incy, a, lda);
}
void qel_blas_zgerc_sse3(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y,
                         Int incy, zcomplex* a, Int lda) {
  zl2::zger<1, true>(m, n, alpha, x, incx, y, incy, a, lda);
}
void qel_blas_zher_sse3(Uplo uplo, Int n, double alpha, const zcomplex* x, Int incx, zcomplex* a, Int lda) {
  zl2::zher<1, false>(uplo, n, alpha, x, incx, a, lda);
}
void qel_blas_zhpr_sse3(Uplo uplo, Int n, double alpha, const zcomplex* x, Int incx, zcomplex* ap) {
  // Packed storage has no leading dimension, so 0 fills the lda slot.
  zl2::zher<1, true>(uplo, n, alpha, x, incx, ap, 0);
}

}  // namespace qel
