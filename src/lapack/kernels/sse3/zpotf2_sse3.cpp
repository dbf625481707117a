// The unblocked complex Cholesky kernels of CPU type 1: the standard form over this
// type's zdotc, zgemv and zdscal.
#include "lapack/kernels/common/zpotf2.h"
#include "lapack/linear/potf2.h"

namespace qel {

void qel_lapack_zpotf2_upper_sse3(Int n, zcomplex* a, Int lda, Int& info) {
  potf2::zstandard<&qel_blas_zdotc_sse3, &qel_blas_zgemv_sse3, &qel_blas_zdscal_sse3>(true, n, a, lda, info);
}

void qel_lapack_zpotf2_lower_sse3(Int n, zcomplex* a, Int lda, Int& info) {
  potf2::zstandard<&qel_blas_zdotc_sse3, &qel_blas_zgemv_sse3, &qel_blas_zdscal_sse3>(false, n, a, lda, info);
}

}  // namespace qel
