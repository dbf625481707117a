// The single-thread rank-k updates of CPU types 2 and 3, zherk and zsyrk in one template.
//
// The driver cuts the triangle five ways (four diagonal blocks of 4*floor(n/20), the rest last)
// with a panel before each block but the first; the split routine cuts each of those blocks into
// blocks of 96, again with a panel before each but the first. The diagonal blocks go to the
// blocked update, which applies beta to them; the panels go to the multiply with the caller's
// beta, so every element is scaled once. Orders below 20 (driver) or up to 96 (split) go whole
// to the next level.
#pragma once

#include "core/types.h"

namespace qel::zsym {

/// P gives `Real` (alpha and beta, double for zherk and zcomplex for zsyrk), `herm`, `gemm` and
/// `blk` (the blocked update) of the CPU type.
template <class P>
struct Cut {
  using Real = typename P::Real;

  static zcomplex widen(Real x) {
    if constexpr (P::herm) {
      return zcomplex{x, 0.0};
    } else {
      return x;
    }
  }

  /// Diagonal blocks of width w (the last takes the rest: n - (parts-1)*w) and, before block i,
  /// the panel between it and the blocks before; `diag(offset, order)` runs each block.
  template <class Diag>
  static void walk(bool upper, Op trans, Int n, Int k, Real alpha, const zcomplex* a, Int lda, Real beta,
                   zcomplex* c, Int ldc, Int w, Int parts, const Diag& diag) {
    const bool notrans = trans == Op::NoTrans;
    constexpr Op X = P::herm ? Op::ConjTrans : Op::Trans;
    const Op ta = notrans ? Op::NoTrans : X, tb = notrans ? X : Op::NoTrans;
    const zcomplex al = widen(alpha), be = widen(beta);
    const auto A = [&](Int j) { return notrans ? a + j : a + j * lda; };
    for (Int i = 0; i < parts; ++i) {
      const Int start = i * w, width = i + 1 < parts ? w : n - start;
      if (i > 0) {
        if (upper) {
          P::gemm(ta, tb, start, width, k, al, A(0), lda, A(start), lda, be, c + start * ldc, ldc);
        } else {
          P::gemm(ta, tb, width, start, k, al, A(start), lda, A(0), lda, be, c + start, ldc);
        }
      }
      diag(start, width);
    }
  }

  /// The second level: blocks of 96, the last one taking the rest.
  static void split(Uplo uplo, Op trans, Int n, Int k, Real alpha, const zcomplex* a, Int lda, Real beta,
                    zcomplex* c, Int ldc) {
    if (n <= 96) return P::blk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    const Int parts = (n + 95) / 96;
    const bool notrans = trans == Op::NoTrans;
    walk(uplo == Uplo::Upper, trans, n, k, alpha, a, lda, beta, c, ldc, 96, parts, [&](Int s, Int order) {
      P::blk(uplo, trans, order, k, alpha, notrans ? a + s : a + s * lda, lda, beta, c + s + s * ldc, ldc);
    });
  }

  /// The first level: five ways from order 20 on.
  static void driver(Uplo uplo, Op trans, Int n, Int k, Real alpha, const zcomplex* a, Int lda, Real beta,
                     zcomplex* c, Int ldc) {
    if (n < 20) return split(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    const bool notrans = trans == Op::NoTrans;
    walk(uplo == Uplo::Upper, trans, n, k, alpha, a, lda, beta, c, ldc, n / 5 / 4 * 4, 5,
         [&](Int s, Int order) {
           split(uplo, trans, order, k, alpha, notrans ? a + s : a + s * lda, lda, beta, c + s + s * ldc,
                 ldc);
         });
  }

  /// The front: the blocked update alone for k = 0 (beta only), nothing for k < 0.
  static void front(Uplo uplo, Op trans, Int n, Int k, Real alpha, const zcomplex* a, Int lda, Real beta,
                    zcomplex* c, Int ldc) {
    if (k == 0) return P::blk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    if (k < 0) return;
    driver(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
  }
};

}  // namespace qel::zsym
