// The left-side plan recursion of the complex triangular multiply of CPU type 3, its leaf and
// the six left kernels.
//
// The recursion cuts B into column chunks and row blocks by one plan level; for each block it
// makes one rectangular update with the type 3 multiply and hands the diagonal block to the next
// level, or to the leaf. The walk direction keeps every row an update reads at its old value.
#include <algorithm>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/ztrmm/left23.h"
#include "blas/kernels/common/ztrmm/rec23.h"

namespace qel {

using ztrmm::Left;

// Computes B := op(A) * B in place for a triangular A on the left. The recursion splits B by one
// plan level, adds the rectangular part of each block with the complex multiply and passes the
// diagonal block down, until the leaf picks one of six kernels by triangle and op. The leaf and
// the kernels ignore alpha, so the recursion must be entered with alpha equal to one and B already
// scaled, as the driver does. Since inputs and results share B, correctness rests on the order of
// blocks and on whether the update comes before or after the diagonal step.
void qel_blas_sse42_ztrmm_kernel_lun(Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::UN>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_lln(Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::LN>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_lut(Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::UT>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_llt(Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::LT>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_luc(Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::UC>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_llc(Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::LC>(diag, m, n, a, lda, b, ldb);
}

// Has the recursion's full signature so that one function pointer can hold either; alpha, the
// levels and the plan go unused. A factor other than one would therefore reach the rectangular
// updates but not the diagonal blocks.
void qel_blas_sse42_ztrmm_leaf_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, zcomplex,
                                    const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int, Int,
                                    const trxm_plan_level*) {
  const zcomplex one{1.0, 0.0};
  // The flag trans_t counts just when notrans is false; with both false the case is the conjugate
  // transpose.
  if (upper) {
    notrans   ? qel_blas_sse42_ztrmm_kernel_lun(diag, m, n, one, a, lda, b, ldb)
    : trans_t ? qel_blas_sse42_ztrmm_kernel_lut(diag, m, n, one, a, lda, b, ldb)
              : qel_blas_sse42_ztrmm_kernel_luc(diag, m, n, one, a, lda, b, ldb);
  } else {
    notrans   ? qel_blas_sse42_ztrmm_kernel_lln(diag, m, n, one, a, lda, b, ldb)
    : trans_t ? qel_blas_sse42_ztrmm_kernel_llt(diag, m, n, one, a, lda, b, ldb)
              : qel_blas_sse42_ztrmm_kernel_llc(diag, m, n, one, a, lda, b, ldb);
  }
}

void qel_blas_sse42_ztrmm_rec_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                   zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                   Int level, Int last_level, const trxm_plan_level* plan) {
  const trxm_plan_level& here = plan[level];
  const Int rb = here.row_block, cw = here.col_block;
  const bool by_rows = here.order != 0;
  // The test looks at the height of the whole piece, not of one block. With the driver's 256, 32
  // and 8, a rest of 5 rows skips the middle levels and goes straight to the leaf, while 32 rows
  // are cut once more into blocks of 8.
  const bool to_leaf = level == last_level || m <= plan[last_level].row_block;
  ztrxm_rec_fn* next = to_leaf ? qel_blas_sse42_ztrmm_leaf_left : qel_blas_sse42_ztrmm_rec_left;
  // Going to the leaf pins the level at the last one, so plan is not indexed past its end.
  const Int next_level = to_leaf ? last_level : level + 1;
  const Op t = notrans ? Op::NoTrans : trans_t ? Op::Trans : Op::ConjTrans;
  const zcomplex one{1.0, 0.0};
  if (n < 1) return;
  // Upper N and lower T/C need the rows below each result: walk top-down; the others bottom-up.
  const bool top_down = upper == notrans;
  // No transpose updates first with word 2 = 0, T/C with word 2 non-zero (the driver's plan).
  const bool update_first = notrans ? !by_rows : by_rows;
  // Column-major address: with ld = 10, element (2, 3) lies 32 entries after p.
  const auto at = [](auto* p, Int ld, Int i, Int j) { return p + i + j * ld; };
  // A on the left mixes rows but not columns, so the column chunks are independent. With chunks of
  // 1000, n = 2300 is walked as 1000, 1000 and 300.
  for (Int j0 = 0; j0 < n; j0 += cw) {
    const Int w = std::min(j0 + cw, n) - j0;
    const auto block = [&](Int i0, Int h) {
      // Rows of this piece outside the current block. The updates read one row range of B and
      // write another, so the operands of the multiply do not overlap.
      const Int above = i0, below = m - i0 - h;
      const auto update = [&] {
        if (upper && notrans) {
          // Sends the block's old rows into the finished rows above, through the part of A above
          // the diagonal block.
          if (!by_rows && above >= 1)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, above, w, h, alpha, at(a, lda, 0, i0), lda,
                                 at(b, ldb, i0, j0), ldb, one, at(b, ldb, 0, j0), ldb);
          // Gathers from the rows below, which the top-down walk has not changed yet.
          if (by_rows && below >= 1)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, h, w, below, alpha, at(a, lda, i0, i0 + h), lda,
                                 at(b, ldb, i0 + h, j0), ldb, one, at(b, ldb, i0, j0), ldb);
        } else if (upper) {
          // Gathers from the rows above, still old in a bottom-up walk; the stored part of A is
          // above by h and is used transposed.
          if (!by_rows && above >= 1)
            qel_blas_zgemm_sse42(t, Op::NoTrans, h, w, above, alpha, at(a, lda, 0, i0), lda,
                                 at(b, ldb, 0, j0), ldb, one, at(b, ldb, i0, j0), ldb);
          // Sends the block into the rows below, which already had their diagonal step. The stored
          // part is h by below, and the transpose makes it below by h.
          if (by_rows && below >= 1)
            qel_blas_zgemm_sse42(t, Op::NoTrans, below, w, h, alpha, at(a, lda, i0, i0 + h), lda,
                                 at(b, ldb, i0, j0), ldb, one, at(b, ldb, i0 + h, j0), ldb);
        } else if (notrans) {
          // Lower N mirrors upper N: the walk is bottom-up, and the block is sent down before it
          // changes.
          if (!by_rows && below >= 1)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, below, w, h, alpha, at(a, lda, i0 + h, i0), lda,
                                 at(b, ldb, i0, j0), ldb, one, at(b, ldb, i0 + h, j0), ldb);
          if (by_rows && above >= 1)
            qel_blas_zgemm_sse42(Op::NoTrans, Op::NoTrans, h, w, above, alpha, at(a, lda, i0, 0), lda,
                                 at(b, ldb, 0, j0), ldb, one, at(b, ldb, i0, j0), ldb);
        } else {
          // Here the rows below are still old, because lower T/C walks top-down.
          if (!by_rows && below >= 1)
            qel_blas_zgemm_sse42(t, Op::NoTrans, h, w, below, alpha, at(a, lda, i0 + h, i0), lda,
                                 at(b, ldb, i0 + h, j0), ldb, one, at(b, ldb, i0, j0), ldb);
          if (by_rows && above >= 1)
            qel_blas_zgemm_sse42(t, Op::NoTrans, above, w, h, alpha, at(a, lda, i0, 0), lda,
                                 at(b, ldb, i0, j0), ldb, one, at(b, ldb, 0, j0), ldb);
        }
      };
      // Outgoing updates need the block's old values. For A with rows (2, 3) and (0, 5) and B =
      // (1, 4), row 0 becomes 2 and then 2 + 3*4 = 14, and row 1 becomes 20. Doing the diagonal
      // step of row 1 first would add 3*20 and give 62.
      if (update_first) update();
      next(upper, notrans, trans_t, diag, h, w, alpha, at(a, lda, i0, i0), lda, at(b, ldb, i0, j0), ldb,
           next_level, last_level, plan);
      // Gathering has to wait: the diagonal step multiplies whatever the block holds, so sums
      // added earlier would be multiplied as well.
      if (!update_first) update();
    };
    if (top_down) {
      for (Int i0 = 0; i0 < m; i0 += rb) block(i0, std::min(i0 + rb, m) - i0);
    } else {
      // A short block ends up at the top here, but at the bottom in the other walk: 20 rows in
      // blocks of 8 start at 12, 4 and 0, with heights 8, 8 and 4. The count r can go below zero,
      // so Int must be signed.
      for (Int r = m; r > 0; r -= rb) {
        const Int h = std::min(rb, r);
        block(r - h, h);
      }
    }
  }
}

}  // namespace qel
