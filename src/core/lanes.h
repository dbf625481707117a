// The two lane policies: how a kernel broadcasts, adds across and mixes the two doubles of a
// 16-byte register.
//
// `Sse2` uses SSE2 only (CPU type 0). `Sse3` emits the four SSE3 instructions that types 1 to 3 use
// (movddup, haddpd, hsubpd, addsubpd) through inline assembly, so that every file still compiles for
// plain x86-64 and no SSE3 instruction can leak into type 0 code through a shared inline function.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace qel {

/// Whether p lies on a 16-byte boundary, where a register of two doubles loads whole.
inline bool aligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15U) == 0; }
/// Whether p lies on an 8-byte boundary, the natural one of a double.
inline bool aligned8(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 7U) == 0; }
/// A hint to bring the cache line of p into every cache level; no result depends on it.
[[gnu::always_inline]] inline void prefetch_line(const void* p) {
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
}

/// Keeps a loaded value in a register. Without it g++ folds a value that feeds several multiplies
/// into each as a memory operand and reads it once per use; in a tile the loads, not the
/// arithmetic, then set the pace. Only the instructions change, not the operations.
[[gnu::always_inline]] inline void in_register(__m128d& v) { asm("" : "+x"(v)); }

struct Sse2 {
  static constexpr bool sse3 = false;
  /// (p[0], p[0])
  static __m128d splat(const double* p) { return _mm_load1_pd(p); }
  /// (v[0], v[0])
  static __m128d dup_low(__m128d v) { return _mm_unpacklo_pd(v, v); }
  /// (a[0] + a[1], b[0] + b[1])
  static __m128d hadd(__m128d a, __m128d b) {
    return _mm_add_pd(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b));
  }
  /// (a[0] - a[1], b[0] - b[1])
  static __m128d hsub(__m128d a, __m128d b) {
    return _mm_sub_pd(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b));
  }
  /// (a[0] - b[0], a[1] + b[1])
  static __m128d addsub(__m128d a, __m128d b) {
    const __m128d sign_low =
        _mm_castsi128_pd(_mm_set_epi64x(0, static_cast<long long>(0x8000000000000000ULL)));
    return _mm_add_pd(a, _mm_xor_pd(b, sign_low));
  }
};

struct Sse3 {
  static constexpr bool sse3 = true;
  static __m128d splat(const double* p) {
    __m128d v;
    asm("movddup %1, %0" : "=x"(v) : "m"(*p));
    return v;
  }
  static __m128d dup_low(__m128d v) {
    __m128d r;
    asm("movddup %1, %0" : "=x"(r) : "x"(v));
    return r;
  }
  static __m128d hadd(__m128d a, __m128d b) {
    asm("haddpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
  static __m128d hsub(__m128d a, __m128d b) {
    asm("hsubpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
  static __m128d addsub(__m128d a, __m128d b) {
    asm("addsubpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
};

}  // namespace qel
