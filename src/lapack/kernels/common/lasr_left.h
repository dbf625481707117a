// The side-left rotation kernels: A := P*A for a whole sequence of m-1 rotations.
//
// The columns go in groups of four, then one at a time; each group runs the whole sequence, one
// load of c(j) and s(j) serving all its columns. With pivot V the element travelling down (F) or
// up (B) the column stays in a register. Every element follows the rule of the applier with
// the two forms
//   f1(p, q) = s*p + c*q,   f2(p, q) = c*p - s*q,
// on doubles (real), on the two halves separately (complex, CPU type 0) or on (re, im) pairs in
// one packed register with c and s duplicated into both halves (complex, CPU types 1 to 3), so
// that every variant of a case gives the same bits. No rotation is skipped.
#pragma once

#include <emmintrin.h>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::lasr_left {

enum class Pivot { V, T, B };

/// Real elements.
struct RealElem {
  using T = double;
  using V = double;
  using C = double;
  static V load(const double* p) { return *p; }
  static void store(double* p, V v) { *p = v; }
  static C coef(const double* p) { return *p; }
  static V f1(C c, C s, V p, V q) { return s * p + c * q; }
  static V f2(C c, C s, V p, V q) { return c * p - s * q; }
};

/// Complex elements, the two halves by separate scalar operations.
struct ComplexScalarElem {
  using T = zcomplex;
  struct V {
    double re, im;
  };
  using C = double;
  static V load(const zcomplex* p) { return {p->re, p->im}; }
  static void store(zcomplex* p, V v) {
    p->re = v.re;
    p->im = v.im;
  }
  static C coef(const double* p) { return *p; }
  static V f1(C c, C s, V p, V q) { return {s * p.re + c * q.re, s * p.im + c * q.im}; }
  static V f2(C c, C s, V p, V q) { return {c * p.re - s * q.re, c * p.im - s * q.im}; }
};

/// Complex elements as packed (re, im) pairs, loaded and stored as two 8-byte halves.
template <class Lanes>
struct ComplexPackedElem {
  using T = zcomplex;
  using V = __m128d;
  using C = __m128d;
  static V load(const zcomplex* p) { return _mm_loadh_pd(_mm_load_sd(&p->re), &p->im); }
  static void store(zcomplex* p, V v) {
    _mm_storel_pd(&p->re, v);
    _mm_storeh_pd(&p->im, v);
  }
  static C coef(const double* p) { return Lanes::splat(p); }
  static V f1(C c, C s, V p, V q) { return _mm_add_pd(_mm_mul_pd(s, p), _mm_mul_pd(c, q)); }
  static V f2(C c, C s, V p, V q) { return _mm_sub_pd(_mm_mul_pd(c, p), _mm_mul_pd(s, q)); }
};

/// The sequence on Cols adjacent columns starting at a.
template <class E, Pivot P, bool Forward, int Cols>
[[gnu::always_inline]] inline void group(Int m, const double* c, const double* s, typename E::T* a, Int lda) {
  using V = typename E::V;
  typename E::T* col[Cols];
#pragma GCC unroll 4
  for (int q = 0; q < Cols; ++q) col[q] = a + q * lda;
  if constexpr (P == Pivot::V) {
    V x[Cols];
    if constexpr (Forward) {
#pragma GCC unroll 4
      for (int q = 0; q < Cols; ++q) x[q] = E::load(col[q]);
      for (Int j = 0; j < m - 1; ++j) {
        const auto cj = E::coef(c + j), sj = E::coef(s + j);
#pragma GCC unroll 4
        for (int q = 0; q < Cols; ++q) {
          const V t = E::load(col[q] + j + 1);
          E::store(col[q] + j, E::f1(cj, sj, t, x[q]));
          x[q] = E::f2(cj, sj, t, x[q]);
        }
      }
#pragma GCC unroll 4
      for (int q = 0; q < Cols; ++q) E::store(col[q] + m - 1, x[q]);
    } else {
#pragma GCC unroll 4
      for (int q = 0; q < Cols; ++q) x[q] = E::load(col[q] + m - 1);
      for (Int j = m - 2; j >= 0; --j) {
        const auto cj = E::coef(c + j), sj = E::coef(s + j);
#pragma GCC unroll 4
        for (int q = 0; q < Cols; ++q) {
          const V t = E::load(col[q] + j);
          E::store(col[q] + j + 1, E::f2(cj, sj, x[q], t));
          x[q] = E::f1(cj, sj, x[q], t);
        }
      }
#pragma GCC unroll 4
      for (int q = 0; q < Cols; ++q) E::store(col[q], x[q]);
    }
  } else {
    for (Int step = 0; step < m - 1; ++step) {
      const Int j = Forward ? step : m - 2 - step;
      const auto cj = E::coef(c + j), sj = E::coef(s + j);
#pragma GCC unroll 4
      for (int q = 0; q < Cols; ++q) {
        if constexpr (P == Pivot::T) {
          const V t = E::load(col[q] + j + 1), top = E::load(col[q]);
          E::store(col[q] + j + 1, E::f2(cj, sj, t, top));
          E::store(col[q], E::f1(cj, sj, t, top));
        } else {
          const V t = E::load(col[q] + j), bottom = E::load(col[q] + m - 1);
          E::store(col[q] + j, E::f1(cj, sj, bottom, t));
          E::store(col[q] + m - 1, E::f2(cj, sj, bottom, t));
        }
      }
    }
  }
}

/// The whole kernel: groups of four columns, then the remainder one column at a time.
template <class E, Pivot P, bool Forward>
void apply(Int m, Int n, const double* c, const double* s, typename E::T* a, Int lda) {
  if (m < 2 || n < 1) return;
  Int col = 0;
  for (; col + 4 <= n; col += 4) group<E, P, Forward, 4>(m, c, s, a + col * lda, lda);
  for (; col < n; ++col) group<E, P, Forward, 1>(m, c, s, a + col * lda, lda);
}

}  // namespace qel::lasr_left
