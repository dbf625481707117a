// The right-side plan recursion of the complex triangular multiply of CPU type 3 and its leaf.
#include <algorithm>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/ztrmm/rec23.h"
#include "blas/kernels/common/ztrmm/right23.h"

namespace qel {

// Computes B := alpha * B * op(A) in place for a triangular A on the right. The recursion cuts B
// into column blocks, updates other columns with the complex multiply and passes each diagonal
// block to the next plan level or to this leaf, which picks a narrow kernel by triangle and op.
// Alpha goes along with both steps, unlike on the left side: a block is scaled in its own diagonal
// step, and what other blocks add to it carries alpha through the multiply. B must therefore
// arrive unscaled.
void qel_blas_sse42_ztrmm_leaf_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                     zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int,
                                     Int, const trxm_plan_level*) {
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
}

void qel_blas_sse42_ztrmm_rec_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                    zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                    Int level, Int last_level, const trxm_plan_level* plan) {
  const trxm_plan_level& here = plan[level];
  // A row block of -1 stands for all m rows, which makes the row loop below run once for each
  // column block.
  const Int rb = here.row_block == -1 ? m : here.row_block, cb = here.col_block;
  const bool by_rows = here.order != 0;
  // Tests the width of the whole piece: with a last block of 8, a piece of 8 columns or fewer goes
  // to the leaf from whatever level it is on.
  const bool to_leaf = level == last_level || n <= plan[last_level].col_block;
  ztrxm_rec_fn* next = to_leaf ? qel_blas_sse42_ztrmm_leaf_right : qel_blas_sse42_ztrmm_rec_right;
  const Int next_level = to_leaf ? last_level : level + 1;
  const Op t = notrans ? Op::NoTrans : trans_t ? Op::Trans : Op::ConjTrans;
  const zcomplex one{1.0, 0.0};
  if (n < 1) return;
  // op(A) upper (upper N, lower T/C) needs the columns left of each result: walk from the right.
  const bool from_right = upper == notrans;
  // The driver's plan (by rows for N, by columns for T/C) sends every block's old values out
  // before its diagonal step; the other setting gathers into the block after it.
  const bool outgoing = by_rows == notrans;
  const auto at = [](auto* p, Int ld, Int i, Int j) { return p + i + j * ld; };
  Int left = n;  // columns not yet walked, from the right
  // One loop serves both directions. From the right, c0 is set anew in each pass and left ends the
  // loop: n = 20 with blocks of 8 gives c0 = 12, 4 and 0, with widths 8, 8 and 4. From the left
  // the starts are 0, 8 and 16.
  for (Int c0 = 0; from_right ? left > 0 : c0 < n;) {
    Int w;
    if (from_right) {
      w = std::min(cb, left);
      c0 = left - w;
    } else {
      w = std::min(cb, n - c0);
    }
    const Int before = c0, after = n - c0 - w;
    // A on the right mixes columns but not rows, so each row chunk can finish its update and
    // diagonal step on its own.
    for (Int r0 = 0; r0 < m; r0 += rb) {
      const Int h = std::min(rb, m - r0);
      zcomplex* bj = at(b, ldb, r0, c0);
      const auto update = [&](bool out) {
        if (upper && notrans) {  // upper, none
          // The columns to the right are finished apart from such contributions, so the block's
          // old values can be added to them.
          if (out && after > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, h, after, w, alpha, bj, ldb,
                                 at(a, lda, c0, c0 + w), lda, one, at(b, ldb, r0, c0 + w), ldb);
          // The columns to the left are still old, as the walk comes from the right.
          if (!out && before > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, h, w, before, alpha, at(b, ldb, r0, 0), ldb,
                                 at(a, lda, 0, c0), lda, one, bj, ldb);
        } else if (!upper && !notrans) {  // lower, T/C
          // The stored part is after by w; the transpose turns it into the w by after factor the
          // product needs.
          if (out && after > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, t, h, after, w, alpha, bj, ldb, at(a, lda, c0 + w, c0), lda,
                                 one, at(b, ldb, r0, c0 + w), ldb);
          if (!out && before > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, t, h, w, before, alpha, at(b, ldb, r0, 0), ldb,
                                 at(a, lda, c0, 0), lda, one, bj, ldb);
        } else if (upper) {  // upper, T/C
          // In a walk from the left the finished columns are those before c0, so the block is sent
          // that way.
          if (out && before > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, t, h, before, w, alpha, bj, ldb, at(a, lda, 0, c0), lda, one,
                                 at(b, ldb, r0, 0), ldb);
          if (!out && after > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, t, h, w, after, alpha, at(b, ldb, r0, c0 + w), ldb,
                                 at(a, lda, c0, c0 + w), lda, one, bj, ldb);
        } else {  // lower, none
          if (out && before > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, h, before, w, alpha, bj, ldb, at(a, lda, c0, 0),
                                 lda, one, at(b, ldb, r0, 0), ldb);
          // Gathers from the columns to the right, which this walk has not reached.
          if (!out && after > 0)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, h, w, after, alpha, at(b, ldb, r0, c0 + w), ldb,
                                 at(a, lda, c0 + w, c0), lda, one, bj, ldb);
        }
      };
      // Must come before the diagonal step. With alpha = 2, A of rows (2, 3) and (0, 5) and B =
      // (1, 4), column 1 becomes 2*4*5 = 40, then gains 2*1*3 for 46, and column 0 becomes 4. With
      // column 0 done first, its 4 would add 24 and count alpha twice.
      if (outgoing) update(true);
      next(upper, notrans, trans_t, diag, h, w, alpha, at(a, lda, c0, c0), lda, bj, ldb, next_level,
           last_level, plan);
      if (!outgoing) update(false);
    }
    if (from_right) {
      left -= w;
    } else {
      c0 += cb;
    }
  }
}

}  // namespace qel
