// zhemv: y := alpha*A*x + beta*y with A Hermitian, one triangle stored, one sweep over it.
//
// y is scaled by beta first; then the stored triangle is swept four columns per pass (columns
// c0..c3), with single columns for the remainder. A pass adds A(i, ck)*t(ck), t = alpha*x, to
// every y(i) of its rows and gathers s(ck) = sum conj(A(i, ck))*x(i), which reaches y(ck) as
// alpha*s(ck) at the end. The imaginary parts of the diagonal are never read.
//
// Types 1 to 3 (`Def` false) form every complex product whole before adding it and take the row
// loop's columns in descending order. Type 0 (`Def` true) adds the products that go into y one
// real term at a time, takes the columns in ascending order, negates by 0.0 - v, and orders some
// finishing sums differently; the two-lane forms below give the same bits as those scalar orders
// (the accumulators' whole products x*conj(A) subtract A.im*v where the scalar form adds
// (0.0 - A.im)*v: see `xca`).
// The rows outside the diagonal blocks fetch their four columns `kAhead` elements ahead: out of
// cache that raised the rate by a tenth to a sixth. Every loop over the four columns of a pass is
// unrolled in full, so that the multipliers and the accumulators are single values rather than
// arrays: with one loop left rolled the row loop stored its four accumulators to the stack on every
// row, and unrolling all of them raised the out-of-cache rate of types 1 to 3 by about a tenth.
// Type 0's row loop loads each element whole and splits it by two shuffles, and takes two rows
// per step, column by column: a row's sum into y is a chain of eight dependent additions in the
// scalar order, and with one row per step that chain, not the arithmetic, set the pace; the two
// changes raised its rate by about a fifth in cache and out. No result depends on any of these.
#pragma once

#include <type_traits>

#include "blas/kernels/common/zlevel2/lanes.h"

