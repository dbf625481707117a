// The plan recursions and leaves of the solve of CPU types 2 and 3, one template for both types.
//
// A recursion walks B at one plan level in blocks of `row_block` by `col_block`, hands every
// diagonal block to the next step (itself one level down, or the leaf of its side) and updates
// the blocks not yet solved by one multiply of alpha -1 and beta 1 (on the right, beta is the
// alpha still to be applied to its target; the drivers pass alpha 1). `order` picks one of two loop
// orders: solve a block and then update the blocks after it, or first bring a block up to date
// with the blocks already solved and then solve it; the drivers' plans always give the first.
// Sweeps run as the triangle needs: forward from index 0 with the short block last, or backward
// with the blocks aligned to the far end and the short block at 0 last.
//
// `P`, the CPU type's routines. The walks need the element type `T` (the complex solve walks the
// same way), the plan level `Plan`, the recursion list `Rec` (trxm_rec_fn for the real solve),
// `rec_left`, `rec_right`, `leaf_left`, `leaf_right` and `right_update()`, `left_update()` (the
// multiply of the walks). The real leaves also need `pack`, `small`, `small_gemm` and the block
// kernels `right_upper`, `right_lower`, `left_upper`, `left_lower` (by the shape of op(A) they
// solve).
#pragma once

#include <algorithm>

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/common/trsm/diagonal.h"
#include "blas/kernels/common/trsm/solve23.h"
#include "blas/kernels/common/trxm/plan.h"
#include "core/types.h"

namespace qel::trsm {

/// Calls f(start, size) over `size` cut into blocks of `blk`, forward or backward as above.
template <class F>
void walk_blocks(Int size, Int blk, bool forward, F&& f) {
  if (forward) {
    for (Int i = 0; i < size; i += blk) f(i, std::min(blk, size - i));
  } else {
    for (Int end = size; end > 0; end -= blk) {
      const Int len = std::min(blk, end);
      f(end - len, len);
    }
  }
}

/// The side-R walk: B := B*inv(op(A)), A of order n.
template <class P, class T = typename P::T>
void rec_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, T alpha, const T* a, Int lda,
               T* b, Int ldb, Int level, Int last, const typename P::Plan* plan) {
  const auto& lv = plan[level];
  const Int mb = lv.row_block == -1 ? m : lv.row_block, nb = lv.col_block;
  const bool to_leaf = level == last || n <= plan[last].col_block;
  typename P::Rec* next = to_leaf ? P::leaf_right : P::rec_right;
  const Int next_level = to_leaf ? last : level + 1;
  if (n < 1) return;
  auto* gemm = P::right_update();
  const T one = from_real<T>(1.0), minus_one = from_real<T>(-1.0);
  const Op op = notrans ? Op::NoTrans : trans_t ? Op::Trans : Op::ConjTrans;
  const bool solve_first = lv.order != 0;
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  // C(rows, cols) := beta*C - Bpart(rows x k) * op(Apart), skipped when it has no terms.
  const auto update = [&](Int rows, Int cols, Int k, const T* bp, const T* ap, T beta, T* c) {
    if (rows > 0 && cols > 0 && k > 0)
      gemm(Op::NoTrans, op, rows, cols, k, minus_one, bp, ldb, ap, lda, beta, c, ldb);
  };
  // alpha reaches every element once: the first column block of the walk is solved with it and
  // its updates scale their targets by it; later blocks solve with one, and an update made before
  // a block's solve scales that block by alpha, it being untouched until then.
  bool first_block = true;
  walk_blocks(n, nb, upper == notrans, [&](Int j, Int jb) {
    const Int after = n - j - jb;
    const T alpha_cur = first_block ? alpha : one;
    first_block = false;
    for (Int i = 0; i < m; i += mb) {
      const Int ib = std::min(mb, m - i);
      const auto step = [&] {
        next(upper, notrans, trans_t, diag, ib, jb, alpha_cur, A(j, j), lda, B(i, j), ldb, next_level, last,
             plan);
      };
      if (upper && notrans) {
        if (solve_first) {
          step();
          update(ib, after, jb, B(i, j), A(j, j + jb), alpha_cur, B(i, j + jb));
        } else {
          update(ib, jb, j, B(i, 0), A(0, j), alpha, B(i, j));
          step();
        }
      } else if (upper) {
        if (solve_first) {
          update(ib, jb, after, B(i, j + jb), A(j, j + jb), alpha, B(i, j));
          step();
        } else {
          step();
          update(ib, j, jb, B(i, j), A(0, j), alpha_cur, B(i, 0));
        }
      } else if (notrans) {
        if (solve_first) {
          step();
          update(ib, j, jb, B(i, j), A(j, 0), alpha_cur, B(i, 0));
        } else {
          update(ib, jb, after, B(i, j + jb), A(j + jb, j), alpha, B(i, j));
          step();
        }
      } else {
        if (solve_first) {
          update(ib, jb, j, B(i, 0), A(j, 0), alpha, B(i, j));
          step();
        } else {
          step();
          update(ib, after, jb, B(i, j), A(j + jb, j), alpha_cur, B(i, j + jb));
        }
      }
    }
  });
}

