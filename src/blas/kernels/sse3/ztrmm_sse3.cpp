// The single-thread complex triangular multiply of CPU type 1: the driver's level and the
// blocked diagonal routine's level of the multiply sweep over the multiply of CPU type 1, and
// the six diagonal-block kernels in SSE3 packed arithmetic.
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrmm/kernels.h"
#include "blas/kernels/common/ztrmm/sweep.h"
#include "blas/kernels/sse3/ztrxm_sse3.h"

namespace qel {

// Multiplies B in place by a complex triangular matrix, using a shared level sweep with SSE3
// parts. The two entries at the end start the same sweep at different levels, and Sse3Levels ties
// it to the SSE3 zgemm and to a selector that picks one of six diagonal-block kernels by side and
// transpose. Each kernel fixes its side and transpose form at compile time, while up and nu stay
// run-time flags, so six functions cover the remaining variants too.
void qel_blas_sse3_ztrmm_kernel_ln(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, bool up, bool nu) {
  ztrmm::left_kernel<trxm::Sse3Z, Op::NoTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_sse3_ztrmm_kernel_lc(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, bool up, bool nu) {
  ztrmm::left_kernel<trxm::Sse3Z, Op::ConjTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_sse3_ztrmm_kernel_lt(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, bool up, bool nu) {
  ztrmm::left_kernel<trxm::Sse3Z, Op::Trans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_sse3_ztrmm_kernel_rn(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, bool up, bool nu) {
  ztrmm::right_kernel<trxm::Sse3Z, Op::NoTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_sse3_ztrmm_kernel_rc(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, bool up, bool nu) {
  ztrmm::right_kernel<trxm::Sse3Z, Op::ConjTrans>(m, n, al, a, lda, b, ldb, up, nu);
}
void qel_blas_sse3_ztrmm_kernel_rt(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, bool up, bool nu) {
  ztrmm::right_kernel<trxm::Sse3Z, Op::Trans>(m, n, al, a, lda, b, ldb, up, nu);
}

namespace {

// The policy through which the sweep finds its kernels. All six must keep the one signature of
// ztrmm_diag_kernel_fn, since they are returned through the same pointer type.
struct Sse3Kernels {
  // Side is tested first, then the transpose form; whatever is neither NoTrans nor ConjTrans gets
  // the plain transpose kernel. For example, Left with ConjTrans gives the lc kernel, and Right
  // with Trans gives rt. The triangle and the diagonal kind play no part in the choice.
  static ztrmm_diag_kernel_fn* kernel(Side side, Op transa) {
    if (side == Side::Left)
      return transa == Op::NoTrans     ? qel_blas_sse3_ztrmm_kernel_ln
             : transa == Op::ConjTrans ? qel_blas_sse3_ztrmm_kernel_lc
                                       : qel_blas_sse3_ztrmm_kernel_lt;
    return transa == Op::NoTrans     ? qel_blas_sse3_ztrmm_kernel_rn
           : transa == Op::ConjTrans ? qel_blas_sse3_ztrmm_kernel_rc
                                     : qel_blas_sse3_ztrmm_kernel_rt;
  }
};
using Sse3Levels = ztrmm::Levels<qel_blas_zgemm_sse3, Sse3Kernels>;

}  // namespace

// Enters the sweep at level 1, one below the full driver, for a caller that already holds a
// diagonal block. Alpha is still passed, so it must not have been applied to B beforehand.
void qel_blas_sse3_ztrmm_diagblk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                                 const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trmm::multiply_entry<Sse3Levels>(1, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

void qel_blas_ztrmm_sse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                         const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  // Level 0 is the outermost level; apart from that number the call is the same as in the
  // diagonal-block routine.
  trmm::multiply_entry<Sse3Levels>(0, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel
