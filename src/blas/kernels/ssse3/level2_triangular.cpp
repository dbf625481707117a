// The triangular matrix-vector operations of CPU type 2: the blocked dtrmv and dtrsv with their
// diagonal-block kernels, and the packed dtpmv and dtpsv.
#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/tpmv.h"
#include "blas/kernels/common/level2/tpsv.h"
#include "blas/kernels/common/level2/trmv.h"
#include "blas/kernels/common/level2/trsv.h"

namespace qel {

// Binds the shared triangular templates to the Sse3 instruction set and gives each instance a
// plain function. The blocked product passes its driver the address of one diagonal function that
// takes every uplo, trans and diag case at run time. The blocked solve instead passes a table of
// eight diagonal solvers, each with its case fixed at compile time. The packed product and solve
// involve no such callback and forward straight to one template. In all of them x is both the
// input and the result.
void qel_blas_dtrmv_diag_ssse3(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x,
                               Int incx) {
  l2::trmv_diag<Sse3>(uplo, trans, diag, n, a, lda, x, incx);
}
void qel_blas_dtrmv_ssse3(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x,
                          Int incx) {
  l2::trmv_blocked(&qel_blas_dtrmv_diag_ssse3, uplo, trans, diag, n, a, lda, x, incx);
}

// The three letters before ssse3 give the case: u or l sets the first flag, n or t picks
// trsv_diag_n or trsv_diag_t, and a final u sets the second flag. So utu is trsv_diag_t<Sse3,
// true, true>.
void qel_blas_dtrsv_diag_unn_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse3, true, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_unu_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse3, true, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_lnn_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse3, false, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_lnu_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_n<Sse3, false, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_utn_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse3, true, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_utu_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse3, true, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_ltn_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse3, false, false>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_diag_ltu_ssse3(Int nb, const double* a, Int lda, double* x, Int incx) {
  l2::trsv_diag_t<Sse3, false, true>(nb, a, lda, x, incx);
}
void qel_blas_dtrsv_ssse3(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x,
                          Int incx) {
  // Entries are matched by position, and all eight share one signature, so a swapped pair would
  // still compile but solve the wrong case. Conjugate transpose needs no entry, since for real
  // data it equals the transpose.
  static constexpr l2::TrsvSolvers solvers{&qel_blas_dtrsv_diag_unn_ssse3, &qel_blas_dtrsv_diag_unu_ssse3,
                                           &qel_blas_dtrsv_diag_lnn_ssse3, &qel_blas_dtrsv_diag_lnu_ssse3,
                                           &qel_blas_dtrsv_diag_utn_ssse3, &qel_blas_dtrsv_diag_utu_ssse3,
                                           &qel_blas_dtrsv_diag_ltn_ssse3, &qel_blas_dtrsv_diag_ltu_ssse3};
  l2::trsv_blocked(solvers, uplo, trans, diag, n, a, lda, x, incx);
}

void qel_blas_dtpmv_ssse3(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  l2::tpmv<Sse3>(uplo, trans, diag, n, ap, x, incx);
}
void qel_blas_dtpsv_ssse3(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  l2::tpsv<Sse3>(uplo, trans, diag, n, ap, x, incx);
}

}  // namespace qel
