// The blocked sweep of the triangular solve of CPU types 0 and 1, three levels of one scheme.
//
// Each level walks the triangular dimension in blocks of K (forward or backward by case), and for
// each block the free dimension in chunks of F; it hands the solve with the diagonal block to the
// next level (the kernels after the third) and subtracts the solved block's contribution from
// the part still to be solved with one multiply of alpha -1 and beta 1. The block sizes are a
// table by level and case. B is already alpha*B when the sweep starts.
#pragma once

#include <algorithm>

#include "blas/kernels/common/trsm/left_def.h"
#include "core/types.h"

namespace qel::trsm {

/// The five block-size columns: the four left cases and the right side.
enum SweepCase { kLUN, kLLN, kLUT, kLLT, kRight };

struct Blocks {
  Int k, f;
};
/// K x F by level (0 outermost) and case.
inline constexpr Blocks kSolveBlocks[3][5] = {
    {{1024, 512}, {1024, 512}, {256, 1024}, {512, 1024}, {256, 1024}},
    {{256, 128}, {256, 128}, {128, 512}, {256, 512}, {128, 1024}},
    {{64, 64}, {128, 128}, {64, 128}, {64, 64}, {64, 256}},
};

/// Whether the sweep over the triangular dimension runs forward (from index 0).
inline bool solve_forward(Side side, Uplo uplo, Op transa) {
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans;
  return side == Side::Left ? (upper != notrans) : (upper == notrans);
}

/// Calls f(start, size) for the blocks of `size` cut into blocks of `k`, in sweep order: forward
/// from 0 with the short block last, or backward from the end with the short block at 0 last.
template <class F>
void for_blocks(Int size, Int k, bool forward, F&& f) {
  if (forward) {
    for (Int i = 0; i < size; i += k) f(i, std::min(k, size - i));
  } else {
    for (Int end = size; end > 0; end -= k) {
      const Int len = std::min(k, end);
      f(end - len, len);
    }
  }
}

/// One level of the sweep on the m x n block at b with the diagonal block at a. `P` gives the
/// multiply `gemm` and the kernels `left(case, ...)` and `right(...)` of the CPU type.
template <class P>
void solve_level(int level, Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, const double* a,
                 Int lda, double* b, Int ldb) {
  if (n <= 0 || m <= 0) return;
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans;
  const SweepCase sc = side == Side::Right ? kRight : notrans ? (upper ? kLUN : kLLN) : (upper ? kLUT : kLLT);
  const Blocks blk = kSolveBlocks[level][sc];
  const bool forward = solve_forward(side, uplo, transa);
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  const auto next = [&](Int mb, Int nb, const double* ad, double* bd) {
    if (level < 2) {
      solve_level<P>(level + 1, side, uplo, transa, diag, mb, nb, ad, lda, bd, ldb);
    } else if (side == Side::Left) {
      P::left(static_cast<LeftCase>(sc), diag, mb, nb, ad, lda, bd, ldb);
    } else {
      P::right(uplo, transa, diag, mb, nb, ad, lda, bd, ldb);
    }
  };
  if (side == Side::Left) {
    for_blocks(m, blk.k, forward, [&](Int i, Int mb) {
      for (Int j = 0; j < n; j += blk.f) {
        const Int nb = std::min(blk.f, n - j);
        next(mb, nb, A(i, i), B(i, j));
        const Int below = m - i - mb;
        switch (sc) {
          case kLUN:
            if (i > 0)
              P::gemm(Op::NoTrans, Op::NoTrans, i, nb, mb, -1.0, A(0, i), lda, B(i, j), ldb, 1.0, B(0, j),
                      ldb);
            break;
          case kLLN:
            if (below > 0)
              P::gemm(Op::NoTrans, Op::NoTrans, below, nb, mb, -1.0, A(i + mb, i), lda, B(i, j), ldb, 1.0,
                      B(i + mb, j), ldb);
            break;
          case kLUT:
            if (below > 0)
              P::gemm(Op::Trans, Op::NoTrans, below, nb, mb, -1.0, A(i, i + mb), lda, B(i, j), ldb, 1.0,
                      B(i + mb, j), ldb);
            break;
          default:
            if (i > 0)
              P::gemm(Op::Trans, Op::NoTrans, i, nb, mb, -1.0, A(i, 0), lda, B(i, j), ldb, 1.0, B(0, j), ldb);
            break;
        }
      }
    });
  } else {
    for_blocks(n, blk.k, forward, [&](Int j, Int nb) {
      for (Int i = 0; i < m; i += blk.f) {
        const Int mb = std::min(blk.f, m - i);
        next(mb, nb, A(j, j), B(i, j));
        const Int after = n - j - nb;
        if (forward) {
          if (after > 0) {
            if (notrans) {
              P::gemm(Op::NoTrans, Op::NoTrans, mb, after, nb, -1.0, B(i, j), ldb, A(j, j + nb), lda, 1.0,
                      B(i, j + nb), ldb);
            } else {
              P::gemm(Op::NoTrans, Op::Trans, mb, after, nb, -1.0, B(i, j), ldb, A(j + nb, j), lda, 1.0,
                      B(i, j + nb), ldb);
            }
          }
        } else if (j > 0) {
          if (notrans) {
            P::gemm(Op::NoTrans, Op::NoTrans, mb, j, nb, -1.0, B(i, j), ldb, A(j, 0), lda, 1.0, B(i, 0), ldb);
          } else {
            P::gemm(Op::NoTrans, Op::Trans, mb, j, nb, -1.0, B(i, j), ldb, A(0, j), lda, 1.0, B(i, 0), ldb);
          }
        }
      }
    });
  }
}

/// The entry steps of the solve: nothing for n = 0; alpha = 0 stores zeros without reading A;
/// alpha other than 1 (NaN included) scales B once. Then `body` solves alpha*B in place.
template <class Lanes, class Body>
void solve_entry(Int m, Int n, double alpha, double* b, Int ldb, Body&& body) {
  if (n == 0) return;
  if (alpha == 0.0) {
    for (Int j = 0; j < n && m > 0; ++j) trxm::column_zero(m, b + j * ldb);
    return;
  }
  if (!(alpha == 1.0))
    for (Int j = 0; j < n && m > 0; ++j) trxm::column_scale<Lanes>(m, alpha, b + j * ldb);
  body();
}

}  // namespace qel::trsm
