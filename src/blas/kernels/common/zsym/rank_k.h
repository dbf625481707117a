// The blocked single-thread rank-k updates: zherk (real alpha and beta) with its own loops on
// the diagonal blocks, and zsyrk, whose diagonal blocks are full products in a square on the
// stack. The rest of the triangle goes to the CPU type's multiply in panels beside the blocks.
#pragma once

#include <emmintrin.h>

#include <algorithm>

#include "blas/kernels/common/zsym/scale.h"
#include "core/types.h"

namespace qel::zsym {

/// s += x*conj(y), x = (xr, xi) in the lanes and y's parts duplicated in yr and yi: the sum gains
/// (xr*yr, xi*yr) and then (xi*yi, -xr*yi); for x = y the real part gains xr^2, then xi^2.
template <class Lanes>
[[gnu::always_inline]] inline __m128d dot_step(__m128d s, __m128d x, __m128d yr, __m128d yi) {
  const __m128d flip_high =
      _mm_castsi128_pd(_mm_set_epi64x(static_cast<long long>(0x8000000000000000ULL), 0));
  const __m128d xs = _mm_xor_pd(_mm_shuffle_pd(x, x, 1), flip_high);  // (xi, -xr)
  return _mm_add_pd(_mm_add_pd(s, _mm_mul_pd(x, yr)), _mm_mul_pd(xs, yi));
}

/// Rows i0 .. i0+R-1 of column j of a Hermitian diagonal block at offset j0, over the chunk
/// [l0, l0 + kc) of k: R independent sums in registers, each over l in increasing order. NoTrans
/// sums x*conj(y) with x = A(i,l) in the lanes and y = A(j,l) duplicated; the transposed form sums
/// A(l,j)*conj(A(l,i)), that is conj(A(l,i))*A(l,j). Each sum, times alpha, is added to C; a
/// diagonal element takes the real part alone and keeps an imaginary part of +0.0.
template <class Lanes, int R, bool NoTrans>
[[gnu::always_inline]] inline void herk_rows(Int i0, Int j, Int j0, Int l0, Int kc, __m128d al, double alpha,
                                             const zcomplex* a, Int lda, zcomplex* c, Int ldc) {
  __m128d t[R];
  for (int q = 0; q < R; ++q) t[q] = _mm_setzero_pd();
  if constexpr (NoTrans) {
    const zcomplex* col = a + j0 + l0 * lda;
    for (Int l = 0; l < kc; ++l, col += lda) {
      const __m128d yr = Lanes::splat(&col[j].re), yi = Lanes::splat(&col[j].im);
#pragma GCC unroll 4
      for (int q = 0; q < R; ++q) t[q] = dot_step<Lanes>(t[q], _mm_loadu_pd(&col[i0 + q].re), yr, yi);
    }
  } else {
    const zcomplex* x = a + l0 + (j0 + j) * lda;
    const zcomplex* y[R];
    for (int q = 0; q < R; ++q) y[q] = a + l0 + (j0 + i0 + q) * lda;
    for (Int l = 0; l < kc; ++l) {
      const __m128d xv = _mm_loadu_pd(&x[l].re);
#pragma GCC unroll 4
      for (int q = 0; q < R; ++q)
        t[q] = dot_step<Lanes>(t[q], xv, Lanes::splat(&y[q][l].re), Lanes::splat(&y[q][l].im));
    }
  }
  zcomplex* cc = c + j0 + (j0 + j) * ldc;
  for (int q = 0; q < R; ++q) {
    const Int i = i0 + q;
    if (i == j) {
      cc[i] = zcomplex{cc[i].re + alpha * _mm_cvtsd_f64(t[q]), 0.0};
    } else {
      _mm_storeu_pd(&cc[i].re, _mm_add_pd(_mm_loadu_pd(&cc[i].re), _mm_mul_pd(al, t[q])));
    }
  }
}

/// One chunk [l0, l0 + kc) of k on the Hermitian diagonal block of order bw at offset j0, every
/// element of the block's triangle once, four rows of a column at a time.
template <class Lanes, bool NoTrans>
void herk_chunk(bool upper, Int j0, Int bw, Int l0, Int kc, double alpha, const zcomplex* a, Int lda,
                zcomplex* c, Int ldc) {
  const __m128d al = _mm_set1_pd(alpha);
  for (Int j = 0; j < bw; ++j) {
    const Int lo = upper ? 0 : j, hi = upper ? j + 1 : bw;
    Int i = lo;
    for (; i + 4 <= hi; i += 4) herk_rows<Lanes, 4, NoTrans>(i, j, j0, l0, kc, al, alpha, a, lda, c, ldc);
    for (; i < hi; ++i) herk_rows<Lanes, 1, NoTrans>(i, j, j0, l0, kc, al, alpha, a, lda, c, ldc);
  }
}

/// The blocked Hermitian rank-k update of the `uplo` triangle: the beta pass, then diagonal
/// blocks of BW by the chunks of KC of k, each with its panel to the multiply.
template <class Lanes, Int BW, Int KC, auto& Gemm>
void herk_blocked(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda, double beta,
                  zcomplex* c, Int ldc) {
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans;
  if (n == 0) return;
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  // beta = 1 reaches here only with alpha != 0 and k >= 1, whose block loop clears the diagonal's
  // imaginary parts itself.
  if (beta != 1.0) scale_hermitian<Lanes, RealBeta::parts>(uplo, n, beta, c, ldc);
  if (alpha == 0.0 || k < 1) return;
  const zcomplex alpha_c{alpha, 0.0}, one{1.0, 0.0};
  const Op ta = notrans ? Op::NoTrans : Op::ConjTrans, tb = notrans ? Op::ConjTrans : Op::NoTrans;
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  for (Int j0 = 0; j0 < n; j0 += BW) {
    const Int bw = std::min(BW, n - j0), j1 = j0 + bw, r = n - j1;
    for (Int l0 = 0; l0 < k; l0 += KC) {
      const Int kc = std::min(KC, k - l0);
      if (notrans) {
        herk_chunk<Lanes, true>(upper, j0, bw, l0, kc, alpha, a, lda, c, ldc);
      } else {
        herk_chunk<Lanes, false>(upper, j0, bw, l0, kc, alpha, a, lda, c, ldc);
      }
    }
    if (r <= 0) continue;
    if (upper) {
      Gemm(ta, tb, BW, r, k, alpha_c, pa(j0), lda, pa(j1), lda, one, c + j0 + j1 * ldc, ldc);
    } else {
      Gemm(ta, tb, r, BW, k, alpha_c, pa(j1), lda, pa(j0), lda, one, c + j1 + j0 * ldc, ldc);
    }
  }
}

inline constexpr Int kSyrkSquare = 128;

/// The blocked symmetric rank-k update of the `uplo` triangle: the beta pass, then diagonal
/// blocks of 128 (NoTrans) or 32, each a full product into the square of which the lower
/// triangle is added, with its panel to the multiply.
template <class Lanes, auto& Gemm>
void syrk_blocked(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                  zcomplex beta, zcomplex* c, Int ldc) {
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans;
  if (n <= 0) return;
  if ((is_zero(alpha) || k == 0) && is_one(beta)) return;
  // NoTrans skips the pass for beta = 1; the transposed form multiplies by (1, 0) too.
  if (!notrans || !is_one(beta)) scale_symmetric<Lanes>(uplo, n, beta, c, ldc);
  if (is_zero(alpha)) return;
  constexpr zcomplex zero{0.0, 0.0}, one{1.0, 0.0};
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  const Int nb = notrans ? 128 : 32;
  constexpr Int ldw = kSyrkSquare;
  // Raw storage: the multiply with beta zero writes the square before it is read.
  RawSquare<kSyrkSquare * kSyrkSquare> square;
  zcomplex* const w = square.data();
  for (Int j0 = 0; j0 < n; j0 += nb) {
    const Int bw = std::min(nb, n - j0), j1 = j0 + bw, r = n - j1;
    Gemm(ta, tb, bw, bw, k, alpha, pa(j0), lda, pa(j0), lda, zero, w, ldw);
    for (Int q = 0; q < bw; ++q) {
      zcomplex* col = c + j0 + (j0 + q) * ldc;
      if (upper) {
        for (Int p = 0; p <= q; ++p) col[p] = col[p] + w[q + p * ldw];
      } else {
        for (Int p = q; p < bw; ++p) col[p] = col[p] + w[p + q * ldw];
      }
    }
    if (r <= 0) continue;  // the multiply would do nothing; no address past C is formed
    if (upper) {
      Gemm(ta, tb, bw, r, k, alpha, pa(j0), lda, pa(j1), lda, one, c + j0 + j1 * ldc, ldc);
    } else {
      Gemm(ta, tb, r, bw, k, alpha, pa(j1), lda, pa(j0), lda, one, c + j1 + j0 * ldc, ldc);
    }
  }
}

}  // namespace qel::zsym
