// Index of the element of largest or smallest magnitude, real and complex.
//
// One scalar search in plain sequential order: a later element replaces the best when its
// magnitude compares strictly better or unordered (a NaN), so ties keep the first position and the
// element after a NaN is always taken. Positions are 1-based; a count or an increment below 1
// gives 0. `Unroll` elements are compared per pass, which changes no result.
#pragma once

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

/// True when v replaces best: strictly larger (Max) or smaller, or unordered.
template <bool Max>
[[gnu::always_inline]] inline bool replaces(double v, double best) {
  if constexpr (Max) {
    return !(v <= best);
  } else {
    return !(v >= best);
  }
}

template <bool Max, int Unroll>
Int idamax(Int n, const double* x, Int incx) {
  if (n < 1) return 0;
  if (incx < 1) return 0;
  if (n == 1) return 1;
  double best = mag(x[0]);
  Int result = 1;
  Int k = 2;
  const double* p = x + incx;
  for (; n - k + 1 >= Unroll; k += Unroll) {
#pragma GCC unroll 4
    for (int u = 0; u < Unroll; ++u, p += incx) {
      const double v = mag(*p);
      if (replaces<Max>(v, best)) {
        best = v;
        result = k + u;
      }
    }
  }
  for (; k <= n; ++k, p += incx) {
    const double v = mag(*p);
    if (replaces<Max>(v, best)) {
      best = v;
      result = k;
    }
  }
  return result;
}

/// The magnitude is |re| + |im|, not the modulus.
template <bool Max>
Int izamax(Int n, const zcomplex* x, Int incx) {
  if (n < 1) return 0;
  if (incx < 1) return 0;
  if (n == 1) return 1;
  double best = mag(x[0].re) + mag(x[0].im);
  Int result = 1;
  const zcomplex* p = x + incx;
  for (Int k = 2; k <= n; ++k, p += incx) {
    const double v = mag(p->re) + mag(p->im);
    if (replaces<Max>(v, best)) {
      best = v;
      result = k;
    }
  }
  return result;
}

}  // namespace qel::l1
