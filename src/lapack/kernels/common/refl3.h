// The order-3 reflector kernel for every CPU type: a scalar loop for short vectors and the
// remainder, and a two-lane loop of eight rows per pass in which z is always accessed aligned
// (one row peeled when z sits on an odd 8-byte boundary), y aligned when it happens to be, and
// x as two halves. Each row has the same operations in the same order on both paths, so the
// result depends neither on the path nor on the CPU type.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::kernels {

[[gnu::always_inline]] inline void refl3_row(double& x, double& y, double& z, double tau, double v2,
                                             double v3) {
  double t = v2 * y;
  t = t + x;
  t = t + v3 * z;
  const double s = t * tau;
  x = x - s;
  y = y - v2 * s;
  z = z - s * v3;
}

template <class Lanes, bool YAligned>
[[gnu::always_inline]] inline void refl3_pair(double* x, double* y, double* z, __m128d tau, __m128d v2,
                                              __m128d v3) {
  __m128d xv = _mm_loadh_pd(_mm_load_sd(x), x + 1);
  __m128d yv = YAligned ? _mm_load_pd(y) : _mm_loadh_pd(_mm_load_sd(y), y + 1);
  __m128d zv = _mm_load_pd(z);
  __m128d t = _mm_mul_pd(v2, yv);
  t = _mm_add_pd(t, xv);
  t = _mm_add_pd(t, _mm_mul_pd(v3, zv));
  const __m128d s = _mm_mul_pd(t, tau);
  xv = _mm_sub_pd(xv, s);
  yv = _mm_sub_pd(yv, _mm_mul_pd(v2, s));
  zv = _mm_sub_pd(zv, _mm_mul_pd(s, v3));
  _mm_storel_pd(x, xv);
  _mm_storeh_pd(x + 1, xv);
  if constexpr (YAligned) {
    _mm_store_pd(y, yv);
  } else {
    _mm_storel_pd(y, yv);
    _mm_storeh_pd(y + 1, yv);
  }
  _mm_store_pd(z, zv);
}

template <class Lanes, bool YAligned>
inline void refl3_vector(Int blocks, double* x, double* y, double* z, double tau, double v2, double v3) {
  const __m128d t2 = Lanes::splat(&tau), a2 = Lanes::splat(&v2), a3 = Lanes::splat(&v3);
  for (Int b = 0; b < blocks; ++b, x += 8, y += 8, z += 8) {
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) refl3_pair<Lanes, YAligned>(x + 2 * g, y + 2 * g, z + 2 * g, t2, a2, a3);
  }
}

template <class Lanes>
void refl3(Int n, double* x, double* y, double* z, double tau, double v2, double v3) {
  if (n < 1) return;
  Int done = 0;
  const auto addr = reinterpret_cast<std::uintptr_t>(z);
  if (n >= 9 && addr % 8 == 0) {
    if (addr % 16 != 0) {
      refl3_row(x[0], y[0], z[0], tau, v2, v3);
      done = 1;
    }
    const Int blocks = (n - done) / 8;
    if (reinterpret_cast<std::uintptr_t>(y + done) % 16 == 0)
      refl3_vector<Lanes, true>(blocks, x + done, y + done, z + done, tau, v2, v3);
    else
      refl3_vector<Lanes, false>(blocks, x + done, y + done, z + done, tau, v2, v3);
    done += 8 * blocks;
  }
  for (Int i = done; i < n; ++i) refl3_row(x[i], y[i], z[i], tau, v2, v3);
}

}  // namespace qel::kernels
