// The register tile of the type-1 real multiply kernels and the walk of a kernel over its block.
//
// All thirteen type-1 kernels are this one template. A kernel covers an m x n block of C in column
// groups of 4 and then the last n mod 4 columns; within a group, tiles of 4 rows while at least 3
// rows are left (a last 3 rows are computed as 4 and stored as 3), then one tile of 2 rows for a
// last 1 or 2. A tile keeps one two-wide accumulator per row pair and column, starts them at +0.0,
// adds the rounded products of A pair and duplicated B value step by step in ascending depth (no
// fused multiply-add), and meets C once, at its store. So every element of C gets the same bits,
// whatever tile shape, depth form or C alignment serves it.
//
// What differs between the kernels is fixed at compile time:
// - how op(B) is read: from the packed B panel, or where it lies in a non-transposed or transposed B;
// - the store: C += sum, C := sum (C never read), or C := sum + beta*C;
// - the depth form: the fixed 112 steps, or groups of 4 steps up to the block's depth, followed (in
//   place, where the depth is exact) by 1 to 4 leftover steps;
// - whether the kernel has edge tiles at all (the whole-tile member has none).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::gemm_sse3 {

enum class BForm { Packed, InPlaceN, InPlaceT };
enum class Store { Add, Overwrite, Scaled };

/// One kernel's build. Fixed112: the packed members run every tile over the fixed 112 steps, the
/// in-place member only its 4x4 tile. WholeTiles: m and n are multiples of 4 and no edge tile exists.
template <BForm B, Store S, bool Fixed112 = false, bool WholeTiles = false>
struct Kernel {
  static constexpr BForm bform = B;
  static constexpr Store store = S;
  static constexpr bool fixed112 = Fixed112;
  static constexpr bool whole_tiles = WholeTiles;
};

/// Prefetch hints by address arithmetic alone: a hint may name memory outside every operand.
enum Hint : int { kNta = 0, kT2 = 1, kT0 = 3 };
template <int H>
[[gnu::always_inline]] inline void hint(const double* base, std::ptrdiff_t doubles) {
  // Volatile, so that each hint stays in its step instead of being gathered at the tile's start.
  const auto address = reinterpret_cast<std::uintptr_t>(base) + static_cast<std::uintptr_t>(doubles) * 8u;
  const char* p = reinterpret_cast<const char*>(address);
  if constexpr (H == kNta) {
    asm volatile("prefetchnta %0" : : "m"(*p));
  } else if constexpr (H == kT2) {
    asm volatile("prefetcht2 %0" : : "m"(*p));
  } else {
    asm volatile("prefetcht0 %0" : : "m"(*p));
  }
}

/// What the tiles of one call share, derived once at entry.
struct Frame {
  Int m = 0;
  Int groups = 0;    // depth groups of 4 steps that run (packed), or full groups before the leftover
  Int leftover = 0;  // in place: steps after the full groups, 1 to 4
  Int unit = 0;      // doubles from one 4-row unit of the A panel to the next
  Int bgroup = 0;    // packed: doubles from one 4-column group of the B panel to the next
  Int ldb = 0, ldc = 0;
  const double* beta_pair = nullptr;
};

/// The depth form of a tile of R rows by W columns in kernel K.
enum class Depth { Fixed112, Groups, GroupsAndLeftover };
template <class K, int R, int W>
inline constexpr Depth depth_form = (K::fixed112 && (K::bform == BForm::Packed || (R == 4 && W == 4)))
                                        ? Depth::Fixed112
                                    : K::bform == BForm::Packed ? Depth::Groups
                                                                : Depth::GroupsAndLeftover;

/// The accumulators of an R x W tile and one depth step over them.
template <BForm BF, int R, int W>
struct Tile {
  static constexpr int pairs = R / 2;
  __m128d acc[pairs][W];
  const double* a;  // the tile's unit of the A panel
  const double* b;  // packed: the B group; in place: op(B)(0, j0)
  Int ldb;

  const double* b_at(const double* bb, Int t, int j) const {
    if constexpr (BF == BForm::Packed) {
      return bb + W * t + j;  // a full group has 4 values per step, the tail group W
    } else if constexpr (BF == BForm::InPlaceN) {
      return bb + j * ldb + t;
    } else {
      return bb + j + t * ldb;
    }
  }

