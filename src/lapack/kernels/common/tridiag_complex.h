// The complex kernels of the tridiagonal reduction: two bodies per family.
//
// The packed body (CPU types 1 to 3) keeps a complex value in one register and rounds every
// complex product as a whole before it is added. The baseline body (CPU type 0) works one double
// at a time and adds the real products one by one, in an order of its own; its last bits differ.
// Neither body's result depends on the alignment of the arrays; only the upper aligned path of
// the packed rank-2k update orders its terms differently from its unaligned path.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::tridiag {

inline __m128d load(const zcomplex& z) { return _mm_loadu_pd(&z.re); }
inline void store(zcomplex& z, __m128d v) { _mm_storeu_pd(&z.re, v); }
inline __m128d swap_halves(__m128d v) { return _mm_shuffle_pd(v, v, 1); }
inline __m128d conj_mask() {
  return _mm_castsi128_pd(_mm_set_epi64x(static_cast<long long>(0x8000000000000000ULL), 0));
}

/// u*v rounded as a complex number: (u.re*v.re - u.im*v.im, u.re*v.im + u.im*v.re).
template <class Lanes>
[[gnu::always_inline]] inline __m128d cmul(const zcomplex& u, __m128d v) {
  return Lanes::addsub(_mm_mul_pd(Lanes::splat(&u.re), v), _mm_mul_pd(Lanes::splat(&u.im), swap_halves(v)));
}

/// y := beta*y with the shortcuts for beta = 1 and beta = 0.
inline void zscale_by_beta(Int m, zcomplex beta, zcomplex* y) {
  if (is_one(beta)) return;
  if (is_zero(beta)) {
    for (Int i = 0; i < m; ++i) y[i] = zcomplex{0.0, 0.0};
    return;
  }
  for (Int i = 0; i < m; ++i)
    y[i] = zcomplex{y[i].re * beta.re - y[i].im * beta.im, y[i].re * beta.im + y[i].im * beta.re};
}

// ---- Hermitian matrix-vector product, packed body ----

/// One row outside a block of four: the mirror sums first, then y(i) from column c4 down to c1.
template <class Lanes, int NC>
[[gnu::always_inline]] inline void zrow_packed(Int i, const zcomplex* const (&col)[NC], const zcomplex* x,
                                               zcomplex* y, const __m128d (&t)[NC], __m128d (&s)[NC]) {
  const __m128d mask = conj_mask();
  for (int k = 0; k < NC; ++k) s[k] = _mm_add_pd(s[k], cmul<Lanes>(x[i], _mm_xor_pd(load(col[k][i]), mask)));
  __m128d yv = load(y[i]);
  for (int k = NC - 1; k >= 0; --k) yv = _mm_add_pd(yv, cmul<Lanes>(col[k][i], t[k]));
  store(y[i], yv);
}

