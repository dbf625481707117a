// The no-transpose kernels of zgemv: y := y + alpha*A*x, column-oriented.
//
// Columns go in groups of 4, then one of 2, then one of 1; t_j = alpha*x_j is formed once per
// column of a group and each y_i is read and written once per group. Three families differ in how
// a row's products meet y, which is visible in the last bits:
// - type 0 (`zgemv_n_sse2`): the complex product A_ij*t_j is formed whole and added, column after
//   column, so the result equals n successive column updates; vectors may be strided;
// - type 1 (`zgemv_n_sse3`): the real-part and imaginary-part products are added one at a time,
//   in one order when y is 16-byte aligned and in another when it is not;
// - types 2 and 3 (`zgemv_n_sse42`): four paths by the alignment of y and of A, each with its own
//   association, including a path that updates an unaligned y in words that straddle two
//   elements.
// The prefetching passes fetch every cache line of each column `kAhead` elements ahead: out of
// cache, distances of 12 to 16 elements left a quarter of the memory rate unused, and a hint for
// every other line (leaving the rest to the hardware) a third to a half. No result depends on a
// prefetch.
#pragma once

#include "blas/kernels/common/zlevel2/lanes.h"
#include "core/lanes.h"

namespace qel::zl2 {

// ---------------------------------------------------------------------------------------------
// Type 0.

// A row's product A_ij*t_j is {re*t.re + im*(-t.im), im*t.re + re*t.im}: the element is loaded
// whole and multiplied by {t.re, t.re}, its swap by {-t.im, t.im}. Each lane takes the same two
// products and the same one sum as with broadcast parts (the high lane's sum commuted), so the
// bits are those of the broadcast form, with one shuffle an element in place of two. Each pass of
// 4 rows fetches the next line of each of its columns.

template <int W>
[[gnu::always_inline]] inline void zgemv_n_sse2_group(Int m, __m128d alpha, __m128d alpha_rot,
                                                      const zcomplex* a, Int lda, const zcomplex* x, Int incx,
                                                      zcomplex* y, Int incy) {
  __m128d t_re[W], t_im[W];
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    const zcomplex* xj = x + j * incx;
    const __m128d t = Sse2::splat(&xj->re) * alpha + Sse2::splat(&xj->im) * alpha_rot;
    t_re[j] = lows(t, t);             // {t.re, t.re}
    t_im[j] = flip_low(highs(t, t));  // {-t.im, t.im}
  }
  const auto row = [&](Int i) {
    zcomplex* yi = y + i * incy;
    __m128d acc = load(yi);
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) {
      const __m128d e = load(a + i + j * lda);
      acc = acc + (e * t_re[j] + swap(e) * t_im[j]);
    }
    store(yi, acc);
  };
  Int i = 0;
  for (; i + 4 <= m; i += 4) {
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) prefetch_line(a + i + j * lda + kAhead);
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) row(i + r);
  }
  for (; i < m; ++i) row(i);
}

/// Type 0: x and y point at their first logical elements and step by their increments.
inline void zgemv_n_sse2(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                         Int incx, zcomplex* y, Int incy) {
  const __m128d al = load(&alpha);
  const __m128d alpha_rot = flip_low(swap(al));  // {-ai, ar}
  Int j = 0;
  for (; n - j >= 4; j += 4)
    zgemv_n_sse2_group<4>(m, al, alpha_rot, a + j * lda, lda, x + j * incx, incx, y, incy);
  if (n - j >= 2) {
    zgemv_n_sse2_group<2>(m, al, alpha_rot, a + j * lda, lda, x + j * incx, incx, y, incy);
    j += 2;
  }
  if (n - j >= 1) zgemv_n_sse2_group<1>(m, al, alpha_rot, a + j * lda, lda, x + j * incx, incx, y, incy);
}

