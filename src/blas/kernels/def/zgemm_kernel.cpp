// The inner kernels of the complex multiply of CPU type 0: 2 x 4 tiles over split A and B
// duplicated with SSE2 moves, three first-block members by beta case and one 64-step member.
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/kernels.h"

namespace qel {

using zgemm::BetaMode;

void qel_blas_def_zgemm_kernel_betax(Int m, Int n, Int k, const double* ap, const zcomplex* bp, zcomplex* c,
                                     Int ldc, double* work, const double* beta4) {
  zgemm::kernel_2x4_split<Sse2, BetaMode::General, false>(m, n, k, ap, bp, c, ldc, work, beta4);
}
void qel_blas_def_zgemm_kernel_beta0(Int m, Int n, Int k, const double* ap, const zcomplex* bp, zcomplex* c,
                                     Int ldc, double* work, const double* beta4) {
  zgemm::kernel_2x4_split<Sse2, BetaMode::Zero, false>(m, n, k, ap, bp, c, ldc, work, beta4);
}
void qel_blas_def_zgemm_kernel_beta1(Int m, Int n, Int k, const double* ap, const zcomplex* bp, zcomplex* c,
                                     Int ldc, double* work, const double* beta4) {
  zgemm::kernel_2x4_split<Sse2, BetaMode::One, false>(m, n, k, ap, bp, c, ldc, work, beta4);
}
void qel_blas_def_zgemm_kernel_beta1_k64(Int m, Int n, Int k, const double* ap, const zcomplex* bp,
                                         zcomplex* c, Int ldc, double* work, const double* beta4) {
  zgemm::kernel_2x4_split<Sse2, BetaMode::One, true>(m, n, k, ap, bp, c, ldc, work, beta4);
}

}  // namespace qel
