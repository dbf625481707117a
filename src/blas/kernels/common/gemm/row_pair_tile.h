// The row-pair register tile: 2 rows by W columns of C in W two-lane accumulators.
//
// Reads an A panel packed in row pairs (one 16-byte unit per depth step) and a work area in which
// every B value of a W-column group is stored twice (a 16-byte pair), so that one packed multiply
// serves both rows. The sum of each element starts at zero and runs in increasing depth, one
// rounded product and one rounded add per step; the tile is added to C once. The general depth
// loop tests after every four steps; a constant depth runs without a test, eight steps to a loop
// body (unrolled further, the body outgrows the instruction caches and runs slower).
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "core/types.h"

namespace qel::gemm {

/// Duplicates the kpad x W group of packed B at `pb` into the work area, four depth steps per
/// pass, with a non-temporal prefetch 128 bytes ahead on every 64-byte line the pass reads.
template <class Lanes, int W>
[[gnu::always_inline]] inline void duplicate_group(Int kpad, const double* pb, double* work) {
  constexpr int per_pass = 4 * W;  // doubles of B read per pass
  for (Int l = 0; l < kpad; l += 4) {
    const double* src = pb + l * W;
    double* dst = work + 2 * l * W;
#pragma GCC unroll 8
    for (int line = 0; line < per_pass; line += 8)
      _mm_prefetch(reinterpret_cast<const char*>(src + line + 16), _MM_HINT_NTA);
#pragma GCC unroll 48
    for (int e = 0; e < per_pass; ++e) _mm_store_pd(dst + 2 * e, Lanes::splat(src + e));
  }
}

/// Four depth steps from step `l` of one row pair, with a prefetch 8 steps ahead on the A panel.
template <int W>
[[gnu::always_inline]] inline void pair_steps4(__m128d (&acc)[W], const double* pa, const double* work,
                                               Int l) {
  _mm_prefetch(reinterpret_cast<const char*>(pa + 2 * l + 16), _MM_HINT_T0);
#pragma GCC unroll 4
  for (int s = 0; s < 4; ++s) {
    const __m128d a = _mm_load_pd(pa + 2 * (l + s));
    const double* w = work + 2 * (l + s) * W;
#pragma GCC unroll 12
    for (int j = 0; j < W; ++j) acc[j] = _mm_add_pd(acc[j], _mm_mul_pd(a, _mm_load_pd(w + 2 * j)));
  }
}

/// Adds the accumulators to C(0..1, 0..W-1): aligned pairs when the tile and ldc allow, halves
/// otherwise (the same sums either way).
template <int W>
[[gnu::always_inline]] inline void pair_store(const __m128d (&acc)[W], double* c, Int ldc, bool aligned) {
  if (aligned) {
#pragma GCC unroll 12
    for (int j = 0; j < W; ++j) {
      double* cj = c + j * ldc;
      _mm_store_pd(cj, _mm_add_pd(_mm_load_pd(cj), acc[j]));
    }
  } else {
#pragma GCC unroll 12
    for (int j = 0; j < W; ++j) {
      double* cj = c + j * ldc;
      const __m128d old = _mm_loadh_pd(_mm_load_sd(cj), cj + 1);
      const __m128d sum = _mm_add_pd(old, acc[j]);
      _mm_storel_pd(cj, sum);
      _mm_storeh_pd(cj + 1, sum);
    }
  }
}

/// One W-column group over all row pairs of the block: C(0..m-1, 0..W-1) += PA * PB_group.
/// `Depth` > 0 runs exactly that many steps straight through; 0 runs `kpad` steps in fours.
template <class Lanes, int W, int Depth>
[[gnu::always_inline]] inline void pair_group(Int m, Int kpad, const double* pa, const double* pb, double* c,
                                              Int ldc, double* work) {
  duplicate_group<Lanes, W>(kpad, pb, work);
  const Int ldpa = 2 * kpad;
  for (Int p = 0; p + 2 <= m; p += 2, pa += ldpa) {
    double* cp = c + p;
    __m128d acc[W];
#pragma GCC unroll 12
    for (int j = 0; j < W; ++j) {
      acc[j] = _mm_setzero_pd();
      _mm_prefetch(reinterpret_cast<const char*>(cp + j * ldc), _MM_HINT_T0);
    }
    if constexpr (Depth > 0) {
#pragma GCC unroll 2
      for (int l = 0; l < Depth; l += 4) pair_steps4<W>(acc, pa, work, l);
    } else {
      for (Int l = 0; l < kpad; l += 4) pair_steps4<W>(acc, pa, work, l);
    }
    const bool aligned = reinterpret_cast<std::uintptr_t>(cp) % 16 == 0 && ldc % 2 == 0;
    pair_store<W>(acc, cp, ldc, aligned);
  }
}

/// The whole block: groups of 12 columns, then one of 8 or 4 (n a multiple of 4).
template <class Lanes, int Depth>
void pair_kernel(Int m, Int n, Int kpad, const double* pa, const double* pb, double* c, Int ldc,
                 double* work) {
  Int j = 0;
  for (; j + 12 <= n; j += 12)
    pair_group<Lanes, 12, Depth>(m, kpad, pa, pb + j * kpad, c + j * ldc, ldc, work);
  if (n - j >= 8) {
    pair_group<Lanes, 8, Depth>(m, kpad, pa, pb + j * kpad, c + j * ldc, ldc, work);
    j += 8;
  }
  if (n - j >= 4) pair_group<Lanes, 4, Depth>(m, kpad, pa, pb + j * kpad, c + j * ldc, ldc, work);
}

}  // namespace qel::gemm