/// The side-L walk: B := inv(op(A))*B, A of order m.
template <class P, class T = typename P::T>
void rec_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, T alpha, const T* a, Int lda,
              T* b, Int ldb, Int level, Int last, const typename P::Plan* plan) {
  const auto& lv = plan[level];
  const Int mb = lv.row_block, nb = lv.col_block;
  const bool to_leaf = level == last || m <= plan[last].row_block;
  typename P::Rec* next = to_leaf ? P::leaf_left : P::rec_left;
  const Int next_level = to_leaf ? last : level + 1;
  if (n < 1) return;
  auto* gemm = P::left_update();
  const T one = from_real<T>(1.0), minus_one = from_real<T>(-1.0);
  const Op op = notrans ? Op::NoTrans : trans_t ? Op::Trans : Op::ConjTrans;
  const bool update_by_rows = lv.order != 0;
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  for (Int j = 0; j < n; j += nb) {
    const Int jb = std::min(nb, n - j);
    // C(rows x jb) -= op(Apart)(rows x k) * Bpart(k x jb), skipped when it has no terms.
    const auto update = [&](Int rows, Int k, const T* ap, const T* bp, T* c) {
      if (rows > 0 && k > 0) gemm(op, Op::NoTrans, rows, jb, k, minus_one, ap, lda, bp, ldb, one, c, ldb);
    };
    walk_blocks(m, mb, upper != notrans, [&](Int i, Int ib) {
      const Int below = m - i - ib;
      const auto step = [&] {
        next(upper, notrans, trans_t, diag, ib, jb, alpha, A(i, i), lda, B(i, j), ldb, next_level, last,
             plan);
      };
      if (upper && notrans) {
        if (update_by_rows) {
          update(ib, below, A(i, i + ib), B(i + ib, j), B(i, j));
          step();
        } else {
          step();
          update(i, ib, A(0, i), B(i, j), B(0, j));
        }
      } else if (upper) {
        if (update_by_rows) {
          step();
          update(below, ib, A(i, i + ib), B(i, j), B(i + ib, j));
        } else {
          update(ib, i, A(0, i), B(0, j), B(i, j));
          step();
        }
      } else if (notrans) {
        if (update_by_rows) {
          update(ib, i, A(i, 0), B(0, j), B(i, j));
          step();
        } else {
          step();
          update(below, ib, A(i + ib, i), B(i, j), B(i + ib, j));
        }
      } else {
        if (update_by_rows) {
          step();
          update(i, ib, A(i, 0), B(i, j), B(0, j));
        } else {
          update(ib, below, A(i + ib, i), B(i + ib, j), B(i, j));
          step();
        }
      }
    });
  }
}

