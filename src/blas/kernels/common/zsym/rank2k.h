// The single-thread rank-2k updates zher2k and zsyr2k, one template for both and every CPU type.
//
// After the beta pass of the stored triangle, each diagonal block of 64 is formed by one
// multiply into a square on the stack (the alpha product alone) and added to C together with
// its (conjugate) transpose; the panel beside the block takes both products in place with beta
// one, the second with conj(alpha) (zher2k) or alpha (zsyr2k).
#pragma once

#include <algorithm>

#include "blas/kernels/common/zsym/scale.h"
#include "core/types.h"

namespace qel::zsym {

inline constexpr Int kRank2kBlock = 64;

/// Herm: zher2k (beta a double) or zsyr2k (beta complex). How: the Hermitian beta pass's
/// off-diagonal rule; Neg: how conj(alpha) is formed.
template <class Lanes, bool Herm, RealBeta How, Conj Neg, auto& Gemm, class Beta>
void rank_2k(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* b,
             Int ldb, Beta beta, zcomplex* c, Int ldc) {
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans;
  if (n <= 0) return;
  bool beta_one;
  if constexpr (Herm) {
    beta_one = beta == 1.0;
  } else {
    beta_one = is_one(beta);
  }
  if ((is_zero(alpha) || k == 0) && beta_one) return;
  if constexpr (Herm) {
    scale_hermitian<Lanes, How>(uplo, n, beta, c, ldc);
  } else {
    scale_symmetric<Lanes>(uplo, n, beta, c, ldc);
  }
  if (is_zero(alpha)) return;
  constexpr Op X = Herm ? Op::ConjTrans : Op::Trans;
  const Op ta = notrans ? Op::NoTrans : X, tb = notrans ? X : Op::NoTrans;
  const zcomplex alpha2 = Herm ? mirror<Neg>(alpha) : alpha;
  constexpr zcomplex zero{0.0, 0.0}, one{1.0, 0.0};
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  const auto pb = [&](Int j) { return notrans ? b + j : b + j * ldb; };
  constexpr Int ldw = kRank2kBlock;
  // Raw storage: the multiply with beta zero writes the square before it is read.
  RawSquare<kRank2kBlock * kRank2kBlock> square;
  zcomplex* const w = square.data();
  for (Int j = 0; j < n; j += kRank2kBlock) {
    const Int nb = std::min(kRank2kBlock, n - j), next = j + nb, rest = std::max<Int>(0, n - next);
    Gemm(ta, tb, nb, nb, k, alpha, pa(j), lda, pb(j), ldb, zero, w, ldw);
    for (Int i = 0; i < nb; ++i) {
      zcomplex* col = c + j + (j + i) * ldc;
      const auto add = [&](Int r) {
        if constexpr (Herm) {
          if (r == i) {
            col[r].re = (col[r].re + w[i + i * ldw].re) + w[i + i * ldw].re;
            return;
          }
          col[r] = (col[r] + w[r + i * ldw]) + conj(w[i + r * ldw]);
        } else {
          col[r] = (col[r] + w[r + i * ldw]) + w[i + r * ldw];
        }
      };
      if (upper) {
        for (Int r = 0; r <= i; ++r) add(r);
      } else {
        for (Int r = i; r < nb; ++r) add(r);
      }
    }
    if (rest == 0) continue;  // the multiply would do nothing; no address past C is formed
    if (upper) {
      Gemm(ta, tb, nb, rest, k, alpha, pa(j), lda, pb(next), ldb, one, c + j + next * ldc, ldc);
      Gemm(ta, tb, nb, rest, k, alpha2, pb(j), ldb, pa(next), lda, one, c + j + next * ldc, ldc);
    } else {
      Gemm(ta, tb, rest, nb, k, alpha, pa(next), lda, pb(j), ldb, one, c + next + j * ldc, ldc);
      Gemm(ta, tb, rest, nb, k, alpha2, pb(next), ldb, pa(j), lda, one, c + next + j * ldc, ldc);
    }
  }
}

}  // namespace qel::zsym
