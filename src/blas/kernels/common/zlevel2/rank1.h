// The complex rank-1 updates: zgeru/zgerc (A := alpha*x*y^T or alpha*x*y^H + A) and zher/zhpr
// (A := alpha*x*x^H + A, A Hermitian in full or packed storage, alpha real).
//
// A column whose multiplier comes from a zero vector element is skipped (the Hermitian forms
// still store +0.0 as its diagonal's imaginary part). With unit-stride x, CPU types 1 to 3 hand a
// column to the vector update kernel of their type (types 2 and 3 directly, type 1 through the
// level-1 entry), as type 0 does for zher/zhpr; the other columns run inline, two lanes at a time.
// Types 1 to 3 form each product whole and then add it; type 0 adds one real term at a time and
// negates by 0.0 - v. `Type` is the CPU type (0 to 3).
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/kernels/common/zlevel2/lanes.h"
#include "core/lanes.h"

namespace qel::zl2 {

/// The vector update a column goes to: y := alpha*x + y.
template <int Type>
[[gnu::always_inline]] inline void column_axpy(Int n, zcomplex alpha, const zcomplex* x, Int incx,
                                               zcomplex* y) {
  if constexpr (Type == 3) {
    qel_blas_zaxpy_sse42(n, alpha, x, incx, y, 1);
  } else if constexpr (Type == 2) {
    qel_blas_zaxpy_ssse3(n, alpha, x, incx, y, 1);
  } else {
    qel_blas_zaxpy(n, alpha, x, incx, y, 1);
  }
}

/// A(i) + x(i)*s formed whole: {x.re*s.re - x.im*s.im, x.re*s.im + x.im*s.re} (types 1 to 3).
[[gnu::always_inline]] inline __m128d add_xs_sse3(__m128d av, const zcomplex* x, __m128d s, __m128d s_swap) {
  return av + Sse3::addsub(Sse3::splat(&x->re) * s, Sse3::splat(&x->im) * s_swap);
}
/// (s.re*x + A) + s.im*{-x.im, x.re} (type 0).
[[gnu::always_inline]] inline __m128d add_xs_def(__m128d av, const zcomplex* x, __m128d sre, __m128d sim) {
  const __m128d xv = load(x);
  return (sre * xv + av) + sim * flip_low(swap(xv));
}

/// Rows [0, m) of one column, x stepping by incx from its first element.
template <int Type>
[[gnu::always_inline]] inline void column_inline(Int m, zcomplex s, const zcomplex* x, Int incx,
                                                 zcomplex* col) {
  if constexpr (Type == 0) {
    const __m128d sre = _mm_set1_pd(s.re), sim = _mm_set1_pd(s.im);
    for (Int i = 0; i < m; ++i) store(col + i, add_xs_def(load(col + i), x + i * incx, sre, sim));
  } else {
    const __m128d sv = load(&s), ss = swap(sv);
    for (Int i = 0; i < m; ++i) store(col + i, add_xs_sse3(load(col + i), x + i * incx, sv, ss));
  }
}

// ---------------------------------------------------------------------------------------------
// zgeru, zgerc.

/// The column scalar alpha*y(j) (zgeru) or alpha*conj(y(j)) (zgerc).
template <int Type, bool Conj>
[[gnu::always_inline]] inline zcomplex ger_scalar(zcomplex al, zcomplex y) {
  if constexpr (Type == 0) {
    const double v = Conj ? 0.0 - y.im : y.im;
    return {al.re * y.re - al.im * v, y.re * al.im + v * al.re};
  } else {
    const __m128d w = Conj ? flip_high(load(&y)) : load(&y);
    const __m128d alv = load(&al);
    const __m128d s = Sse3::addsub(Sse3::dup_low(alv) * w, _mm_unpackhi_pd(alv, alv) * swap(w));
    zcomplex out;
    store(&out, s);
    return out;
  }
}

template <int Type, bool Conj>
void zger(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy, zcomplex* a,
          Int lda) {
  if (m == 0 || n == 0) return;
  if (is_zero(alpha)) return;
  const zcomplex* x0 = x + first_offset(m, incx);
  const zcomplex* y0 = y + first_offset(n, incy);
  auto column = [&](Int j) {
    const zcomplex yj = y0[j * incy];
    if (is_zero(yj)) return;
    const zcomplex s = ger_scalar<Type, Conj>(alpha, yj);
    if (Type != 0 && incx == 1) {
      column_axpy<Type>(m, s, x, incx, a + j * lda);
    } else {
      column_inline<Type>(m, s, x0, incx, a + j * lda);
    }
  };
  Int j = 0;
  if (Type == 0 && incx == 1 && incy == 1) {
    // Blocks of four columns share each load of x(i) unless one of them is skipped.
    const Int nblk = n - n % 4;
    for (; j + 4 <= nblk; j += 4) {
      if (is_zero(y[j]) || is_zero(y[j + 1]) || is_zero(y[j + 2]) || is_zero(y[j + 3])) {
        for (int k = 0; k < 4; ++k) column(j + k);
        continue;
      }
      __m128d sre[4], sim[4];
      for (int k = 0; k < 4; ++k) {
        const zcomplex s = ger_scalar<Type, Conj>(alpha, y[j + k]);
        sre[k] = _mm_set1_pd(s.re);
        sim[k] = _mm_set1_pd(s.im);
      }
      zcomplex* c = a + j * lda;
      const auto row = [&](Int i) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
          store(c + i + k * lda, add_xs_def(load(c + i + k * lda), x + i, sre[k], sim[k]));
      };
      // Each pass of 4 rows fetches the next line of each of the four columns `kAhead` elements
      // ahead: out of cache that raised the rate by a seventh to a third. No result depends on it.
      Int i = 0;
      for (; i + 4 <= m; i += 4) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) prefetch_line(c + i + k * lda + kAhead);
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) row(i + r);
      }
      for (; i < m; ++i) row(i);
    }
  }
  for (; j < n; ++j) column(j);
}

