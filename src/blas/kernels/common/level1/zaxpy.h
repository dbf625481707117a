// y := alpha*x + y on complex vectors.
//
// Each part of y is the sum of its old value Y, a direct product D (ar*xr for the real part,
// ar*xi for the imaginary part) and a cross product X (xi*(-ai), resp. ai*xr), associated in one
// of three forms that round differently: form 1 (D + Y) + X, form 2 (X + Y) + D, form 3
// (D + X) + Y. Which form a part gets depends on the CPU type, the path and the alignment, and
// is part of the result:
// - types 2 and 3: unit stride with y aligned form 1; unit stride with y 8 bytes past a boundary
//   the pair walk below; strided form 3;
// - type 1: everywhere form 1 for the real part, form 2 for the imaginary part;
// - type 0: unit stride with x and y aligned form 1, otherwise form 3.
// The unit-stride passes of 8 and 16 elements fetch every cache line of x and y `kAhead` elements
// (8 KiB) ahead. The rank-1 updates hand each column of their matrix to this kernel, and out of
// cache a zgerc or a zher through it left a third to a half of the memory rate unused without the
// hints; a long zaxpy out of cache neither gained nor lost, and one in the first-level cache lost
// a few percent. No result depends on a prefetch.
#pragma once

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

[[gnu::always_inline]] inline double zform(int form, double d, double x, double y) {
  switch (form) {
    case 1:
      return (d + y) + x;
    case 2:
      return (x + y) + d;
    default:
      return (d + x) + y;
  }
}

/// The real part of element e of y, from the old values of element e of x.
[[gnu::always_inline]] inline void zpart_re(int form, zcomplex alpha, const zcomplex& x, zcomplex& y) {
  y.re = zform(form, alpha.re * x.re, x.im * (-alpha.im), y.re);
}
[[gnu::always_inline]] inline void zpart_im(int form, zcomplex alpha, const zcomplex& x, zcomplex& y) {
  y.im = zform(form, alpha.re * x.im, alpha.im * x.re, y.im);
}

/// Both parts in the two-lane forms: Mixed is type 1 (real form 1, imaginary form 2).
enum class ZForms { One, Three, Mixed };

template <ZForms F, bool XA, bool YA>
[[gnu::always_inline]] inline void zaxpy_vec(__m128d ar, __m128d sa, __m128d alpha_swap, const zcomplex* x,
                                             zcomplex* y) {
  const __m128d xv = XA ? load(&x->re) : load_halves(&x->re);
  const __m128d yv = YA ? load(&y->re) : load_halves(&y->re);
  __m128d r;
  if constexpr (F == ZForms::Mixed) {
    // (ar*xr, ai*xr) and (xi*(-ai), ar*xi): the first terms are D.re and X.im.
    const __m128d a = _mm_unpacklo_pd(xv, xv) * alpha_swap;
    const __m128d b = _mm_unpackhi_pd(xv, xv) * sa;
    r = (a + yv) + b;
  } else {
    const __m128d d = ar * xv;                          // (ar*xr, ar*xi)
    const __m128d xx = _mm_shuffle_pd(xv, xv, 1) * sa;  // (xi*(-ai), xr*ai)
    r = F == ZForms::One ? (d + yv) + xx : (d + xx) + yv;
  }
  if constexpr (YA) {
    store(&y->re, r);
  } else {
    store_halves(&y->re, r);
  }
}

template <ZForms F, bool XA, bool YA, int Unroll>
void zaxpy_run(Int n, zcomplex alpha, const zcomplex* x, Int sx, zcomplex* y, Int sy) {
  const __m128d ar = _mm_set1_pd(alpha.re);
  // Mixed: (ar, ai) times xr and (-ai, ar) times xi; otherwise (-ai, ai) times the swapped x.
  const __m128d sa = F == ZForms::Mixed ? _mm_set_pd(alpha.re, -alpha.im) : _mm_set_pd(alpha.im, -alpha.im);
  const __m128d as = _mm_set_pd(alpha.im, alpha.re);
  Int i = 0;
  if (sx == 1 && sy == 1) {
    for (; n - i >= Unroll; i += Unroll) {
#pragma GCC unroll 4
      for (int l = 0; l < Unroll; l += 4) {
        prefetch_line(y + i + l + kAhead);
        prefetch_line(x + i + l + kAhead);
      }
#pragma GCC unroll 16
      for (int k = 0; k < Unroll; ++k) zaxpy_vec<F, XA, YA>(ar, sa, as, x + i + k, y + i + k);
    }
  }
  // Through memory one element at a time, so that an increment of 0 in y chains.
  for (; i < n; ++i) zaxpy_vec<F, XA, YA>(ar, sa, as, x + i * sx, y + i * sy);
}

template <ZForms F, int Unroll>
void zaxpy_any(bool xa, bool ya, Int n, zcomplex alpha, const zcomplex* x, Int sx, zcomplex* y, Int sy) {
  if (xa && ya) {
    zaxpy_run<F, true, true, Unroll>(n, alpha, x, sx, y, sy);
  } else if (ya) {
    zaxpy_run<F, false, true, Unroll>(n, alpha, x, sx, y, sy);
  } else if (xa) {
    zaxpy_run<F, true, false, Unroll>(n, alpha, x, sx, y, sy);
  } else {
    zaxpy_run<F, false, false, Unroll>(n, alpha, x, sx, y, sy);
  }
}

