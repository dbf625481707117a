// Sums of magnitudes and Euclidean norms, real and complex.
//
// `dasum` differs by type in how it spreads the magnitudes over its four two-lane accumulators
// (`dasum_wide` for types 2 and 3, `dasum_narrow` for types 0 and 1); `dzasum` is one order for
// every type. The norms are one scalar algorithm everywhere: a running scale and a scaled sum of
// squares, zero elements skipped, so that nothing overflows or underflows on the way.
#pragma once

#include <cmath>

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

/// Types 2 and 3: wide pairs to V(k mod 4), the tail of 4 to V0, V1; result from
/// (V0 + V1) + (V2 + V3).
template <int Unroll>
double dasum_wide(Int n, const double* x, Int incx) {
  if (n < 1) return 0.0;
  __m128d v[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  if (incx == 1 || incx == -1) {
    Int i = 0;
    if (!aligned16(x)) {
      v[0] = v[0] + _mm_set_sd(mag(x[0]));
      i = 1;
    }
    for (; n - i >= Unroll; i += Unroll) {
#pragma GCC unroll 16
      for (int k = 0; k < Unroll / 2; ++k) v[k & 3] = v[k & 3] + mag(load(x + i + 2 * k));
    }
    for (; n - i >= 8; i += 8) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) v[k] = v[k] + mag(load(x + i + 2 * k));
    }
    if (n - i >= 4) {
      v[0] = v[0] + mag(load(x + i));
      v[1] = v[1] + mag(load(x + i + 2));
      i += 4;
    }
    if (n - i >= 2) {
      v[0] = v[0] + mag(load(x + i));
      i += 2;
    }
    if (i < n) v[0] = v[0] + _mm_set_sd(mag(x[i]));
  } else if (incx == 0) {
    for (Int i = 0; i < n; ++i) v[0] = v[0] + _mm_set_sd(mag(x[0]));
  } else {
    const double* p = x + first(n, incx);
    Int i = 0;
    for (; n - i >= 4; i += 4, p += 4 * incx) {
      v[0] = v[0] + mag(_mm_set_pd(p[incx], p[0]));
      v[1] = v[1] + mag(_mm_set_pd(p[3 * incx], p[2 * incx]));
    }
    if (n - i >= 2) {
      v[0] = v[0] + mag(_mm_set_pd(p[incx], p[0]));
      p += 2 * incx;
      i += 2;
    }
    if (i < n) v[0] = v[0] + _mm_set_sd(mag(p[0]));
  }
  const __m128d w = (v[0] + v[1]) + (v[2] + v[3]);
  return lo(w) + hi(w);
}

/// Types 0 and 1: the pairs of the 16-element passes alternate V0, V1; a block of 8 goes to
/// V0, V1, V3, V2; result from ((V0 + V1) + V2) + V3.
inline double dasum_narrow(Int n, const double* x, Int incx) {
  if (n < 1) return 0.0;
  __m128d v[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  if (incx == 1 || incx == -1) {
    Int i = 0;
    if (!aligned16(x)) {
      v[0] = v[0] + _mm_set_sd(mag(x[0]));
      i = 1;
    }
    for (; n - i >= 16; i += 16) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) v[k & 1] = v[k & 1] + mag(load(x + i + 2 * k));
    }
    if (n - i >= 8) {
      v[0] = v[0] + mag(load(x + i));
      v[1] = v[1] + mag(load(x + i + 2));
      v[3] = v[3] + mag(load(x + i + 4));
      v[2] = v[2] + mag(load(x + i + 6));
      i += 8;
    }
    if (n - i >= 4) {
      v[0] = v[0] + mag(load(x + i));
      v[1] = v[1] + mag(load(x + i + 2));
      i += 4;
    }
    if (n - i >= 2) {
      v[0] = v[0] + mag(load(x + i));
      i += 2;
    }
    if (i < n) v[0] = v[0] + _mm_set_sd(mag(x[i]));
  } else {
    const double* p = x + first(n, incx);
    for (Int i = 0; i < n; ++i, p += incx) v[0] = v[0] + _mm_set_sd(mag(*p));
  }
  const __m128d w = ((v[0] + v[1]) + v[2]) + v[3];
  return lo(w) + hi(w);
}

/// One step of the scaled sum of squares.
[[gnu::always_inline]] inline void nrm2_step(double v, double& scale, double& ssq) {
  if (v == 0.0) return;
  const double a = mag(v);
  if (scale < a) {
    double t = scale / a;
    t = t * t;
    ssq = ssq * t + 1.0;
    scale = a;
  } else {
    double t = a / scale;
    t = t * t;
    ssq = ssq + t;
  }
}

/// Visits x[0], x[s], .., x[(n-1)s] with s = |incx|, upward from the pointer.
inline double dnrm2(Int n, const double* x, Int incx) {
  if (n < 1) return 0.0;
  if (n == 1) return mag(x[0]);
  const Int s = incx < 0 ? -incx : incx;
  double scale = 0.0, ssq = 1.0;
  for (Int i = 0; i < n; ++i) nrm2_step(x[i * s], scale, ssq);
  return scale * std::sqrt(ssq);
}

/// The real part, then the imaginary part of each element, at a stride of |incx| elements.
inline double dznrm2(Int n, const zcomplex* x, Int incx) {
  double scale = 0.0, ssq = 1.0;
  if (n >= 1) {
    const Int s = incx < 0 ? -incx : incx;
    for (Int i = 0; i < n; ++i) {
      nrm2_step(x[i * s].re, scale, ssq);
      nrm2_step(x[i * s].im, scale, ssq);
    }
  }
  return scale * std::sqrt(ssq);
}

/// Four (|re|, |im|) accumulators on the aligned unit path, element j to A(j mod 4), an odd last
/// element to the real lane of A0 alone (|re| then |im|); every other case one accumulator in
/// logical order.
inline double dzasum(Int n, const zcomplex* x, Int incx) {
  if (n < 1) return 0.0;
  __m128d a[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  const double* p = &x[0].re;
  if ((incx == 1 || incx == -1) && aligned16(x)) {
    Int j = 0;
    for (; n - j >= 8; j += 8) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) a[k & 3] = a[k & 3] + mag(load(p + 2 * (j + k)));
    }
    for (const Int even = n - (n & 1); j < even; ++j) a[j & 3] = a[j & 3] + mag(load(p + 2 * j));
    if (j < n) {
      a[0] = a[0] + _mm_set_sd(mag(p[2 * j]));
      a[0] = a[0] + _mm_set_sd(mag(p[2 * j + 1]));
    }
  } else {
    const zcomplex* e = x + first(n, incx);
    for (Int i = 0; i < n; ++i, e += incx) a[0] = a[0] + mag(_mm_set_pd(e->im, e->re));
  }
  const __m128d s = ((a[0] + a[1]) + a[2]) + a[3];
  return lo(s) + hi(s);
}

}  // namespace qel::l1
