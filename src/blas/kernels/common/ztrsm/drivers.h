// The pieces of the complex triangular solve drivers of CPU types 0 and 1: the block passes on
// B, the sweep policy of the blocked substitution with 32-wide diagonal blocks, in which alpha
// multiplies each solved block after it has served for its update, and the shapes of the left
// cases of CPU type 1.
#pragma once

#include "blas/kernels/common/trsm/sweep.h"
#include "blas/kernels/common/trxm/zarith.h"
#include "core/types.h"

namespace qel::ztrsm {

/// B := 0 on the m x n block, B not read.
inline void zero_block(Int m, Int n, zcomplex* b, Int ldb) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) b[i + j * ldb] = zcomplex{0.0, 0.0};
}

/// B := alpha*B on the m x n block: re = br*ar - bi*ai, im = br*ai + bi*ar, in the arithmetic
/// of the CPU type (`A`, trxm/zarith.h).
template <class A>
void scale_block(Int m, Int n, zcomplex alpha, zcomplex* b, Int ldb) {
  const typename A::V al = A::make(alpha);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) A::store(b + i + j * ldb, A::mul(A::load(b + i + j * ldb), al));
}

/// The shape of each left case of CPU type 1: 32-row blocks over 512-column chunks without
/// transpose, 64-row blocks over all columns with, solved 16 rows at a time.
inline trsm::LeftShape sse3_left_shape(trsm::LeftCase lc) {
  const bool notrans = lc == trsm::LeftCase::UN || lc == trsm::LeftCase::LN;
  return notrans ? trsm::LeftShape{32, 16, 512} : trsm::LeftShape{64, 16, 0};
}

/// The one-level sweep of 32-wide blocks over the whole free dimension, with the multiply
/// `Gemm`, the diagonal-block solvers of `Solvers` (by sweep case) and the arithmetic `A`;
/// alpha scales each block once its update is done.
template <auto& Gemm, class Solvers, class A>
struct BlockSweep {
  static constexpr auto& gemm = Gemm;
  zcomplex alpha;
  static trsm::Blocks blocks(int, trsm::SweepCase) { return {32, 0}; }
  static int last_level(Side) { return 0; }
  static void leaf(trsm::SweepCase sc, Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb,
                   const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
    Solvers::solve(sc, side, uplo, transa, diag, mb, nb, a, lda, b, ldb);
  }
  void finish(Side, Int rows, Int cols, zcomplex* b, Int ldb) const {
    scale_block<A>(rows, cols, alpha, b, ldb);
  }
};

}  // namespace qel::ztrsm
