// The matrix-vector operations of CPU type 2: the unit-stride dgemv kernels and their driver, dsymv,
// dsyr, dspr and dsyr2.
#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/gemv_driver.h"
#include "blas/kernels/common/level2/gemv_n.h"
#include "blas/kernels/common/level2/gemv_t.h"
#include "blas/kernels/common/level2/symv.h"
#include "blas/kernels/common/level2/syr.h"
#include "blas/kernels/common/level2/syr2.h"

namespace qel {

// Supplies the real matrix-vector products and symmetric updates by instantiating shared templates
// with Sse3 lanes. The general product works in two layers: a driver receives the increments and
// beta, and four kernels that accept neither do the unit-stride work through a table of function
// pointers. The symmetric routines need no such table and go straight to their templates.
void qel_blas_ssse3_dgemv_n_even(Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                                 double* y) {
  l2::gemv_n_kernel<Sse3, false>(m, n, alpha, a, lda, x, y);
}
void qel_blas_ssse3_dgemv_n_odd(Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                                double* y) {
  l2::gemv_n_kernel<Sse3, true>(m, n, alpha, a, lda, x, y);
}
// In the transposed product the vector lengths trade places: for a 3 by 2 matrix, x has three
// elements and y has two.
void qel_blas_ssse3_dgemv_t_even(Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                                 double* y) {
  l2::gemv_t_kernel<Sse3, false>(m, n, alpha, a, lda, x, y);
}
void qel_blas_ssse3_dgemv_t_odd(Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                                double* y) {
  l2::gemv_t_kernel<Sse3, true>(m, n, alpha, a, lda, x, y);
}

void qel_blas_dgemv_ssse3(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                          Int incx, double beta, double* y, Int incy) {
  // The entries are positional and share one signature, so swapping two of them would still
  // compile but run the wrong kernel.
  static constexpr l2::GemvKernels kernels{&qel_blas_ssse3_dgemv_n_even, &qel_blas_ssse3_dgemv_n_odd,
                                           &qel_blas_ssse3_dgemv_t_even, &qel_blas_ssse3_dgemv_t_odd};
  l2::gemv_driver<Sse3>(kernels, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void qel_blas_dsymv_ssse3(Uplo uplo, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                          double beta, double* y, Int incy) {
  l2::symv<Sse3>(uplo, n, alpha, a, lda, x, incx, beta, y, incy);
}
void qel_blas_dsyr_ssse3(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* a, Int lda) {
  l2::syr<Sse3, false>(uplo, n, alpha, x, incx, a, lda);
}
// The true flag selects packed storage, where columns follow each other without gaps. There is no
// leading dimension to pass, hence the 0; a triangle of order 4 takes 10 doubles rather than 16.
void qel_blas_dspr_ssse3(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* ap) {
  l2::syr<Sse3, true>(uplo, n, alpha, x, incx, ap, 0);
}
// Adds alpha times x*y' + y*x', which is symmetric, so updating the triangle named by uplo is
// enough.
void qel_blas_dsyr2_ssse3(Uplo uplo, Int n, double alpha, const double* x, Int incx, const double* y,
                          Int incy, double* a, Int lda) {
  l2::syr2<Sse3>(uplo, n, alpha, x, incx, y, incy, a, lda);
}

}  // namespace qel
