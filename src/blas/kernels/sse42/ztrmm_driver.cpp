// The single-thread complex triangular multiply of CPU type 3. The left side scales B by alpha
// (unless alpha is exactly one) and walks a three-level plan of 256-, 32- and 8-row blocks; the
// right side hands n <= 8 to one narrow kernel and walks wider problems through a plan of 256-,
// 32- and 8-column blocks, alpha travelling with every call.
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrmm/rec23.h"
#include "blas/kernels/common/ztrmm/right23.h"

namespace qel {

void qel_blas_ztrmm_sse42(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                          const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n < 1 || m < 1) return;
  if (is_zero(alpha)) {
    qel_blas_zgemm_scalec_sse42(m, n, alpha, b, ldb);
    return;
  }
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans, trans_t = transa == Op::Trans;
  trxm_plan_level plan[3];
  constexpr Int last = 2;
  if (side == Side::Left) {
    if (!is_one(alpha)) qel_blas_zgemm_scalec_sse42(m, n, alpha, b, ldb);
    const Int rows[3] = {256, 32, 8};
    for (int l = 0; l < 3; ++l) plan[l] = {rows[l], 1000, notrans ? 0 : 1};
    const Int start = m >= 256 ? 0 : m >= 32 ? 1 : m >= 8 ? 2 : 0;
    qel_blas_sse42_ztrmm_rec_left(upper, notrans, trans_t, diag, m, n, {1.0, 0.0}, a, lda, b, ldb, start,
                                  last, plan);
    return;
  }
  if (n <= 8) {
    ztrmm::ztrmm_right_fn* kernel;
    if (upper) {
      kernel = notrans   ? qel_blas_sse42_ztrmm_kernel_run
               : trans_t ? qel_blas_sse42_ztrmm_kernel_rut
                         : qel_blas_sse42_ztrmm_kernel_ruc;
    } else {
      kernel = notrans   ? qel_blas_sse42_ztrmm_kernel_rln
               : trans_t ? qel_blas_sse42_ztrmm_kernel_rlt
                         : qel_blas_sse42_ztrmm_kernel_rlc;
    }
    kernel(diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  const Int cols[3] = {256, 32, 8};
  for (int l = 0; l < 3; ++l) plan[l] = {-1, cols[l], notrans ? 1 : 0};
  const Int start = n > 256 ? 0 : n > 32 ? 1 : 2;
  qel_blas_sse42_ztrmm_rec_right(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, start, last,
                                 plan);
}

}  // namespace qel