/// One 16-byte pair of y, (imaginary part of element k, real part of element k + 1), in the
/// forms Im and Re of its two lanes. D and X are the pair's direct and cross products.
template <int Im, int Re>
[[gnu::always_inline]] inline __m128d zaxpy_pair(__m128d d, __m128d x, __m128d y) {
  if constexpr (Im == Re) {
    if constexpr (Im == 1) {
      return (d + y) + x;
    } else if constexpr (Im == 2) {
      return (x + y) + d;
    } else {
      return (d + x) + y;
    }
  } else if constexpr (Im == 1 && Re == 2) {
    return (_mm_move_sd(x, d) + y) + _mm_move_sd(d, x);  // (D + Y) + X low, (X + Y) + D high
  } else {
    static_assert(Im == 2 && Re == 1);
    return (_mm_move_sd(d, x) + y) + _mm_move_sd(x, d);  // (X + Y) + D low, (D + Y) + X high
  }
}

/// Pairs k .. k + count - 1 of the pair walk, y stored with aligned 16-byte accesses.
template <int Im, int Re>
[[gnu::always_inline]] inline void zaxpy_pairs(Int k, Int count, bool xa, __m128d ar, __m128d sa,
                                               const zcomplex* x, zcomplex* y) {
  for (Int j = k; j < k + count; ++j) {
    // (xi_j, xr_j+1) for the direct products, (xr_j, xi_j+1) for the cross products.
    const __m128d xd = xa ? load_halves(&x[j].im) : load(&x[j].im);
    const __m128d xc = _mm_loadh_pd(_mm_load_sd(&x[j].re), &x[j + 1].im);
    double* yp = &y[j].im;
    store(yp, zaxpy_pair<Im, Re>(ar * xd, xc * sa, load(yp)));
  }
}

/// Types 2 and 3 with y 8 bytes past a boundary: the real part of element 1 alone, then the
/// 16-byte pairs (imaginary part of element k, real part of element k + 1) in passes of 8 pairs
/// and single blocks of 4, 2 and 1, then the imaginary part of element n alone. The forms of each
/// block depend on whether x is aligned.
inline void zaxpy_pair_walk(Int n, zcomplex alpha, const zcomplex* x, zcomplex* y) {
  const bool xa = aligned16(x);
  const __m128d ar = _mm_set1_pd(alpha.re);
  const __m128d sa = _mm_set_pd(-alpha.im, alpha.im);  // (ai, -ai): ai*xr, xi*(-ai)
  zpart_re(3, alpha, x[0], y[0]);
  const Int npairs = n - 1;
  Int k = 0;
  if (xa) {
    for (; npairs - k >= 8; k += 8) zaxpy_pairs<1, 2>(k, 8, true, ar, sa, x, y);
    if (npairs - k >= 4) zaxpy_pairs<1, 2>(k, 4, true, ar, sa, x, y), k += 4;
    if (npairs - k >= 2) zaxpy_pairs<1, 2>(k, 2, true, ar, sa, x, y), k += 2;
    if (npairs - k >= 1) zaxpy_pairs<2, 1>(k, 1, true, ar, sa, x, y);
  } else {
    for (; npairs - k >= 8; k += 8) zaxpy_pairs<2, 2>(k, 8, false, ar, sa, x, y);
    if (npairs - k >= 4) zaxpy_pairs<3, 3>(k, 4, false, ar, sa, x, y), k += 4;
    if (npairs - k >= 2) zaxpy_pairs<2, 2>(k, 2, false, ar, sa, x, y), k += 2;
    if (npairs - k >= 1) zaxpy_pairs<2, 2>(k, 1, false, ar, sa, x, y);
  }
  zpart_im(xa ? 3 : 2, alpha, x[n - 1], y[n - 1]);
}

enum class ZaxpyKind { Def, Sse3, Wide };

template <ZaxpyKind K>
void zaxpy(Int n, zcomplex alpha, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  if (n < 1) return;
  if (alpha.re == 0.0 && alpha.im == 0.0) return;
  const bool xa = aligned16(x), ya = aligned16(y);
  if (unit_pair(incx, incy)) {
    if constexpr (K == ZaxpyKind::Wide) {
      if (ya) {
        if (xa) {
          zaxpy_run<ZForms::One, true, true, 16>(n, alpha, x, 1, y, 1);
        } else {
          zaxpy_run<ZForms::One, false, true, 8>(n, alpha, x, 1, y, 1);
        }
      } else {
        zaxpy_pair_walk(n, alpha, x, y);
      }
    } else if constexpr (K == ZaxpyKind::Sse3) {
      zaxpy_any<ZForms::Mixed, 16>(xa, ya, n, alpha, x, 1, y, 1);
    } else {
      if (xa && ya) {
        zaxpy_run<ZForms::One, true, true, 8>(n, alpha, x, 1, y, 1);
      } else {
        zaxpy_any<ZForms::Three, 8>(xa, ya, n, alpha, x, 1, y, 1);
      }
    }
    return;
  }
  const zcomplex* xp = x + first(n, incx);
  zcomplex* yp = y + first(n, incy);
  constexpr ZForms strided = K == ZaxpyKind::Sse3 ? ZForms::Mixed : ZForms::Three;
  zaxpy_run<strided, false, false, 1>(n, alpha, xp, incx, yp, incy);
}

}  // namespace qel::l1
