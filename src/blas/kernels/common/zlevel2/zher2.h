// zher2: A := alpha*x*y^H + conj(alpha)*y*x^H + A, A Hermitian with one triangle stored.
//
// Column j is empty when x(j) and y(j) are both zero; then only the imaginary part of its
// diagonal is set to +0.0. Otherwise t1 = alpha*conj(y(j)) and t2 = conj(alpha*x(j)) are formed
// once and every element of the column receives x(i)*t1 + y(i)*t2; the diagonal keeps the real
// part only. Types 1 to 3 (`zher2_sse3`) take one column at a time and form each product whole.
// Type 0 (`zher2_def`) adds one real term at a time, negates by 0.0 - v, and with unit increments
// updates two columns per pass over x and y.
#pragma once

#include "blas/kernels/common/zlevel2/lanes.h"
#include "core/lanes.h"

namespace qel::zl2 {

inline bool column_empty(const zcomplex& x, const zcomplex& y) {
  return x.re == 0.0 && x.im == 0.0 && y.re == 0.0 && y.im == 0.0;
}
inline void clear_diag_im(zcomplex& d) { d.im = 0.0; }

// ---------------------------------------------------------------------------------------------
// Types 1 to 3.

struct Her2Mult {
  __m128d t1, t1_swap, t2, t2_swap;
};

/// v*t formed whole: {v.re*t.re - v.im*t.im, v.re*t.im + v.im*t.re}.
[[gnu::always_inline]] inline __m128d cmul_sse3(const zcomplex* v, __m128d t, __m128d t_swap) {
  return Sse3::addsub(Sse3::splat(&v->re) * t, Sse3::splat(&v->im) * t_swap);
}

inline Her2Mult her2_mult_sse3(zcomplex alpha, const zcomplex& x, const zcomplex& y) {
  const __m128d al = load(&alpha);
  const __m128d yc = flip_high(load(&y));  // {y.re, -y.im}
  // t1 = {ar*y.re - ai*(-y.im), ar*(-y.im) + ai*y.re}
  const __m128d t1 = Sse3::addsub(Sse3::dup_low(al) * yc, _mm_unpackhi_pd(al, al) * swap(yc));
  // t2 = conj(alpha*x) = conj({x.re*ar - x.im*ai, x.re*ai + x.im*ar})
  const __m128d t2 = flip_high(Sse3::addsub(Sse3::splat(&x.re) * al, Sse3::splat(&x.im) * swap(al)));
  return {t1, swap(t1), t2, swap(t2)};
}

template <bool Upper>
void zher2_sse3(Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy, zcomplex* a,
                Int lda) {
  for (Int j = 0; j < n; ++j) {
    const zcomplex& xj = x[j * incx];
    const zcomplex& yj = y[j * incy];
    zcomplex* col = a + j * lda;
    zcomplex& d = col[j];
    if (column_empty(xj, yj)) {
      clear_diag_im(d);
      continue;
    }
    const Her2Mult t = her2_mult_sse3(alpha, xj, yj);
    auto update_diag = [&] {
      const double p = _mm_cvtsd_f64(cmul_sse3(&xj, t.t1, t.t1_swap));
      const double q = _mm_cvtsd_f64(cmul_sse3(&yj, t.t2, t.t2_swap));
      d.re = (p + d.re) + q;
      d.im = 0.0;
    };
    const Int lo = Upper ? 0 : j + 1, hi = Upper ? j : n;
    if constexpr (!Upper) update_diag();
    for (Int i = lo; i < hi; ++i)
      store(col + i, (load(col + i) + cmul_sse3(x + i * incx, t.t1, t.t1_swap)) +
                         cmul_sse3(y + i * incy, t.t2, t.t2_swap));
    if constexpr (Upper) update_diag();
  }
}

// ---------------------------------------------------------------------------------------------
// Type 0.

struct Her2MultDef {
  zcomplex t1, t2;
  __m128d t1re, t1im, t2re, t2im;  // each part in both lanes
};

inline Her2MultDef her2_mult_def(zcomplex al, const zcomplex& x, const zcomplex& y) {
  const double nyi = 0.0 - y.im;
  const zcomplex t1{al.re * y.re - al.im * nyi, al.im * y.re + nyi * al.re};
  const zcomplex t2{al.re * x.re - al.im * x.im, 0.0 - (al.im * x.re + al.re * x.im)};
  return {t1, t2, _mm_set1_pd(t1.re), _mm_set1_pd(t1.im), _mm_set1_pd(t2.re), _mm_set1_pd(t2.im)};
}

/// {-v.im, v.re}
[[gnu::always_inline]] inline __m128d rot(__m128d v) { return flip_low(swap(v)); }

/// The single-column order: (((A + t1.re*x) + t1.im*{-x.im, x.re}) + t2.re*y) + t2.im*{-y.im, y.re}.
[[gnu::always_inline]] inline void her2_single_def(zcomplex* e, const zcomplex* xi, const zcomplex* yi,
                                                   const Her2MultDef& t) {
  const __m128d xv = load(xi), yv = load(yi);
  store(e, (((load(e) + t.t1re * xv) + t.t1im * rot(xv)) + t.t2re * yv) + t.t2im * rot(yv));
}
/// The fused order: the whole increment first, A last.
[[gnu::always_inline]] inline __m128d her2_fused_def(__m128d av, __m128d xv, __m128d xr, __m128d yv,
                                                     __m128d yr, const Her2MultDef& t) {
  return (((t.t1re * xv + t.t1im * xr) + t.t2re * yv) + t.t2im * yr) + av;
}
inline void her2_diag_def(zcomplex& d, const zcomplex& x, const zcomplex& y, const Her2MultDef& t) {
  d.re = (((d.re + x.re * t.t1.re) - x.im * t.t1.im) + y.re * t.t2.re) - y.im * t.t2.im;
  d.im = 0.0;
}

/// One column step of type 0 with the single-column order over rows [lo, hi).
inline void her2_column_def(bool upper, Int j, Int lo, Int hi, zcomplex alpha, const zcomplex* x, Int incx,
                            const zcomplex* y, Int incy, zcomplex* a, Int lda) {
  const zcomplex& xj = x[j * incx];
  const zcomplex& yj = y[j * incy];
  zcomplex* col = a + j * lda;
  if (column_empty(xj, yj)) {
    clear_diag_im(col[j]);
    return;
  }
  const Her2MultDef t = her2_mult_def(alpha, xj, yj);
  if (!upper) her2_diag_def(col[j], xj, yj, t);
  for (Int i = lo; i < hi; ++i) her2_single_def(col + i, x + i * incx, y + i * incy, t);
  if (upper) her2_diag_def(col[j], xj, yj, t);
}

/// Rows [lo, hi) of columns c0 and c1 in one pass over x and y (unit increments).
inline void her2_fused_pair_def(Int lo, Int hi, zcomplex* col0, zcomplex* col1, const zcomplex* x,
                                const zcomplex* y, const Her2MultDef& t0, const Her2MultDef& t1) {
  for (Int i = lo; i < hi; ++i) {
    const __m128d xv = load(x + i), yv = load(y + i), xr = rot(xv), yr = rot(yv);
    store(col0 + i, her2_fused_def(load(col0 + i), xv, xr, yv, yr, t0));
    store(col1 + i, her2_fused_def(load(col1 + i), xv, xr, yv, yr, t1));
  }
}

inline void zher2_def(bool upper, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y,
                      Int incy, zcomplex* a, Int lda) {
  auto column = [&](Int j) {
    her2_column_def(upper, j, upper ? 0 : j + 1, upper ? j : n, alpha, x, incx, y, incy, a, lda);
  };
  if (incx != 1 || incy != 1) {
    for (Int j = 0; j < n; ++j) column(j);
    return;
  }
  // Pairs of 0-based columns (c0, c0 + 1): upper after column 0 alone, lower from column 0.
  auto pair = [&](Int c0) {
    const Int c1 = c0 + 1;
    const bool e0 = column_empty(x[c0], y[c0]);
    const bool e1 = column_empty(x[c1], y[c1]);
    if (e0 || e1) {
      column(c0);
      column(c1);
      return;
    }
    const Her2MultDef t0 = her2_mult_def(alpha, x[c0], y[c0]), t1 = her2_mult_def(alpha, x[c1], y[c1]);
    zcomplex *col0 = a + c0 * lda, *col1 = a + c1 * lda;
    if (upper) {
      her2_fused_pair_def(0, c0, col0, col1, x, y, t0, t1);
      her2_diag_def(col0[c0], x[c0], y[c0], t0);
      her2_single_def(col1 + c0, x + c0, y + c0, t1);
      her2_diag_def(col1[c1], x[c1], y[c1], t1);
    } else {
      her2_diag_def(col0[c0], x[c0], y[c0], t0);
      her2_single_def(col0 + c1, x + c1, y + c1, t0);
      her2_diag_def(col1[c1], x[c1], y[c1], t1);
      her2_fused_pair_def(c1 + 1, n, col0, col1, x, y, t0, t1);
    }
  };
  if (upper) {
    if (n < 1) return;
    column(0);
    Int c0 = 1;
    for (; c0 + 1 < n; c0 += 2) pair(c0);
    if (c0 < n) column(c0);
  } else {
    Int c0 = 0;
    for (; c0 + 1 < n; c0 += 2) pair(c0);
    if (c0 < n) column(c0);
  }
}

/// The common start of every variant, then the form of the CPU type.
template <bool Def>
void zher2(Uplo uplo, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy,
           zcomplex* a, Int lda) {
  if (n <= 0) return;
  if (is_zero(alpha)) return;
  const zcomplex* x0 = x + first_offset(n, incx);
  const zcomplex* y0 = y + first_offset(n, incy);
  if constexpr (Def) {
    zher2_def(uplo == Uplo::Upper, n, alpha, x0, incx, y0, incy, a, lda);
  } else if (uplo == Uplo::Upper) {
    zher2_sse3<true>(n, alpha, x0, incx, y0, incy, a, lda);
  } else {
    zher2_sse3<false>(n, alpha, x0, incx, y0, incy, a, lda);
  }
}

}  // namespace qel::zl2
