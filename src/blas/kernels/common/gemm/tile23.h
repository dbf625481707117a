// The register tiles of CPU types 2 and 3 and the kernels that sweep them over a panel pair.
//
// Each tile keeps its C block in 16-byte accumulators over the whole padded depth, starting from
// zero and adding one product per depth step in depth order, then adds the sum to C once. So every
// C element receives fl(C + sum), the sum formed in increasing depth from 0.0 — the same in all
// three tiles, which differ in how they bring A and B together:
// - type 3, 2 rows x 8 columns: each B unit meets the A unit as loaded and with its halves
//   exchanged; the sums are recombined into columns at the end.
// - type 2, 4 x 4 on a broadcast copy of B: each B value stored twice, so a unit of A meets it
//   directly.
// - SSE4.1 path, 4 x 4 with B half-swapped: each B unit meets the A units as loaded and with its
//   halves exchanged.
// Kernels sweep the column groups of the B panel (outer) and the row groups of the A panel
// (inner). No kernel loads anything it does not use: look-ahead is by prefetch only.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "blas/kernels/common/gemm/panels23.h"
#include "core/lanes.h"

namespace qel::gemm23 {

/// (v[1], v[0]) by a 32-bit-lane shuffle.
[[gnu::always_inline]] inline __m128d swap_halves(__m128d v) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0x4E));
}

inline bool c_aligned(const double* c, Int ldc) {
  return (reinterpret_cast<std::uintptr_t>(c) & 15) == 0 && ldc % 2 == 0;
}

inline void prefetch(const double* p, int hint_nta) {
  if (hint_nta)
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_NTA);
  else
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

/// Adds a computed pair to the C pair at p: aligned 16-byte access, or two 8-byte halves.
template <bool Aligned>
[[gnu::always_inline]] inline void add_pair_halves(double* p, __m128d v) {
  if constexpr (Aligned) {
    _mm_store_pd(p, _mm_add_pd(v, _mm_load_pd(p)));
  } else {
    const __m128d old = _mm_loadh_pd(_mm_load_sd(p), p + 1);
    const __m128d s = _mm_add_pd(v, old);
    _mm_storel_pd(p, s);
    _mm_storeh_pd(p + 1, s);
  }
}

// ---- Type 3: 2 rows x (2*U) columns, A half-swapped ----------------------------------------------

template <int U>
[[gnu::always_inline]] inline void step_2x(__m128d (&direct)[U], __m128d (&crossed)[U], const double* pa,
                                           const double* pb) {
  __m128d a = _mm_load_pd(pa);
  in_register(a);
  const __m128d s = swap_halves(a);
#pragma GCC unroll 4
  for (int u = 0; u < U; ++u) {
    __m128d bu = _mm_load_pd(pb + 2 * u);
    in_register(bu);
    direct[u] = _mm_add_pd(direct[u], _mm_mul_pd(a, bu));
    crossed[u] = _mm_add_pd(crossed[u], _mm_mul_pd(s, bu));
  }
}

/// One 2 x cols tile (cols <= 2*U) over kp steps (a multiple of 4): A units at pa (2 doubles a
/// step), B rows at pb (2*U doubles a step). C pairs are read aligned or unaligned, stored unaligned.
template <int U, bool AlignedC>
inline void tile_2x(Int kp, const double* pa, const double* pb, double* c, Int ldc, int cols) {
  for (int t = 0; t < cols; ++t) prefetch(c + t * ldc + 2, 0);
  __m128d direct[U], crossed[U];
#pragma GCC unroll 4
  for (int u = 0; u < U; ++u) direct[u] = crossed[u] = _mm_setzero_pd();
  Int l = 0;
  for (; l + 8 <= kp; l += 8) {
#pragma GCC unroll 8
    for (int s = 0; s < 8; ++s) step_2x<U>(direct, crossed, pa + 2 * (l + s), pb + 2 * U * (l + s));
  }
  if (l < kp) {
#pragma GCC unroll 4
    for (int s = 0; s < 4; ++s) step_2x<U>(direct, crossed, pa + 2 * (l + s), pb + 2 * U * (l + s));
  }
#pragma GCC unroll 4
  for (int u = 0; u < U; ++u) {
    // direct = (c(0, j), c(1, j+1)), crossed = (c(1, j), c(0, j+1)) for j = 2u.
    const __m128d col0 = _mm_shuffle_pd(direct[u], crossed[u], 0);
    const __m128d col1 = _mm_shuffle_pd(crossed[u], direct[u], 3);
    for (int h = 0; h < 2; ++h) {
      if (2 * u + h >= cols) break;
      double* p = c + (2 * u + h) * ldc;
      const __m128d old = AlignedC ? _mm_load_pd(p) : _mm_loadu_pd(p);
      _mm_storeu_pd(p, _mm_add_pd(h == 0 ? col0 : col1, old));
    }
  }
}