template <class Lanes>
void zhemv_packed(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                  zcomplex* y) {
  const auto A = [=](Int i, Int j) -> const zcomplex& { return a[(i - 1) + (j - 1) * lda]; };
  const __m128d mask = conj_mask();
  const __m128d av = load(alpha);
  // h(r, c): the stored element, the conjugate of its mirror, or the real diagonal with +0.0.
  const auto h = [&](Int r, Int c, bool stored_below) -> __m128d {
    if (r == c) return _mm_set_sd(A(r, r).re);
    const bool stored = stored_below ? r > c : r < c;
    return stored ? load(A(r, c)) : _mm_xor_pd(load(A(c, r)), mask);
  };
  const auto tcol = [&](Int c) { return cmul<Lanes>(x[c - 1], av); };
  const auto alpha_step = [&](Int c, __m128d s) {
    zcomplex sv;
    store(sv, s);
    store(y[c - 1], _mm_add_pd(load(y[c - 1]), cmul<Lanes>(sv, av)));
  };
  const auto diag_block = [&](Int c1, const __m128d(&t)[4], bool stored_below) {
    for (Int r = c1; r < c1 + 4; ++r) {
      __m128d yv = load(y[r - 1]);
      for (int k = 0; k < 4; ++k) {
        zcomplex hv;
        store(hv, h(r, c1 + k, stored_below));
        yv = _mm_add_pd(yv, cmul<Lanes>(hv, t[k]));
      }
      store(y[r - 1], yv);
    }
  };
  const Int q = n / 4;
  if (uplo == Uplo::Upper) {
    for (Int kb = 1; kb <= q; ++kb) {
      const Int c1 = m - 4 * kb + 1;
      const __m128d t[4] = {tcol(c1), tcol(c1 + 1), tcol(c1 + 2), tcol(c1 + 3)};
      __m128d s[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
      const zcomplex* col[4] = {&A(1, c1), &A(1, c1 + 1), &A(1, c1 + 2), &A(1, c1 + 3)};
      for (Int i = 0; i < c1 - 1; ++i) zrow_packed<Lanes, 4>(i, col, x, y, t, s);
      for (int k = 0; k < 4; ++k) alpha_step(c1 + k, s[k]);
      diag_block(c1, t, false);
    }
    for (Int j = m - 4 * q; j >= m - n + 1; --j) {
      const __m128d t[1] = {tcol(j)};
      __m128d s[1] = {_mm_setzero_pd()};
      const zcomplex* col[1] = {&A(1, j)};
      for (Int i = 0; i < j - 1; ++i) {
        s[0] = _mm_add_pd(s[0], cmul<Lanes>(x[i], _mm_xor_pd(load(col[0][i]), mask)));
        store(y[i], _mm_add_pd(load(y[i]), cmul<Lanes>(col[0][i], t[0])));
      }
      alpha_step(j, s[0]);
      zcomplex d{A(j, j).re, 0.0};
      store(y[j - 1], _mm_add_pd(load(y[j - 1]), cmul<Lanes>(d, t[0])));
    }
    return;
  }
  for (Int kb = 1; kb <= q; ++kb) {
    const Int c1 = 4 * kb - 3;
    const __m128d t[4] = {tcol(c1), tcol(c1 + 1), tcol(c1 + 2), tcol(c1 + 3)};
    diag_block(c1, t, true);
    __m128d s[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    const zcomplex* col[4] = {&A(1, c1), &A(1, c1 + 1), &A(1, c1 + 2), &A(1, c1 + 3)};
    for (Int i = 4 * kb; i < m; ++i) zrow_packed<Lanes, 4>(i, col, x, y, t, s);
    for (int k = 0; k < 4; ++k) alpha_step(c1 + k, s[k]);
  }
  for (Int j = 4 * q + 1; j <= n; ++j) {
    const __m128d t = tcol(j);
    const zcomplex d{A(j, j).re, 0.0};
    store(y[j - 1], _mm_add_pd(load(y[j - 1]), cmul<Lanes>(d, t)));
    if (j == m) continue;
    __m128d s = _mm_setzero_pd();
    const zcomplex* cj = &A(1, j);
    for (Int i = j; i < m; ++i) {
      store(y[i], _mm_add_pd(load(y[i]), cmul<Lanes>(cj[i], t)));
      s = _mm_add_pd(s, cmul<Lanes>(x[i], _mm_xor_pd(load(cj[i]), mask)));
    }
    alpha_step(j, s);
  }
}

// ---- Hermitian matrix-vector product, baseline body ----

/// t = alpha*x (F1).
inline zcomplex f1(zcomplex alpha, zcomplex x) {
  return {alpha.re * x.re - alpha.im * x.im, x.re * alpha.im + x.im * alpha.re};
}
/// y += e*t, each real product added alone (F2).
inline void f2(zcomplex& y, zcomplex e, zcomplex t) {
  y.re = (y.re + e.re * t.re) - e.im * t.im;
  y.im = (y.im + e.im * t.re) + e.re * t.im;
}
/// y += conj(e)*t, the conjugate's imaginary part 0 - e.im (F3).
inline void f3(zcomplex& y, zcomplex e, zcomplex t) {
  const double c = 0.0 - e.im;
  y.re = (y.re + e.re * t.re) - c * t.im;
  y.im = (y.im + c * t.re) + e.re * t.im;
}
/// y += d*t for a real diagonal d (F4).
inline void f4(zcomplex& y, double d, zcomplex t) {
  y.re = y.re + d * t.re;
  y.im = y.im + d * t.im;
}
/// s += conj(e)*x, the term formed whole first (F5).
inline void f5(zcomplex& s, zcomplex e, zcomplex x) {
  const double c = 0.0 - e.im;
  s.re = s.re + (e.re * x.re - x.im * c);
  s.im = s.im + (c * x.re + x.im * e.re);
}
/// y += alpha*s, each real product added alone (F6).
inline void f6(zcomplex& y, zcomplex alpha, zcomplex s) {
  y.re = (y.re + alpha.re * s.re) - alpha.im * s.im;
  y.im = (y.im + s.re * alpha.im) + s.im * alpha.re;
}

inline void zhemv_baseline(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                           const zcomplex* x, zcomplex* y) {
  const auto A = [=](Int i, Int j) { return a[(i - 1) + (j - 1) * lda]; };
  const auto X = [=](Int i) { return x[i - 1]; };
  const auto Y = [=](Int i) -> zcomplex& { return y[i - 1]; };
  const Int q = n / 4;
  if (uplo == Uplo::Upper) {
    for (Int kb = 1; kb <= q; ++kb) {
      const Int c1 = m - 4 * kb + 1;
      zcomplex t[4], s[4];
      for (int k = 0; k < 4; ++k) t[k] = f1(alpha, X(c1 + k));
      for (Int i = 1; i < c1; ++i)
        for (int k = 0; k < 4; ++k) {
          f2(Y(i), A(i, c1 + k), t[k]);
          f5(s[k], A(i, c1 + k), X(i));
        }
      for (Int r = c1; r < c1 + 4; ++r) {
        f6(Y(r), alpha, s[r - c1]);
        for (Int c = c1; c < c1 + 4; ++c) {
          if (c == r) {
            f4(Y(r), A(r, r).re, t[c - c1]);
          } else if (c > r) {
            f2(Y(r), A(r, c), t[c - c1]);
          } else {
            f3(Y(r), A(c, r), t[c - c1]);
          }
        }
      }
    }
    for (Int j = m - 4 * q; j >= m - n + 1; --j) {
      const zcomplex t = f1(alpha, X(j));
      zcomplex s;
      for (Int i = 1; i < j; ++i) {
        f2(Y(i), A(i, j), t);
        f5(s, A(i, j), X(i));
      }
      f6(Y(j), alpha, s);
      f4(Y(j), A(j, j).re, t);
    }
    return;
  }
  for (Int kb = 1; kb <= q; ++kb) {
    const Int c1 = 4 * kb - 3;
    zcomplex t[4], s[4];
    for (int k = 0; k < 4; ++k) t[k] = f1(alpha, X(c1 + k));
    for (Int r = c1; r < c1 + 4; ++r)
      for (Int c = c1; c < c1 + 4; ++c) {
        if (c == r) {
          f4(Y(r), A(r, r).re, t[c - c1]);
        } else if (c < r) {
          f2(Y(r), A(r, c), t[c - c1]);
        } else {
          f3(Y(r), A(c, r), t[c - c1]);
        }
      }
    for (Int i = c1 + 4; i <= m; ++i)
      for (int k = 0; k < 4; ++k) {
        f2(Y(i), A(i, c1 + k), t[k]);
        f5(s[k], A(i, c1 + k), X(i));
      }
    for (int k = 0; k < 4; ++k) f6(Y(c1 + k), alpha, s[k]);
  }
  for (Int j = 4 * q + 1; j <= n; ++j) {
    const zcomplex t = f1(alpha, X(j));
    f4(Y(j), A(j, j).re, t);
    if (j == m) continue;
    zcomplex s;
    for (Int i = j + 1; i <= m; ++i) {
      f2(Y(i), A(i, j), t);
      f5(s, A(i, j), X(i));
    }
    f6(Y(j), alpha, s);
  }
}

/// The column-block Hermitian matrix-vector product; Packed selects the body.
template <class Lanes, bool Packed>
void zhemv_blk(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
               zcomplex beta, zcomplex* y) {
  if (m < 1 || n < 1) return;
  zscale_by_beta(m, beta, y);
  if constexpr (Packed) {
    zhemv_packed<Lanes>(uplo, m, n, alpha, a, lda, x, y);
  } else {
    zhemv_baseline(uplo, m, n, alpha, a, lda, x, y);
  }
}

// ---- Hermitian rank-2 update ----

/// The column coefficients c = alpha*conj(y_j) and d = conj(alpha*x_j).
struct Coef {
  zcomplex c, d;
};
inline Coef coef(zcomplex alpha, zcomplex xj, zcomplex yj) {
  return {{alpha.re * yj.re + alpha.im * yj.im, alpha.im * yj.re - alpha.re * yj.im},
          {alpha.re * xj.re - alpha.im * xj.im, -(alpha.im * xj.re + alpha.re * xj.im)}};
}

/// One element: packed, A + x*c + y*d with both products rounded whole; baseline, the eight real
/// products added one after the other.
template <class Lanes, bool Packed>
[[gnu::always_inline]] inline void zr2_element(zcomplex& a, zcomplex x, zcomplex y, const Coef& k) {
  if constexpr (Packed) {
    const __m128d t = cmul<Lanes>(x, load(k.c)), s = cmul<Lanes>(y, load(k.d));
    store(a, _mm_add_pd(_mm_add_pd(load(a), t), s));
  } else {
    a.re = (((a.re + k.c.re * x.re) - k.c.im * x.im) + k.d.re * y.re) - k.d.im * y.im;
    a.im = (((a.im + k.c.re * x.im) + k.c.im * x.re) + k.d.re * y.im) + k.d.im * y.re;
  }
}

/// The column-block Hermitian rank-2 update. Every element depends only on its own old value and
/// the vectors, so the traversal (pairs of columns, then the lone one) fixes no bits.
template <class Lanes, bool Packed>
void zher2_blk(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* x, const zcomplex* y, zcomplex* a,
               Int lda) {
  if (m < 1 || n < 1) return;
  const bool upper = uplo == Uplo::Upper;
  const Int first = upper ? m - n + 1 : 1, last = upper ? m : n;
  for (Int j = first; j <= last; ++j) {
    const Coef k = coef(alpha, x[j - 1], y[j - 1]);
    zcomplex* cj = a + (j - 1) * lda;
    const Int i0 = upper ? 0 : j - 1, i1 = upper ? j : m;
    for (Int i = i0; i < i1; ++i) zr2_element<Lanes, Packed>(cj[i], x[i], y[i], k);
  }
}

// ---- Hermitian diagonal-block rank-2k update ----

/// x*conj(y) rounded as a complex number.
inline zcomplex term(zcomplex x, zcomplex y) {
  const double nyi = -y.im;
  return {x.re * y.re - x.im * nyi, x.re * nyi + x.im * y.re};
}
/// c -= x*conj(y): packed, the term rounded whole; baseline, one real product at a time.
template <bool Packed>
inline void sub_term(zcomplex& c, zcomplex x, zcomplex y) {
  if constexpr (Packed) {
    const zcomplex t = term(x, y);
    c.re = c.re - t.re;
    c.im = c.im - t.im;
  } else {
    c.re = (c.re - x.re * y.re) - x.im * y.im;
    c.im = (c.im - x.im * y.re) + x.re * y.im;
  }
}

/// The diagonal-block rank-2k update. Packed and upper with a, b and c on 16-byte boundaries:
/// the elements of each column pair above the right diagonal take a group's four A-terms before
/// its four B-terms; every other element alternates A- and B-terms in l order.
template <bool Packed>
void zher2k_blk(Uplo uplo, Int m, Int k, Int n, const zcomplex* a, Int lda, const zcomplex* b, Int ldb,
                zcomplex* c, Int ldc) {
  if (m < 1 || k < 1 || n < 1) return;
  const bool upper = uplo == Uplo::Upper;
  const bool grouped_pairs = Packed && upper && aligned16(a) && aligned16(b) && aligned16(c);
  const Int k4 = k / 4 * 4;
  const auto A = [=](Int i, Int l) { return a[(i - 1) + (l - 1) * lda]; };
  const auto B = [=](Int i, Int l) { return b[(i - 1) + (l - 1) * ldb]; };
  const Int first = upper ? m - n + 1 : 1, last = upper ? m : n;
  for (Int j = first; j <= last; ++j) {
    zcomplex* cj = c + (j - 1) * ldc;
    // Upper pairs (m-1, m), (m-3, m-2), ...: column j is in one when m - j < 2*(n/2).
    const bool in_pair = grouped_pairs && m - j < n / 2 * 2;
    const bool right = (m - j) % 2 == 0;
    const Int i0 = upper ? 1 : j, i1 = upper ? j : m;
    for (Int i = i0; i <= i1; ++i) {
      zcomplex& e = cj[i - 1];
      const bool grouped = in_pair && (right ? i < j : i <= j);
      for (Int l = 1; l <= k; ++l) {
        if (grouped && l <= k4) {
          if ((l - 1) % 4 != 0) continue;
          for (Int q = l; q < l + 4; ++q) sub_term<Packed>(e, A(i, q), B(j, q));
          for (Int q = l; q < l + 4; ++q) sub_term<Packed>(e, B(i, q), A(j, q));
        } else {
          sub_term<Packed>(e, A(i, l), B(j, l));
          sub_term<Packed>(e, B(i, l), A(j, l));
        }
      }
    }
  }
}

}  // namespace qel::tridiag
