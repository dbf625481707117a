// The complex arithmetic of the triangular kernels of CPU types 0 and 1, as two policies with one
// interface, so that one kernel template serves both types.
//
// Both give the plain four-multiply product x*y = (xr*yr - xi*yi, xr*yi + xi*yr) with every
// product and sum rounded, in the same order, so they agree bit for bit. `ScalarZ` (CPU type 0,
// SSE2) keeps the two parts in separate doubles and conjugates by subtracting the imaginary part
// from 0.0; `Sse3Z` (CPU type 1) holds one value per register, duplicates the parts of x across
// two registers, multiplies them by y and by y with its halves swapped and joins the two with the
// SSE3 add-subtract, and conjugates by flipping the sign bit. Values are moved as two 8-byte
// halves, so no alignment beyond that of a double is needed.
#pragma once

#include <emmintrin.h>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::trxm {

struct ScalarZ {
  using V = zcomplex;
  static constexpr bool kPartials = true;
  static V load(const zcomplex* p) { return *p; }
  static void store(zcomplex* p, V v) { *p = v; }
  static V make(zcomplex z) { return z; }
  static zcomplex value(V v) { return v; }
  static V mul(V x, V y) { return x * y; }
  static V add(V a, V b) { return a + b; }
  static V sub(V a, V b) { return a - b; }
  static V conj(V v) { return {v.re, 0.0 - v.im}; }
};

struct Sse3Z {
  using V = __m128d;
  static constexpr bool kPartials = false;
  static V load(const zcomplex* p) { return _mm_loadh_pd(_mm_load_sd(&p->re), &p->im); }
  static void store(zcomplex* p, V v) {
    _mm_storel_pd(&p->re, v);
    _mm_storeh_pd(&p->im, v);
  }
  static V make(zcomplex z) { return _mm_set_pd(z.im, z.re); }
  static zcomplex value(V v) {
    zcomplex z;
    store(&z, v);
    return z;
  }
  static V mul(V x, V y) {
    const V xr = Sse3::dup_low(x), xi = _mm_unpackhi_pd(x, x), swapped = _mm_shuffle_pd(y, y, 1);
    return Sse3::addsub(_mm_mul_pd(xr, y), _mm_mul_pd(xi, swapped));
  }
  static V add(V a, V b) { return _mm_add_pd(a, b); }
  static V sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V conj(V v) { return _mm_xor_pd(v, _mm_set_pd(-0.0, 0.0)); }
};

}  // namespace qel::trxm