  // The W duplicated B values of a step serve both row pairs. (Loading them afresh for each row
  // pair, as the two-operand multiply would have it without register copies, measured slower.)
  [[gnu::always_inline]] void step(Int t) {
    __m128d bv[W];
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) bv[j] = Sse3::splat(b_at(b, t, j));
#pragma GCC unroll 2
    for (int p = 0; p < pairs; ++p) {
      const __m128d ap = _mm_load_pd(a + R * t + 2 * p);
#pragma GCC unroll 4
      for (int j = 0; j < W; ++j) acc[p][j] = _mm_add_pd(acc[p][j], _mm_mul_pd(bv[j], ap));
    }
  }

  /// Reads the A panel ahead in step t (s = t mod 4 within a group; `leftover` after the groups).
  /// The 4x4 tile prefetches 18 steps ahead into the second-level cache; the edge tiles bring the
  /// next 64 bytes of their unit into the first-level cache.
  [[gnu::always_inline]] void read_ahead(Int t, int s, bool leftover) const {
    if constexpr (R == 4 && W == 4) {
      if (!leftover && s % 2 == 0) hint<kT2>(a, 4 * t + 72);
    } else if constexpr (BF == BForm::Packed) {
      if constexpr (R == 4) {
        if (s % 2 == 0) hint<kT0>(a, 4 * t + 8);
      } else if constexpr (W == 4 || W == 1) {
        if (s == 0) hint<kT0>(a, 2 * t + 8);
      } else {
        if (s % 2 == 0) hint<kT0>(a, (2 * t + 8 + 7) / 8 * 8);  // the next 64-byte line
      }
    } else if constexpr (R == 4) {
      const bool tail_too = BF == BForm::InPlaceT && W <= 2;
      if ((!leftover && s % 2 == 0) || (leftover && tail_too)) hint<kT0>(a, 4 * t + 8);
    } else if constexpr (BF == BForm::InPlaceT || W > 1) {
      if (!leftover && s == 0) hint<kT0>(a, 2 * t + 8);
    }
  }
};

template <class TileT, std::size_t... S>
[[gnu::always_inline]] inline void run_steps_from(TileT& tile, Int first, std::index_sequence<S...>) {
  ((tile.read_ahead(first + static_cast<Int>(S), static_cast<int>(S), false),
    tile.step(first + static_cast<Int>(S))),
   ...);
}

/// Runs `groups` groups of 4 steps, a test per group. The groups form a loop whose body is two
/// groups written out: the whole depth written out (112 steps of some 26 instructions in each of
/// eight tile shapes) overflows the processor's decoded-instruction cache, and the kernel then runs
/// at the speed of the decoders, about two thirds of the loop's.
template <class TileT>
[[gnu::always_inline]] inline void run_group_loop(TileT& tile, Int groups) {
#pragma GCC unroll 2
  for (Int g = 0; g < groups; ++g) run_steps_from(tile, 4 * g, std::make_index_sequence<4>{});
}

/// The 1 to 4 steps after the full groups, a test after each.
template <class TileT>
[[gnu::always_inline]] inline void run_leftover(TileT& tile, Int first, Int count) {
  for (int s = 0; s < 4; ++s) {
    if (s >= count) break;
    tile.read_ahead(first + s, s, true);
    tile.step(first + s);
  }
}

template <Store S>
[[gnu::always_inline]] inline void store_pair(__m128d acc, double* p, bool aligned, __m128d beta) {
  if constexpr (S == Store::Overwrite) {
    if (aligned) {
      _mm_store_pd(p, acc);
    } else {
      _mm_storel_pd(p, acc);
      _mm_storeh_pd(p + 1, acc);
    }
  } else {
    __m128d old = aligned ? _mm_load_pd(p) : _mm_loadh_pd(_mm_load_sd(p), p + 1);
    if constexpr (S == Store::Scaled) old = _mm_mul_pd(old, beta);
    const __m128d sum = _mm_add_pd(acc, old);
    if (aligned) {
      _mm_store_pd(p, sum);
    } else {
      _mm_storel_pd(p, sum);
      _mm_storeh_pd(p + 1, sum);
    }
  }
}

/// One element through the low lane; the high lane (a row past the block) is dropped.
template <Store S>
[[gnu::always_inline]] inline void store_one(__m128d acc, double* p, __m128d beta) {
  if constexpr (S == Store::Overwrite) {
    _mm_store_sd(p, acc);
  } else {
    __m128d old = _mm_load_sd(p);
    if constexpr (S == Store::Scaled) old = _mm_mul_pd(old, beta);
    _mm_store_sd(p, _mm_add_pd(acc, old));
  }
}

