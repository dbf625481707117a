// The single-thread complex triangular multiply of CPU type 0: the driver's level and the
// blocked diagonal routine's level of the multiply sweep over the multiply of CPU type 0, and
// the six diagonal-block kernels in scalar SSE2 arithmetic.
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrmm/kernels.h"
#include "blas/kernels/common/ztrmm/sweep.h"
#include "blas/kernels/def/ztrxm_def.h"

namespace qel {

// Multiplies b in place by a triangular matrix from the left or the right. Both entries run
// trmm::multiply_entry with DefLevels, which joins the complex multiply to the kernel choice in
// DefKernels, and they differ only in the starting level, 0 or 1. The side and operation are fixed
// in each kernel's template, while the triangle and the diagonal kind arrive at run time as up and
// nu.
void qel_blas_def_ztrmm_kernel_ln(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                  bool up, bool nu) {
  ztrmm::left_kernel<trxm::ScalarZ, Op::NoTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_def_ztrmm_kernel_lc(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                  bool up, bool nu) {
  ztrmm::left_kernel<trxm::ScalarZ, Op::ConjTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_def_ztrmm_kernel_lt(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                  bool up, bool nu) {
  ztrmm::left_kernel<trxm::ScalarZ, Op::Trans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_def_ztrmm_kernel_rn(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                  bool up, bool nu) {
  ztrmm::right_kernel<trxm::ScalarZ, Op::NoTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_def_ztrmm_kernel_rc(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                  bool up, bool nu) {
  ztrmm::right_kernel<trxm::ScalarZ, Op::ConjTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_def_ztrmm_kernel_rt(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                  bool up, bool nu) {
  ztrmm::right_kernel<trxm::ScalarZ, Op::Trans>(m, n, al, a, lda, b, ldb, up, nu);
}

namespace {

// Maps side and operation to a diagonal-block kernel and returns its address without calling it.
// The triangle and the diagonal kind play no part in the choice; the caller has to pass them to
// the kernel as flags.
struct DefKernels {
  static ztrmm_diag_kernel_fn* kernel(Side side, Op transa) {
    // Conjugation needs its own kernel because the data is complex: Left with ConjTrans gives lc,
    // while Left with Trans gives lt.
    if (side == Side::Left)
      return transa == Op::NoTrans     ? qel_blas_def_ztrmm_kernel_ln
             : transa == Op::ConjTrans ? qel_blas_def_ztrmm_kernel_lc
                                       : qel_blas_def_ztrmm_kernel_lt;
    // Reached only for the right side. The last arm is a catch-all, so an operation that is
    // neither NoTrans nor ConjTrans is treated as a plain transpose; a new Op value would silently
    // land there.
    return transa == Op::NoTrans     ? qel_blas_def_ztrmm_kernel_rn
           : transa == Op::ConjTrans ? qel_blas_def_ztrmm_kernel_rc
                                     : qel_blas_def_ztrmm_kernel_rt;
  }
};
using DefLevels = ztrmm::Levels<qel_blas_zgemm_def, DefKernels>;

}  // namespace

// Starts one level below the driver, with the same policy and argument order. It still takes
// alpha, unlike the levels of the real solve, so a caller must not scale b beforehand as well.
void qel_blas_def_ztrmm_diagblk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                                const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trmm::multiply_entry<DefLevels>(1, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

void qel_blas_ztrmm_def(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                        const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trmm::multiply_entry<DefLevels>(0, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel
