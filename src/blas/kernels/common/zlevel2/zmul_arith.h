// The complex products and sums of the triangular multiply kernels, one policy per arithmetic.
//
// `PackedMul<Lanes>` (CPU types 1 to 3) holds a complex value in one register: a product a*t
// duplicates a's real and imaginary parts, multiplies them by t and by t with its halves swapped,
// and joins the two by one add-subtract, so each part is rounded once after its two rounded
// products; a sum adds that rounded product as a whole. A conjugate flips the sign bit of a.im.
// `ScalarMul` (CPU type 0) forms the same products in scalar doubles, but adds a product to a
// running value one real term at a time where the kernels ask for it (`add`), and conjugates by
// 0 - a.im, which differs from a sign flip only for a zero.
#pragma once

#include <emmintrin.h>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::zl2 {

template <class L>
struct PackedMul {
  using Value = __m128d;
  /// A held factor and its copy with the halves swapped, prepared once for many products.
  struct Held {
    __m128d t, swapped;
  };
  static Value load(const zcomplex* p) { return _mm_loadu_pd(&p->re); }
  static void store(zcomplex* p, Value v) { _mm_storeu_pd(&p->re, v); }
  static Held hold(Value t) { return {t, _mm_shuffle_pd(t, t, 1)}; }
  static Value held(Held h) { return h.t; }
  static Value plus(Value a, Value b) { return _mm_add_pd(a, b); }

  /// op(a)*t, a read from memory (conjugated when Conj).
  template <bool Conj>
  static Value prod(const zcomplex* a, Held h) {
    __m128d im = L::splat(&a->im);
    if constexpr (Conj) im = _mm_xor_pd(im, _mm_set1_pd(-0.0));
    return L::addsub(_mm_mul_pd(L::splat(&a->re), h.t), _mm_mul_pd(im, h.swapped));
  }
  /// s + op(a)*t with the product rounded as a whole.
  template <bool Conj>
  static void add_whole(Value& s, const zcomplex* a, Held h) {
    s = _mm_add_pd(s, prod<Conj>(a, h));
  }
  /// s + op(a)*t as this type adds inside a block: the same whole product.
  template <bool Conj>
  static void add(Value& s, const zcomplex* a, Held h) {
    add_whole<Conj>(s, a, h);
  }
};

struct ScalarMul {
  using Value = zcomplex;
  using Held = zcomplex;
  static Value load(const zcomplex* p) { return *p; }
  static void store(zcomplex* p, Value v) { *p = v; }
  static Held hold(Value t) { return t; }
  static Value held(Held h) { return h; }
  static Value plus(Value a, Value b) { return {a.re + b.re, a.im + b.im}; }

  template <bool Conj>
  static zcomplex element(const zcomplex* a) {
    if constexpr (Conj) {
      return {a->re, 0.0 - a->im};
    } else {
      return *a;
    }
  }
  template <bool Conj>
  static Value prod(const zcomplex* a, Held t) {
    const zcomplex e = element<Conj>(a);
    return {e.re * t.re - e.im * t.im, e.re * t.im + e.im * t.re};
  }
  template <bool Conj>
  static void add_whole(Value& s, const zcomplex* a, Held t) {
    const zcomplex p = prod<Conj>(a, t);
    s.re = s.re + p.re;
    s.im = s.im + p.im;
  }
  /// s + op(a)*t one real product at a time: (s.re + ar*tr) - ai*ti, (s.im + ar*ti) + ai*tr.
  template <bool Conj>
  static void add(Value& s, const zcomplex* a, Held t) {
    const zcomplex e = element<Conj>(a);
    s.re = (s.re + e.re * t.re) - e.im * t.im;
    s.im = (s.im + e.re * t.im) + e.im * t.re;
  }
};

}  // namespace qel::zl2