/// Computes one R x W tile at the A unit a, B position b and C position c, and stores `rows` of
/// it (4 or 3 for R = 4, 2 or 1 for R = 2).
template <class K, int R, int W>
[[gnu::noinline]] void tile(const Frame& f, const double* a, const double* b, double* c, int rows) {
  Tile<K::bform, R, W> t;
  t.a = a;
  t.b = b;
  t.ldb = f.ldb;
  for (auto& row : t.acc)
    for (auto& v : row) v = _mm_setzero_pd();
  const Int ldc = f.ldc;
  for (int j = 0; j < W; ++j) hint<kNta>(c + j * ldc, 4);  // the next tile of the column

  constexpr Depth form = depth_form<K, R, W>;
  if constexpr (form == Depth::Fixed112) {
    run_group_loop(t, 28);
  } else if constexpr (form == Depth::Groups) {
    run_group_loop(t, f.groups);
  } else {
    run_group_loop(t, f.groups);
    run_leftover(t, 4 * f.groups, f.leftover);
  }

  __m128d beta = _mm_setzero_pd();
  if constexpr (K::store == Store::Scaled) beta = _mm_load_pd(f.beta_pair);
  if (R == 2 && rows == 1) {
    for (int j = 0; j < W; ++j) store_one<K::store>(t.acc[0][j], c + j * ldc, beta);
    return;
  }
  const bool aligned =
      ((reinterpret_cast<std::uintptr_t>(c) & 15u) + ((8u * static_cast<std::uint64_t>(ldc)) & 15u)) == 0;
  for (int j = 0; j < W; ++j) store_pair<K::store>(t.acc[0][j], c + j * ldc, aligned, beta);
  if constexpr (R == 4) {
    if (rows == 4) {
      for (int j = 0; j < W; ++j) store_pair<K::store>(t.acc[1][j], c + j * ldc + 2, aligned, beta);
    } else {
      for (int j = 0; j < W; ++j) store_one<K::store>(t.acc[1][j], c + j * ldc + 2, beta);
    }
  }
}

/// The row walk over one block of W columns: 4-row tiles while 3 or more rows are left, then a
/// 2-row tile for the last 1 or 2. Every block reads the A panel from its start.
template <class K, int W>
inline void column_block(const Frame& f, const double* pa, const double* b, double* c) {
  const double* a = pa;
  Int r = f.m;
  if constexpr (K::whole_tiles) {
    for (; r > 0; r -= 4, a += f.unit, c += 4) tile<K, 4, W>(f, a, b, c, 4);
    return;
  }
  for (; r >= 3; r -= 4, a += f.unit, c += 4) {
    tile<K, 4, W>(f, a, b, c, r == 3 ? 3 : 4);
    if (r == 3) return;
  }
  if (r > 0) tile<K, 2, W>(f, a, b, c, static_cast<int>(r));
}

/// The whole kernel: the frame, the column groups, then the last n mod 4 columns.
template <class K>
void kernel(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb, double* c, Int ldc,
            const double* beta_pair) {
  Frame f;
  f.m = m;
  f.ldb = ldb;
  f.ldc = ldc;
  f.beta_pair = beta_pair;
  const Int padded = K::fixed112 && K::bform == BForm::Packed ? 112 : (depth + 3) / 4 * 4;
  f.unit = 4 * padded;
  if constexpr (K::bform == BForm::Packed) {
    f.groups = padded / 4;
    f.bgroup = 4 * padded;
  } else {
    f.groups = padded / 4 - 1;
    f.leftover = depth - 4 * f.groups;
  }

  const auto b_block = [&](Int j) -> const double* {
    if constexpr (K::bform == BForm::Packed) {
      return b + j / 4 * f.bgroup;
    } else if constexpr (K::bform == BForm::InPlaceN) {
      return b + j * ldb;
    } else {
      return b + j;
    }
  };
  const auto block = [&]<int W>(Int j) { column_block<K, W>(f, pa, b_block(j), c + j * ldc); };
  Int j = 0;
  for (; n - j >= 4; j += 4) block.template operator()<4>(j);
  if constexpr (!K::whole_tiles) {
    switch (n - j) {
      case 1:
        block.template operator()<1>(j);
        break;
      case 2:
        block.template operator()<2>(j);
        break;
      case 3:
        block.template operator()<3>(j);
        break;
      default:
        break;
    }
  }
}

}  // namespace qel::gemm_sse3
