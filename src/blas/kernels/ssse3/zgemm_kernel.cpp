// The inner kernels of the complex multiply of CPU type 2: 2 x 2 tiles over duplicated B slots
// (any even depth, and depth 128 without an exit test), and the 2 x 2 tile of the SSE4.1 path read
// straight from the panels (one member for a C on a 16-byte boundary, one for any other).
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/kernels.h"

namespace qel {

void qel_blas_ssse3_zgemm_kernel_kb128(Int m, Int n, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bp,
                                       Int ldpb, zcomplex* c, Int ldc, zcomplex* work) {
  zgemm::kernel_2x2_dup<128>(m, n, k, ap, ldpa, bp, ldpb, c, ldc, work);
}
void qel_blas_ssse3_zgemm_kernel(Int m, Int n, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bp,
                                 Int ldpb, zcomplex* c, Int ldc, zcomplex* work) {
  zgemm::kernel_2x2_dup<0>(m, n, k, ap, ldpa, bp, ldpb, c, ldc, work);
}
void qel_blas_sse41_zgemm_kernel_aligned(Int m, Int n, Int k, const zcomplex* ap, Int ldpa,
                                         const zcomplex* bp, Int ldpb, zcomplex* c, Int ldc, zcomplex* work) {
  zgemm::kernel_2x2_direct<true>(m, n, k, ap, ldpa, bp, ldpb, c, ldc, work);
}
void qel_blas_sse41_zgemm_kernel(Int m, Int n, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bp,
                                 Int ldpb, zcomplex* c, Int ldc, zcomplex* work) {
  zgemm::kernel_2x2_direct<false>(m, n, k, ap, ldpa, bp, ldpb, c, ldc, work);
}

}  // namespace qel