/// G products y_q := y_q + alpha*A*x_q with one A, in one pass over A: each y_q gets the bits of
/// `zgemv_n_sse2` on its own (its t_j, its whole products, column after column), while every
/// element of A is read once for the G of them. x_q steps by incx; the y_q are contiguous.
template <int G>
inline void zgemv_n_sse2_columns(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                 const zcomplex* const (&x)[G], Int incx, zcomplex* const (&y)[G]) {
  const __m128d al = load(&alpha);
  const __m128d alpha_rot = flip_low(swap(al));
  for (Int j0 = 0; j0 < n; j0 += 4) {
    const int w = n - j0 < 4 ? static_cast<int>(n - j0) : 4;
    __m128d t_re[G][4], t_im[G][4];
    for (int q = 0; q < G; ++q)
      for (int j = 0; j < w; ++j) {
        const zcomplex* xj = x[q] + (j0 + j) * incx;
        const __m128d t = Sse2::splat(&xj->re) * al + Sse2::splat(&xj->im) * alpha_rot;
        t_re[q][j] = lows(t, t);
        t_im[q][j] = flip_low(highs(t, t));
      }
    const zcomplex* col = a + j0 * lda;
    for (Int i = 0; i < m; ++i) {
      __m128d e[4];
      for (int j = 0; j < w; ++j) e[j] = load(col + i + j * lda);
#pragma GCC unroll 3
      for (int q = 0; q < G; ++q) {
        __m128d acc = load(y[q] + i);
        for (int j = 0; j < w; ++j) acc = acc + (e[j] * t_re[q][j] + swap(e[j]) * t_im[q][j]);
        store(y[q] + i, acc);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Shared by types 1 to 3.

/// alpha*x as the add-subtract of (x.re dup)*{ar, ai} and (x.im dup)*{ai, ar}.
[[gnu::always_inline]] inline __m128d alpha_times(const zcomplex* xj, __m128d al, __m128d al_swap) {
  return Sse3::addsub(Sse3::splat(&xj->re) * al, Sse3::splat(&xj->im) * al_swap);
}
/// {0 - t.im, t.re}
[[gnu::always_inline]] inline __m128d rot_zero_minus(__m128d t) {
  return _mm_shuffle_pd(zero_minus(t), t, 1);
}

// ---------------------------------------------------------------------------------------------
// Type 1.

template <bool YAligned, int W>
[[gnu::always_inline]] inline void zgemv_n_sse3_row(Int i, Int m4, const zcomplex* a, Int lda,
                                                    const __m128d* t, const __m128d* tr, zcomplex* y) {
  __m128d acc = load(y + i);
  if constexpr (YAligned) {
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) {
      const zcomplex* e = a + i + j * lda;
      acc = acc + Sse3::splat(&e->re) * t[j];
      acc = acc + Sse3::splat(&e->im) * tr[j];
    }
  } else {
    const zcomplex* e0 = a + i;
    acc = (Sse3::splat(&e0->re) * t[0] + Sse3::splat(&e0->im) * tr[0]) + acc;
#pragma GCC unroll 4
    for (int j = 1; j < W; ++j) {
      const zcomplex* e = a + i + j * lda;
      if (W == 4 && j == 3 && i < m4 && (i & 3) == 3) {
        acc = acc + Sse3::splat(&e->re) * t[j];
        acc = acc + Sse3::splat(&e->im) * tr[j];
      } else {
        acc = acc + Sse3::splat(&e->im) * tr[j];
        acc = acc + Sse3::splat(&e->re) * t[j];
      }
    }
  }
  store(y + i, acc);
}

template <bool YAligned, int W>
[[gnu::always_inline]] inline void zgemv_n_sse3_group(Int m, __m128d al, __m128d al_swap, const zcomplex* a,
                                                      Int lda, const zcomplex* x, zcomplex* y) {
  __m128d t[W], tr[W];
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    t[j] = alpha_times(x + j, al, al_swap);
    tr[j] = rot_zero_minus(t[j]);
  }
  const Int m4 = m & ~Int{3};
  Int i = 0;
  if constexpr (W == 4) {
    for (; i + 8 <= m; i += 8) {
#pragma GCC unroll 4
      for (int j = 0; j < W; ++j) prefetch_line(a + i + j * lda + kAhead);
#pragma GCC unroll 4
      for (int r = 0; r < 4; ++r) zgemv_n_sse3_row<YAligned, W>(i + r, m4, a, lda, t, tr, y);
#pragma GCC unroll 4
      for (int j = 0; j < W; ++j) prefetch_line(a + i + 4 + j * lda + kAhead);
#pragma GCC unroll 4
      for (int r = 4; r < 8; ++r) zgemv_n_sse3_row<YAligned, W>(i + r, m4, a, lda, t, tr, y);
    }
  }
#pragma GCC unroll 4
  for (; i < m; ++i) zgemv_n_sse3_row<YAligned, W>(i, m4, a, lda, t, tr, y);
}

template <bool YAligned>
void zgemv_n_sse3_run(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                      zcomplex* y) {
  const __m128d al = load(&alpha), al_swap = swap(al);
  Int j = 0;
  for (; n - j >= 4; j += 4) zgemv_n_sse3_group<YAligned, 4>(m, al, al_swap, a + j * lda, lda, x + j, y);
  if (n - j >= 2) {
    zgemv_n_sse3_group<YAligned, 2>(m, al, al_swap, a + j * lda, lda, x + j, y);
    j += 2;
  }
  if (n - j >= 1) zgemv_n_sse3_group<YAligned, 1>(m, al, al_swap, a + j * lda, lda, x + j, y);
}

/// Type 1: contiguous x (n elements) and y (m elements).
inline void zgemv_n_sse3(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                         zcomplex* y) {
  if (aligned16(y)) {
    zgemv_n_sse3_run<true>(m, n, alpha, a, lda, x, y);
  } else {
    zgemv_n_sse3_run<false>(m, n, alpha, a, lda, x, y);
  }
}

// ---------------------------------------------------------------------------------------------
// Types 2 and 3.

/// Path 1 (y and A aligned), one row: P = sum A*{t.re, t.re} = {rr, ir}, Q = sum A*{t.im, -t.im} =
/// {ri, -ii}, each starting with column 0, then combined with y as the pass asks.
template <int W>
[[gnu::always_inline]] inline void zgemv_n_p1_row(Int i, bool wide_pass, const zcomplex* a, Int lda,
                                                  const __m128d* tre, const __m128d* tim, zcomplex* y) {
  const __m128d yv = load(y + i);
  __m128d r;
  if constexpr (W == 4) {
    const __m128d a0 = load(a + i), a1 = load(a + i + lda), a2 = load(a + i + 2 * lda),
                  a3 = load(a + i + 3 * lda);
    const __m128d p012 = (a0 * tre[0] + a1 * tre[1]) + a2 * tre[2];
    const __m128d q = ((a0 * tim[0] + a1 * tim[1]) + a2 * tim[2]) + a3 * tim[3];
    if (wide_pass) {
      r = (p012 + a3 * tre[3]) + (swap(q) + yv);
    } else {
      r = ((a3 * tre[3] + yv) + p012) + swap(q);
    }
  } else {
    __m128d p = load(a + i) * tre[0], q = load(a + i) * tim[0];
#pragma GCC unroll 2
    for (int j = 1; j < W; ++j) {
      const __m128d av = load(a + i + j * lda);
      p = p + av * tre[j];
      q = q + av * tim[j];
    }
    r = (p + yv) + swap(q);
  }
  store(y + i, r);
}

/// Path 2 (y aligned, A 8 bytes off): the real-part product (A.re dup)*t = {rr, ri} and the
/// imaginary-part product (A.im dup)*t' = {-ii, ir} are added to y one at a time.
template <int W>
[[gnu::always_inline]] inline void zgemv_n_p2_row(Int i, Int m4, const zcomplex* a, Int lda, const __m128d* t,
                                                  const __m128d* tr, zcomplex* y) {
  __m128d acc = load(y + i);
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    const zcomplex* e = a + i + j * lda;
    const bool real_first = W == 1 ? false : (j == 0 || (W == 4 && j == 3 && i < m4 && (i & 3) == 3));
    if (real_first) {
      acc = acc + Sse3::splat(&e->re) * t[j];
      acc = acc + Sse3::splat(&e->im) * tr[j];
    } else {
      acc = acc + Sse3::splat(&e->im) * tr[j];
      acc = acc + Sse3::splat(&e->re) * t[j];
    }
  }
  store(y + i, acc);
}

/// Paths 3 and 4 (y 8 bytes off), one word {y_k.im, y_(k+1).re}. Path 3 adds per column
/// {A_k.re, A_(k+1).im}*{t.im, -t.im} and then {A_k.im, A_(k+1).re}*{t.re, t.re}; path 4
/// {A_k.im, A_(k+1).im}*{t.re, -t.im} and then {A_k.re, A_(k+1).re}*{t.im, t.re}.
template <int Path, int W>
[[gnu::always_inline]] inline void zgemv_n_word(Int k, bool in_quad, const zcomplex* a, Int lda,
                                                const __m128d* v1, const __m128d* v2, zcomplex* y) {
  double* wp = &y[k].im;
  __m128d f[W], s[W];
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    const __m128d lo = load(a + k + j * lda), hi = load(a + k + 1 + j * lda);
    if constexpr (Path == 3) {
      f[j] = _mm_shuffle_pd(lo, hi, 2) * v2[j];  // {A_k.re, A_(k+1).im} * {t.im, -t.im}
      s[j] = _mm_shuffle_pd(lo, hi, 1) * v1[j];  // {A_k.im, A_(k+1).re} * {t.re, t.re}
    } else {
      f[j] = highs(lo, hi) * v2[j];  // {A_k.im, A_(k+1).im} * {t.re, -t.im}
      s[j] = lows(lo, hi) * v1[j];   // {A_k.re, A_(k+1).re} * {t.im, t.re}
    }
  }
  __m128d acc = load_at(wp);
  if (Path == 4 && W == 4 && !in_quad) {
    const __m128d seven = (((((f[0] + s[0]) + f[1]) + s[1]) + f[2]) + s[2]) + f[3];
    acc = (seven + acc) + s[3];
  } else {
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) {
      acc = acc + f[j];
      acc = acc + s[j];
    }
  }
  store_at(wp, acc);
}

