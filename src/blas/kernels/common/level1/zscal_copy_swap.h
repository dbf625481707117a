// Complex scaling, copy and exchange.
//
// zscal forms ar*xr - ai*xi and ar*xi + ai*xr from the old values of each element, zdscal
// multiplies both parts by a real alpha; neither depends on the order of the walk, so the loops
// change no value. zcopy and zswap move bit patterns; on types 2 and 3 a contiguous vector goes
// through the real copy or swap of the same type over 2n doubles.
#pragma once

#include <type_traits>

#include "blas/kernels/common/level1/scal_copy_swap.h"
#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

template <class Lanes, bool XA>
[[gnu::always_inline]] inline void zscal_one(__m128d ar, __m128d ai, zcomplex* x) {
  const __m128d v = XA ? load(&x->re) : load_halves(&x->re);
  const __m128d r = Lanes::addsub(v * ar, _mm_shuffle_pd(v, v, 1) * ai);
  if constexpr (XA) {
    store(&x->re, r);
  } else {
    store_halves(&x->re, r);
  }
}

/// zscal of types 2 and 3 on an x 8 bytes past a boundary: the real part of element 1 alone, then
/// the aligned pairs (imaginary part of element k, real part of element k + 1), then the
/// imaginary part of element n alone. Each part comes from the old values of its own element, so
/// the old real part of element k and the old imaginary part of element k + 1 are carried in
/// registers from the loads around the pair.
template <class Lanes>
void zscal_pair_walk(Int n, zcomplex alpha, zcomplex* x) {
  double* p = &x[0].re;
  const double xr0 = p[0], xi0 = p[1];
  p[0] = alpha.re * xr0 - alpha.im * xi0;
  const __m128d ar = Lanes::splat(&alpha.re);
  const __m128d sa = _mm_set_pd(-alpha.im, alpha.im);  // (ai, -ai): ai*xr, xi*(-ai)
  __m128d carry = _mm_set_sd(xr0);                     // old real part of element k, low lane
  __m128d cur = _mm_load_sd(p + 1);                    // (xi_k, xr_k+1) once n > 1
  if (n > 1) cur = load(p + 1);
  const auto pair = [&](Int k, __m128d next) {
    const __m128d r = cur * ar + _mm_unpacklo_pd(carry, next) * sa;
    store(p + 2 * k + 1, r);
    carry = _mm_unpackhi_pd(cur, cur);
    cur = next;
  };
  Int k = 0;
#pragma GCC unroll 8
  for (; k + 2 < n; ++k) pair(k, load(p + 2 * k + 3));
  if (k + 1 < n) pair(k, _mm_load_sd(p + 2 * k + 3));
  p[2 * n - 1] = alpha.re * lo(cur) + alpha.im * lo(carry);
}

/// alpha = (1, 0) (either sign of zero) returns at once on every type, so that x keeps its
/// infinities and signed zeros; any other alpha, a NaN part included, is applied. `PairWalk`
/// (types 2 and 3) takes an x 8 bytes past a boundary in aligned pairs.
template <class Lanes, int Unroll, bool PairWalk>
void zscal(Int n, zcomplex alpha, zcomplex* x, Int incx) {
  if (n < 1) return;
  if (is_one(alpha)) return;
  const __m128d ar = Lanes::splat(&alpha.re), ai = Lanes::splat(&alpha.im);
  if (incx == 1 || incx == -1) {
    Int i = 0;
    if (aligned16(x)) {
      for (; n - i >= Unroll; i += Unroll) {
#pragma GCC unroll 16
        for (int k = 0; k < Unroll; ++k) zscal_one<Lanes, true>(ar, ai, x + i + k);
      }
      for (; i < n; ++i) zscal_one<Lanes, true>(ar, ai, x + i);
    } else if constexpr (PairWalk) {
      zscal_pair_walk<Lanes>(n, alpha, x);
    } else {
      for (; i < n; ++i) zscal_one<Lanes, false>(ar, ai, x + i);
    }
    return;
  }
  zcomplex* p = x + first(n, incx);
  for (Int i = 0; i < n; ++i, p += incx) zscal_one<Lanes, false>(ar, ai, p);
}

template <class Lanes>
void zdscal(Int n, double alpha, zcomplex* x, Int incx) {
  if (n < 1) return;
  const __m128d a = Lanes::splat(&alpha);
  if ((incx == 1 || incx == -1) && aligned16(x)) {
    Int i = 0;
    for (; n - i >= 8; i += 8) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) store(&x[i + k].re, load(&x[i + k].re) * a);
    }
    for (; i < n; ++i) store(&x[i].re, load(&x[i].re) * a);
    return;
  }
  const Int step = incx == -1 ? 1 : incx;
  zcomplex* p = x + (incx == -1 ? 0 : first(n, incx));
  for (Int i = 0; i < n; ++i, p += step) {
    p->re = alpha * p->re;
    p->im = alpha * p->im;
  }
}

/// `Real` is the same type's real copy, which takes a contiguous vector (both increments 1 or
/// both -1) as 2n doubles; without one (types 0 and 1) increments 1 and 1 run the own loop of
/// shape S and every other case the strided walk.
template <auto Real, MoveShape S>
void zcopy(Int n, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  if (n < 1) return;
  if constexpr (!std::is_null_pointer_v<decltype(Real)>) {
    if (unit_pair(incx, incy)) {
      Real(2 * n, &x->re, incx, &y->re, incy);
      return;
    }
  } else if (incx == 1 && incy == 1) {
    copy_unit<S>(2 * n, &x->re, &y->re);
    return;
  }
  const zcomplex* xp = x + first(n, incx);
  zcomplex* yp = y + first(n, incy);
  for (Int i = 0; i < n; ++i, xp += incx, yp += incy) *yp = *xp;
}

template <auto Real, MoveShape S>
void zswap(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy) {
  if (n < 1) return;
  if constexpr (!std::is_null_pointer_v<decltype(Real)>) {
    if (unit_pair(incx, incy)) {
      Real(2 * n, &x->re, incx, &y->re, incy);
      return;
    }
  } else if (incx == 1 && incy == 1) {
    swap_unit<S>(2 * n, &x->re, &y->re);
    return;
  }
  zcomplex* xp = x + first(n, incx);
  zcomplex* yp = y + first(n, incy);
  for (Int i = 0; i < n; ++i, xp += incx, yp += incy) {
    const zcomplex t = *xp;
    *xp = *yp;
    *yp = t;
  }
}

}  // namespace qel::l1
