// The type-1 kernels that read a non-transposed B where it lies (small products): the exact depth
// of the block, 1 to 112, in groups of 4 steps and a leftover of 1 to 4; the member for 112-step
// blocks runs its 4x4 tile over the fixed 112 steps.
#include "blas/kernels/common/gemm/sse3_tile.h"
#include "blas/kernels/sse3/dgemm_sse3.h"

namespace qel {

using gemm_sse3::BForm;
using gemm_sse3::Store;

void qel_blas_sse3_dgemm_kernel_bn_beta1_k112(Int m, Int n, Int depth, const double* pa, const double* b,
                                              Int ldb, double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::InPlaceN, Store::Add, true>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                          beta_pair);
}

void qel_blas_sse3_dgemm_kernel_bn_beta1(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb,
                                         double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::InPlaceN, Store::Add>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                    beta_pair);
}

void qel_blas_sse3_dgemm_kernel_bn_beta0(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb,
                                         double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::InPlaceN, Store::Overwrite>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                          beta_pair);
}

void qel_blas_sse3_dgemm_kernel_bn_betax(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb,
                                         double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::InPlaceN, Store::Scaled>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                       beta_pair);
}

}  // namespace qel
