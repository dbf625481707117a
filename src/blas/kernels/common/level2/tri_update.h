// The four-column update loop that the triangular kernels share: x_i := x_i +/- c0_i*y0 +/- c1_i*y1
// +/- c2_i*y2 +/- c3_i*y3, four separate rounded steps in column order, over passes of eight rows with
// x read and written in aligned pairs. (The sums loop they share is `sums4_passes`.)
#pragma once

#include <emmintrin.h>

#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// `passes` passes of eight rows from x (16-byte aligned). Columns flagged in `aligned` (bit k) are read
/// in aligned pairs, the others in halves.
template <bool Sub>
inline void update4_passes(const double* c0, const double* c1, const double* c2, const double* c3, double* x,
                           Int passes, unsigned aligned, const __m128d (&y)[4]) {
  const bool a0 = aligned & 1, a1 = aligned & 2, a2 = aligned & 4, a3 = aligned & 8;
  auto pair = [&](Int i) __attribute__((always_inline)) {
    __m128d v = _mm_load_pd(x + i);
    const __m128d p0 = _mm_mul_pd(load2(c0 + i, a0), y[0]);
    const __m128d p1 = _mm_mul_pd(load2(c1 + i, a1), y[1]);
    const __m128d p2 = _mm_mul_pd(load2(c2 + i, a2), y[2]);
    const __m128d p3 = _mm_mul_pd(load2(c3 + i, a3), y[3]);
    if constexpr (Sub) {
      v = _mm_sub_pd(_mm_sub_pd(_mm_sub_pd(_mm_sub_pd(v, p0), p1), p2), p3);
    } else {
      v = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_add_pd(v, p0), p1), p2), p3);
    }
    _mm_store_pd(x + i, v);
  };
  for (Int k = 0; k < passes; ++k) {
    const Int i = 8 * k;
    pair(i);
    pair(i + 2);
    pair(i + 4);
    pair(i + 6);
  }
}

/// The one-column form: x_i := x_i +/- c_i*y.
template <bool Sub>
inline void update1_passes(const double* c, double* x, Int passes, bool aligned, __m128d y) {
  for (Int i = 0; i < 8 * passes; i += 2) {
    const __m128d p = _mm_mul_pd(load2(c + i, aligned), y);
    const __m128d v = _mm_load_pd(x + i);
    _mm_store_pd(x + i, Sub ? _mm_sub_pd(v, p) : _mm_add_pd(v, p));
  }
}

}  // namespace qel::l2
