// Building blocks of the matrix-vector kernels: two-lane loads and stores, the plan of a row range
// (scalar, or a one-row peel and passes of eight rows), and the four-column sums whose lane order
// several routines share.
//
// A caller's array is aligned to 8 bytes only. A range of rows is vectorised when it holds at least
// 9 rows and its deciding address is a multiple of 8; one row is peeled when that address is 8 past a
// multiple of 16, so that the deciding array is then read in aligned pairs. No kernel uses an
// unaligned 16-byte access: an operand that is off the 16-byte grid is read as two 8-byte halves.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::l2 {

/// How far ahead, in elements, the matrix-vector kernels fetch the columns they stream (2 KiB). The
/// hardware's own prefetching leaves a large part of the memory rate unused on these loops.
inline constexpr Int kAhead = 256;

inline bool same_phase(const void* p, const void* q) {
  return ((reinterpret_cast<std::uintptr_t>(p) ^ reinterpret_cast<std::uintptr_t>(q)) & 15) == 0;
}

/// Rows i and i+1 of p in lanes 0 and 1.
template <bool Aligned>
[[gnu::always_inline]] inline __m128d load2(const double* p) {
  if constexpr (Aligned) {
    return _mm_load_pd(p);
  } else {
    return _mm_loadh_pd(_mm_load_sd(p), p + 1);
  }
}
[[gnu::always_inline]] inline __m128d load2(const double* p, bool aligned) {
  return aligned ? _mm_load_pd(p) : _mm_loadh_pd(_mm_load_sd(p), p + 1);
}
template <bool Aligned>
[[gnu::always_inline]] inline void store2(double* p, __m128d v) {
  if constexpr (Aligned) {
    _mm_store_pd(p, v);
  } else {
    _mm_store_sd(p, v);
    _mm_storeh_pd(p + 1, v);
  }
}

/// v[0] + v[1], one rounded addition: the horizontal add of SSE3, or an unpack and a scalar add.
template <class L>
[[gnu::always_inline]] inline double lane_sum(__m128d v) {
  if constexpr (L::sse3) {
    return _mm_cvtsd_f64(L::hadd(v, v));
  } else {
    return _mm_cvtsd_f64(_mm_add_sd(v, _mm_unpackhi_pd(v, v)));
  }
}
/// (d, d) from a double in a register.
template <class L>
[[gnu::always_inline]] inline __m128d broadcast(double d) {
  return L::dup_low(_mm_set_sd(d));
}

/// How a range of m rows is worked: all scalar, or `peel` rows alone (0 or 1), `passes` passes of
/// eight rows, and the rows from `rest` on alone.
struct RangePlan {
  bool vector = false;
  Int peel = 0, passes = 0, rest = 0;
};
inline RangePlan plan_range(Int m, const void* deciding) {
  if (m < 9 || !aligned8(deciding)) return {};
  const Int p = aligned16(deciding) ? 0 : 1;
  const Int q = (m - p) / 8;
  return {true, p, q, p + 8 * q};
}

/// Runs a planned range: row(i) for single rows, pair(i) for the pairs of rows i, i+1 of the passes.
template <class Row, class Pair>
[[gnu::always_inline]] inline void run_range(const RangePlan& pl, Int m, Row&& row, Pair&& pair) {
  if (!pl.vector) {
    for (Int i = 0; i < m; ++i) row(i);
    return;
  }
  if (pl.peel) row(0);
  for (Int k = 0; k < pl.passes; ++k) {
    const Int i = pl.peel + 8 * k;
    pair(i);
    pair(i + 2);
    pair(i + 4);
    pair(i + 6);
  }
  for (Int i = pl.rest; i < m; ++i) row(i);
}

/// Adds (or subtracts) `passes` eight-row passes of four columns times x into the sums s[0..3], in the
/// lane order that the dot-product kernels share: each sum becomes (s_k, 0), rows in pairs with the
/// first row in lane 0; columns 0 to 2 take every pair, column 3 takes pairs 0 and 2 of each pass
/// into its accumulator and pairs 1 and 3 into a second one that starts at zero. After the passes
/// column 3's two accumulators are added lane by lane and every sum becomes lane 0 + lane 1.
/// Columns flagged in `aligned` (bit k) and x when `XAligned` are read in aligned pairs.
/// With Fetch, each pass also fetches the line of every column `kAhead` elements on (no result
/// depends on it).
template <class L, bool Sub, bool XAligned, bool Fetch = false>
inline void sums4_passes(const double* c0, const double* c1, const double* c2, const double* c3,
                         const double* x, Int passes, unsigned aligned, double s[4]) {
  __m128d acc0 = _mm_set_sd(s[0]), acc1 = _mm_set_sd(s[1]), acc2 = _mm_set_sd(s[2]), acc3 = _mm_set_sd(s[3]);
  __m128d acc3b = _mm_setzero_pd();
  const bool a0 = aligned & 1, a1 = aligned & 2, a2 = aligned & 4, a3 = aligned & 8;
  auto step = [&](Int i, __m128d & last) __attribute__((always_inline)) {
    const __m128d xv = load2<XAligned>(x + i);
    const __m128d p0 = _mm_mul_pd(load2(c0 + i, a0), xv);
    const __m128d p1 = _mm_mul_pd(load2(c1 + i, a1), xv);
    const __m128d p2 = _mm_mul_pd(load2(c2 + i, a2), xv);
    const __m128d p3 = _mm_mul_pd(load2(c3 + i, a3), xv);
    if constexpr (Sub) {
      acc0 = _mm_sub_pd(acc0, p0);
      acc1 = _mm_sub_pd(acc1, p1);
      acc2 = _mm_sub_pd(acc2, p2);
      last = _mm_sub_pd(last, p3);
    } else {
      acc0 = _mm_add_pd(acc0, p0);
      acc1 = _mm_add_pd(acc1, p1);
      acc2 = _mm_add_pd(acc2, p2);
      last = _mm_add_pd(last, p3);
    }
  };
  for (Int k = 0; k < passes; ++k) {
    const Int i = 8 * k;
    if constexpr (Fetch) {
      prefetch_line(c0 + i + kAhead);
      prefetch_line(c1 + i + kAhead);
      prefetch_line(c2 + i + kAhead);
      prefetch_line(c3 + i + kAhead);
    }
    step(i, acc3);
    step(i + 2, acc3b);
    step(i + 4, acc3);
    step(i + 6, acc3b);
  }
  acc3 = _mm_add_pd(acc3, acc3b);
  s[0] = lane_sum<L>(acc0);
  s[1] = lane_sum<L>(acc1);
  s[2] = lane_sum<L>(acc2);
  s[3] = lane_sum<L>(acc3);
}

/// The bits of `aligned` for four column pointers.
inline unsigned aligned_mask(const double* c0, const double* c1, const double* c2, const double* c3) {
  return (aligned16(c0) ? 1U : 0U) | (aligned16(c1) ? 2U : 0U) | (aligned16(c2) ? 4U : 0U) |
         (aligned16(c3) ? 8U : 0U);
}

/// The offset of logical element 0 of a vector of len elements with increment inc.
inline Int vstart(Int len, Int inc) { return inc < 0 ? -(len - 1) * inc : 0; }

}  // namespace qel::l2