template <int U, bool AlignedC>
inline void sweep_2x(Int m, Int kp, const double* pa, Int ldpa, const double* group, double* c, Int ldc,
                     int cols) {
  for (Int p = 0; p + 2 <= m; p += 2, pa += ldpa) tile_2x<U, AlignedC>(kp, pa, group, c + p, ldc, cols);
}

/// Sweeps one B group of `w` columns (8, 4, or a 1 to 3 column tail) over all row pairs.
template <bool AlignedC>
inline void group_2x(Int m, Int kp, const double* pa, Int ldpa, const double* group, double* c, Int ldc,
                     int w) {
  if (w == 8)
    sweep_2x<4, AlignedC>(m, kp, pa, ldpa, group, c, ldc, 8);
  else if (w >= 3)
    sweep_2x<2, AlignedC>(m, kp, pa, ldpa, group, c, ldc, w);
  else
    sweep_2x<1, AlignedC>(m, kp, pa, ldpa, group, c, ldc, w);
}

/// The type 3 kernel on a packed B panel (Fused false) or packing each group of op(B) into
/// `work` first (Fused true; `k` then is the real depth, `b` and `ldb` those of op(B)).
template <bool AlignedC, bool Fused>
void kernel_sse42(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa, const double* b, Int ldb,
                  double* c, Int ldc, double* work) {
  if (n < 1) return;
  const bool trans = transb != Op::NoTrans;
  const Int kp = Fused ? round_up4(k) : k, n8 = n / 8;
  // Column groups in panel order: 8-wide, then a 4-wide one, then the tail.
  Int j = 0;
  const double* packed = b;
  auto run = [&](int w, const double* panel_group) {
    const double* group = panel_group;
    if constexpr (Fused) {
      if (w == 8)
        copy_b_group<8>(trans, k, b_column(trans, b, ldb, j), ldb, 8, work);
      else if (w >= 3)
        copy_b_group<4>(trans, k, b_column(trans, b, ldb, j), ldb, w, work);
      else
        copy_b_group<2>(trans, k, b_column(trans, b, ldb, j), ldb, w, work);
      group = work;
    }
    group_2x<AlignedC>(m, kp, pa, ldpa, group, c + j * ldc, ldc, w);
    j += w;
  };
  for (Int g = 0; g < n8; ++g) run(8, Fused ? nullptr : packed + g * ldb);
  const double* tail = Fused ? nullptr : packed + n8 * ldb;
  if (n - j >= 4) {
    run(4, tail);
    if (!Fused) tail += 4 * kp;
  }
  if (n > j) run(static_cast<int>(n - j), tail);
}

// ---- Type 2 without SSE4.1: 4 rows x W columns on a broadcast B ----------------------------------

/// One 4 x W tile: A row group at pa (4 doubles a step), broadcast B at bb (2*W doubles a step,
/// each value twice). C pairs aligned or in 8-byte halves.
template <int W, bool AlignedC>
inline void tile_4x_bcast(Int kp, const double* pa, const double* bb, double* c, Int ldc) {
  for (int t = 0; t < W; ++t) prefetch(c + t * ldc + 5, 0);
  __m128d acc[W][2];
#pragma GCC unroll 4
  for (int t = 0; t < W; ++t) acc[t][0] = acc[t][1] = _mm_setzero_pd();
  for (Int l = 0; l < kp; l += 4) {
    if constexpr (W == 4) {
      prefetch(pa + 4 * l + 192, 0);
      prefetch(pa + 4 * l + 200, 0);
    }
#pragma GCC unroll 4
    for (int s = 0; s < 4; ++s) {
      const double* ps = pa + 4 * (l + s);
      const __m128d a0 = _mm_load_pd(ps), a1 = _mm_load_pd(ps + 2);
#pragma GCC unroll 4
      for (int t = 0; t < W; ++t) {
        __m128d bv = _mm_load_pd(bb + 2 * W * (l + s) + 2 * t);
        in_register(bv);
        acc[t][0] = _mm_add_pd(acc[t][0], _mm_mul_pd(a0, bv));
        acc[t][1] = _mm_add_pd(acc[t][1], _mm_mul_pd(a1, bv));
      }
    }
  }
#pragma GCC unroll 4
  for (int t = 0; t < W; ++t) {
    add_pair_halves<AlignedC>(c + t * ldc, acc[t][0]);
    add_pair_halves<AlignedC>(c + t * ldc + 2, acc[t][1]);
  }
}

