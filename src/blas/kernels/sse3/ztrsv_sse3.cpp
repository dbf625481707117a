// The diagonal-block solvers and the blocked ztrsv of CPU type 1. A general diagonal runs in the
// extended format like every type; a unit diagonal subtracts whole complex products in double.
#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/ztrsv_diag.h"
#include "blas/kernels/common/zlevel2/ztrxv_blocked.h"

namespace qel {

// Solves triangular systems in complex doubles by pairing a table of twelve diagonal-block solvers
// with a shared blocked walk. Each solver fixes at compile time the arithmetic, the triangle and,
// in the transposed forms, conjugation, and leaves the loop to a common template. The routine at
// the end hands the table and the caller's arguments to `ztrsv_blocked`, where a solver is picked
// at run time. x is both the right-hand side and the result, so it is overwritten in place.
void qel_blas_ztrsv_diag_unn_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_n<zl2::ArithX87, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_unu_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  // The solver has no diag argument, so being unit is expressed by the arithmetic policy alone;
  // the triangle flag matches the general form above.
  zl2::trsv_diag_n<zl2::ArithUnitWhole, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_lnn_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_n<zl2::ArithX87, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_lnu_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_n<zl2::ArithUnitWhole, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_utn_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithX87, true, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_utu_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitWhole, true, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_ltn_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithX87, false, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_ltu_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitWhole, false, false>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_ucn_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  // The last flag is true in the four c forms and false in the four t forms, and is all that
  // separates them.
  zl2::trsv_diag_t<zl2::ArithX87, true, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_ucu_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitWhole, true, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_lcn_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithX87, false, true>(nb, a, lda, x, incx);
}
void qel_blas_ztrsv_diag_lcu_sse3(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  zl2::trsv_diag_t<zl2::ArithUnitWhole, false, true>(nb, a, lda, x, incx);
}

void qel_blas_ztrsv_sse3(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x,
                         Int incx) {
  // Entries are positional: groups n, t, c, with u before l in each and the general form before
  // the unit one. The signatures are identical, so two swapped entries would still compile and
  // solve the wrong system.
  static constexpr zl2::TrsvSolvers solvers{
      &qel_blas_ztrsv_diag_unn_sse3, &qel_blas_ztrsv_diag_unu_sse3, &qel_blas_ztrsv_diag_lnn_sse3,
      &qel_blas_ztrsv_diag_lnu_sse3, &qel_blas_ztrsv_diag_utn_sse3, &qel_blas_ztrsv_diag_utu_sse3,
      &qel_blas_ztrsv_diag_ltn_sse3, &qel_blas_ztrsv_diag_ltu_sse3, &qel_blas_ztrsv_diag_ucn_sse3,
      &qel_blas_ztrsv_diag_ucu_sse3, &qel_blas_ztrsv_diag_lcn_sse3, &qel_blas_ztrsv_diag_lcu_sse3};
  zl2::ztrsv_blocked(solvers, uplo, trans, diag, n, a, lda, x, incx);
}

}  // namespace qel
