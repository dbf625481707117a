// zgemv of CPU type 0 (SSE2 only): the driver and its six kernels, strided and unit.
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/zgemv_driver.h"
#include "blas/kernels/common/zlevel2/zgemv_n.h"
#include "blas/kernels/common/zlevel2/zgemv_t.h"

namespace qel {

// Computes complex matrix-vector products through a driver that picks one of six kernels, by
// operation and by whether the strides are 1. Beta stops at the driver: no kernel takes it, so the
// scaling of y is not their work.
void qel_blas_zgemv_n_def(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                          Int incx, zcomplex* y, Int incy) {
  zl2::zgemv_n_sse2(m, n, alpha, a, lda, x, incx, y, incy);
}
void qel_blas_zgemv_t_def(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                          Int incx, zcomplex* y, Int incy) {
  zl2::zgemv_t<Sse2, false, zl2::kColumnPrefetch>(m, n, alpha, a, lda, x, incx, y, incy);
}
// Differs from the transposed kernel only in the second template argument, which turns on
// conjugation of A.
void qel_blas_zgemv_c_def(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                          Int incx, zcomplex* y, Int incy) {
  zl2::zgemv_t<Sse2, true, zl2::kColumnPrefetch>(m, n, alpha, a, lda, x, incx, y, incy);
}
// The strides are unnamed and replaced by the constant 1, so a call with any other stride would
// read and write the wrong elements. They remain in the list so that strided and unit kernels
// share one pointer type.
void qel_blas_zgemv_n_unit_def(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                               Int, zcomplex* y, Int) {
  zl2::zgemv_n_sse2(m, n, alpha, a, lda, x, 1, y, 1);
}
void qel_blas_zgemv_t_unit_def(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                               Int, zcomplex* y, Int) {
  zl2::zgemv_t<Sse2, false, zl2::kColumnPrefetch>(m, n, alpha, a, lda, x, 1, y, 1);
}
void qel_blas_zgemv_c_unit_def(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                               Int, zcomplex* y, Int) {
  zl2::zgemv_t<Sse2, true, zl2::kColumnPrefetch>(m, n, alpha, a, lda, x, 1, y, 1);
}

void qel_blas_zgemv_def(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                        Int incx, zcomplex beta, zcomplex* y, Int incy) {
  // Positional: n, t, c for general strides, then n, t, c for unit strides. The types are
  // identical, so the order alone ties a kernel to its case.
  static constexpr zl2::StridedKernels kernels{&qel_blas_zgemv_n_def,      &qel_blas_zgemv_t_def,
                                               &qel_blas_zgemv_c_def,      &qel_blas_zgemv_n_unit_def,
                                               &qel_blas_zgemv_t_unit_def, &qel_blas_zgemv_c_unit_def};
  zl2::zgemv_driver_strided(kernels, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

}  // namespace qel
