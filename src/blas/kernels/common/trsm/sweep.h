// The blocked sweeps of the triangular solve of CPU types 0 and 1, real and complex.
//
// `solve_level` is one level of a table-driven scheme: it walks the triangular dimension in
// blocks of K (forward or backward by case), and for each block the free dimension in chunks of
// F; it hands the solve with the diagonal block to the next level (the leaf after the last one)
// and subtracts the solved block's contribution from the part still to be solved with one
// multiply of alpha -1 and beta 1, then lets the policy finish the block (the complex drivers
// apply alpha there). `left_steps` is the left case driver of CPU type 1: blocks in the case's
// direction, each solved in steps from the end the sweep starts at, every step subtracted from
// the rest of its block, every block from the rows still to solve.
#pragma once

#include <algorithm>

#include "blas/kernels/common/trsm/left_def.h"
#include "core/types.h"

namespace qel::trsm {

/// The five block-size columns: the four left cases (T and C share one) and the right side.
enum SweepCase { kLUN, kLLN, kLUT, kLLT, kRight };

/// K x F; F = 0 takes the whole free dimension at once.
struct Blocks {
  Int k, f;
};
/// The real sweep's K x F by level (0 outermost) and case.
inline constexpr Blocks kSolveBlocks[3][5] = {
    {{1024, 512}, {1024, 512}, {256, 1024}, {512, 1024}, {256, 1024}},
    {{256, 128}, {256, 128}, {128, 512}, {256, 512}, {128, 1024}},
    {{64, 64}, {128, 128}, {64, 128}, {64, 64}, {64, 256}},
};

/// The multiply's -1 and 1 of each element type; the complex -1 carries a negative zero.
template <Scalar T>
inline constexpr T kMinusOne = T{-1.0};
template <>
inline constexpr zcomplex kMinusOne<zcomplex> = {-1.0, -0.0};
template <Scalar T>
inline constexpr T kOne = T{1.0};

inline SweepCase sweep_case(Side side, Uplo uplo, Op transa) {
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans;
  return side == Side::Right ? kRight : notrans ? (upper ? kLUN : kLLN) : (upper ? kLUT : kLLT);
}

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

/// Calls f(start, size) for the chunks of `size` of width `f` (0: one chunk of all).
template <class F>
void for_chunks(Int size, Int f, F&& fn) {
  for (Int j = 0; j < size;) {
    const Int len = f > 0 ? std::min(f, size - j) : size - j;
    fn(j, len);
    j += len;
  }
}

/// The levels of the real sweep: the table above, three levels, nothing after a block.
struct RealLevels {
  static Blocks blocks(int level, SweepCase sc) { return kSolveBlocks[level][sc]; }
  static int last_level(Side) { return 2; }
  static void finish(Side, Int, Int, double*, Int) {}
};

/// One level of the sweep on the m x n block at b with the diagonal block at a. `p` gives the
/// multiply `gemm`, the levels `blocks(level, case)` and `last_level(side)`, the `leaf` solver
/// and `finish(side, rows, cols, block, ldb)`, run on each solved block after its update.
template <class P, Scalar T>
void solve_level(const P& p, int level, Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, const T* a,
                 Int lda, T* b, Int ldb) {
  if (n <= 0 || m <= 0) return;
  const bool notrans = transa == Op::NoTrans;
  const SweepCase sc = sweep_case(side, uplo, transa);
  const Blocks blk = p.blocks(level, sc);
  const bool forward = solve_forward(side, uplo, transa);
  const Op ta = notrans ? Op::NoTrans : transa;
  const T m1 = kMinusOne<T>, one = kOne<T>;
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  const auto next = [&](Int mb, Int nb, const T* ad, T* bd) {
    if (level < p.last_level(side)) {
      solve_level(p, level + 1, side, uplo, transa, diag, mb, nb, ad, lda, bd, ldb);
    } else {
      p.leaf(sc, side, uplo, transa, diag, mb, nb, ad, lda, bd, ldb);
    }
  };
  if (side == Side::Left) {
    for_blocks(m, blk.k, forward, [&](Int i, Int mb) {
      for_chunks(n, blk.f, [&](Int j, Int nb) {
        next(mb, nb, A(i, i), B(i, j));
        const Int below = m - i - mb;
        switch (sc) {
          case kLUN:
            if (i > 0)
              p.gemm(Op::NoTrans, Op::NoTrans, i, nb, mb, m1, A(0, i), lda, B(i, j), ldb, one, B(0, j), ldb);
            break;
          case kLLN:
            if (below > 0)
              p.gemm(Op::NoTrans, Op::NoTrans, below, nb, mb, m1, A(i + mb, i), lda, B(i, j), ldb, one,
                     B(i + mb, j), ldb);
            break;
          case kLUT:
            if (below > 0)
              p.gemm(ta, Op::NoTrans, below, nb, mb, m1, A(i, i + mb), lda, B(i, j), ldb, one, B(i + mb, j),
                     ldb);
            break;
          default:
            if (i > 0) p.gemm(ta, Op::NoTrans, i, nb, mb, m1, A(i, 0), lda, B(i, j), ldb, one, B(0, j), ldb);
            break;
        }
        p.finish(side, mb, nb, B(i, j), ldb);
      });
    });
  } else {
    for_blocks(n, blk.k, forward, [&](Int j, Int nb) {
      for_chunks(m, blk.f, [&](Int i, Int mb) {
        next(mb, nb, A(j, j), B(i, j));
        const Int after = n - j - nb;
        if (forward) {
          if (after > 0)
            p.gemm(Op::NoTrans, ta, mb, after, nb, m1, B(i, j), ldb, notrans ? A(j, j + nb) : A(j + nb, j),
                   lda, one, B(i, j + nb), ldb);
        } else if (j > 0) {
          p.gemm(Op::NoTrans, ta, mb, j, nb, m1, B(i, j), ldb, notrans ? A(j, 0) : A(0, j), lda, one, B(i, 0),
                 ldb);
        }
        p.finish(side, mb, nb, B(i, j), ldb);
      });
    });
  }
}

/// The shape of one left case of CPU type 1: blocks of `block` rows, solved `step` rows at a
/// time, over chunks of `chunk` columns (0: all at once).
struct LeftShape {
  Int block, step, chunk;
};

/// The left case driver of CPU type 1 on a B already scaled by alpha. `p` gives `gemm`, the
/// case's `shape(case)` and `kernel(case, transa, diag, rows, cols, a, lda, b, ldb)`, which solves
/// a diagonal block of at most `step` rows, and may give `step(case, diag, rows, cols, a, lda, b,
/// ldb)`, which then solves each block in place of the steps above.
template <class P, Scalar T>
void left_steps(const P& p, LeftCase lc, Op transa, Diag diag, Int m, Int n, const T* a, Int lda, T* b,
                Int ldb) {
  if (m < 1 || n < 1) return;
  const bool notrans = lc == LeftCase::UN || lc == LeftCase::LN;
  const bool from_bottom = lc == LeftCase::UN || lc == LeftCase::LT;
  const LeftShape sh = p.shape(lc);
  const Op ta = notrans ? Op::NoTrans : transa;
  const T m1 = kMinusOne<T>, one = kOne<T>;
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  const auto kernel = [&](Int rows, Int cols, const T* ad, T* bd) {
    p.kernel(lc, transa, diag, rows, cols, ad, lda, bd, ldb);
  };
  // The block of rows [i, i + mb) of columns [j, j + nc): the lead step, its update of the rest
  // of the block, and the same on the rest; a policy with a named step of its own runs that.
  const auto block = [&](Int i, Int mb, Int j, Int nc) {
    if constexpr (requires { p.step(lc, diag, mb, nc, a, lda, b, ldb); }) {
      p.step(lc, diag, mb, nc, A(i, i), lda, b + i + j * ldb, ldb);
      return;
    }
    while (mb > sh.step) {
      if (from_bottom) {
        const Int r = i + mb - sh.step;
        kernel(sh.step, nc, A(r, r), b + r + j * ldb);
        const T* x = notrans ? A(i, r) : A(r, i);
        p.gemm(ta, Op::NoTrans, mb - sh.step, nc, sh.step, m1, x, lda, b + r + j * ldb, ldb, one,
               b + i + j * ldb, ldb);
      } else {
        kernel(sh.step, nc, A(i, i), b + i + j * ldb);
        const T* x = notrans ? A(i + sh.step, i) : A(i, i + sh.step);
        p.gemm(ta, Op::NoTrans, mb - sh.step, nc, sh.step, m1, x, lda, b + i + j * ldb, ldb, one,
               b + i + sh.step + j * ldb, ldb);
        i += sh.step;
      }
      mb -= sh.step;
    }
    kernel(mb, nc, A(i, i), b + i + j * ldb);
  };
  for_chunks(n, sh.chunk, [&](Int j, Int nc) {
    for_blocks(m, sh.block, !from_bottom, [&](Int i, Int mb) {
      block(i, mb, j, nc);
      const Int below = m - i - mb;
      if (from_bottom) {
        if (i > 0)
          p.gemm(ta, Op::NoTrans, i, nc, mb, m1, notrans ? A(0, i) : A(i, 0), lda, b + i + j * ldb, ldb, one,
                 b + j * ldb, ldb);
      } else if (below > 0) {
        p.gemm(ta, Op::NoTrans, below, nc, mb, m1, notrans ? A(i + mb, i) : A(i, i + mb), lda,
               b + i + j * ldb, ldb, one, b + i + mb + j * ldb, ldb);
      }
    });
  });
}

/// The entry steps of the real solve: nothing for n = 0; alpha = 0 stores zeros without reading
/// A; alpha other than 1 (NaN included) scales B once. Then `body` solves alpha*B in place.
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
