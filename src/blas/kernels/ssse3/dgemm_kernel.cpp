// CPU type 2 kernels without SSE4.1: the 4 x 4 tile on a broadcast copy of B, from a packed B
// panel or from op(B) where it lies.
#include "blas/kernels/common/gemm/tile23.h"
#include "blas/kernels/ssse3/dgemm23.h"
#include "core/lanes.h"

namespace qel {

void qel_blas_ssse3_dgemm_kernel(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa, const double* b,
                                 Int ldb, double* c, Int ldc, double* work) {
  gemm23::kernel_ssse3<Sse3, false>(transb, m, n, k, pa, ldpa, b, ldb, c, ldc, work);
}
void qel_blas_ssse3_dgemm_kernel_copyb(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa,
                                       const double* b, Int ldb, double* c, Int ldc, double* work) {
  gemm23::kernel_ssse3<Sse3, true>(transb, m, n, k, pa, ldpa, b, ldb, c, ldc, work);
}
void ssse3_dgemm_kernel_at_depth(Int m, Int n, Int kp, const double* pa, Int ldpa, const double* pb, Int ldpb,
                                 Int l0, double* c, Int ldc, double* work) {
  gemm23::kernel_ssse3<Sse3, false>(Op::NoTrans, m, n, kp, pa, ldpa, pb, ldpb, c, ldc, work, l0);
}

}  // namespace qel