template <int Path, int W>
[[gnu::always_inline]] inline void zgemv_n_sse42_group(Int m, __m128d al, __m128d al_swap, const zcomplex* a,
                                                       Int lda, const zcomplex* x, zcomplex* y) {
  __m128d t[W], v1[W], v2[W];
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    t[j] = alpha_times(x + j, al, al_swap);
    const __m128d re = Sse3::dup_low(t[j]), im = _mm_unpackhi_pd(t[j], t[j]);
    const __m128d neg_im = zero_minus(im);
    if constexpr (Path == 1 || Path == 3) {
      v1[j] = re;                           // {t.re, t.re}
      v2[j] = _mm_unpacklo_pd(im, neg_im);  // {t.im, -t.im}
    } else if constexpr (Path == 2) {
      v1[j] = t[j];                  // {t.re, t.im}
      v2[j] = rot_zero_minus(t[j]);  // {-t.im, t.re}
    } else {
      v1[j] = swap(t[j]);                   // {t.im, t.re}
      v2[j] = _mm_unpacklo_pd(re, neg_im);  // {t.re, -t.im}
    }
  }
  if constexpr (Path == 1) {
    const Int m4 = m & ~Int{3};
    Int i = 0;
    if constexpr (W == 4) {
      for (; i + 8 <= m; i += 8) {
#pragma GCC unroll 4
        for (int j = 0; j < W; ++j) prefetch_line(a + i + j * lda + kAhead);
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) zgemv_n_p1_row<W>(i + r, true, a, lda, v1, v2, y);
#pragma GCC unroll 4
        for (int j = 0; j < W; ++j) prefetch_line(a + i + 4 + j * lda + kAhead);
#pragma GCC unroll 4
        for (int r = 4; r < 8; ++r) zgemv_n_p1_row<W>(i + r, true, a, lda, v1, v2, y);
      }
    }
