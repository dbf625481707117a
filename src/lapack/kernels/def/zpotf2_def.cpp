// The unblocked complex Cholesky kernels of CPU type 0: the standard form over this
// type's zdotc, zgemv and zdscal.
#include "lapack/kernels/common/zpotf2.h"
#include "lapack/linear/potf2.h"

namespace qel {

void qel_lapack_zpotf2_upper_def(Int n, zcomplex* a, Int lda, Int& info) {
  potf2::zstandard<&qel_blas_zdotc_def, &qel_blas_zgemv_def, &qel_blas_zdscal_def>(true, n, a, lda, info);
}

void qel_lapack_zpotf2_lower_def(Int n, zcomplex* a, Int lda, Int& info) {
  potf2::zstandard<&qel_blas_zdotc_def, &qel_blas_zgemv_def, &qel_blas_zdscal_def>(false, n, a, lda, info);
}

}  // namespace qel
