// The 4 x 4 block kernels of the solve of CPU types 2 and 3: whole groups of four right-hand
// sides solved against a packed triangle (pack23.h), with a 4 x 4 tile of partial sums in eight
// 2-lane registers.
//
// One computation serves both sides and both directions; only where a value of B lies differs. A
// group is four right-hand sides taken as two pairs: on the right side two adjacent rows of one
// column (type 3: one unaligned 16-byte access; type 2: one aligned access when the block's pairs
// are on the 16-byte grid, else two 8-byte halves), on the left side one row of two adjacent
// columns (two 8-byte accesses, ldb apart). Position p of the solve order is a column (right) or a row
// (left), stepped forward or backward from the start the caller gives. For each group, each position's solved
// pair values also go to the group's staging segment (4 doubles a position, pair 0 first), from which the
// later tiles take them back: B is read once and written once.
//
// Rounding is fixed: a sum starts at +0, adds its products (rounded one by one, no fused
// multiply-add) in ascending position, first those of the earlier tiles and then those of the
// earlier positions of its own tile; the value is (b - sum), times the stored reciprocal for a
// non-unit diagonal. A tile of fewer than four positions (the last of a right-side triangle whose
// order is not a multiple of 4) still accumulates four sums and uses the ones it has.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>

#include "core/types.h"

