// zhemv and zher2 of CPU type 2: the code of type 1.
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/zhemv.h"
#include "blas/kernels/common/zlevel2/zher2.h"
#include "core/lanes.h"

namespace qel {

// Forwards the Hermitian matrix-vector product and the rank-2 update to shared templates. Both
// take uplo because only that triangle of a is referenced; the other half is implied by conjugate
// symmetry.
void qel_blas_zhemv_ssse3(Uplo uplo, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                          Int incx, zcomplex beta, zcomplex* y, Int incy) {
  zl2::zhemv<Sse3, false>(uplo, n, alpha, a, lda, x, incx, beta, y, incy);
}

void qel_blas_zher2_ssse3(Uplo uplo, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y,
                          Int incy, zcomplex* a, Int lda) {
  zl2::zher2<false>(uplo, n, alpha, x, incx, y, incy, a, lda);
}

}  // namespace qel
