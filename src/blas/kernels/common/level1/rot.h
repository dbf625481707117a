// Plane rotations and modified rotations applied to vector pairs, one template for every type.
//
// Each element pair is rotated on its own with every product rounded separately, so the wide loop
// changes no value. The unit path (increments 1 and 1, at least 9 elements) peels one element to
// put the `Peel` vector on a 16-byte boundary, runs 8 elements per pass with that vector aligned
// and the other aligned or read in halves, and rotates the rest singly. Other increments go one
// pair after another, each stored before the next is read, so zero increments chain.
#pragma once

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

/// Applies `step` to (x_k, y_k) for k = 1..n: `vec` on two-lane pairs, `one` on single doubles.
template <bool PeelY, class Vec, class One>
[[gnu::always_inline]] inline void pairwise(Int n, double* x, Int incx, double* y, Int incy, Vec&& vec,
                                            One&& one) {
  double* const peel = PeelY ? y : x;
  double* const other = PeelY ? x : y;
  // A vector not even on an 8-byte boundary cannot be brought to a 16-byte one: element loop.
  if (incx == 1 && incy == 1 && n >= 9 && (reinterpret_cast<std::uintptr_t>(peel) & 7) == 0) {
    Int i = 0;
    if (!aligned16(peel)) {
      one(x[0], y[0]);
      i = 1;
    }
    const bool other_aligned = aligned16(other + i);
    for (; n - i >= 8; i += 8) {
#pragma GCC unroll 4
      for (int k = 0; k < 8; k += 2) {
        double* xp = x + i + k;
        double* yp = y + i + k;
        if (other_aligned) {
          __m128d a = load(xp), b = load(yp);
          vec(a, b);
          store(xp, a);
          store(yp, b);
        } else {
          __m128d a = PeelY ? load_halves(xp) : load(xp), b = PeelY ? load(yp) : load_halves(yp);
          vec(a, b);
          if (PeelY) {
            store_halves(xp, a);
            store(yp, b);
          } else {
            store(xp, a);
            store_halves(yp, b);
          }
        }
      }
    }
    for (; i < n; ++i) one(x[i], y[i]);
    return;
  }
  double* xp = x + first(n, incx);
  double* yp = y + first(n, incy);
  for (Int i = 0; i < n; ++i, xp += incx, yp += incy) one(*xp, *yp);
}

template <class Lanes>
void drot(Int n, double* x, Int incx, double* y, Int incy, double c, double s) {
  if (n < 1) return;
  const __m128d cc = Lanes::splat(&c), ss = Lanes::splat(&s);
  pairwise<false>(
      n, x, incx, y, incy,
      [&](__m128d& a, __m128d& b) {
        const __m128d na = cc * a + ss * b;
        b = cc * b - ss * a;
        a = na;
      },
      [&](double& a, double& b) {
        const double na = c * a + s * b;
        b = c * b - s * a;
        a = na;
      });
}

/// The same real rotation on the real parts and, separately, the imaginary parts.
template <class Lanes>
void zdrot(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy, double c, double s) {
  if (n < 1) return;
  const __m128d cc = Lanes::splat(&c), ss = Lanes::splat(&s);
  const auto step = [&](zcomplex* a, zcomplex* b) {
    const __m128d va = load_halves(&a->re), vb = load_halves(&b->re);
    store_halves(&a->re, cc * va + ss * vb);
    store_halves(&b->re, cc * vb - ss * va);
  };
  if (incx == 1 && incy == 1) {
    const Int r = n % 4;
    for (Int i = 0; i < r; ++i) step(x + i, y + i);
    for (Int i = r; i < n; i += 4) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) step(x + i + k, y + i + k);
    }
    return;
  }
  zcomplex* xp = x + first(n, incx);
  zcomplex* yp = y + first(n, incy);
  for (Int i = 0; i < n; ++i, xp += incx, yp += incy) step(xp, yp);
}

/// Applies H of param (flag, h11, h21, h12, h22): a flag below 0 the full form, above 0 the form
/// (h11, 1; -1, h22), otherwise (0 or NaN) the form (1, h12; h21, 1); -2 is the identity.
template <class Lanes>
void drotm(Int n, double* x, Int incx, double* y, Int incy, const double* param) {
  const double flag = param[0];
  if (n < 1 || flag + 2.0 == 0.0) return;
  if (flag < 0.0) {
    const double h11 = param[1], h21 = param[2], h12 = param[3], h22 = param[4];
    const __m128d a11 = Lanes::splat(&h11), a21 = Lanes::splat(&h21), a12 = Lanes::splat(&h12),
                  a22 = Lanes::splat(&h22);
    pairwise<true>(
        n, x, incx, y, incy,
        [&](__m128d& a, __m128d& b) {
          const __m128d na = a11 * a + a12 * b;
          b = a21 * a + a22 * b;
          a = na;
        },
        [&](double& a, double& b) {
          const double na = h11 * a + h12 * b;
          b = h21 * a + h22 * b;
          a = na;
        });
  } else if (flag > 0.0) {
    const double h11 = param[1], h22 = param[4];
    const __m128d a11 = Lanes::splat(&h11), a22 = Lanes::splat(&h22);
    pairwise<true>(
        n, x, incx, y, incy,
        [&](__m128d& a, __m128d& b) {
          const __m128d na = a11 * a + b;
          b = a22 * b - a;
          a = na;
        },
        [&](double& a, double& b) {
          const double na = h11 * a + b;
          b = h22 * b - a;
          a = na;
        });
  } else {
    const double h21 = param[2], h12 = param[3];
    const __m128d a21 = Lanes::splat(&h21), a12 = Lanes::splat(&h12);
    pairwise<true>(
        n, x, incx, y, incy,
        [&](__m128d& a, __m128d& b) {
          const __m128d na = a + a12 * b;
          b = a21 * a + b;
          a = na;
        },
        [&](double& a, double& b) {
          const double na = a + h12 * b;
          b = h21 * a + b;
          a = na;
        });
  }
}

}  // namespace qel::l1
