// The unit-stride kernel y[0..n) += alpha*A^T*x of the single-thread dgemv of CPU types 1 to 3.
//
// Columns go in passes of 4, then 2, then 1. The columns of a pass that start on the same 16-byte
// phase are summed in one sweep (with an odd lda, columns 0 and 2, then 1 and 3). Each column keeps a
// two-lane sum: row 0 alone in lane 0 when the column starts off the grid, then pairs of rows with the
// first row in lane 0, a last odd row in lane 0. The combine is y_j := y_j + (alpha*lane0 +
// alpha*lane1). Which rows pair up depends only on the column's phase; x is read in aligned pairs
// when its phase allows, in halves otherwise, with the same values.
// The main loop of the passes of four fetches every cache line of the pass's four columns `kAhead`
// elements ahead (with an odd lda, the first of the pass's two sweeps fetches for both): out of
// cache, one hint in two lines 16 rows ahead, or none, left a quarter to a third of the memory rate
// unused. No result depends on a prefetch.
#pragma once

#include <emmintrin.h>

#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// One sweep of G columns (pointers col[0..G)) over all m rows into the two-lane sums acc.
template <int G, bool XAligned, bool Prefetch>
[[gnu::always_inline]] inline void gemv_t_sweep(Int m, const double* const (&col)[4], const double* x,
                                                bool peel, __m128d (&acc)[4], const double* const (&pf)[4]) {
#pragma GCC unroll 4
  for (int k = 0; k < G; ++k) acc[k] = _mm_setzero_pd();
  Int i = 0;
  if (peel) {
    const __m128d xv = _mm_load_sd(x);
#pragma GCC unroll 4
    for (int k = 0; k < G; ++k) acc[k] = _mm_add_sd(acc[k], _mm_mul_sd(_mm_load_sd(col[k]), xv));
    i = 1;
  }
  auto pair = [&](Int r) __attribute__((always_inline)) {
    const __m128d xv = load2<XAligned>(x + r);
#pragma GCC unroll 4
    for (int k = 0; k < G; ++k) acc[k] = _mm_add_pd(acc[k], _mm_mul_pd(_mm_load_pd(col[k] + r), xv));
  };
  for (; m - i >= 16; i += 16) {
    if constexpr (Prefetch) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) prefetch_line(pf[k] + i + kAhead);
    }
    pair(i);
    pair(i + 2);
    pair(i + 4);
    pair(i + 6);
    if constexpr (Prefetch) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) prefetch_line(pf[k] + i + 8 + kAhead);
    }
    pair(i + 8);
    pair(i + 10);
    pair(i + 12);
    pair(i + 14);
  }
  if (m - i >= 8) {
    pair(i);
    pair(i + 2);
    pair(i + 4);
    pair(i + 6);
    i += 8;
  }
  if (m - i >= 4) {
    pair(i);
    pair(i + 2);
    i += 4;
  }
  if (m - i >= 2) {
    pair(i);
    i += 2;
  }
  if (m - i >= 1) {
    const __m128d xv = _mm_load_sd(x + i);
#pragma GCC unroll 4
    for (int k = 0; k < G; ++k) acc[k] = _mm_add_sd(acc[k], _mm_mul_sd(_mm_load_sd(col[k] + i), xv));
  }
}

/// A sweep of G columns starting alike, with the x form chosen from the first paired row.
template <int G, bool Prefetch>
[[gnu::always_inline]] inline void gemv_t_group(Int m, const double* const (&col)[4], const double* x,
                                                __m128d (&acc)[4], const double* const (&pf)[4]) {
  const bool peel = !aligned16(col[0]);
  if (aligned16(x + (peel ? 1 : 0))) {
    gemv_t_sweep<G, true, Prefetch>(m, col, x, peel, acc, pf);
  } else {
    gemv_t_sweep<G, false, Prefetch>(m, col, x, peel, acc, pf);
  }
}

template <class L>
[[gnu::always_inline]] inline void gemv_t_combine(__m128d acc, const __m128d& alpha, double* y) {
  *y = *y + lane_sum<L>(_mm_mul_pd(acc, alpha));
}

/// A pass over C adjacent columns (4, 2 or 1).
template <class L, int C, bool Odd, bool Prefetch>
inline void gemv_t_pass(Int m, const double* a, Int lda, const double* x, const __m128d& alpha, double* y) {
  if constexpr (!Odd || C == 1) {
    const double* const col[4] = {a, a + (C > 1 ? lda : 0), a + (C > 2 ? 2 * lda : 0),
                                  a + (C > 3 ? 3 * lda : 0)};
    __m128d acc[4];
    gemv_t_group<C, Prefetch>(m, col, x, acc, col);
#pragma GCC unroll 4
    for (int k = 0; k < C; ++k) gemv_t_combine<L>(acc[k], alpha, y + k);
  } else if constexpr (C == 2) {
    const double* const c0[4] = {a, a, a, a};
    const double* const c1[4] = {a + lda, a, a, a};
    __m128d acc0[4], acc1[4];
    gemv_t_group<1, false>(m, c0, x, acc0, c0);
    gemv_t_group<1, false>(m, c1, x, acc1, c1);
    gemv_t_combine<L>(acc0[0], alpha, y);
    gemv_t_combine<L>(acc1[0], alpha, y + 1);
  } else {
    const double* const all[4] = {a, a + lda, a + 2 * lda, a + 3 * lda};
    const double* const even[4] = {a, a + 2 * lda, a, a};
    const double* const odd[4] = {a + lda, a + 3 * lda, a, a};
    __m128d acc0[4], acc1[4];
    gemv_t_group<2, Prefetch>(m, even, x, acc0, all);
    gemv_t_group<2, false>(m, odd, x, acc1, all);
    gemv_t_combine<L>(acc0[0], alpha, y);
    gemv_t_combine<L>(acc1[0], alpha, y + 1);
    gemv_t_combine<L>(acc0[1], alpha, y + 2);
    gemv_t_combine<L>(acc1[1], alpha, y + 3);
  }
}

/// The kernel: Odd for an odd lda.
template <class L, bool Odd>
void gemv_t_kernel(Int m, Int n, double alpha, const double* a, Int lda, const double* x, double* y) {
  if (m < 1 || n < 1) return;
  const __m128d al = broadcast<L>(alpha);
  Int j = 0;
  for (; n - j >= 4; j += 4) gemv_t_pass<L, 4, Odd, true>(m, a + j * lda, lda, x, al, y + j);
  if (n - j >= 2) {
    gemv_t_pass<L, 2, Odd, false>(m, a + j * lda, lda, x, al, y + j);
    j += 2;
  }
  if (n - j >= 1) gemv_t_pass<L, 1, Odd, false>(m, a + j * lda, lda, x, al, y + j);
}

}  // namespace qel::l2
