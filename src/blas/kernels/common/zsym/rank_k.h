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

/// One chunk [l0, l0 + kc) of k on the Hermitian diagonal block of order bw at offset j0: every
/// element (i, j) of the block's triangle gains alpha times its partial sum over the chunk, in
/// increasing l, of A(i,l)*conj(A(j,l)) (NoTrans) or conj(A(l,i))*A(l,j); a diagonal element
/// gains alpha times the sum of squared moduli and keeps an imaginary part of +0.0.
template <class Lanes, Int BW>
void herk_chunk(bool upper, bool notrans, Int j0, Int bw, Int l0, Int kc, double alpha, const zcomplex* a,
                Int lda, zcomplex* c, Int ldc) {
  const __m128d al = _mm_set1_pd(alpha);
  for (Int j = 0; j < bw; ++j) {
    const Int lo = upper ? 0 : j, hi = upper ? j + 1 : bw;
    __m128d s[BW];
    for (Int i = lo; i < hi; ++i) s[i] = _mm_setzero_pd();
    if (notrans) {
      for (Int l = l0; l < l0 + kc; ++l) {
        const zcomplex* col = a + j0 + l * lda;
        const __m128d yr = Lanes::splat(&col[j].re), yi = Lanes::splat(&col[j].im);
        for (Int i = lo; i < hi; ++i) s[i] = dot_step<Lanes>(s[i], _mm_loadu_pd(&col[i].re), yr, yi);
      }
    } else {
      const zcomplex* y = a + l0 + (j0 + j) * lda;
      for (Int i = lo; i < hi; ++i) {
        const zcomplex* x = a + l0 + (j0 + i) * lda;
        __m128d t = _mm_setzero_pd();
        for (Int l = 0; l < kc; ++l) {
          // conj(x)*y = y*conj(x): y's parts in the lanes, x's duplicated.
          t = dot_step<Lanes>(t, _mm_loadu_pd(&y[l].re), Lanes::splat(&x[l].re), Lanes::splat(&x[l].im));
        }
        s[i] = t;
      }
    }
    zcomplex* cc = c + j0 + (j0 + j) * ldc;
    for (Int i = lo; i < hi; ++i) {
      if (i == j) {
        cc[i] = zcomplex{cc[i].re + alpha * _mm_cvtsd_f64(s[i]), 0.0};
      } else {
        _mm_storeu_pd(&cc[i].re, _mm_add_pd(_mm_loadu_pd(&cc[i].re), _mm_mul_pd(al, s[i])));
      }
    }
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
    for (Int l0 = 0; l0 < k; l0 += KC)
      herk_chunk<Lanes, BW>(upper, notrans, j0, bw, l0, std::min(KC, k - l0), alpha, a, lda, c, ldc);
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
