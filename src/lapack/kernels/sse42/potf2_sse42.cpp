// The unblocked Cholesky kernels of CPU type 3: the merged forms over this type's dgemv,
// inline below their thresholds.
#include "core/lanes.h"
#include "lapack/kernels/common/potf2.h"
#include "lapack/linear/potf2.h"

namespace qel {

void qel_lapack_dpotf2_upper_sse42(Int n, double* a, Int lda, Int& info) {
  potf2::merged_upper<Sse3, &qel_blas_dgemv_sse42>(n, a, lda, info);
}

void qel_lapack_dpotf2_lower_sse42(Int n, double* a, Int lda, Int& info) {
  potf2::merged_lower<Sse3, &qel_blas_dgemv_sse42>(n, a, lda, info);
}

}  // namespace qel
