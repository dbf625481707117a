// The inner kernel of the complex multiply of CPU type 3: 1 row by 4 columns over a staged B
// group, one member for a C on a 16-byte boundary and one for any other.
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/kernels.h"

namespace qel {

void qel_blas_sse42_zgemm_kernel_aligned(Int m, Int n, Int k, const zcomplex* ap, Int ldpa,
                                         const zcomplex* bp, Int ldpb, zcomplex* c, Int ldc, zcomplex* work) {
  zgemm::kernel_1x4<true>(m, n, k, ap, ldpa, bp, ldpb, c, ldc, work);
}
void qel_blas_sse42_zgemm_kernel(Int m, Int n, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bp,
                                 Int ldpb, zcomplex* c, Int ldc, zcomplex* work) {
  zgemm::kernel_1x4<false>(m, n, k, ap, ldpa, bp, ldpb, c, ldc, work);
}

}  // namespace qel
