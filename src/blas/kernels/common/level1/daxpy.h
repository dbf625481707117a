// y := alpha*x + y on real vectors, one template for every CPU type.
//
// Each element is updated on its own (product rounded, then sum rounded), so the loops change no
// value; they only choose how the vectors are read. `same` and `diff` are the elements per pass of
// the unit path when x and y share their 16-byte phase or not; `rebuild` reads a shifted x with
// aligned loads (types 2 and 3) instead of in 8-byte halves. With `fetch` (types 0 and 1) the
// same-phase passes fetch every cache line of x and y `kAhead` elements ahead: out of cache, a dger
// through these passes left a third of the memory rate unused without it; on the passes of 64 the
// hints gained nothing steady. No result depends on a prefetch.
#pragma once

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

struct AxpyShape {
  int same;
  int diff;
  bool rebuild;
  bool fetch = false;  // the same-phase passes fetch every line of x and y `kAhead` elements on
};

template <class Lanes, AxpyShape S>
void daxpy(Int n, double alpha, const double* x, Int incx, double* y, Int incy) {
  if (n < 1) return;
  if (alpha == 0.0) return;
  if (unit_pair(incx, incy)) {
    const __m128d a = Lanes::splat(&alpha);
    Int i = 0;
    if (aligned16(x) == aligned16(y)) {
      if (!aligned16(x)) {
        y[0] = y[0] + alpha * x[0];
        i = 1;
      }
      for (; n - i >= S.same; i += S.same) {
        if constexpr (S.fetch) {
#pragma GCC unroll 8
          for (int l = 0; l < S.same; l += 8) {
            prefetch_line(x + i + l + kAhead);
            prefetch_line(y + i + l + kAhead);
          }
        }
#pragma GCC unroll 32
        for (int k = 0; k < S.same; k += 2) store(y + i + k, load(y + i + k) + a * load(x + i + k));
      }
      for (; n - i >= 2; i += 2) store(y + i, load(y + i) + a * load(x + i));
    } else {
      if (!aligned16(y)) {
        y[0] = y[0] + alpha * x[0];
        i = 1;
      }
      if constexpr (S.rebuild) {
        if (n - i >= 2) {
          Rebuilt xs(x + i);
          for (; n - i > S.diff; i += S.diff) {
#pragma GCC unroll 16
            for (int k = 0; k < S.diff; k += 2) store(y + i + k, load(y + i + k) + a * xs.next());
          }
          for (; n - i > 2; i += 2) store(y + i, load(y + i) + a * xs.next());
          if (n - i == 2) {
            store(y + i, load(y + i) + a * xs.last_pair());
            i += 2;
          }
        }
      } else {
        for (; n - i >= S.diff; i += S.diff) {
#pragma GCC unroll 16
          for (int k = 0; k < S.diff; k += 2) store(y + i + k, load(y + i + k) + a * load_halves(x + i + k));
        }
        for (; n - i >= 2; i += 2) store(y + i, load(y + i) + a * load_halves(x + i));
      }
    }
    if (i < n) y[i] = y[i] + alpha * x[i];
    return;
  }
  const double* xp = x + first(n, incx);
  if (incy == 0) {
    // Every term goes into y[0] in turn, through memory, so that x may be y itself.
    for (Int i = 0; i < n; ++i, xp += incx) y[0] = y[0] + alpha * *xp;
    return;
  }
  double* yp = y + first(n, incy);
#pragma GCC unroll 4
  for (Int i = 0; i < n; ++i, xp += incx, yp += incy) *yp = *yp + alpha * *xp;
}

}  // namespace qel::l1
