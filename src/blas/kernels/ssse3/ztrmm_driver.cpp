// The single-thread complex triangular multiply of CPU type 2. The left side scales B by alpha
// (unless alpha is exactly one) and hands the whole problem to the case driver. The right side
// hands n <= 8 to one narrow kernel and sweeps wider problems in panels of 128 columns, alpha
// travelling with every call: before a panel is multiplied by its own triangle, its old rows times
// alpha are packed once per block of 192 rows and pushed into every finished panel that depends
// on them. op(A) upper cuts the panels from the right end and walks right to left; op(A) lower
// cuts them from column 0 and walks left to right.
//
// Only that sweep takes a work block; without it the problem goes to the CPU type 1 driver,
// which needs none.
#include <algorithm>

#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrmm/packed_multiply.h"
#include "blas/kernels/common/ztrmm/right23.h"
#include "blas/kernels/ssse3/ztrmm_ssse3.h"

namespace qel {

namespace {

constexpr Int kPanel = 128, kRowBlock = 192;

/// The right side for n > 8 with the A area `buf` of the type 2 multiply's work block.
void right_sweep(Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                 zcomplex* b, Int ldb, zcomplex* buf) {
  constexpr zcomplex one{1.0, 0.0};
  const bool upper = uplo == Uplo::Upper;
  const bool op_upper = upper == (transa == Op::NoTrans);
  ztrmm::ztrmm_step_fn* step;
  if (transa == Op::NoTrans) {
    step = upper ? qel_blas_ssse3_ztrmm_step_run : qel_blas_ssse3_ztrmm_step_rln;
  } else if (transa == Op::Trans) {
    step = upper ? qel_blas_ssse3_ztrmm_step_rut : qel_blas_ssse3_ztrmm_step_rlt;
  } else {
    step = upper ? qel_blas_ssse3_ztrmm_step_ruc : qel_blas_ssse3_ztrmm_step_rlc;
  }
  // First column of the panel or chunk t of the walk (the panel of t = 0 is the first walked).
  const auto start = [&](Int t) { return op_upper ? std::max(n - kPanel * (t + 1), Int{0}) : kPanel * t; };
  const Int panels = (n + kPanel - 1) / kPanel;
  for (Int t = 0; t < panels; ++t) {
    const Int p = start(t), nb = op_upper ? n - kPanel * t - p : std::min(kPanel, n - p);
    const Int ps = 2 * (nb + nb % 2);
    // The chunks walked before this panel depend on its old columns.
    for (Int r = 0; t > 0 && r < m; r += kRowBlock) {
      const Int mb = std::min(kRowBlock, m - r);
      const zcomplex* feed = b + r + p * ldb;
      qel_blas_ssse3_zgemm_copya_n(mb, nb, feed, ldb, buf, ps, alpha);
      for (Int s = 0; s < t; ++s) {
        const Int q = start(s);
        const zcomplex* ab = transa == Op::NoTrans ? a + p + q * lda : a + q + p * lda;
        qel_blas_ssse3_zgemm_packed_a(Op::NoTrans, transa, mb, kPanel, nb, alpha, feed, ldb, buf, ps, ab, lda,
                                      one, b + r + q * ldb, ldb);
      }
    }
    step(diag, m, nb, alpha, a + p + p * lda, lda, b + p * ldb, ldb, buf);
  }
}

}  // namespace

void qel_blas_ztrmm_ssse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                          const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n < 1 || m < 1) return;
  if (is_zero(alpha)) {
    qel_blas_zgemm_scalec_ssse3(m, n, alpha, b, ldb);
    return;
  }
  const bool upper = uplo == Uplo::Upper;
  if (side == Side::Left) {
    if (!is_one(alpha)) qel_blas_zgemm_scalec_ssse3(m, n, alpha, b, ldb);
    ztrmm::ztrmm_left_fn* run;
    if (transa == Op::NoTrans) {
      run = upper ? qel_blas_ssse3_ztrmm_lun : qel_blas_ssse3_ztrmm_lln;
    } else if (transa == Op::Trans) {
      run = upper ? qel_blas_ssse3_ztrmm_lut : qel_blas_ssse3_ztrmm_llt;
    } else {
      run = upper ? qel_blas_ssse3_ztrmm_luc : qel_blas_ssse3_ztrmm_llc;
    }
    run(diag, m, n, a, lda, b, ldb);
    return;
  }
  if (n <= 8) {
    ztrmm::ztrmm_right_fn* kernel;
    if (transa == Op::NoTrans) {
      kernel = upper ? qel_blas_ssse3_ztrmm_kernel_run : qel_blas_ssse3_ztrmm_kernel_rln;
    } else if (transa == Op::Trans) {
      kernel = upper ? qel_blas_ssse3_ztrmm_kernel_rut : qel_blas_ssse3_ztrmm_kernel_rlt;
    } else {
      kernel = upper ? qel_blas_ssse3_ztrmm_kernel_ruc : qel_blas_ssse3_ztrmm_kernel_rlc;
    }
    kernel(diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  void* raw = nullptr;
  zcomplex *buf = nullptr, *unused = nullptr, *scratch = nullptr;
  qel_blas_ssse3_zgemm_getbufs(kRowBlock, 0, kPanel, raw, buf, unused, scratch);
  if (raw == nullptr) {
    qel_blas_ztrmm_sse3(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  right_sweep(uplo, transa, diag, m, n, alpha, a, lda, b, ldb, buf);
  qel_blas_ssse3_zgemm_freebufs(raw);
}

}  // namespace qel
