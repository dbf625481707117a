// The levels of the complex triangular multiply of CPU types 0 and 1: the driver's level and the
// blocked diagonal routine's level of the multiply sweep (trmm/sweep.h), as one table by case.
#pragma once

#include "blas/kernels/common/trmm/sweep.h"
#include "core/types.h"

namespace qel::ztrmm {

/// W x NB (free-dimension slab, triangle block) by level and case, the cases in the order
/// L U N, L L N, L U C, L L C, L U T, L L T, then the same on the right.
inline constexpr trmm::Blocks kMultiplyBlocks[2][12] = {
    {{512, 128},
     {512, 128},
     {1024, 128},
     {1024, 128},
     {1024, 128},
     {512, 128},
     {1024, 128},
     {1024, 128},
     {1024, 64},
     {1024, 128},
     {1024, 64},
     {1024, 128}},
    {{256, 32},
     {256, 32},
     {512, 32},
     {1024, 32},
     {256, 64},
     {256, 32},
     {256, 32},
     {256, 32},
     {512, 32},
     {256, 32},
     {512, 32},
     {256, 32}},
};

inline int multiply_case(Side side, Uplo uplo, Op transa) {
  const int t = transa == Op::NoTrans ? 0 : transa == Op::ConjTrans ? 1 : 2;
  return (side == Side::Left ? 0 : 6) + 2 * t + (uplo == Uplo::Upper ? 0 : 1);
}

/// The two levels over the multiply `Gemm`, the last one ending in the kernels of `K`
/// (`K::kernel(side, transa)` gives the kernel of a side and form).
template <auto& Gemm, class K>
struct Levels {
  static constexpr auto& gemm = Gemm;
  static constexpr int kLastLevel = 1;
  static trmm::Blocks blocks(int level, Side side, Uplo uplo, Op transa) {
    return kMultiplyBlocks[level][multiply_case(side, uplo, transa)];
  }
  static void leaf(Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb, zcomplex alpha,
                   const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
    K::kernel(side, transa)(mb, nb, alpha, a, lda, b, ldb, uplo == Uplo::Upper, diag == Diag::NonUnit);
  }
};

}  // namespace qel::ztrmm
