// The blocked sweep of the triangular multiply of CPU types 0 and 1, real and complex: levels of
// one table-driven scheme (three for the real multiply, two for the complex one).
//
// Each level walks the free dimension in blocks of FB and, inside, the triangular dimension in
// blocks of SB in the case's direction; it hands the product with each diagonal block to the next
// level (the kernels after the third) and adds the product with the rest of the block row or
// column of A with one multiply of the caller's alpha and beta 1. The rows or columns that an
// update reads lie where the sweep has yet to go, so they still hold their values from entry.
#pragma once

#include <algorithm>

#include "blas/kernels/common/trmm/left.h"
#include "blas/kernels/common/trsm/sweep.h"
#include "core/types.h"

namespace qel::trmm {

/// The eight cases, left ones first in the order of `LeftCase`.
enum MultiplyCase { kLUN, kLLN, kLUT, kLLT, kRUN, kRLN, kRUT, kRLT };

struct Blocks {
  Int fb, sb;
};
/// FB x SB by level (0 outermost) and case.
inline constexpr Blocks kMultiplyBlocks[3][8] = {
    {{2048, 256}, {2048, 256}, {1024, 256}, {1024, 512}, {1024, 128}, {1024, 128}, {1024, 128}, {1024, 128}},
    {{512, 128}, {512, 128}, {512, 128}, {512, 64}, {128, 64}, {128, 64}, {128, 64}, {128, 64}},
    {{128, 128}, {128, 128}, {128, 64}, {32, 64}, {32, 8}, {32, 8}, {32, 16}, {32, 16}},
};

inline MultiplyCase multiply_case(Side side, Uplo uplo, Op transa) {
  const int c =
      (uplo == Uplo::Upper ? 0 : 1) + (transa == Op::NoTrans ? 0 : 2) + (side == Side::Left ? 0 : 4);
  return static_cast<MultiplyCase>(c);
}

/// The levels of the real sweep: the table above, three levels.
struct RealLevels {
  static Blocks blocks(int level, Side side, Uplo uplo, Op transa) {
    return kMultiplyBlocks[level][multiply_case(side, uplo, transa)];
  }
  static constexpr int kLastLevel = 2;
};

/// One level on the m x n block at b with its diagonal block at a. `P` gives `gemm`, the levels
/// `blocks(level, side, uplo, transa)` and `kLastLevel`, and the diagonal-block `leaf`.
template <class P, Scalar T>
void multiply_level(int level, Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, T alpha, const T* a,
                    Int lda, T* b, Int ldb) {
  if (n <= 0 || m <= 0) return;
  const Blocks blk = P::blocks(level, side, uplo, transa);
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans;
  const bool left = side == Side::Left;
  const bool forward = left ? upper == notrans : upper != notrans;
  const Op ta = notrans ? Op::NoTrans : transa;
  const T one = trsm::kOne<T>;
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  const auto next = [&](Int mb, Int nb, const T* ad, T* bd) {
    if (level < P::kLastLevel) {
      multiply_level<P>(level + 1, side, uplo, transa, diag, mb, nb, alpha, ad, lda, bd, ldb);
    } else {
      P::leaf(side, uplo, transa, diag, mb, nb, alpha, ad, lda, bd, ldb);
    }
  };
  const Int free = left ? n : m, tri = left ? m : n;
  for (Int f0 = 0; f0 < free; f0 += blk.fb) {
    const Int fl = std::min(blk.fb, free - f0);
    trsm::for_blocks(tri, blk.sb, forward, [&](Int t, Int tb) {
      const Int after = tri - t - tb;
      if (left) {
        const Int c = f0, nb = fl;
        next(tb, nb, A(t, t), B(t, c));
        // Rows after the block (L U N, L L T) or before it (L L N, L U T).
        if (forward) {
          if (after > 0)
            P::gemm(ta, Op::NoTrans, tb, nb, after, alpha, notrans ? A(t, t + tb) : A(t + tb, t), lda,
                    B(t + tb, c), ldb, one, B(t, c), ldb);
        } else if (t > 0) {
          P::gemm(ta, Op::NoTrans, tb, nb, t, alpha, notrans ? A(t, 0) : A(0, t), lda, B(0, c), ldb, one,
                  B(t, c), ldb);
        }
      } else {
        const Int r = f0, mb = fl;
        next(mb, tb, A(t, t), B(r, t));
        // Columns after the block (R L N, R U T) or before it (R U N, R L T).
        if (forward) {
          if (after > 0)
            P::gemm(Op::NoTrans, ta, mb, tb, after, alpha, B(r, t + tb), ldb,
                    notrans ? A(t + tb, t) : A(t, t + tb), lda, one, B(r, t), ldb);
        } else if (t > 0) {
          P::gemm(Op::NoTrans, ta, mb, tb, t, alpha, B(r, 0), ldb, notrans ? A(0, t) : A(t, 0), lda, one,
                  B(r, t), ldb);
        }
      }
    });
  }
}

/// The entry: nothing for n = 0; alpha = 0 stores zeros without reading A; then the sweep.
template <class P>
void multiply_entry(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                    Int lda, double* b, Int ldb) {
  if (n == 0) return;
  if (alpha == 0.0) {
    for (Int j = 0; j < n && m >= 1; ++j) trxm::column_zero(m, b + j * ldb);
    return;
  }
  multiply_level<P>(0, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

/// The complex entry at `level`: nothing for n = 0; alpha = 0 (a NaN part is not 0) stores
/// zeros without reading A or B; then the sweep from that level.
template <class P>
void multiply_entry(int level, Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n == 0) return;
  if (is_zero(alpha)) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) b[i + j * ldb] = zcomplex{0.0, 0.0};
    return;
  }
  multiply_level<P>(level, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel::trmm
