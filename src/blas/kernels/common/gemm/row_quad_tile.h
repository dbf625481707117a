// The four-row register tile: 4 rows by W columns (W up to 4) of C in 2*W two-lane accumulators.
//
// Reads an A panel packed in groups of four rows (four doubles per depth step) and a work area in
// which every B value of the column group is stored twice, entry (l, c) at doubles 2*(l*W + c).
// Each accumulator receives one rounded product and one rounded add per depth step, in increasing
// depth from zero; the tile is added to C once. The depth runs in passes of 32 steps while 32
// remain, then in passes of 4.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include "core/types.h"

namespace qel::gemm {

template <int W>
[[gnu::always_inline]] inline void quad_step(__m128d (&top)[4], __m128d (&bottom)[4], const double* pa,
                                             const double* work, Int l) {
  const __m128d a01 = _mm_load_pd(pa + 4 * l), a23 = _mm_load_pd(pa + 4 * l + 2);
  const double* w = work + 2 * l * W;
#pragma GCC unroll 4
  for (int c = 0; c < W; ++c) {
    const __m128d bd = _mm_load_pd(w + 2 * c);
    top[c] = _mm_add_pd(top[c], _mm_mul_pd(a01, bd));
    bottom[c] = _mm_add_pd(bottom[c], _mm_mul_pd(a23, bd));
  }
}

/// `Steps` depth steps from step `l`, with a T2 prefetch of the A panel 192 bytes ahead on every
/// second step (one per 64-byte line).
template <int W, int Steps>
[[gnu::always_inline]] inline void quad_pass(__m128d (&top)[4], __m128d (&bottom)[4], const double* pa,
                                             const double* work, Int l) {
#pragma GCC unroll 32
  for (int s = 0; s < Steps; ++s) {
    if (s % 2 == 0) _mm_prefetch(reinterpret_cast<const char*>(pa + 4 * (l + s) + 24), _MM_HINT_T2);
    quad_step<W>(top, bottom, pa, work, l + s);
  }
}

/// All 4-row tiles of one column group: C(0..m-1, 0..W-1) += PA * group, m a multiple of 4.
template <int W>
void quad_group(Int m, Int kpad, const double* pa, Int ldpa, double* c, Int ldc, const double* work,
                bool aligned) {
  for (Int i = 0; i + 4 <= m; i += 4, pa += ldpa) {
    double* ct = c + i;
    __m128d top[4], bottom[4];
#pragma GCC unroll 4
    for (int col = 0; col < W; ++col) {
      _mm_prefetch(reinterpret_cast<const char*>(ct + col * ldc) + 40, _MM_HINT_T0);
      top[col] = _mm_setzero_pd();
      bottom[col] = _mm_setzero_pd();
    }
    Int l = 0;
    for (; l + 32 <= kpad; l += 32) quad_pass<W, 32>(top, bottom, pa, work, l);
    for (; l < kpad; l += 4) quad_pass<W, 4>(top, bottom, pa, work, l);
#pragma GCC unroll 4
    for (int col = 0; col < W; ++col) {
      double* cc = ct + col * ldc;
      if (aligned) {
        _mm_store_pd(cc, _mm_add_pd(top[col], _mm_load_pd(cc)));
        _mm_store_pd(cc + 2, _mm_add_pd(bottom[col], _mm_load_pd(cc + 2)));
      } else {
        const __m128d s01 = _mm_add_pd(top[col], _mm_loadh_pd(_mm_load_sd(cc), cc + 1));
        const __m128d s23 = _mm_add_pd(bottom[col], _mm_loadh_pd(_mm_load_sd(cc + 2), cc + 3));
        _mm_storel_pd(cc, s01);
        _mm_storeh_pd(cc + 1, s01);
        _mm_storel_pd(cc + 2, s23);
        _mm_storeh_pd(cc + 3, s23);
      }
    }
  }
}

/// Dispatches a column group of run-time width w (1 to 4) to its tile.
inline void quad_group_any(Int w, Int m, Int kpad, const double* pa, Int ldpa, double* c, Int ldc,
                           const double* work, bool aligned) {
  switch (w) {
    case 4:
      quad_group<4>(m, kpad, pa, ldpa, c, ldc, work, aligned);
      break;
    case 3:
      quad_group<3>(m, kpad, pa, ldpa, c, ldc, work, aligned);
      break;
    case 2:
      quad_group<2>(m, kpad, pa, ldpa, c, ldc, work, aligned);
      break;
    default:
      quad_group<1>(m, kpad, pa, ldpa, c, ldc, work, aligned);
      break;
  }
}

}  // namespace qel::gemm
