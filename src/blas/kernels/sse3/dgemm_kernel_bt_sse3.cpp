// The type-1 kernels that read a transposed B where it lies: op(B)(l, j) at b[j + l*ldb], the
// exact depth of the block, 1 to 112. They stand beside the others; the type-1 driver packs every
// transposed B and calls none of them.
#include "blas/kernels/common/gemm/sse3_tile.h"
#include "blas/kernels/sse3/dgemm_sse3.h"

namespace qel {

using gemm_sse3::BForm;
using gemm_sse3::Store;

void qel_blas_sse3_dgemm_kernel_bt_beta1(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb,
                                         double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::InPlaceT, Store::Add>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                    beta_pair);
}

void qel_blas_sse3_dgemm_kernel_bt_beta0(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb,
                                         double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::InPlaceT, Store::Overwrite>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                          beta_pair);
}

void qel_blas_sse3_dgemm_kernel_bt_betax(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb,
                                         double* c, Int ldc, const double* beta_pair) {
  gemm_sse3::kernel<gemm_sse3::Kernel<BForm::InPlaceT, Store::Scaled>>(m, n, depth, pa, b, ldb, c, ldc,
                                                                       beta_pair);
}

}  // namespace qel