#pragma GCC unroll 4
    for (; i < m; ++i) zgemv_n_p1_row<W>(i, i < m4, a, lda, v1, v2, y);
  } else if constexpr (Path == 2) {
    const Int m4 = m & ~Int{3};
#pragma GCC unroll 4
    for (Int i = 0; i < m; ++i) zgemv_n_p2_row<W>(i, m4, a, lda, v1, v2, y);
  } else {
    // First half-element: y_0.re += R - I with {R, I} = sum A_0j*t_j = {rr, ii}.
    {
      __m128d ri = load(a) * t[0];
#pragma GCC unroll 4
      for (int j = 1; j < W; ++j) ri = ri + load(a + j * lda) * t[j];
      y[0].re = y[0].re + _mm_cvtsd_f64(Sse3::hsub(ri, ri));
    }
    const Int words = m - 1, w4 = words & ~Int{3};
    Int k = 0;
    for (; k < w4; k += 4) {
      if constexpr (W == 4) {
#pragma GCC unroll 4
        for (int j = 0; j < W; ++j) prefetch_line(a + k + j * lda + kAhead);
      }
#pragma GCC unroll 4
      for (int r = 0; r < 4; ++r) zgemv_n_word<Path, W>(k + r, true, a, lda, v1, v2, y);
    }
    for (; k < words; ++k) zgemv_n_word<Path, W>(k, false, a, lda, v1, v2, y);
    // Last half-element: y_(m-1).im += S + T with {S, T} = sum A_(m-1)j*{t.im, t.re} = {ri, ir}.
    {
      const zcomplex* last = a + (m - 1);
      __m128d st = load(last) * swap(t[0]);
#pragma GCC unroll 4
      for (int j = 1; j < W; ++j) st = st + load(last + j * lda) * swap(t[j]);
      y[m - 1].im = y[m - 1].im + _mm_cvtsd_f64(Sse3::hadd(st, st));
    }
  }
}

