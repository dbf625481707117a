// The unblocked complex Cholesky kernels of CPU type 2: the merged upper form over this
// type's zdotc and zgemv, the right-looking lower form over its zdscal and zher.
#include "lapack/kernels/common/zpotf2.h"
#include "lapack/linear/potf2.h"

namespace qel {

void qel_lapack_zpotf2_upper_ssse3(Int n, zcomplex* a, Int lda, Int& info) {
  potf2::zmerged_upper<&qel_blas_zdotc_ssse3, &qel_blas_zgemv_ssse3>(n, a, lda, info);
}

void qel_lapack_zpotf2_lower_ssse3(Int n, zcomplex* a, Int lda, Int& info) {
  potf2::zright_lower<&qel_blas_zdscal_ssse3, &qel_blas_zher_ssse3>(n, a, lda, info);
}

}  // namespace qel