template <bool AlignedC>
inline void group_4x_bcast(Int m, Int kp, const double* pa, Int ldpa, const double* bb, double* c, Int ldc,
                           int w) {
  for (Int g = 0; g + 4 <= m; g += 4, pa += ldpa) {
    switch (w) {
      case 4:
        tile_4x_bcast<4, AlignedC>(kp, pa, bb, c + g, ldc);
        break;
      case 3:
        tile_4x_bcast<3, AlignedC>(kp, pa, bb, c + g, ldc);
        break;
      case 2:
        tile_4x_bcast<2, AlignedC>(kp, pa, bb, c + g, ldc);
        break;
      default:
        tile_4x_bcast<1, AlignedC>(kp, pa, bb, c + g, ldc);
        break;
    }
  }
}

/// Broadcasts a w-column group of op(B) (read where it lies) into bb: each value in both halves of
/// a unit, then zero units up to kp.
template <class Lanes>
inline void broadcast_from_b(bool trans, Int k, const double* src, Int ldb, int w, double* bb) {
  const Int kp = round_up4(k);
  for (Int l = 0; l < k; ++l)
    for (int t = 0; t < w; ++t)
      _mm_store_pd(bb + 2 * (w * l + t), Lanes::splat(trans ? src + t + l * ldb : src + l + t * ldb));
  for (Int l = k * w; l < kp * w; ++l) _mm_store_pd(bb + 2 * l, _mm_setzero_pd());
}

/// Broadcasts kp rows of a packed group (rows of w values; `pitch` doubles apart) into bb.
template <class Lanes>
inline void broadcast_from_panel(Int kp, const double* group, int w, double* bb) {
  if (w == 4) {
    for (Int l = 0; l < kp; l += 4) {
      prefetch(group + 4 * l + 64, 1);
      prefetch(group + 4 * l + 72, 1);
      for (int off = 144; off <= 168; off += 8) prefetch(bb + 8 * l + off, 0);
#pragma GCC unroll 16
      for (int t = 0; t < 16; ++t) _mm_store_pd(bb + 8 * l + 2 * t, Lanes::splat(group + 4 * l + t));
    }
    return;
  }
  for (Int l = 0; l < kp * w; ++l) _mm_store_pd(bb + 2 * l, Lanes::splat(group + l));
}

/// The type 2 kernel. Packed (Fused false): groups of 4 of the panel at stride ldb, the tail of
/// n mod 4 exact-width columns at the next slot, `k` the padded depth; `l0` skips that many depth
/// steps into every group (a depth chunk of a deeper panel). Fused: op(B) read where it lies.
template <class Lanes, bool Fused>
void kernel_ssse3(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa, const double* b, Int ldb,
                  double* c, Int ldc, double* work, Int l0 = 0) {
  if (n < 1) return;
  const bool trans = transb != Op::NoTrans;
  const bool aligned = c_aligned(c, ldc);
  const Int kp = Fused ? round_up4(k) : k, n4 = n / 4;
  for (Int h = 0; h <= n4; ++h) {
    const int w = h < n4 ? 4 : static_cast<int>(n - 4 * n4);
    if (w == 0) break;
    if constexpr (Fused)
      broadcast_from_b<Lanes>(trans, k, b_column(trans, b, ldb, 4 * h), ldb, w, work);
    else
      broadcast_from_panel<Lanes>(kp, b + h * ldb + w * l0, w, work);
    if (aligned)
      group_4x_bcast<true>(m, kp, pa, ldpa, work, c + 4 * h * ldc, ldc, w);
    else
      group_4x_bcast<false>(m, kp, pa, ldpa, work, c + 4 * h * ldc, ldc, w);
  }
}

// ---- Type 2 with SSE4.1: 4 rows x 4 columns, B half-swapped --------------------------------------

