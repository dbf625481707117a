// The triangular matrix-vector operations of CPU type 0: the blocked dtrmv and dtrsv with their
// diagonal-block kernels, and the packed dtpmv and dtpsv.
#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/tpmv.h"
#include "blas/kernels/common/level2/tpsv.h"
#include "blas/kernels/common/level2/trmv.h"
#include "blas/kernels/common/level2/trsv.h"

namespace qel {

// Multiplies by, or solves with, a triangular matrix, overwriting x. For full storage, the blocked
// drivers receive diagonal-block kernels as function pointers: one kernel for the multiply, which
// takes its case at run time, and eight for the solve, with the case fixed at compile time. The
// packed forms call their templates directly and use no such kernels.
void qel_blas_dtrmv_diag_def(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x,
                             Int incx) {
  l2::trmv_diag<Sse2>(uplo, trans, diag, n, a, lda, x, incx);
}
void qel_blas_dtrmv_def(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x,
                        Int incx) {
  l2::trmv_blocked(&qel_blas_dtrmv_diag_def, uplo, trans, diag, n, a, lda, x, incx);
}

// The two flags of the solve kernels are upper and unit diagonal, in that order, matching the
// first and last letter of the suffix: unn is <true, false> and lnu is <false, true>. The middle
// letter picks trsv_diag_n or trsv_diag_t.
void qel_blas_dtrsv_diag_unn_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse2, true, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_unu_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse2, true, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_lnn_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse2, false, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_lnu_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse2, false, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_utn_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse2, true, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_utu_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse2, true, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_ltn_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse2, false, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_ltu_def(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse2, false, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_def(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x,
                        Int incx) {
  // The initialiser is positional and all eight pointers have the same type, so a wrong order
  // compiles and solves with the wrong triangle or diagonal. The order is untransposed before
  // transposed, then upper before lower, then non-unit before unit.
  static constexpr l2::TrsvSolvers solvers{&qel_blas_dtrsv_diag_unn_def, &qel_blas_dtrsv_diag_unu_def,
                                           &qel_blas_dtrsv_diag_lnn_def, &qel_blas_dtrsv_diag_lnu_def,
                                           &qel_blas_dtrsv_diag_utn_def, &qel_blas_dtrsv_diag_utu_def,
                                           &qel_blas_dtrsv_diag_ltn_def, &qel_blas_dtrsv_diag_ltu_def};
  l2::trsv_blocked(solvers, uplo, trans, diag, n, a, lda, x, incx);
}

// A packed triangle comes without a leading dimension, so ap is walked by column length: in upper
// storage column j, counted from 0, starts at j(j+1)/2, which is 6 for j = 3.
void qel_blas_dtpmv_def(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  l2::tpmv<Sse2>(uplo, trans, diag, n, ap, x, incx);
}
void qel_blas_dtpsv_def(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  l2::tpsv<Sse2>(uplo, trans, diag, n, ap, x, incx);
}

}  // namespace qel
