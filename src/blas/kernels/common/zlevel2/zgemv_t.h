// The transposed and conjugate-transposed kernels of zgemv, one template for every CPU type.
//
// For each column j the four real sums over the rows, Srr = sum A.re*x.re, Sri = sum A.re*x.im,
// Sir = sum A.im*x.re and Sii = sum A.im*x.im, are each one chain in row order that starts with
// the product of row 0 (never with a zero). After the last row d = sum op(A_ij)*x_i is formed
// from them by one add-subtract, alpha*d by a second, and y_j := alpha*d + y_j. Neither the
// column groups nor the row passes nor the alignment of the operands change a bit, so the
// accumulators are laid out for one load of A per element and two broadcasts of x per row.
// Type 0 calls it with strided vectors; types 1 to 3 with increments of 1. Every type fetches
// each column `kAhead` elements ahead every 4 rows, which keeps out-of-cache columns streaming.
#pragma once

#include "blas/kernels/common/zlevel2/lanes.h"

namespace qel::zl2 {

/// Rows between prefetches and how far ahead (in elements) of the pass each column is fetched.
struct TPrefetch {
  int every = 0;  // 0: none
  int ahead = 0;
};

/// The column groups of 4 fetch every line of each column `kAhead` elements ahead.
inline constexpr TPrefetch kColumnPrefetch{4, static_cast<int>(kAhead)};

template <class Lanes, bool Conj, int W, TPrefetch Pf>
[[gnu::always_inline]] inline void zgemv_t_group(Int m, zcomplex alpha, const zcomplex* a, Int lda,
                                                 const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  // P_j = {Srr, Sir}, Q_j = {Sri, Sii}: column element {A.re, A.im} times {x.re, x.re} and {x.im, x.im}.
  __m128d p[W], q[W];
  {
    const __m128d xr = Lanes::splat(&x->re), xi = Lanes::splat(&x->im);
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) {
      const __m128d av = load(a + j * lda);
      p[j] = av * xr;
      q[j] = av * xi;
    }
  }
  Int i = 1;
  if constexpr (Pf.every > 0) {
    for (; i + Pf.every <= m; i += Pf.every) {
#pragma GCC unroll 4
      for (int j = 0; j < W; ++j) prefetch_line(a + i + j * lda + Pf.ahead);
#pragma GCC unroll 8
      for (int r = 0; r < Pf.every; ++r) {
        const zcomplex* xe = x + (i + r) * incx;
        const __m128d xr = Lanes::splat(&xe->re), xi = Lanes::splat(&xe->im);
#pragma GCC unroll 4
        for (int j = 0; j < W; ++j) {
          const __m128d av = load(a + i + r + j * lda);
          p[j] = p[j] + av * xr;
          q[j] = q[j] + av * xi;
        }
      }
    }
  }
#pragma GCC unroll 4
  for (; i < m; ++i) {
    const zcomplex* xe = x + i * incx;
    const __m128d xr = Lanes::splat(&xe->re), xi = Lanes::splat(&xe->im);
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) {
      const __m128d av = load(a + i + j * lda);
      p[j] = p[j] + av * xr;
      q[j] = q[j] + av * xi;
    }
  }
  const __m128d ar = Lanes::splat(&alpha.re), ai = Lanes::splat(&alpha.im);
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    __m128d d;
    if constexpr (Conj) {
      // {Sri - Sir, Srr + Sii}, then the lanes exchanged: {Srr + Sii, Sri - Sir}.
      d = swap(Lanes::addsub(lows(q[j], p[j]), highs(p[j], q[j])));
    } else {
      // {Srr - Sii, Sri + Sir}
      d = Lanes::addsub(lows(p[j], q[j]), highs(q[j], p[j]));
    }
    const __m128d w = Lanes::addsub(d * ar, swap(d) * ai);
    zcomplex* yj = y + j * incy;
    store(yj, w + load(yj));
  }
}

/// y := y + alpha*A^T*x (Conj false) or alpha*A^H*x (Conj true); x has m elements, y has n;
/// both point at their first logical elements and step by their increments. Needs m >= 1.
template <class Lanes, bool Conj, TPrefetch Pf>
void zgemv_t(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x, Int incx,
             zcomplex* y, Int incy) {
  Int j = 0;
  for (; n - j >= 4; j += 4)
    zgemv_t_group<Lanes, Conj, 4, Pf>(m, alpha, a + j * lda, lda, x, incx, y + j * incy, incy);
  if (n - j >= 2) {
    zgemv_t_group<Lanes, Conj, 2, TPrefetch{}>(m, alpha, a + j * lda, lda, x, incx, y + j * incy, incy);
    j += 2;
  }
  if (n - j >= 1)
    zgemv_t_group<Lanes, Conj, 1, TPrefetch{}>(m, alpha, a + j * lda, lda, x, incx, y + j * incy, incy);
}

}  // namespace qel::zl2