/// One 4 x W tile (W = 1..4); the B group holds U = 1 (W <= 2) or 2 units a step, at pb.
template <int W, bool AlignedC>
inline void tile_4x_swap(Int kp, const double* pa, const double* pb, double* c, Int ldc) {
  constexpr int U = W > 2 ? 2 : 1;
  for (int t = 0; t < W; ++t) prefetch(c + t * ldc + 4, 1);
  // p[2u][h]: rows (4g+2h, 4g+2h+1) times unit u as loaded; p[2u+1][h]: times it half-swapped.
  __m128d p[2 * U][2];
#pragma GCC unroll 4
  for (int x = 0; x < 2 * U; ++x) p[x][0] = p[x][1] = _mm_setzero_pd();
  for (Int l = 0; l < kp; l += 4) {
    prefetch(pa + 4 * l + 192, 0);
    prefetch(pa + 4 * l + 200, 0);
#pragma GCC unroll 4
    for (int s = 0; s < 4; ++s) {
      const double* ps = pa + 4 * (l + s);
      const __m128d a0 = _mm_load_pd(ps), a1 = _mm_load_pd(ps + 2);
#pragma GCC unroll 2
      for (int u = 0; u < U; ++u) {
        __m128d v = _mm_load_pd(pb + 2 * U * (l + s) + 2 * u);
        in_register(v);
        const __m128d vs = swap_halves(v);
        p[2 * u][0] = _mm_add_pd(p[2 * u][0], _mm_mul_pd(a0, v));
        p[2 * u + 1][0] = _mm_add_pd(p[2 * u + 1][0], _mm_mul_pd(a0, vs));
        p[2 * u][1] = _mm_add_pd(p[2 * u][1], _mm_mul_pd(a1, v));
        p[2 * u + 1][1] = _mm_add_pd(p[2 * u + 1][1], _mm_mul_pd(a1, vs));
      }
    }
  }
#pragma GCC unroll 2
  for (int u = 0; u < U; ++u)
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      // direct = (c(0, j), c(1, j+1)), swapped = (c(0, j+1), c(1, j)) for j = 2u.
      const __m128d direct = p[2 * u][h], swapped = p[2 * u + 1][h];
      add_pair_halves<AlignedC>(c + 2 * u * ldc + 2 * h, _mm_shuffle_pd(direct, swapped, 2));
      if (2 * u + 1 < W)
        add_pair_halves<AlignedC>(c + (2 * u + 1) * ldc + 2 * h, _mm_shuffle_pd(swapped, direct, 2));
    }
}

template <bool AlignedC>
inline void group_4x_swap(Int m, Int kp, const double* pa, Int ldpa, const double* group, double* c, Int ldc,
                          int w) {
  // Warm the next pages of both panels.
  prefetch(pa + 512, 0);
  prefetch(group + 512, 0);
  for (Int g = 0; g + 4 <= m; g += 4, pa += ldpa) {
    switch (w) {
      case 4:
        tile_4x_swap<4, AlignedC>(kp, pa, group, c + g, ldc);
        break;
      case 3:
        tile_4x_swap<3, AlignedC>(kp, pa, group, c + g, ldc);
        break;
      case 2:
        tile_4x_swap<2, AlignedC>(kp, pa, group, c + g, ldc);
        break;
      default:
        tile_4x_swap<1, AlignedC>(kp, pa, group, c + g, ldc);
        break;
    }
  }
}

/// The SSE4.1-path kernel on a packed B panel (groups of 4 at stride ldb, the widened tail at
/// the next slot), or packing each group into `work` first (Fused).
template <bool AlignedC, bool Fused>
void kernel_sse41(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa, const double* b, Int ldb,
                  double* c, Int ldc, double* work) {
  if (n < 1) return;
  const bool trans = transb != Op::NoTrans;
  const Int kp = Fused ? round_up4(k) : k, n4 = n / 4;
  for (Int h = 0; h <= n4; ++h) {
    const int w = h < n4 ? 4 : static_cast<int>(n - 4 * n4);
    if (w == 0) break;
    const double* group = Fused ? nullptr : b + h * ldb;
    if constexpr (Fused) {
      const double* src = b_column(trans, b, ldb, 4 * h);
      if (w >= 3)
        copy_b_group<4>(trans, k, src, ldb, w, work);
      else
        copy_b_group<2>(trans, k, src, ldb, w, work);
      group = work;
    }
    group_4x_swap<AlignedC>(m, kp, pa, ldpa, group, c + 4 * h * ldc, ldc, w);
  }
}

}  // namespace qel::gemm23
