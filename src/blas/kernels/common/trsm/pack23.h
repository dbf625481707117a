// The packed-triangle stream of the solve of CPU types 2 and 3: a small diagonal block of A in the
// order in which the block kernels use it.
//
// The stream describes the effective triangle T (op(A) on the left, op(A) transposed on the right),
// solved in ascending index order when T is lower and descending when it is upper; position p is
// the index solved p-th. Positions go in blocks of four; block t holds, for each earlier position
// q, the four coefficients c(4t+i, q) (the multiplier of the value solved at q in the equation of
// position 4t+i), then its ten-unit triangle d(4t), c(4t+1,4t), c(4t+2,4t), c(4t+3,4t), d(4t+1),
// c(4t+2,4t+1), c(4t+3,4t+1), d(4t+2), c(4t+3,4t+2), d(4t+3). Every value fills a 16-byte unit
// twice; d is 1.0 divided by the diagonal element (1.0 for a unit diagonal, which is not read);
// every entry of a position past n (the short last block of a right-side triangle) is 0.0.
// Coefficients are copied bit for bit.
#pragma once

#include <emmintrin.h>

#include "core/types.h"

namespace qel::trsm {

/// Units of the stream of a triangle of order n: M(M+1)/2 with M = n rounded up to 4.
constexpr Int packed_units(Int n) {
  const Int up = (n + 3) / 4 * 4;
  return up * (up + 1) / 2;
}

/// One reading pattern: T(i, k) is A(i, k) (TIsA) or A(k, i); positions ascend (T lower) or
/// descend (T upper).
template <bool TIsA, bool Ascending>
void pack_triangle(bool unit, Int n, const double* a, Int lda, double* out) {
  const auto s = [&](Int p) { return Ascending ? p : n - 1 - p; };
  const auto t_at = [&](Int i, Int k) { return TIsA ? a[i + k * lda] : a[k + i * lda]; };
  const auto coef = [&](Int p, Int q) { return p < n && q < n ? t_at(s(p), s(q)) : 0.0; };
  const auto diag = [&](Int p) { return p >= n ? 0.0 : unit ? 1.0 : 1.0 / t_at(s(p), s(p)); };
  const auto put = [&](double v) {
    _mm_storeu_pd(out, _mm_set1_pd(v));
    out += 2;
  };
  const Int blocks = (n + 3) / 4;
  for (Int t = 0; t < blocks; ++t) {
    const Int p = 4 * t;
    for (Int q = 0; q < p; ++q) {
      put(coef(p, q));
      put(coef(p + 1, q));
      put(coef(p + 2, q));
      put(coef(p + 3, q));
    }
    put(diag(p));
    put(coef(p + 1, p));
    put(coef(p + 2, p));
    put(coef(p + 3, p));
    put(diag(p + 1));
    put(coef(p + 2, p + 1));
    put(coef(p + 3, p + 1));
    put(diag(p + 2));
    put(coef(p + 3, p + 2));
    put(diag(p + 3));
  }
}

/// The packing of every case: picks the reading pattern from side, uplo and transa.
inline void pack_diag(Side side, Uplo uplo, Op transa, Diag diag, Int n, const double* a, Int lda,
                      double* packed) {
  if (n < 1) return;
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans, unit = diag == Diag::Unit;
  // Left: T = op(A), lower when upper != notrans. Right: T = op(A)', lower when upper == notrans.
  const bool left = side == Side::Left;
  const bool t_is_a = left ? notrans : !notrans;
  const bool ascending = left ? upper != notrans : upper == notrans;
  if (t_is_a) {
    if (ascending) {
      pack_triangle<true, true>(unit, n, a, lda, packed);
    } else {
      pack_triangle<true, false>(unit, n, a, lda, packed);
    }
  } else if (ascending) {
    pack_triangle<false, true>(unit, n, a, lda, packed);
  } else {
    pack_triangle<false, false>(unit, n, a, lda, packed);
  }
}

}  // namespace qel::trsm
