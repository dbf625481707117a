// The single-thread triangular multiply of CPU type 3: a three-level plan walked by one recursion
// per side, whose rectangular parts go to the type 3 multiply and whose diagonal blocks end in a
// left leaf (packed triangle, 4 x 4 kernels, small routines for the edges) or a right leaf (one
// narrow kernel). The left side scales B by alpha first; the right side folds alpha into every
// update and kernel.
#include <algorithm>

#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level1.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/trmm/leaf23.h"
#include "blas/kernels/common/trmm/narrow23.h"
#include "blas/kernels/common/trmm/trmm23.h"
#include "blas/kernels/common/trxm/real_plans.h"
#include "core/lanes.h"

namespace qel {

using trmm23::Narrow;

// Multiplies B in place by a triangular matrix, from the left or the right. The driver settles the
// trivial cases, builds a plan of block sizes and enters the recursion for its side; each
// recursion level cuts the triangle into diagonal blocks, sends the rectangles beside them to the
// general multiply and passes the diagonal blocks down until a leaf multiplies them. Because B is
// both input and output, the result depends on the order of the walk: a block must feed its
// neighbours before it is itself multiplied. The left path also carries work buffers through the
// plan, which have to outlive the recursion.
void qel_blas_sse42_dtrmm_copya(Uplo uplo, Op transa, Diag diag, Int m, const double* a, Int lda,
                                double* panel) {
  trmm23::pack_leaf(uplo, transa, diag, m, a, lda, panel);
}
void qel_blas_sse42_dtrmm_kernel_upper(Int m, Int n, const double* panel, double* work, double* b, Int ldb,
                                       Diag diag) {
  trmm23::leaf_kernel<Sse3, false>(m, n, panel, work, b, ldb, diag);
}
void qel_blas_sse42_dtrmm_kernel_lower(Int m, Int n, const double* panel, double* work, double* b, Int ldb,
                                       Diag diag) {
  // The true flag selects the upward walk, so b must point at row m - 1 of the block rather than
  // at its first row, as the left leaf passes it.
  trmm23::leaf_kernel<Sse3, true>(m, n, panel, work, b, ldb, diag);
}
void qel_blas_sse42_dtrmm_small(Side /*side*/, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                const double* a, Int lda, double* b, Int ldb) {
  // The side is ignored because this routine handles the left product alone; the calls in the left
  // leaf all pass `Side::Left`.
  trmm23::small_skip_zero(uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

void qel_blas_sse42_dtrmm_kernel_run(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  // alpha is applied inside the narrow kernel, so callers must pass a B that has not been scaled
  // yet.
  trmm23::narrow<Sse3, Narrow::UN, qel_blas_dscal_sse42>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_dtrmm_kernel_rlt(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm23::narrow<Sse3, Narrow::LT, qel_blas_dscal_sse42>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_dtrmm_kernel_rln(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm23::narrow<Sse3, Narrow::LN, qel_blas_dscal_sse42>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_dtrmm_kernel_rut(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm23::narrow<Sse3, Narrow::UT, qel_blas_dscal_sse42>(d, m, n, al, a, lda, b, ldb);
}

void qel_blas_sse42_dtrmm_leaf_left(bool upper, bool notrans, bool /*trans_t*/, Diag diag, Int m, Int n,
                                    double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                    Int /*last_level*/, const trxm_plan_level* plan) {
  const Uplo uplo = upper ? Uplo::Upper : Uplo::Lower;
  // For real data a conjugate transpose equals a plain one, so the leaf folds both into Trans and
  // needs no `trans_t`.
  const Op op = notrans ? Op::NoTrans : Op::Trans;
  // The 4 x 4 kernels cover the multiples of four: m = 7 and n = 10 give m4 = 4, mr = 3, n4 = 8
  // and nr = 2.
  const Int m4 = m - m % 4, mr = m - m4, n4 = n - n % 4, nr = n - n4;
  // Both buffers come from the plan entry of the level passed in, which the recursion sets to the
  // last level when it calls a leaf.
  double* panel = plan[level].a_work;
  double* strip = plan[level].aux_work;
  // With fewer than four rows there is no full kernel row group, so the small routine takes the
  // whole block.
  if (m4 < 1) {
    qel_blas_sse42_dtrmm_small(Side::Left, uplo, op, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  const auto A = [&](Int i, Int j) { return a + i + j * lda; };
  const auto B = [&](Int i, Int j) { return b + i + j * ldb; };
  if (trmm23::effective_upper(uplo, op)) {
    // The kernel's rows are the top m4; the remainder rows at the bottom feed them, then are done.
    qel_blas_sse42_dtrmm_copya(uplo, op, diag, m4, a, lda, panel);
    // The block kernels take no alpha and the edge update below uses 1.0, so this leaf is right
    // only for alpha = 1; the driver ensures that by scaling B beforehand.
    qel_blas_sse42_dtrmm_kernel_upper(m4, n4, panel, strip, b, ldb, diag);
    if (mr > 0) {
      // For m = 7, rows 4 to 6 are added into rows 0 to 3 while they still hold their input
      // values. Running the small multiply first would feed in rows that were already multiplied.
      qel_blas_sse42_dgemm_small(upper ? Op::NoTrans : Op::Trans, Op::NoTrans, m4, n4, mr, 1.0,
                                 upper ? A(0, m4) : A(m4, 0), lda, B(m4, 0), ldb, 1.0, b, ldb);
      qel_blas_sse42_dtrmm_small(Side::Left, uplo, op, diag, mr, n4, alpha, A(m4, m4), lda, B(m4, 0), ldb);
    }
  } else {
    // The kernel's rows are the bottom m4, walked up from the last row; the top rows feed them.
    qel_blas_sse42_dtrmm_copya(uplo, op, diag, m4, A(mr, mr), lda, panel);
    // The kernel starts at the last row and works up. For m = 7 it covers rows 3 to 6, and its
    // triangle was packed from A(3, 3).
    qel_blas_sse42_dtrmm_kernel_lower(m4, n4, panel, strip, B(m - 1, 0), ldb, diag);
    if (mr > 0) {
      // The rectangle is read from the stored triangle: below the diagonal block when A is lower,
      // or above it and transposed when A is upper.
      qel_blas_sse42_dgemm_small(upper ? Op::Trans : Op::NoTrans, Op::NoTrans, m4, n4, mr, 1.0,
                                 upper ? A(0, mr) : A(mr, 0), lda, b, ldb, 1.0, B(mr, 0), ldb);
      qel_blas_sse42_dtrmm_small(Side::Left, uplo, op, diag, mr, n4, alpha, a, lda, b, ldb);
    }
  }
  // The last nr columns have not been touched so far, so they take the full triangle of m rows in
  // one call.
  if (nr > 0) qel_blas_sse42_dtrmm_small(Side::Left, uplo, op, diag, m, nr, alpha, a, lda, B(0, n4), ldb);
}

void qel_blas_sse42_dtrmm_leaf_right(bool upper, bool notrans, bool /*trans_t*/, Diag diag, Int m, Int n,
                                     double alpha, const double* a, Int lda, double* b, Int ldb,
                                     Int /*level*/, Int /*last_level*/, const trxm_plan_level* /*plan*/) {
  // The kernel follows the stored triangle and the transposition; it needs no packed triangle or
  // work strip, which is why the plan is ignored here.
  trmm_narrow_fn* kernel =
      upper ? (notrans ? qel_blas_sse42_dtrmm_kernel_run : qel_blas_sse42_dtrmm_kernel_rut)
            : (notrans ? qel_blas_sse42_dtrmm_kernel_rln : qel_blas_sse42_dtrmm_kernel_rlt);
  kernel(diag, m, n, alpha, a, lda, b, ldb);
}

// Each block's update reads the block before its own step overwrites it, and adds into rows
// (left) or columns (right) that are final but for such additions: op(A) upper is walked from the
// top (left) or the right end (right), op(A) lower the other way.
void qel_blas_sse42_dtrmm_rec_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                   double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                   Int last_level, const trxm_plan_level* plan) {
  const Int mb = plan[level].row_block, nb = plan[level].col_block;
  // If the whole of m already fits the last level's row block, the levels between are skipped.
  // Either way a leaf receives at most `plan[last_level].row_block` rows.
  const bool deeper = level != last_level && m > plan[last_level].row_block;
  trxm_rec_fn* next = deeper ? qel_blas_sse42_dtrmm_rec_left : qel_blas_sse42_dtrmm_leaf_left;
  const Int next_level = deeper ? level + 1 : last_level;
  if (n < 1 || m < 1) return;
  const Op t = trans_t ? Op::Trans : Op::ConjTrans;
  // True when op(A) is upper triangular: stored upper and not transposed, or stored lower and
  // transposed.
  const bool up = upper == notrans;
  const auto A = [&](Int i, Int j) { return a + i + j * lda; };
  // Columns of B do not interact in a left product, so they can be cut into blocks freely.
  for (Int j0 = 0; j0 < n; j0 += nb) {
    const Int nc = std::min(nb, n - j0);
    double* bj = b + j0 * ldb;
    const auto B = [&](Int i) { return bj + i; };
    if (up) {
      for (Int i0 = 0; i0 < m; i0 += mb) {
        const Int rows = std::min(mb, m - i0);
        // With m = 300 and mb = 128, the block at row 128 is first added into rows 0 to 127 and
        // then multiplied; the block at row 256 has 44 rows and feeds rows 0 to 255. The first
        // block has nothing above it to feed.
        if (i0 > 0) {
          if (notrans)
            qel_blas_dgemm_sse42(Op::NoTrans, Op::NoTrans, i0, nc, rows, alpha, A(0, i0), lda, B(i0), ldb,
                                 1.0, B(0), ldb);
          else
            qel_blas_dgemm_sse42(t, Op::NoTrans, i0, nc, rows, alpha, A(i0, 0), lda, B(i0), ldb, 1.0, B(0),
                                 ldb);
        }
        next(upper, notrans, trans_t, diag, rows, nc, alpha, A(i0, i0), lda, B(i0), ldb, next_level,
             last_level, plan);
      }
    } else {
      // Counting down from the end leaves the short block at the top: m = 300 and mb = 128 give
      // starts 172, 44 and 0, with 128, 128 and 44 rows and 0, 128 and 256 rows below.
      for (Int r = m; r > 0; r -= mb) {
        const Int rows = std::min(mb, r), i0 = r - rows, below = m - i0 - rows;
        if (below > 0) {
          if (notrans)
            qel_blas_dgemm_sse42(Op::NoTrans, Op::NoTrans, below, nc, rows, alpha, A(i0 + rows, i0), lda,
                                 B(i0), ldb, 1.0, B(i0 + rows), ldb);
          else
            qel_blas_dgemm_sse42(t, Op::NoTrans, below, nc, rows, alpha, A(i0, i0 + rows), lda, B(i0), ldb,
                                 1.0, B(i0 + rows), ldb);
        }
        next(upper, notrans, trans_t, diag, rows, nc, alpha, A(i0, i0), lda, B(i0), ldb, next_level,
             last_level, plan);
      }
    }
  }
}

void qel_blas_sse42_dtrmm_rec_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                    double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                    Int last_level, const trxm_plan_level* plan) {
  // A negative row block means that the rows are not split at this level.
  const Int mb = plan[level].row_block < 0 ? m : plan[level].row_block, nb = plan[level].col_block;
  const bool deeper = level != last_level && n > plan[last_level].col_block;
  trxm_rec_fn* next = deeper ? qel_blas_sse42_dtrmm_rec_right : qel_blas_sse42_dtrmm_leaf_right;
  const Int next_level = deeper ? level + 1 : last_level;
  if (n < 1 || m < 1) return;
  const Op t = trans_t ? Op::Trans : Op::ConjTrans;
  const bool up = upper == notrans;
  const auto A = [&](Int i, Int j) { return a + i + j * lda; };
  const auto B = [&](Int i, Int j) { return b + i + j * ldb; };
  // Handles one block of columns in strips of rows. Rows of B do not interact in a right product,
  // so each strip can finish its update and its diagonal step before the next one starts.
  const auto block = [&](Int j0, Int nc) {
    for (Int i0 = 0; i0 < m; i0 += mb) {
      const Int rows = std::min(mb, m - i0);
      if (up) {
        // With n = 20 and nb = 8 the blocks start at columns 12, 4 and 0; the one at 4 adds its
        // input columns 4 to 11 into 12 to 19, which already hold their own diagonal product.
        const Int right = n - j0 - nc;
        if (right > 0) {
          if (notrans)
            qel_blas_dgemm_sse42(Op::NoTrans, Op::NoTrans, rows, right, nc, alpha, B(i0, j0), ldb,
                                 A(j0, j0 + nc), lda, 1.0, B(i0, j0 + nc), ldb);
          else
            qel_blas_dgemm_sse42(Op::NoTrans, t, rows, right, nc, alpha, B(i0, j0), ldb, A(j0 + nc, j0), lda,
                                 1.0, B(i0, j0 + nc), ldb);
        }
      } else if (j0 > 0) {
        if (notrans)
          qel_blas_dgemm_sse42(Op::NoTrans, Op::NoTrans, rows, j0, nc, alpha, B(i0, j0), ldb, A(j0, 0), lda,
                               1.0, B(i0, 0), ldb);
        else
          qel_blas_dgemm_sse42(Op::NoTrans, t, rows, j0, nc, alpha, B(i0, j0), ldb, A(0, j0), lda, 1.0,
                               B(i0, 0), ldb);
      }
      // The diagonal step comes last because it overwrites the columns that the update above
      // reads. Both carry alpha, so each term of the product is scaled once.
      next(upper, notrans, trans_t, diag, rows, nc, alpha, A(j0, j0), lda, B(i0, j0), ldb, next_level,
           last_level, plan);
    }
  };
  if (up) {
    for (Int r = n; r > 0; r -= nb) {
      const Int nc = std::min(nb, r);
      block(r - nc, nc);
    }
  } else {
    for (Int j0 = 0; j0 < n; j0 += nb) block(j0, std::min(nb, n - j0));
  }
}

void qel_blas_dtrmm_sse42(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                          const double* a, Int lda, double* b, Int ldb) {
  if (n < 1 || m < 1) return;
  // A zero alpha makes the product zero whatever A holds, so B is handled by the scaling routine
  // and A is not read.
  if (alpha == 0.0) {
    qel_blas_dgemm_scalec_sse42(m, n, alpha, b, ldb);
    return;
  }
  const bool notrans = transa == Op::NoTrans, trans_t = transa == Op::Trans, upper = uplo == Uplo::Upper;
  if (side == Side::Left) {
    // Only the left side packs A: the work block is taken here.
    void* raw = nullptr;
    double *abuf = nullptr, *bbuf = nullptr, *work = nullptr;
    qel_blas_sse42_dgemm_getbufs(640, 1000, 128, raw, abuf, bbuf, work);
    if (raw == nullptr) {
      // Without the work block the type 0 driver, which needs none, computes the same product.
      qel_blas_dtrmm_def(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
      return;
    }
    // Scaling waits until the buffers are secured: the fallback driver applies alpha itself, and
    // scaling B earlier would apply it twice.
    if (alpha != 1.0) qel_blas_dgemm_scalec_sse42(m, n, alpha, b, ldb);
    trxm_plan_level plan[3];
    const Int start = trxm::dtrmm_plan_sse42(side, notrans, m, n, abuf, work, plan);
    qel_blas_sse42_dtrmm_rec_left(upper, notrans, trans_t, diag, m, n, 1.0, a, lda, b, ldb, start, 2, plan);
    // The plan was built on pointers into this block, so it is released only after the recursion
    // has returned.
    qel_blas_sse42_dgemm_freebufs(raw);
  } else if (n <= 8) {
    // Up to eight columns go straight to one narrow kernel, with no plan and no recursion.
    trmm_narrow_fn* kernel =
        upper ? (notrans ? qel_blas_sse42_dtrmm_kernel_run : qel_blas_sse42_dtrmm_kernel_rut)
              : (notrans ? qel_blas_sse42_dtrmm_kernel_rln : qel_blas_sse42_dtrmm_kernel_rlt);
    kernel(diag, m, n, alpha, a, lda, b, ldb);
  } else {
    trxm_plan_level plan[3];
    // The null work pointers are acceptable because neither the right recursion nor the right leaf
    // uses a work buffer.
    const Int start = trxm::dtrmm_plan_sse42(side, notrans, m, n, nullptr, nullptr, plan);
    qel_blas_sse42_dtrmm_rec_right(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, start, 2,
                                   plan);
  }
}

}  // namespace qel