namespace qel::zl2 {

template <class Lanes, bool Def>
struct HemvOps {
  /// A column's multiplier t = alpha*x with {t.im, t.re} and {-t.im, t.re} ready.
  struct Mult {
    __m128d t, t_swap, t_rot;
  };
  static Mult mult(__m128d al, __m128d al_swap, const zcomplex* x) {
    const __m128d t = Lanes::addsub(Lanes::splat(&x->re) * al, Lanes::splat(&x->im) * al_swap);
    return {t, swap(t), flip_low(swap(t))};
  }
  /// y + A*t: whole product (types 1 to 3) or one real term at a time (type 0).
  static __m128d add_at(__m128d y, const zcomplex* e, const Mult& m) {
    return add_at(y, Lanes::splat(&e->re), Lanes::splat(&e->im), m);
  }
  static __m128d add_at(__m128d y, __m128d re, __m128d im, const Mult& m) {
    if constexpr (Def) {
      return (y + re * m.t) + im * m.t_rot;
    } else {
      return y + Lanes::addsub(re * m.t, im * m.t_swap);
    }
  }
  /// y + Re(A(j, j))*t
  static __m128d add_diag(__m128d y, const zcomplex* e, const Mult& m) {
    return y + Lanes::splat(&e->re) * m.t;
  }
  /// {A.re, -A.im}: the sign flipped (types 1 to 3) or 0.0 - A.im (type 0).
  static __m128d conj_of(const zcomplex* e) {
    if constexpr (Def) {
      return _mm_set_pd(0.0 - e->im, e->re);
    } else {
      return flip_high(load(e));
    }
  }
  /// x*conj(A), formed whole, from the two parts of A in both lanes and {x.re, x.im},
  /// {-x.im, x.re}: {A.re*x.re - A.im*(-x.im), A.re*x.im - A.im*x.re}, which are the products
  /// x.re*A.re - x.im*c and x.re*c + x.im*A.re with c = -A.im to the bit. Type 0 forms c as
  /// 0.0 - A.im, and its sums come out the same: c*v is -(A.im*v) exactly but for A.im = +0.0,
  /// where the sign of a zero term differs, and every caller adds the product to an accumulator
  /// that starts at +0.0, so is never -0.0 and takes either zero alike (rounding to nearest).
  /// Sparing type 0 the subtraction of every element raised its out-of-cache rate by a tenth. No
  /// value depends on it; the sign of a NaN may, as it already does on the compiler's order of
  /// operands.
  static __m128d xca(__m128d re, __m128d im, __m128d xv, __m128d xrot) { return re * xv - im * xrot; }
  static __m128d xca(const zcomplex* x, const zcomplex* e) {
    const __m128d xv = load(x);
    return xca(Lanes::splat(&e->re), Lanes::splat(&e->im), xv, flip_low(swap(xv)));
  }
  /// An accumulator's block term: whole (types 1 to 3) or one real term at a time (type 0).
  static __m128d add_block_term(__m128d s, const zcomplex* x, const zcomplex* e) {
    if constexpr (Def) {
      const __m128d ca = conj_of(e);
      return (s + Lanes::splat(&x->re) * ca) + Lanes::splat(&x->im) * flip_low(swap(ca));
    } else {
      return s + xca(x, e);
    }
  }
  /// y + alpha*s: whole (types 1 to 3) or one real term at a time (type 0).
  static __m128d add_alpha_s(__m128d y, __m128d s, __m128d al, __m128d al_swap) {
    if constexpr (Def) {
      return (y + Lanes::dup_low(s) * al) + _mm_unpackhi_pd(s, s) * flip_low(al_swap);
    } else {
      return y + Lanes::addsub(Lanes::dup_low(al) * s, _mm_unpackhi_pd(al, al) * swap(s));
    }
  }
};

/// The sweep of one triangle; `Contig` is the form for incx = incy = 1.
template <class Lanes, bool Def, bool Upper, bool Contig>
void zhemv_sweep(Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x, Int incx, zcomplex* y,
                 Int incy) {
  using O = HemvOps<Lanes, Def>;
  const Int sx = Contig ? 1 : incx, sy = Contig ? 1 : incy;
  auto X = [&](Int i) { return x + i * sx; };
  auto Y = [&](Int i) { return y + i * sy; };
  auto A = [&](Int i, Int j) { return a + i + j * lda; };
  const __m128d al = load(&alpha), al_swap = swap(al);
  const Int L = 4 * (n / 4);
  for (Int c0 = 0; c0 < L; c0 += 4) {
    typename O::Mult t[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) t[k] = O::mult(al, al_swap, X(c0 + k));
    __m128d s[4];
    if constexpr (Upper) {
      s[0] = _mm_setzero_pd();
      if constexpr (Def) {
#pragma GCC unroll 4
        for (int k = 1; k < 4; ++k) {
          s[k] = _mm_setzero_pd();
#pragma GCC unroll 4
          for (int r = 0; r < k; ++r) s[k] = O::add_block_term(s[k], X(c0 + r), A(c0 + r, c0 + k));
        }
      } else {
#pragma GCC unroll 4
        for (int k = 1; k < 4; ++k) {
          s[k] = O::xca(X(c0), A(c0, c0 + k));
#pragma GCC unroll 4
          for (int r = 1; r < k; ++r) s[k] = O::add_block_term(s[k], X(c0 + r), A(c0 + r, c0 + k));
        }
      }
    } else {
      // Block rows first: the diagonal term and the block terms of the columns before ck.
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        __m128d v = load(Y(c0 + k));
        if constexpr (Contig) {
          v = O::add_diag(v, A(c0 + k, c0 + k), t[k]);
#pragma GCC unroll 4
          for (int m = k - 1; m >= 0; --m) v = O::add_at(v, A(c0 + k, c0 + m), t[m]);
        } else {
#pragma GCC unroll 4
          for (int m = 0; m < k; ++m) v = O::add_at(v, A(c0 + k, c0 + m), t[m]);
          v = O::add_diag(v, A(c0 + k, c0 + k), t[k]);
        }
        store(Y(c0 + k), v);
      }
      s[3] = _mm_setzero_pd();
#pragma GCC unroll 4
      for (int k = 0; k < 3; ++k) {
        if constexpr (Def) {
          s[k] = _mm_setzero_pd();
#pragma GCC unroll 4
          for (int r = k + 1; r < 4; ++r) s[k] = O::add_block_term(s[k], X(c0 + r), A(c0 + r, c0 + k));
        } else {
          s[k] = O::xca(X(c0 + k + 1), A(c0 + k + 1, c0 + k));
#pragma GCC unroll 4
          for (int r = k + 2; r < 4; ++r) s[k] = O::add_block_term(s[k], X(c0 + r), A(c0 + r, c0 + k));
        }
      }
    }
    // The rows outside the block.
    const Int lo = Upper ? 0 : c0 + 4, hi = Upper ? c0 : n;
    if constexpr (Def) {
      const zcomplex* const col[4] = {A(0, c0), A(0, c0 + 1), A(0, c0 + 2), A(0, c0 + 3)};
      // `R` rows at once, column by column, the accumulators taking the rows in order.
      auto rows = [&](Int i, auto r_count) {
        constexpr int R = decltype(r_count)::value;
        __m128d v[R], xv[R], xrot[R];
#pragma GCC unroll 2
        for (int r = 0; r < R; ++r) {
          v[r] = load(Y(i + r));
          xv[r] = load(X(i + r));
          xrot[r] = flip_low(swap(xv[r]));
        }
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
#pragma GCC unroll 2
          for (int r = 0; r < R; ++r) {
            const __m128d e = load(col[k] + i + r), re = low_both(e), im = high_both(e);
            v[r] = O::add_at(v[r], re, im, t[k]);
            s[k] = s[k] + O::xca(re, im, xv[r], xrot[r]);
          }
        }
#pragma GCC unroll 2
        for (int r = 0; r < R; ++r) store(Y(i + r), v[r]);
      };
      Int i = lo;
      for (; i + 2 <= hi; i += 2) {
        // Every other step fetches the next line of the four columns; no result depends on it.
        if (((i - lo) & 3) == 0) {
#pragma GCC unroll 4
          for (int k = 0; k < 4; ++k) prefetch_line(col[k] + i + kAhead);
        }
        rows(i, std::integral_constant<int, 2>{});
      }
      if (i < hi) rows(i, std::integral_constant<int, 1>{});
    } else {
      for (Int i = lo; i < hi; ++i) {
        // Every fourth row fetches the next line of the four columns; no result depends on it.
        if (((i - lo) & 3) == 0) {
#pragma GCC unroll 4
          for (int k = 0; k < 4; ++k) prefetch_line(A(i + kAhead, c0 + k));
        }
        __m128d re[4], im[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
          re[k] = Lanes::splat(&A(i, c0 + k)->re);
          im[k] = Lanes::splat(&A(i, c0 + k)->im);
        }
        __m128d v = load(Y(i));
#pragma GCC unroll 4
        for (int k = 3; k >= 0; --k) v = O::add_at(v, re[k], im[k], t[k]);
        store(Y(i), v);
        const __m128d xv = load(X(i)), xrot = flip_low(swap(xv));
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) s[k] = s[k] + O::xca(re[k], im[k], xv, xrot);
      }
    }
    // Finish the block rows.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      __m128d v = load(Y(c0 + k));
      if constexpr (Upper) {
        if constexpr (Def) {
          v = O::add_alpha_s(v, s[k], al, al_swap);
          v = O::add_diag(v, A(c0 + k, c0 + k), t[k]);
#pragma GCC unroll 4
          for (int m = k + 1; m < 4; ++m) v = O::add_at(v, A(c0 + k, c0 + m), t[m]);
        } else {
          v = O::add_diag(v, A(c0 + k, c0 + k), t[k]);
#pragma GCC unroll 4
          for (int m = k + 1; m < 4; ++m) v = O::add_at(v, A(c0 + k, c0 + m), t[m]);
          v = O::add_alpha_s(v, s[k], al, al_swap);
        }
      } else {
        v = O::add_alpha_s(v, s[k], al, al_swap);
      }
      store(Y(c0 + k), v);
    }
  }
  // Single columns.
  for (Int j = L; j < n; ++j) {
    const typename O::Mult t = O::mult(al, al_swap, X(j));
    __m128d s = _mm_setzero_pd();
    if constexpr (!Upper) store(Y(j), O::add_diag(load(Y(j)), A(j, j), t));
    const Int lo = Upper ? 0 : j + 1, hi = Upper ? j : n;
    for (Int i = lo; i < hi; ++i) {
      store(Y(i), O::add_at(load(Y(i)), A(i, j), t));
      s = s + O::xca(X(i), A(i, j));
    }
    __m128d v = load(Y(j));
    if constexpr (Upper) {
      if constexpr (Def && Contig) {
        v = O::add_diag(O::add_alpha_s(v, s, al, al_swap), A(j, j), t);
      } else {
        v = O::add_alpha_s(O::add_diag(v, A(j, j), t), s, al, al_swap);
      }
    } else {
      v = O::add_alpha_s(v, s, al, al_swap);
    }
    store(Y(j), v);
  }
}

