// The type-1 kernels on packed panels of any padded depth up to 112: adding into C (the later k
// blocks, and the first when beta is 1), overwriting C (beta 0) and scaling C (any other beta).
#include "blas/kernels/common/gemm/sse3_tile.h"
#include "blas/kernels/sse3/dgemm_sse3.h"

namespace qel {

using gemm_sse3::BForm;
using gemm_sse3::Store;

void qel_blas_sse3_dgemm_kernel_packb_beta1(Int m, Int n, Int depth, const double* pa, const double* b,
                                            Int ldb, double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::Packed, Store::Add>>(m, n, depth, pa, b, ldb, c, ldc, beta_pair);
}

void qel_blas_sse3_dgemm_kernel_packb_beta0(Int m, Int n, Int depth, const double* pa, const double* b,
                                            Int ldb, double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::Packed, Store::Overwrite>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                        beta_pair);
}

void qel_blas_sse3_dgemm_kernel_packb_betax(Int m, Int n, Int depth, const double* pa, const double* b,
                                            Int ldb, double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::Packed, Store::Scaled>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                     beta_pair);
}

}  // namespace qel
