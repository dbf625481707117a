// The CPU type 0 inner kernels: the 2 x 12 row-pair tile over packed panels, SSE2 only.
//
// The single-thread driver calls the 128-deep kernel for the usual full k block, which runs its
// depth without a test, and the general kernel for any other padded depth.
#include "blas/kernels/common/gemm/row_pair_tile.h"
#include "blas/kernels/def/dgemm_def.h"
#include "core/lanes.h"

namespace qel {

void qel_blas_def_dgemm_kernel(Int m, Int n, Int kpad, const double* pa, const double* pb, double* c, Int ldc,
                               double* work) {
  gemm::pair_kernel<Sse2, 0>(m, n, kpad, pa, pb, c, ldc, work);
}

void qel_blas_def_dgemm_kernel_kb128(Int m, Int n, Int, const double* pa, const double* pb, double* c,
                                     Int ldc, double* work) {
  gemm::pair_kernel<Sse2, 128>(m, n, 128, pa, pb, c, ldc, work);
}

}  // namespace qel
