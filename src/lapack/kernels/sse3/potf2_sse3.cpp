// The unblocked Cholesky kernels of CPU type 1: the standard form over this type's
// ddot, dgemv and dscal.
#include "lapack/kernels/common/potf2.h"
#include "lapack/linear/potf2.h"

namespace qel {

void qel_lapack_dpotf2_upper_sse3(Int n, double* a, Int lda, Int& info) {
  potf2::standard_upper<&qel_blas_ddot_sse3, &qel_blas_dgemv_sse3, &qel_blas_dscal_sse3>(n, a, lda, info);
}

void qel_lapack_dpotf2_lower_sse3(Int n, double* a, Int lda, Int& info) {
  potf2::standard_lower<&qel_blas_ddot_sse3, &qel_blas_dgemv_sse3, &qel_blas_dscal_sse3>(n, a, lda, info);
}

}  // namespace qel
