// The diagonal-block solvers and the blocked ztrsv of CPU type 0. A general diagonal runs in the
// extended format like every type; a unit diagonal adds one real product at a time in double.
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/ztrsv_diag.h"
#include "blas/kernels/common/zlevel2/ztrxv_blocked.h"

namespace qel {

// The true argument marks the upper triangle. With A not transposed, the last unknown depends on
// no other, so the substitution has to run from the last row up to the first.
void qel_blas_ztrsv_diag_unn_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_n<zl2::ArithX87, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_unu_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  // The unit variant differs from its general twin only in the arithmetic type; triangle and
  // operation flags must stay equal within each pair.
  zl2::trsv_diag_n<zl2::ArithUnitScalar, true>(nb, a, lda, x, incx);
}
// For a lower triangle the first unknown stands alone, so the dependency order is the reverse of
// the upper case.
void qel_blas_ztrsv_diag_lnn_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_n<zl2::ArithX87, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_lnu_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_n<zl2::ArithUnitScalar, false>(nb, a, lda, x, incx);
}
// Transposing an upper triangle makes op(A) lower, so here the first unknown is the one free of
// the others. The last flag, false, leaves the elements of A unconjugated.
void qel_blas_ztrsv_diag_utn_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithX87, true, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_utu_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitScalar, true, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_ltn_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithX87, false, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_ltu_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitScalar, false, false>(nb, a, lda, x, incx);
}
// Differs from the plain transposed solver only in the last flag, which asks for conjugated
// elements of A.
void qel_blas_ztrsv_diag_ucn_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithX87, true, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_ucu_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitScalar, true, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_lcn_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithX87, false, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_lcu_def(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitScalar, false, true>(nb, a, lda, x, incx);
}

void qel_blas_ztrsv_def(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x,
                        Int incx) {
  // The initializer is positional and all twelve entries share one signature, so a swapped pair
  // would still compile and solve the wrong system. Operation varies slowest (n, t, c), then
  // triangle (u, l), then diagonal (n, u): lower, transposed, unit sits at 1*4 + 1*2 + 1 = 7,
  // counting from 0.
  static constexpr zl2::TrsvSolvers solvers{
      &qel_blas_ztrsv_diag_unn_def, &qel_blas_ztrsv_diag_unu_def, &qel_blas_ztrsv_diag_lnn_def,
      &qel_blas_ztrsv_diag_lnu_def, &qel_blas_ztrsv_diag_utn_def, &qel_blas_ztrsv_diag_utu_def,
      &qel_blas_ztrsv_diag_ltn_def, &qel_blas_ztrsv_diag_ltu_def, &qel_blas_ztrsv_diag_ucn_def,
      &qel_blas_ztrsv_diag_ucu_def, &qel_blas_ztrsv_diag_lcn_def, &qel_blas_ztrsv_diag_lcu_def};
  zl2::ztrsv_blocked(solvers, uplo, trans, diag, n, a, lda, x, incx);
}

}  // namespace qel
