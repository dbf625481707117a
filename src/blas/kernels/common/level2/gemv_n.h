// The unit-stride kernel y[0..m) += alpha*A*x of the single-thread dgemv of CPU types 1 to 3.
//
// Columns go four per sweep over the rows (then one sweep of the last 3, 2 or 1), each x_j scaled by
// alpha once. Every row receives its columns strictly in column order, each product rounded and
// added alone, so every path gives the bits of the plain loop y_i += a_ij*(x_j*alpha). One row is
// peeled when `a` is off the 16-byte grid; columns on the phase of `a` are then read in aligned
// pairs, and with an odd lda the shifted columns are built from aligned pairs by a shuffle (blocks of
// eight rows) or from two halves, never reading beyond the block's rows. y is read in aligned pairs
// when it shares the phase of `a` in the sweeps of four, else in halves.
// The 16-row steps of the sweeps of four fetch every cache line of their four columns `kAhead`
// elements ahead: out of cache, hints of one line in two at 32 rows, or none, left a third of the
// memory rate unused. No result depends on a prefetch.
#pragma once

#include <emmintrin.h>

#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// Where an eight-row block of a shifted column stands: alone, or as the first or second half of a
/// 16-row step. The halves share the aligned pair (r+7, r+8): the first half loads it and hands it
/// on, the second takes row r+8 from it.
enum class Half { alone, first, second };

/// Four pairs of rows r..r+7 of one column. A shifted column (8 bytes off the phase of its pass) is
/// assembled from the aligned pairs (r+1, r+2) .. (r+5, r+6), row r (loaded alone or, in a second
/// half, taken from the carried pair) and row r+7 (alone, or from the pair (r+7, r+8) that a first
/// half loads and leaves in `carry`). No load reaches outside the block's rows or its step's.
template <bool Shifted, Half H = Half::alone>
[[gnu::always_inline]] inline void load_col8(const double* p, __m128d (&out)[4], __m128d& carry) {
  if constexpr (Shifted) {
    const __m128d v0 = H == Half::second ? carry : _mm_loadh_pd(_mm_setzero_pd(), p);
    const __m128d v1 = _mm_load_pd(p + 1), v2 = _mm_load_pd(p + 3), v3 = _mm_load_pd(p + 5);
    const __m128d v4 = H == Half::first ? _mm_load_pd(p + 7) : _mm_load_sd(p + 7);
    if constexpr (H == Half::first) carry = v4;
    out[0] = _mm_shuffle_pd(v0, v1, 1);
    out[1] = _mm_shuffle_pd(v1, v2, 1);
    out[2] = _mm_shuffle_pd(v2, v3, 1);
    out[3] = _mm_shuffle_pd(v3, v4, 1);
  } else {
    out[0] = _mm_load_pd(p);
    out[1] = _mm_load_pd(p + 2);
    out[2] = _mm_load_pd(p + 4);
    out[3] = _mm_load_pd(p + 6);
  }
}

/// Rows r .. r+2*Pairs-1 of a sweep over C columns: y pairs plus the columns' products in order.
template <int C, int Pairs, bool Odd, bool YAligned, Half H = Half::alone>
[[gnu::always_inline]] inline void gemv_n_block(const double* const (&col)[4], const __m128d (&s)[4],
                                                double* y, Int r, __m128d (&carry)[4]) {
  __m128d acc[Pairs];
#pragma GCC unroll 4
  for (int p = 0; p < Pairs; ++p) acc[p] = load2<YAligned>(y + r + 2 * p);
#pragma GCC unroll 4
  for (int k = 0; k < C; ++k) {
    const bool shifted = Odd && (k & 1);
    if constexpr (Pairs == 4) {
      __m128d cp[4];
      if (shifted) {
        load_col8<true, H>(col[k] + r, cp, carry[k]);
      } else {
        load_col8<false>(col[k] + r, cp, carry[k]);
      }
#pragma GCC unroll 4
      for (int p = 0; p < 4; ++p) acc[p] = _mm_add_pd(acc[p], _mm_mul_pd(cp[p], s[k]));
    } else {
#pragma GCC unroll 4
      for (int p = 0; p < Pairs; ++p) {
        const __m128d cp = shifted ? load2<false>(col[k] + r + 2 * p) : _mm_load_pd(col[k] + r + 2 * p);
        acc[p] = _mm_add_pd(acc[p], _mm_mul_pd(cp, s[k]));
      }
    }
  }
#pragma GCC unroll 4
  for (int p = 0; p < Pairs; ++p) store2<YAligned>(y + r + 2 * p, acc[p]);
}