// ---------------------------------------------------------------------------------------------
// zher, zhpr.

template <int Type, bool Packed>
void zher(Uplo uplo, Int n, double alpha, const zcomplex* x, Int incx, zcomplex* a, Int lda) {
  if (n <= 0) return;
  if (alpha == 0.0) return;
  const bool upper = uplo == Uplo::Upper;
  const zcomplex* x0 = x + first_offset(n, incx);
  Int kk = 0;  // packed: offset of the first stored element of column j
  for (Int j = 0; j < n; ++j) {
    // The stored part of column j: rows [lo, hi) at col[lo..hi), the diagonal at col[j].
    zcomplex* col;
    if constexpr (Packed) {
      col = upper ? a + kk : a + kk - j;
      kk += upper ? j + 1 : n - j;
    } else {
      col = a + j * lda;
    }
    zcomplex& d = col[j];
    const zcomplex xj = x0[j * incx];
    if (is_zero(xj)) {
      d.im = 0.0;
      continue;
    }
    zcomplex t;
    double dre;
    if constexpr (Type == 0) {
      t = {xj.re * alpha, (0.0 - xj.im) * alpha};
      dre = (xj.re * t.re + d.re) - xj.im * t.im;
    } else {
      t = {alpha * xj.re, alpha * -xj.im};
      dre = (xj.re * t.re - xj.im * t.im) + d.re;
    }
    const Int lo = upper ? 0 : j + 1, hi = upper ? j : n;
    auto update_diag = [&] { d = {dre, 0.0}; };
    if (!upper) update_diag();
    if (incx == 1) {
      column_axpy<Type>(hi - lo, t, x + lo, incx, col + lo);
    } else {
      column_inline<Type>(hi - lo, t, x0 + lo * incx, incx, col + lo);
    }
    if (upper) update_diag();
  }
}

}  // namespace qel::zl2