/// The side-R leaf: the first m - m mod 4 rows by the block kernel of the shape, the others by the
/// small solver (first for an effectively lower op(A), after the kernel for an upper one). The
/// packed triangle holds reciprocals: a diagonal whose reciprocal overflows sends the whole block
/// to the small solver, which divides by it.
template <class P>
void leaf_right(bool upper, bool notrans, bool, Diag diag, Int m, Int n, double, const double* a, Int lda,
                double* b, Int ldb, Int level, Int, const trxm_plan_level* plan) {
  const trxm_plan_level& lv = plan[level];
  const Uplo uplo = upper ? Uplo::Upper : Uplo::Lower;
  const Op op = notrans ? Op::NoTrans : Op::Trans;
  if (any_reciprocal_overflows(diag, n, a, lda)) {
    P::small(Side::Right, uplo, op, diag, m, n, 1.0, a, lda, b, ldb);
    return;
  }
  const Int mg = m - m % 4, mr = m - mg;
  const bool eff_upper = upper == notrans;
  const auto kernel_rows = [&] {
    if (mg == 0) return;
    P::pack(Side::Right, uplo, op, diag, n, a, lda, lv.a_work);
    if (eff_upper) {
      const Int stride = upper ? lv.b_work_ld : 4 * n;
      P::right_upper(mg, n, lv.a_work, lv.b_work, stride, b, ldb, diag);
    } else {
      P::right_lower(mg, n, lv.a_work, lv.b_work, 4 * n, b + (mg - 2) + (n - 1) * ldb, ldb, diag);
    }
  };
  const auto small_rows = [&] {
    if (mr > 0) P::small(Side::Right, uplo, op, diag, mr, n, 1.0, a, lda, b + mg, ldb);
  };
  if (eff_upper) {
    kernel_rows();
    small_rows();
  } else {
    small_rows();
    kernel_rows();
  }
}

/// The steps of a side-L leaf on the m x n block: the whole groups of rows and columns by the block
/// kernel of the shape, the rows left after one small multiply by the small solver, and the
/// columns left by the small solver on all rows. `stride_ln` is the staging stride of the lower,
/// no-transpose shape; the others use 0. As on the right, a diagonal whose reciprocal overflows
/// sends the whole block to the small solver.
template <class P>
void left_block(bool upper, bool notrans, Diag diag, Int m, Int n, const double* a, Int lda, double* b,
                Int ldb, double* tri, double* stage, Int stride_ln) {
  const Uplo uplo = upper ? Uplo::Upper : Uplo::Lower;
  const Op op = notrans ? Op::NoTrans : Op::Trans;
  if (any_reciprocal_overflows(diag, m, a, lda)) {
    if (m > 0 && n > 0) P::small(Side::Left, uplo, op, diag, m, n, 1.0, a, lda, b, ldb);
    return;
  }
  const Int mg = m - m % 4, mr = m - mg, ng = n - n % 4, nr = n - ng;
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  if (ng > 0 && mg > 0) {
    if (upper == notrans) {
      // Solved from the bottom: the kernel takes the last mg rows, the mr rows at the top follow.
      P::pack(Side::Left, uplo, op, diag, mg, A(mr, mr), lda, tri);
      P::left_upper(mg, upper ? ng : n, tri, stage, 0, B(m - 1, 0), ldb, diag);
      if (mr > 0) {
        P::small_gemm(op, Op::NoTrans, mr, ng, mg, -1.0, notrans ? A(0, mr) : A(mr, 0), lda, B(mr, 0), ldb,
                      1.0, B(0, 0), ldb);
        P::small(Side::Left, uplo, op, diag, mr, ng, 1.0, a, lda, b, ldb);
      }
    } else {
      // Solved from the top: the kernel takes the first mg rows, the mr rows at the bottom follow.
      P::pack(Side::Left, uplo, op, diag, mg, a, lda, tri);
      P::left_lower(mg, ng, tri, stage, notrans ? stride_ln : 0, b, ldb, diag);
      if (mr > 0) {
        P::small_gemm(op, Op::NoTrans, mr, ng, mg, -1.0, notrans ? A(mg, 0) : A(0, mg), lda, b, ldb, 1.0,
                      B(mg, 0), ldb);
        P::small(Side::Left, uplo, op, diag, mr, ng, 1.0, A(mg, mg), lda, B(mg, 0), ldb);
      }
    }
  } else if (ng > 0 && m > 0) {
    P::small(Side::Left, uplo, op, diag, m, ng, 1.0, a, lda, b, ldb);
  }
  if (nr > 0) P::small(Side::Left, uplo, op, diag, m, nr, 1.0, a, lda, B(0, ng), ldb);
}

/// The side-L leaf: `left_block` with the plan level's areas, staging stride 4*mg for the lower,
/// no-transpose shape.
template <class P>
void leaf_left(bool upper, bool notrans, bool, Diag diag, Int m, Int n, double, const double* a, Int lda,
               double* b, Int ldb, Int level, Int, const trxm_plan_level* plan) {
  const trxm_plan_level& lv = plan[level];
  left_block<P>(upper, notrans, diag, m, n, a, lda, b, ldb, lv.a_work, lv.b_work, 4 * (m - m % 4));
}

}  // namespace qel::trsm