/// One row of a sweep, with single elements.
template <int C>
[[gnu::always_inline]] inline void gemv_n_row(const double* const (&col)[4], const double (&s)[4], double* y,
                                              Int r) {
  double v = y[r];
#pragma GCC unroll 4
  for (int k = 0; k < C; ++k) v = v + col[k][r] * s[k];
  y[r] = v;
}

/// One sweep over all m rows with C columns.
template <class L, int C, bool Odd, bool YAligned>
inline void gemv_n_sweep(Int m, const double* a, Int lda, const double* x, double alpha, double* y) {
  const double* const col[4] = {a, a + (C > 1 ? lda : 0), a + (C > 2 ? 2 * lda : 0),
                                a + (C > 3 ? 3 * lda : 0)};
  double sd[4] = {0, 0, 0, 0};
  __m128d s[4];
#pragma GCC unroll 4
  for (int k = 0; k < C; ++k) {
    sd[k] = x[k] * alpha;
    s[k] = broadcast<L>(sd[k]);
  }
  __m128d carry[4] = {};
  Int r = 0;
  if (!aligned16(a)) {
    gemv_n_row<C>(col, sd, y, 0);
    r = 1;
  }
  if constexpr (C == 4) {
    for (; m - r >= 16; r += 16) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) prefetch_line(col[k] + r + kAhead);
      gemv_n_block<C, 4, Odd, YAligned, Half::first>(col, s, y, r, carry);
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) prefetch_line(col[k] + r + 8 + kAhead);
      gemv_n_block<C, 4, Odd, YAligned, Half::second>(col, s, y, r + 8, carry);
    }
  }
  for (; m - r >= 8; r += 8) gemv_n_block<C, 4, Odd, YAligned>(col, s, y, r, carry);
  if (m - r >= 4) {
    gemv_n_block<C, 2, Odd, YAligned>(col, s, y, r, carry);
    r += 4;
  }
  if (m - r >= 2) {
    gemv_n_block<C, 1, Odd, YAligned>(col, s, y, r, carry);
    r += 2;
  }
  if (m - r >= 1) gemv_n_row<C>(col, sd, y, r);
}

/// The kernel: Odd for an odd lda (the shifted columns j+1 and j+3).
template <class L, bool Odd>
void gemv_n_kernel(Int m, Int n, double alpha, const double* a, Int lda, const double* x, double* y) {
  if (m < 1 || n < 1) return;
  const bool co = same_phase(a, y);
  Int j = 0;
  for (; n - j >= 4; j += 4) {
    if (co) {
      gemv_n_sweep<L, 4, Odd, true>(m, a + j * lda, lda, x + j, alpha, y);
    } else {
      gemv_n_sweep<L, 4, Odd, false>(m, a + j * lda, lda, x + j, alpha, y);
    }
  }
  switch (n - j) {
    case 3:
      gemv_n_sweep<L, 3, Odd, false>(m, a + j * lda, lda, x + j, alpha, y);
      break;
    case 2:
      gemv_n_sweep<L, 2, Odd, false>(m, a + j * lda, lda, x + j, alpha, y);
      break;
    case 1:
      gemv_n_sweep<L, 1, Odd, false>(m, a + j * lda, lda, x + j, alpha, y);
      break;
    default:
      break;
  }
}

}  // namespace qel::l2
