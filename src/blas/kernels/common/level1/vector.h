// Helpers shared by the vector kernels: alignment tests, far-end addressing, two-lane loads.
//
// A caller's vector starts on an 8-byte boundary; the kernels test whether it also starts on a
// 16-byte one and pick their loops by it. A vector 8 bytes past a boundary is read either in two
// 8-byte halves or rebuilt from aligned loads, so that no path touches a byte outside it.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::l1 {

/// How far ahead, in elements, the vector loops that prefetch fetch their operands (4 KiB).
inline constexpr Int kAhead = 512;

/// True when both increments are 1 or both are -1: the unit paths walk the storage upward.
inline bool unit_pair(Int incx, Int incy) { return (incx == 1 && incy == 1) || (incx == -1 && incy == -1); }

/// Offset of logical element 0 of an n-element vector: its far end when the increment is negative.
inline Int first(Int n, Int inc) { return inc < 0 ? (n - 1) * -inc : 0; }

inline __m128d load(const double* p) { return _mm_load_pd(p); }
inline void store(double* p, __m128d v) { _mm_store_pd(p, v); }
inline __m128d load_halves(const double* p) { return _mm_loadh_pd(_mm_load_sd(p), p + 1); }
inline void store_halves(double* p, __m128d v) {
  _mm_storel_pd(p, v);
  _mm_storeh_pd(p + 1, v);
}
inline double lo(__m128d v) { return _mm_cvtsd_f64(v); }
inline double hi(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

/// Clears the sign bit: -0 gives +0, a NaN stays a NaN.
inline double mag(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= 0x7FFFFFFFFFFFFFFFULL;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
inline __m128d mag(__m128d v) {
  return _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
}

/// Reads a vector that starts 8 bytes past a 16-byte boundary with aligned loads only: the
/// carried upper half of the previous load and the lower half of the next make each pair.
class Rebuilt {
 public:
  /// `p` is 8 bytes past a boundary; its first element is read alone into the upper lane.
  explicit Rebuilt(const double* p) : p_(p), carry_(_mm_loadh_pd(_mm_setzero_pd(), p)) {}
  /// The pair (p[2k], p[2k+1]) for the next k; reads p[2k+1] and p[2k+2], which must exist.
  __m128d next() {
    const __m128d cur = _mm_load_pd(p_ + 1);
    const __m128d pair = _mm_shuffle_pd(carry_, cur, 1);
    carry_ = cur;
    p_ += 2;
    return pair;
  }
  /// The last pair: the carried element and a separate 8-byte read of the one after it.
  __m128d last_pair() const { return _mm_loadh_pd(_mm_unpackhi_pd(carry_, carry_), p_ + 1); }

 private:
  const double* p_;
  __m128d carry_;
};

}  // namespace qel::l1
