// zgemv of CPU type 2 (SSSE3): the same code as type 3: the staging driver and its three contiguous kernels.
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/zgemv_driver.h"
#include "blas/kernels/common/zlevel2/zgemv_n.h"
#include "blas/kernels/common/zlevel2/zgemv_t.h"

namespace qel {

// Supplies three zgemv kernels, for the plain, transposed and conjugated cases, and hands them to
// a shared driver in a table. The kernels have no increment or beta arguments, so strides and the
// scaling of y are left to the driver. The transposed and conjugated kernels are one template that
// differs only in its first flag.
void qel_blas_zgemv_n_ssse3(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                            zcomplex* y) {
  zl2::zgemv_n_sse42(m, n, alpha, a, lda, x, y);
}
void qel_blas_zgemv_t_ssse3(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                            zcomplex* y) {
  zl2::zgemv_t_contiguous<false, true>(m, n, alpha, a, lda, x, y);
}
void qel_blas_zgemv_c_ssse3(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                            zcomplex* y) {
  zl2::zgemv_t_contiguous<true, true>(m, n, alpha, a, lda, x, y);
}

void qel_blas_zgemv_ssse3(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                          const zcomplex* x, Int incx, zcomplex beta, zcomplex* y, Int incy) {
  // The order is n, t, c; the signatures are identical, so the compiler would not notice a swap.
  static constexpr zl2::ContiguousKernels kernels{&qel_blas_zgemv_n_ssse3, &qel_blas_zgemv_t_ssse3,
                                                  &qel_blas_zgemv_c_ssse3};
  zl2::zgemv_driver_staged(kernels, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

}  // namespace qel
