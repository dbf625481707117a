// CPU type 2 kernels with SSE4.1: the 4 x 4 tile with B half-swapped, on a packed B panel or packing
// each column group of op(B) into the work area first; aligned C or C in 8-byte halves.
#include "blas/kernels/common/gemm/tile23.h"

namespace qel {

void qel_blas_sse41_dgemm_kernel_aligned(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa,
                                         const double* b, Int ldb, double* c, Int ldc, double* work) {
  gemm23::kernel_sse41<true, false>(transb, m, n, k, pa, ldpa, b, ldb, c, ldc, work);
}
void qel_blas_sse41_dgemm_kernel(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa, const double* b,
                                 Int ldb, double* c, Int ldc, double* work) {
  gemm23::kernel_sse41<false, false>(transb, m, n, k, pa, ldpa, b, ldb, c, ldc, work);
}
void qel_blas_sse41_dgemm_kernel_copyb_aligned(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa,
                                               const double* b, Int ldb, double* c, Int ldc, double* work) {
  gemm23::kernel_sse41<true, true>(transb, m, n, k, pa, ldpa, b, ldb, c, ldc, work);
}
void qel_blas_sse41_dgemm_kernel_copyb(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa,
                                       const double* b, Int ldb, double* c, Int ldc, double* work) {
  gemm23::kernel_sse41<false, true>(transb, m, n, k, pa, ldpa, b, ldb, c, ldc, work);
}

}  // namespace qel