namespace qel::trsm {

/// A pair of adjacent rows of one column, one unaligned 16-byte access (type 3).
struct RowPair {
  static __m128d load(const double* p, Int) { return _mm_loadu_pd(p); }
  static void store(double* p, Int, __m128d v) { _mm_storeu_pd(p, v); }
};
/// The same pair where every pair of the block lies on a 16-byte boundary (type 2).
struct AlignedRowPair {
  static __m128d load(const double* p, Int) { return _mm_load_pd(p); }
  static void store(double* p, Int, __m128d v) { _mm_store_pd(p, v); }
};
/// The same pair as two 8-byte halves, for a block off the 16-byte grid (type 2).
struct HalfRowPair {
  static __m128d load(const double* p, Int) { return _mm_loadh_pd(_mm_load_sd(p), p + 1); }
  static void store(double* p, Int, __m128d v) {
    _mm_storel_pd(p, v);
    _mm_storeh_pd(p + 1, v);
  }
};
/// One row of two columns, ldb apart.
struct ColumnPair {
  static __m128d load(const double* p, Int ldb) { return _mm_loadh_pd(_mm_load_sd(p), p + ldb); }
  static void store(double* p, Int ldb, __m128d v) {
    _mm_storel_pd(p, v);
    _mm_storeh_pd(p + ldb, v);
  }
};

/// Where the values of a block lie: pair h of group g at position p is b + g*group + p*pos + h*half.
struct Walk {
  Int group, pos, half, ldb;
};

/// Units 0, 4, 7, 9 of a ten-unit triangle start its local columns 0 to 3.
inline constexpr int kTriColumn[4] = {0, 4, 7, 9};

/// Solves the W positions of one tile on both pairs; bt points at pair 0 of its first position and
/// st at its first position in the staging segment.
template <class Pair, bool NonUnit, int W>
[[gnu::always_inline]] inline void solve_tile(__m128d (&acc)[4][2], const double* tri10, double* bt,
                                              const Walk& w, double* st) {
#pragma GCC unroll 4
  for (int c = 0; c < W; ++c) {
    double* p0 = bt + c * w.pos;
    __m128d x0 = _mm_sub_pd(Pair::load(p0, w.ldb), acc[c][0]);
    __m128d x1 = _mm_sub_pd(Pair::load(p0 + w.half, w.ldb), acc[c][1]);
    if constexpr (NonUnit) {
      const __m128d r = _mm_load_pd(tri10 + 2 * kTriColumn[c]);
      x0 = _mm_mul_pd(x0, r);
      x1 = _mm_mul_pd(x1, r);
    }
    Pair::store(p0, w.ldb, x0);
    Pair::store(p0 + w.half, w.ldb, x1);
    _mm_store_pd(st + 4 * c, x0);
    _mm_store_pd(st + 4 * c + 2, x1);
#pragma GCC unroll 4
    for (int d = c + 1; d < W; ++d) {
      const __m128d t = _mm_load_pd(tri10 + 2 * (kTriColumn[c] + d - c));
      acc[d][0] = _mm_add_pd(acc[d][0], _mm_mul_pd(t, x0));
      acc[d][1] = _mm_add_pd(acc[d][1], _mm_mul_pd(t, x1));
    }
  }
}

/// acc[c][h] += c(4t+c, k) * x(k, h) over the k earlier positions, in ascending k, four at a step.
[[gnu::always_inline]] inline void update_tile(__m128d (&acc)[4][2], const double* rect, const double* sg,
                                               Int earlier) {
  for (Int k0 = 0; k0 < earlier; k0 += 4) {
#pragma GCC unroll 4
    for (Int k = k0; k < k0 + 4; ++k) {
      const __m128d s0 = _mm_load_pd(sg + 4 * k), s1 = _mm_load_pd(sg + 4 * k + 2);
#pragma GCC unroll 4
      for (int c = 0; c < 4; ++c) {
        const __m128d t = _mm_load_pd(rect + 8 * k + 2 * c);
        acc[c][0] = _mm_add_pd(acc[c][0], _mm_mul_pd(t, s0));
        acc[c][1] = _mm_add_pd(acc[c][1], _mm_mul_pd(t, s1));
      }
    }
  }
}

/// Solves `groups` groups over `positions` positions. Prefetch: before each tile, a second-level
/// hint for the group's first row in each of the tile's positions (the right-side kernels).
template <class Pair, bool NonUnit, bool Prefetch>
void block_solve(Int groups, Int positions, const double* tri, double* stage, Int stride, double* b,
                 const Walk& w) {
  for (Int g = 0; g < groups; ++g) {
    double* bg = b + g * w.group;
    double* sg = stage + g * stride;
    for (Int p0 = 0; p0 < positions; p0 += 4) {
      const Int t = p0 / 4, width = std::min<Int>(4, positions - p0);
      const double* block = tri + 2 * (8 * t * t + 2 * t);
      double* bt = bg + p0 * w.pos;
      if constexpr (Prefetch)
        for (Int c = 0; c < width; ++c)
          _mm_prefetch(reinterpret_cast<const char*>(bt + c * w.pos + std::min<Int>(w.half, 0)), _MM_HINT_T1);
      __m128d acc[4][2];
      for (auto& a : acc) a[0] = a[1] = _mm_setzero_pd();
      update_tile(acc, block, sg, p0);
      const double* tri10 = block + 32 * t;
      double* st = sg + 4 * p0;
      switch (width) {
        case 4:
          solve_tile<Pair, NonUnit, 4>(acc, tri10, bt, w, st);
          break;
        case 3:
          solve_tile<Pair, NonUnit, 3>(acc, tri10, bt, w, st);
          break;
        case 2:
          solve_tile<Pair, NonUnit, 2>(acc, tri10, bt, w, st);
          break;
        default:
          solve_tile<Pair, NonUnit, 1>(acc, tri10, bt, w, st);
          break;
      }
    }
  }
}

template <class Pair, bool Prefetch>
void block_kernel(Diag diag, Int groups, Int positions, const double* tri, double* stage, Int stride,
                  double* b, const Walk& w) {
  if (diag == Diag::NonUnit) {
    block_solve<Pair, true, Prefetch>(groups, positions, tri, stage, stride, b, w);
  } else {
    block_solve<Pair, false, Prefetch>(groups, positions, tri, stage, stride, b, w);
  }
}

/// Whether every row pair of a right-side block lies on a 16-byte boundary: b itself does, and ldb
/// is even (then the pairs, an even number of elements from b, do too).
inline bool pairs_aligned(const double* b, Int ldb) {
  return (reinterpret_cast<std::uintptr_t>(b) % 16 + static_cast<std::uintptr_t>(8 * ldb) % 16) == 0;
}

/// Right side, columns forward from B(0,0) (b), row groups from the top: X*op(A) = B for the
/// whole groups of four rows of the m x n block, op(A) effectively upper. `Pair` is the access to B.
template <class Pair = RowPair>
void right_forward(Int m, Int n, const double* tri, double* stage, Int stride, double* b, Int ldb,
                   Diag diag) {
  if (m < 4 || n < 1) return;
  block_kernel<Pair, true>(diag, m / 4, n, tri, stage, stride, b, Walk{4, ldb, 2, ldb});
}
/// Right side, columns backward from B(m-2, n-1) (b), row groups from the bottom (pair 0 the
/// lower two rows of a group), op(A) effectively lower.
template <class Pair = RowPair>
void right_backward(Int m, Int n, const double* tri, double* stage, Int stride, double* b, Int ldb,
                    Diag diag) {
  if (m < 4 || n < 1) return;
  block_kernel<Pair, true>(diag, m / 4, n, tri, stage, stride, b, Walk{-4, -ldb, -2, ldb});
}
/// The type 2 right-side kernels: the same solve, with aligned 16-byte accesses to B when every
/// row pair is on the 16-byte grid and two 8-byte halves otherwise, chosen once per call; the
/// values are the same either way.
inline void right_forward_type2(Int m, Int n, const double* tri, double* stage, Int stride, double* b,
                                Int ldb, Diag diag) {
  if (pairs_aligned(b, ldb)) {
    right_forward<AlignedRowPair>(m, n, tri, stage, stride, b, ldb, diag);
  } else {
    right_forward<HalfRowPair>(m, n, tri, stage, stride, b, ldb, diag);
  }
}
inline void right_backward_type2(Int m, Int n, const double* tri, double* stage, Int stride, double* b,
                                 Int ldb, Diag diag) {
  if (pairs_aligned(b, ldb)) {
    right_backward<AlignedRowPair>(m, n, tri, stage, stride, b, ldb, diag);
  } else {
    right_backward<HalfRowPair>(m, n, tri, stage, stride, b, ldb, diag);
  }
}
/// Left side, rows downward from B(0,0) (b), op(A) effectively lower; the whole groups of four
/// columns of n (m a multiple of 4).
inline void left_forward(Int m, Int n, const double* tri, double* stage, Int stride, double* b, Int ldb,
                         Diag diag) {
  if (m < 4 || n < 4) return;
  block_kernel<ColumnPair, false>(diag, n / 4, m, tri, stage, stride, b, Walk{4 * ldb, 1, 2 * ldb, ldb});
}
/// Left side, rows upward from B(m-1, 0) (b), op(A) effectively upper.
inline void left_backward(Int m, Int n, const double* tri, double* stage, Int stride, double* b, Int ldb,
                          Diag diag) {
  if (m < 4 || n < 4) return;
  block_kernel<ColumnPair, false>(diag, n / 4, m, tri, stage, stride, b, Walk{4 * ldb, -1, 2 * ldb, ldb});
}

}  // namespace qel::trsm