template <int Path>
void zgemv_n_sse42_run(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                       zcomplex* y) {
  const __m128d al = load(&alpha), al_swap = swap(al);
  Int j = 0;
  for (; n - j >= 4; j += 4) zgemv_n_sse42_group<Path, 4>(m, al, al_swap, a + j * lda, lda, x + j, y);
  if (n - j >= 2) {
    zgemv_n_sse42_group<Path, 2>(m, al, al_swap, a + j * lda, lda, x + j, y);
    j += 2;
  }
  if (n - j >= 1) zgemv_n_sse42_group<Path, 1>(m, al, al_swap, a + j * lda, lda, x + j, y);
}

/// Types 2 and 3: contiguous x (n elements) and y (m elements); needs m >= 1.
inline void zgemv_n_sse42(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                          zcomplex* y) {
  if (aligned16(y)) {
    if (aligned16(a)) {
      zgemv_n_sse42_run<1>(m, n, alpha, a, lda, x, y);
    } else {
      zgemv_n_sse42_run<2>(m, n, alpha, a, lda, x, y);
    }
  } else if (!aligned16(a)) {
    zgemv_n_sse42_run<3>(m, n, alpha, a, lda, x, y);
  } else {
    zgemv_n_sse42_run<4>(m, n, alpha, a, lda, x, y);
  }
}

}  // namespace qel::zl2
