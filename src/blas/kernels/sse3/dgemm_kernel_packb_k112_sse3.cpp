// The type-1 kernels for a 112-step block of packed panels that add into C: with edge tiles, and
// the whole-tile member for blocks whose m and n are multiples of 4.
#include "blas/kernels/common/gemm/sse3_tile.h"
#include "blas/kernels/sse3/dgemm_sse3.h"

namespace qel {

using gemm_sse3::BForm;
using gemm_sse3::Store;

void qel_blas_sse3_dgemm_kernel_packb_beta1_k112_m4n4(Int m, Int n, Int depth, const double* pa,
                                                      const double* b, Int ldb, double* c, Int ldc,
                                                      const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::Packed, Store::Add, true, true>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                              beta_pair);
}

void qel_blas_sse3_dgemm_kernel_packb_beta1_k112(Int m, Int n, Int depth, const double* pa, const double* b,
                                                 Int ldb, double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::Packed, Store::Add, true>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                        beta_pair);
}

}  // namespace qel
