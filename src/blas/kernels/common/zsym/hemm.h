// The single-thread Hermitian multiply: C := alpha*A*B + beta*C (left) or alpha*B*A + beta*C
// (right), A Hermitian in its `uplo` triangle.
//
// After the beta pass, A is walked in diagonal blocks of 128. Each diagonal block is expanded
// into a dense square on the stack (the named triangle, its conjugate mirrored, the real part of
// the diagonal) for one product; the stored coupling block between it and the part before it is
// used twice, as stored and conjugate-transposed. Every product goes to the CPU type's multiply
// with beta one, so the contributions to an element of C arrive in the block order.
#pragma once

#include <algorithm>

#include "blas/kernels/common/zsym/scale.h"
#include "core/types.h"

namespace qel::zsym {

inline constexpr Int kHemmBlock = 128;

/// How a mirrored element is conjugated: the sign bit of its imaginary part flipped, or its
/// imaginary part computed as 0.0 - im (so +0.0 stays +0.0).
enum class Conj { flip, subtract };

template <Conj How>
inline zcomplex mirror(zcomplex z) {
  if constexpr (How == Conj::flip) {
    return conj(z);
  } else {
    return {z.re, 0.0 - z.im};
  }
}

template <class Lanes, Conj How, auto& Gemm>
void hemm(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* b,
          Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  if (m == 0 || n == 0) return;
  if (is_zero(alpha) && is_one(beta)) return;
  const bool left = side == Side::Left, upper = uplo == Uplo::Upper;
  scale_block<Lanes>(m, n, beta, c, ldc);
  constexpr Int ldw = kHemmBlock;
  // Raw storage: every element a product reads is written by the expansion first.
  RawSquare<kHemmBlock * kHemmBlock> square;
  zcomplex* const w = square.data();
  const zcomplex one{1.0, 0.0};
  const auto A = [&](Int i, Int j) { return a + i + j * lda; };
  const auto B = [&](Int i, Int j) { return b + i + j * ldb; };
  const auto C = [&](Int i, Int j) { return c + i + j * ldc; };
  const Int order = left ? m : n;
  for (Int p = 0; p < order; p += kHemmBlock) {
    const Int bs = std::min(kHemmBlock, order - p);
    for (Int s = 0; s < bs; ++s) {
      for (Int r = 0; r < s; ++r) {
        // Upper: A(r, s) is stored; lower: A(s, r) is, and W(r, s) is its conjugate.
        const zcomplex x = upper ? *A(p + r, p + s) : *A(p + s, p + r);
        w[r + s * ldw] = upper ? x : mirror<How>(x);
        w[s + r * ldw] = upper ? mirror<How>(x) : x;
      }
      w[s + s * ldw] = zcomplex{A(p + s, p + s)->re, 0.0};
    }
    if (left) {
      Gemm(Op::NoTrans, Op::NoTrans, bs, n, bs, alpha, w, ldw, B(p, 0), ldb, one, C(p, 0), ldc);
    } else {
      Gemm(Op::NoTrans, Op::NoTrans, m, bs, bs, alpha, B(0, p), ldb, w, ldw, one, C(0, p), ldc);
    }
    if (p == 0) continue;
    if (left && upper) {
      Gemm(Op::NoTrans, Op::NoTrans, p, n, bs, alpha, A(0, p), lda, B(p, 0), ldb, one, C(0, 0), ldc);
      Gemm(Op::ConjTrans, Op::NoTrans, bs, n, p, alpha, A(0, p), lda, B(0, 0), ldb, one, C(p, 0), ldc);
    } else if (left) {
      Gemm(Op::NoTrans, Op::NoTrans, bs, n, p, alpha, A(p, 0), lda, B(0, 0), ldb, one, C(p, 0), ldc);
      Gemm(Op::ConjTrans, Op::NoTrans, p, n, bs, alpha, A(p, 0), lda, B(p, 0), ldb, one, C(0, 0), ldc);
    } else if (upper) {
      Gemm(Op::NoTrans, Op::NoTrans, m, bs, p, alpha, B(0, 0), ldb, A(0, p), lda, one, C(0, p), ldc);
      Gemm(Op::NoTrans, Op::ConjTrans, m, p, bs, alpha, B(0, p), ldb, A(0, p), lda, one, C(0, 0), ldc);
    } else {
      Gemm(Op::NoTrans, Op::NoTrans, m, p, bs, alpha, B(0, p), ldb, A(p, 0), lda, one, C(0, 0), ldc);
      Gemm(Op::NoTrans, Op::ConjTrans, m, bs, p, alpha, B(0, 0), ldb, A(p, 0), lda, one, C(0, p), ldc);
    }
  }
}

}  // namespace qel::zsym
