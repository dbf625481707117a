// x := alpha*x, y := x and the exchange of x and y on real vectors, one template each.
//
// Every element is handled on its own, so the loops change no value: the constants give the
// elements per pass of the unit path and whether a path exists for vectors of different 16-byte
// phases (types 2 and 3). Increments of 0 run one element after another, so the chained results
// of a zero increment come out as the sequential order gives them.
// A copy of at least `kStreamCopy` doubles with x and y on the same phase writes y with
// non-temporal stores: a cached store first reads the line it fills, so out of cache a third of the
// memory traffic of a plain copy was that read, and the copy stayed near two thirds of the streaming
// rate; with these stores it moves a third more. The stores change no value; the fence after them
// orders them before the caller's later stores, as ordinary stores are.
#pragma once

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

struct ScalShape {
  int unroll;
  bool skip_one;  // return at once for alpha = 1.0 (types 1 to 3)
};

template <class Lanes, ScalShape S>
void dscal(Int n, double alpha, double* x, Int incx) {
  if (n < 1) return;
  if (S.skip_one && alpha == 1.0) return;
  if (incx == 1 || incx == -1) {
    const __m128d a = Lanes::splat(&alpha);
    Int i = 0;
    if (!aligned16(x)) {
      x[0] = x[0] * alpha;
      i = 1;
    }
    for (; n - i >= S.unroll; i += S.unroll) {
#pragma GCC unroll 16
      for (int k = 0; k < S.unroll; k += 2) store(x + i + k, load(x + i + k) * a);
    }
    for (; n - i >= 2; i += 2) store(x + i, load(x + i) * a);
    if (i < n) x[i] = x[i] * alpha;
    return;
  }
  double* p = x + first(n, incx);
  for (Int i = 0; i < n; ++i, p += incx) *p = *p * alpha;
}

struct MoveShape {
  int unroll;           // elements per pass, x and y of the same 16-byte phase
  bool minus_one_unit;  // increments of -1 and -1 take the unit path (types 1 to 3)
  int diff;             // elements per pass for different phases; 0: one at a time
  bool rebuild;         // the copy reads a shifted x with aligned loads (types 2 and 3)
};

/// From this many doubles on (32 MiB, beyond the last cache of the machines served), the same-phase
/// copy writes y with non-temporal stores: a shorter y could stay in the last cache for the caller.
inline constexpr Int kStreamCopy = Int{1} << 22;

/// y := x over n doubles upward, both vectors 8-byte aligned.
template <MoveShape S>
void copy_unit(Int n, const double* x, double* y) {
  Int i = 0;
  if (aligned16(x) == aligned16(y)) {
    if (!aligned16(x)) {
      y[0] = x[0];
      i = 1;
    }
    if (n - i >= kStreamCopy) {
      for (; n - i >= S.unroll; i += S.unroll) {
#pragma GCC unroll 16
        for (int k = 0; k < S.unroll; k += 2) _mm_stream_pd(y + i + k, load(x + i + k));
      }
      _mm_sfence();
    }
    for (; n - i >= S.unroll; i += S.unroll) {
#pragma GCC unroll 16
      for (int k = 0; k < S.unroll; k += 2) store(y + i + k, load(x + i + k));
    }
    for (; n - i >= 2; i += 2) store(y + i, load(x + i));
  } else if (S.rebuild) {
    if (aligned16(x)) {
      y[0] = x[0];
      i = 1;
    }
    // Now y is on a boundary and x 8 bytes past one.
    if (n - i >= 2) {
      Rebuilt xs(x + i);
      for (; n - i > S.diff; i += S.diff) {
#pragma GCC unroll 16
        for (int k = 0; k < S.diff; k += 2) store(y + i + k, xs.next());
      }
      for (; n - i > 2; i += 2) store(y + i, xs.next());
      if (n - i == 2) {
        store(y + i, xs.last_pair());
        i += 2;
      }
    }
  } else if (S.diff > 0) {
    for (; n - i >= S.diff; i += S.diff) {
#pragma GCC unroll 16
      for (int k = 0; k < S.diff; k += 2) store_halves(y + i + k, load_halves(x + i + k));
    }
  }
  for (; i < n; ++i) y[i] = x[i];
}

template <MoveShape S>
void dcopy(Int n, const double* x, Int incx, double* y, Int incy) {
  if (n < 1) return;
  if ((incx == 1 && incy == 1) || (S.minus_one_unit && incx == -1 && incy == -1)) {
    copy_unit<S>(n, x, y);
    return;
  }
  const double* xp = x + first(n, incx);
  double* yp = y + first(n, incy);
  for (Int i = 0; i < n; ++i, xp += incx, yp += incy) *yp = *xp;
}

/// Exchanges n doubles upward, both vectors 8-byte aligned.
template <MoveShape S>
void swap_unit(Int n, double* x, double* y) {
  Int i = 0;
  if (aligned16(x) == aligned16(y)) {
    if (!aligned16(x)) {
      const double t = x[0];
      x[0] = y[0];
      y[0] = t;
      i = 1;
    }
    for (; n - i >= S.unroll; i += S.unroll) {
#pragma GCC unroll 16
      for (int k = 0; k < S.unroll; k += 2) {
        const __m128d a = load(x + i + k), b = load(y + i + k);
        store(x + i + k, b);
        store(y + i + k, a);
      }
    }
    for (; n - i >= 2; i += 2) {
      const __m128d a = load(x + i), b = load(y + i);
      store(x + i, b);
      store(y + i, a);
    }
  } else if (S.diff > 0) {
    // Different phases: each vector is read and written in halves, two elements a step.
    for (; n - i >= S.diff; i += S.diff) {
#pragma GCC unroll 16
      for (int k = 0; k < S.diff; k += 2) {
        const __m128d a = load_halves(x + i + k), b = load_halves(y + i + k);
        store_halves(x + i + k, b);
        store_halves(y + i + k, a);
      }
    }
  }
  for (; i < n; ++i) {
    const double t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

template <MoveShape S>
void dswap(Int n, double* x, Int incx, double* y, Int incy) {
  if (n < 1) return;
  if ((incx == 1 && incy == 1) || (S.minus_one_unit && incx == -1 && incy == -1)) {
    swap_unit<S>(n, x, y);
    return;
  }
  double* xp = x + first(n, incx);
  double* yp = y + first(n, incy);
  for (Int i = 0; i < n; ++i, xp += incx, yp += incy) {
    const double t = *xp;
    *xp = *yp;
    *yp = t;
  }
}

}  // namespace qel::l1