template <class Lanes, bool Def>
void zhemv(Uplo uplo, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x, Int incx,
           zcomplex beta, zcomplex* y, Int incy) {
  if (n == 0) return;
  if (is_zero(alpha) && is_one(beta)) return;
  const zcomplex* x0 = x + first_offset(n, incx);
  zcomplex* y0 = y + first_offset(n, incy);
  if (!is_one(beta)) {
    const bool zero = is_zero(beta);
    for (Int i = 0; i < n; ++i) {
      zcomplex& v = y0[i * incy];
      v = zero ? zcomplex{0.0, 0.0}
               : zcomplex{v.re * beta.re - v.im * beta.im, v.re * beta.im + v.im * beta.re};
    }
  }
  if (is_zero(alpha)) return;
  const bool contig = incx == 1 && incy == 1;
  if (uplo == Uplo::Upper) {
    if (contig) {
      zhemv_sweep<Lanes, Def, true, true>(n, alpha, a, lda, x0, 1, y0, 1);
    } else {
      zhemv_sweep<Lanes, Def, true, false>(n, alpha, a, lda, x0, incx, y0, incy);
    }
  } else if (contig) {
    zhemv_sweep<Lanes, Def, false, true>(n, alpha, a, lda, x0, 1, y0, 1);
  } else {
    zhemv_sweep<Lanes, Def, false, false>(n, alpha, a, lda, x0, incx, y0, incy);
  }
}

}  // namespace qel::zl2
