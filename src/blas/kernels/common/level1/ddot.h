// Real dot products. The CPU types spread the products over their partial sums differently, and
// that order is part of the result, so there are two templates:
//
// - `ddot_t4` (types 2 and 3): four partial sums T0..T3; on the unit path product i goes to
//   T(i mod 4) whatever the alignment; the result is (T0 + T1) + (T2 + T3).
// - `ddot_v4` (types 0 and 1): four two-lane accumulators V0..V3; pairs of consecutive products
//   go to V(k mod 4) in the wide blocks, the rest as each type's tail says; the result is
//   W.lo + W.hi with W = ((V0 + V1) + V2) + V3.
#pragma once

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

/// Unit-path pass of 2*Pairs elements: pair k of x and y goes to accumulator k mod 2, whose lanes
/// hold the partial sums of the products' positions.
template <int Pairs, class LoadX, class LoadY>
[[gnu::always_inline]] inline void dot_pairs2(__m128d (&acc)[2], LoadX&& lx, LoadY&& ly) {
#pragma GCC unroll 16
  for (int k = 0; k < Pairs; ++k) acc[k & 1] = acc[k & 1] + lx() * ly();
}

template <int Unroll>
double ddot_t4(Int n, const double* x, Int incx, const double* y, Int incy) {
  if (n < 1) return 0.0;
  double t[4] = {0.0, 0.0, 0.0, 0.0};
  if (unit_pair(incx, incy)) {
    Int i = 0;
    // With a leading element, pair k covers positions 2k+1 and 2k+2: the lanes are (T1, T2) and
    // (T3, T0). Otherwise (T0, T1) and (T2, T3).
    int base = 0;
    __m128d acc[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
    if (aligned16(x) == aligned16(y)) {
      if (!aligned16(x)) {
        acc[1] = acc[1] + _mm_set_pd(x[0] * y[0], 0.0);
        i = 1;
        base = 1;
      }
      for (; n - i >= Unroll; i += Unroll) {
        const double* xp = x + i;
        const double* yp = y + i;
        dot_pairs2<Unroll / 2>(
            acc,
            [&] {
              const __m128d v = load(xp);
              xp += 2;
              return v;
            },
            [&] {
              const __m128d v = load(yp);
              yp += 2;
              return v;
            });
      }
    } else if (n >= 2) {
      // One vector is 8 bytes past a boundary: it is rebuilt from aligned loads.
      const bool x_off = !aligned16(x);
      Rebuilt r(x_off ? x : y);
      const double* a = x_off ? y : x;
      for (; n - i > Unroll; i += Unroll) {
        dot_pairs2<Unroll / 2>(
            acc, [&] { return r.next(); },
            [&] {
              const __m128d v = load(a);
              a += 2;
              return v;
            });
      }
    }
    // Spill the lanes back to T by position, then the remaining products one by one.
    const double lanes[4] = {lo(acc[0]), hi(acc[0]), lo(acc[1]), hi(acc[1])};
    for (int q = 0; q < 4; ++q) t[(q + base) & 3] = lanes[q];
    for (; i < n; ++i) t[i & 3] = t[i & 3] + x[i] * y[i];
    return (t[0] + t[1]) + (t[2] + t[3]);
  }
  const double* xp = x + first(n, incx);
  const double* yp = y + first(n, incy);
  Int i = 0;
  for (; n - i >= 4; i += 4) {
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q, xp += incx, yp += incy) t[q] = t[q] + *xp * *yp;
  }
  // Tail: a pair to T0, T1, then a last single to T0.
  if (n - i >= 2) {
    t[0] = t[0] + *xp * *yp;
    xp += incx, yp += incy;
    t[1] = t[1] + *xp * *yp;
    xp += incx, yp += incy;
    i += 2;
  }
  if (i < n) t[0] = t[0] + *xp * *yp;
  return (t[0] + t[1]) + (t[2] + t[3]);
}

/// How a type 0 or type 1 dot product spreads its products.
struct DotV4Shape {
  int same;            // elements per pass of the unit path when x and y share their phase
  bool split4;         // same phase: a tail of 4 or more goes to V0, V1 (else all tail pairs to V0)
  bool lead_if_y_off;  // different phases: y 8 bytes past gets its first product alone
  bool general_pairs;  // general path: pairs to V0 (else every product to V0 low)
};

/// The unit path of `ddot_v4` from element i on, x and y read aligned (XA, YA) or in halves;
/// both aligned means the vectors share their phase.
template <DotV4Shape S, bool XA, bool YA>
[[gnu::always_inline]] inline void ddot_v4_unit(__m128d (&v)[4], Int n, Int i, const double* x,
                                                const double* y) {
  const auto lx = [&](Int k) { return XA ? load(x + k) : load_halves(x + k); };
  const auto ly = [&](Int k) { return YA ? load(y + k) : load_halves(y + k); };
  constexpr bool same = XA && YA;
  if constexpr (same) {
    for (; n - i >= S.same; i += S.same) {
#pragma GCC unroll 16
      for (int k = 0; k < S.same / 2; ++k) v[k & 3] = v[k & 3] + load(x + i + 2 * k) * load(y + i + 2 * k);
    }
  }
  for (; n - i >= 8; i += 8) {
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) v[k] = v[k] + lx(i + 2 * k) * ly(i + 2 * k);
  }
  if (same && S.split4 && n - i >= 4) {
    v[0] = v[0] + lx(i) * ly(i);
    v[1] = v[1] + lx(i + 2) * ly(i + 2);
    i += 4;
  }
  for (; n - i >= 2; i += 2) v[0] = v[0] + lx(i) * ly(i);
  if (i < n) v[0] = v[0] + _mm_set_sd(x[i] * y[i]);
}

template <DotV4Shape S>
double ddot_v4(Int n, const double* x, Int incx, const double* y, Int incy) {
  if (n < 1) return 0.0;
  __m128d v[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  const auto finish = [&] {
    const __m128d w = ((v[0] + v[1]) + v[2]) + v[3];
    return lo(w) + hi(w);
  };
  const auto low = [&](double p) { v[0] = v[0] + _mm_set_sd(p); };
  if (unit_pair(incx, incy)) {
    Int i = 0;
    const bool same = aligned16(x) == aligned16(y);
    if ((same && !aligned16(x)) || (!same && S.lead_if_y_off && !aligned16(y))) {
      low(x[0] * y[0]);
      i = 1;
    }
    if (same) {
      ddot_v4_unit<S, true, true>(v, n, i, x, y);
    } else if (aligned16(x + i)) {
      ddot_v4_unit<S, true, false>(v, n, i, x, y);
    } else {
      ddot_v4_unit<S, false, true>(v, n, i, x, y);
    }
    return finish();
  }
  const double* xp = x + first(n, incx);
  const double* yp = y + first(n, incy);
  Int i = 0;
  if constexpr (S.general_pairs) {
    for (; n - i >= 2; i += 2, xp += 2 * incx, yp += 2 * incy)
      v[0] = v[0] + _mm_set_pd(xp[incx], xp[0]) * _mm_set_pd(yp[incy], yp[0]);
  }
  for (; i < n; ++i, xp += incx, yp += incy) low(*xp * *yp);
  return finish();
}

}  // namespace qel::l1
