// The beta passes of the complex Hermitian and symmetric level-3 operations: the whole of C, or
// its stored triangle column by column (rows 0..j of column j upper, j..n-1 lower).
//
// A complex product x*beta is (xr*br - xi*bi, xr*bi + xi*br), formed from the duplicated real
// and imaginary parts of x and one add-subtract; the Sse2 lanes give the same bits as the Sse3
// ones. A zero beta (both parts equal to 0.0; a NaN part is not zero) stores zeros without
// reading C, so NaNs and infinities there disappear.
#pragma once

#include <emmintrin.h>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::zsym {

/// x*beta, beta held as (br, bi) in `b` and as (bi, br) in `bs`.
template <class Lanes>
[[gnu::always_inline]] inline __m128d mul(const zcomplex& x, __m128d b, __m128d bs) {
  const __m128d re = Lanes::splat(&x.re), im = Lanes::splat(&x.im);
  return Lanes::addsub(_mm_mul_pd(re, b), _mm_mul_pd(im, bs));
}

/// x := x*beta in place.
template <class Lanes>
[[gnu::always_inline]] inline void scale_one(zcomplex& x, __m128d b, __m128d bs) {
  _mm_storeu_pd(&x.re, mul<Lanes>(x, b, bs));
}

/// An uninitialised square of N elements in the caller's frame: zcomplex's own member
/// initialisers would otherwise clear all of it on every call. Every element a routine reads is
/// first written by it.
template <Int N>
struct RawSquare {
  alignas(16) unsigned char bytes[N * sizeof(zcomplex)];
  zcomplex* data() { return reinterpret_cast<zcomplex*>(bytes); }
};

/// C := beta*C on the m x n block: nothing for beta = (1, 0), zeros for beta = (0, 0). Columns in
/// order; rows in groups of four, then pairs, then the last one.
template <class Lanes>
void scale_block(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  if (m < 1 || n < 1 || is_one(beta)) return;
  const bool zero = is_zero(beta);
  const __m128d b = _mm_set_pd(beta.im, beta.re), bs = _mm_set_pd(beta.re, beta.im);
  for (Int j = 0; j < n; ++j) {
    zcomplex* col = c + j * ldc;
    if (zero) {
      for (Int i = 0; i < m; ++i) col[i] = zcomplex{0.0, 0.0};
      continue;
    }
    Int i = 0;
    for (; i + 4 <= m; i += 4) {
      const __m128d x0 = mul<Lanes>(col[i], b, bs), x1 = mul<Lanes>(col[i + 1], b, bs);
      const __m128d x2 = mul<Lanes>(col[i + 2], b, bs), x3 = mul<Lanes>(col[i + 3], b, bs);
      _mm_storeu_pd(&col[i].re, x0);
      _mm_storeu_pd(&col[i + 1].re, x1);
      _mm_storeu_pd(&col[i + 2].re, x2);
      _mm_storeu_pd(&col[i + 3].re, x3);
    }
    for (; i < m; ++i) scale_one<Lanes>(col[i], b, bs);
  }
}

/// How a Hermitian triangle's off-diagonal elements take the real beta: each part multiplied by
/// beta, or the full complex product with (beta, 0) (an infinite part then gives a NaN in the
/// other).
enum class RealBeta { parts, product };

/// The stored triangle of a Hermitian C := beta*C: zeros for beta = 0; otherwise off-diagonal
/// elements times beta and each diagonal element (beta*re, 0). Runs for beta = 1 too.
template <class Lanes, RealBeta How>
void scale_hermitian(Uplo uplo, Int n, double beta, zcomplex* c, Int ldc) {
  const bool upper = uplo == Uplo::Upper;
  const __m128d b = _mm_set_pd(0.0, beta), bs = _mm_set_pd(beta, 0.0), bb = _mm_set1_pd(beta);
  for (Int j = 0; j < n; ++j) {
    zcomplex* col = c + j * ldc;
    const Int lo = upper ? 0 : j + 1, hi = upper ? j : n;
    if (beta == 0.0) {
      for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) col[i] = zcomplex{0.0, 0.0};
      continue;
    }
    if (!upper) col[j] = zcomplex{beta * col[j].re, 0.0};
    for (Int i = lo; i < hi; ++i) {
      if constexpr (How == RealBeta::parts) {
        _mm_storeu_pd(&col[i].re, _mm_mul_pd(_mm_loadu_pd(&col[i].re), bb));
      } else {
        scale_one<Lanes>(col[i], b, bs);
      }
    }
    if (upper) col[j] = zcomplex{beta * col[j].re, 0.0};
  }
}

/// The stored triangle of a symmetric C := beta*C: zeros for beta = (0, 0), else every element
/// times beta as a complex number, beta = (1, 0) included.
template <class Lanes>
void scale_symmetric(Uplo uplo, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  const bool upper = uplo == Uplo::Upper, zero = is_zero(beta);
  const __m128d b = _mm_set_pd(beta.im, beta.re), bs = _mm_set_pd(beta.re, beta.im);
  for (Int j = 0; j < n; ++j) {
    zcomplex* col = c + j * ldc;
    const Int lo = upper ? 0 : j, hi = upper ? j + 1 : n;
    for (Int i = lo; i < hi; ++i) {
      if (zero) {
        col[i] = zcomplex{0.0, 0.0};
      } else {
        scale_one<Lanes>(col[i], b, bs);
      }
    }
  }
}

}  // namespace qel::zsym
