// Two-lane helpers of the complex matrix-vector kernels: a complex number held in one register as
// {re, im}. Loads and stores go through unaligned moves unless a kernel has tested the address.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::zl2 {

/// How far ahead, in elements, the matrix-vector kernels fetch the columns they stream (2 KiB):
/// out of cache, 64 elements left a sixth of the memory rate unused, and more gained nothing.
inline constexpr Int kAhead = 128;

[[gnu::always_inline]] inline __m128d load(const zcomplex* p) { return _mm_loadu_pd(&p->re); }
[[gnu::always_inline]] inline void store(zcomplex* p, __m128d v) { _mm_storeu_pd(&p->re, v); }
[[gnu::always_inline]] inline __m128d load_at(const double* p) { return _mm_loadu_pd(p); }
[[gnu::always_inline]] inline void store_at(double* p, __m128d v) { _mm_storeu_pd(p, v); }
/// {v.high, v.low}
[[gnu::always_inline]] inline __m128d swap(__m128d v) { return _mm_shuffle_pd(v, v, 1); }
/// {a.low, b.low} and {a.high, b.high}
[[gnu::always_inline]] inline __m128d lows(__m128d a, __m128d b) { return _mm_unpacklo_pd(a, b); }
[[gnu::always_inline]] inline __m128d highs(__m128d a, __m128d b) { return _mm_unpackhi_pd(a, b); }
/// {v.low, v.low} and {v.high, v.high} by integer shuffles: unlike an SSE2 unpack of a register with
/// itself they write a new register, so the loaded pair needs no copy.
[[gnu::always_inline]] inline __m128d low_both(__m128d v) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0x44));
}
[[gnu::always_inline]] inline __m128d high_both(__m128d v) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0xee));
}
/// 0 - v in both lanes: the negation of the SSE3 kernels (+0.0 stays +0.0).
[[gnu::always_inline]] inline __m128d zero_minus(__m128d v) { return _mm_setzero_pd() - v; }
/// The sign bit of the low lane flipped: the negation of the SSE2 kernels.
[[gnu::always_inline]] inline __m128d flip_low(__m128d v) {
  return _mm_xor_pd(v, _mm_castsi128_pd(_mm_set_epi64x(0, static_cast<long long>(0x8000000000000000ULL))));
}
/// The sign bit of the high lane flipped: conjugation of a complex value in a register.
[[gnu::always_inline]] inline __m128d flip_high(__m128d v) {
  return _mm_xor_pd(v, _mm_castsi128_pd(_mm_set_epi64x(static_cast<long long>(0x8000000000000000ULL), 0)));
}

/// The array offset of logical element 0 of a vector of `len` elements with increment `inc`.
inline Int first_offset(Int len, Int inc) { return inc > 0 || len < 1 ? 0 : (1 - len) * inc; }

}  // namespace qel::zl2
