// The diagonal-block multiply of ztrmv: x := op(T)*x in place on an n x n triangle T in full
// storage, a complete kernel for any n (the blocked ztrmv hands it blocks of at most 32).
//
// No transpose: the column sweep (upper from the first column, lower from the last), the n mod 4
// columns at its start one at a time, then groups of four columns whose held values serve one pass
// over the rows outside the group and the group's own triangle. Every row collects its diagonal
// term (or its old value) first and then the other columns in sweep order.
// Transposed: four running dot products per group (lower groups from the top left, upper ones from
// the bottom right), each started with its diagonal term, given the group's own rows from the
// diagonal outward and then one common sweep over the rows outside, in increasing order; the
// columns left over come last, one at a time. x is never conjugated; in case C every element of T is.
//
// `Def` selects CPU type 0's arithmetic (`MulArith`): products added one real term at a time where
// types 1 to 3 add the rounded product as a whole, and 0 - a.im for a conjugate.
#pragma once

#include "core/types.h"

namespace qel::zl2 {

/// The complex products and sums of the multiply kernels of one CPU type.
template <bool Def>
struct MulArith {
  /// a*t with each part rounded once after its two rounded products.
  static zcomplex prod(zcomplex a, zcomplex t) {
    return {a.re * t.re - a.im * t.im, a.re * t.im + a.im * t.re};
  }
  /// s + a*t with the product rounded as a whole (every type, where the Parts say whole).
  static void add_whole(zcomplex& s, zcomplex a, zcomplex t) {
    const zcomplex p = prod(a, t);
    s.re = s.re + p.re;
    s.im = s.im + p.im;
  }
  /// s + a*t as this type adds: type 0 in two steps per part, the others as a whole product.
  static void add(zcomplex& s, zcomplex a, zcomplex t) {
    if constexpr (Def) {
      s.re = (s.re + a.re * t.re) - a.im * t.im;
      s.im = (s.im + a.re * t.im) + a.im * t.re;
    } else {
      add_whole(s, a, t);
    }
  }
  static zcomplex conj(zcomplex a) {
    if constexpr (Def) {
      return {a.re, 0.0 - a.im};
    } else {
      return {a.re, -a.im};
    }
  }
};

template <bool Def>
class TrmvDiag {
  using M = MulArith<Def>;

 public:
  TrmvDiag(Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx)
      : n_(n), a_(a), lda_(lda), x_(x + (incx > 0 ? 0 : (1 - n) * incx)), inc_(incx) {}

  void upper_n(bool unit) {
    const Int r = n_ % 4;
    for (Int j = 0; j < r; ++j) {
      const zcomplex t = X(j);
      for (Int i = 0; i < j; ++i) M::add(X(i), A(i, j), t);
      if (!unit) X(j) = M::prod(A(j, j), t);
    }
    for (Int j = r; j + 4 <= n_; j += 4) {
      const zcomplex t[4] = {X(j), X(j + 1), X(j + 2), X(j + 3)};
      for (Int i = 0; i < j; ++i) {
        zcomplex s = X(i);
        for (Int k = 0; k < 4; ++k) M::add(s, A(i, j + k), t[k]);
        X(i) = s;
      }
      for (Int i = j; i < j + 4; ++i) {
        if (unit && i == j + 3) break;
        zcomplex s = unit ? t[i - j] : M::prod(A(i, i), t[i - j]);
        for (Int k = i + 1; k < j + 4; ++k) M::add(s, A(i, k), t[k - j]);
        X(i) = s;
      }
    }
  }

  void lower_n(bool unit) {
    const Int r = n_ % 4;
    for (Int j = n_ - 1; j >= n_ - r; --j) {
      const zcomplex t = X(j);
      for (Int i = j + 1; i < n_; ++i) M::add(X(i), A(i, j), t);
      if (!unit) X(j) = M::prod(A(j, j), t);
    }
    for (Int j = n_ - r - 4; j >= 0; j -= 4) {
      const zcomplex t[4] = {X(j), X(j + 1), X(j + 2), X(j + 3)};
      for (Int i = j + 3; i >= j; --i) {
        if (unit && i == j) break;
        zcomplex s = unit ? t[i - j] : M::prod(A(i, i), t[i - j]);
        for (Int k = i - 1; k >= j; --k) M::add(s, A(i, k), t[k - j]);
        X(i) = s;
      }
      for (Int i = j + 4; i < n_; ++i) {
        zcomplex s = X(i);
        for (Int k = 3; k >= 0; --k) M::add(s, A(i, j + k), t[k]);
        X(i) = s;
      }
    }
  }

  template <bool Conj>
  void lower_t(bool unit) {
    const Int r = n_ % 4;
    for (Int c = 0; c + 4 <= n_ - r; c += 4) {
      zcomplex s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = c + k;
        s[k] = start<Conj>(j, unit);
        for (Int i = j + 1; i < c + 4; ++i) M::add(s[k], op<Conj>(i, j), X(i));
      }
      for (Int i = c + 4; i < n_; ++i) {
        const zcomplex xi = X(i);
        for (Int k = 0; k < 4; ++k) M::add_whole(s[k], op<Conj>(i, c + k), xi);
      }
      for (Int k = 0; k < 4; ++k) X(c + k) = s[k];
    }
    for (Int j = n_ - r; j < n_; ++j) {
      zcomplex s = start<Conj>(j, unit);
      for (Int i = j + 1; i < n_; ++i) M::add_whole(s, op<Conj>(i, j), X(i));
      X(j) = s;
    }
  }

  template <bool Conj>
  void upper_t(bool unit) {
    const Int r = n_ % 4;
    for (Int c = n_ - 4; c >= r; c -= 4) {
      zcomplex s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = c + k;
        s[k] = start<Conj>(j, unit);
        for (Int i = j - 1; i >= c; --i) M::add(s[k], op<Conj>(i, j), X(i));
      }
      for (Int i = 0; i < c; ++i) {
        const zcomplex xi = X(i);
        for (Int k = 0; k < 4; ++k) M::add_whole(s[k], op<Conj>(i, c + k), xi);
      }
      for (Int k = 0; k < 4; ++k) X(c + k) = s[k];
    }
    for (Int j = r - 1; j >= 0; --j) {
      zcomplex s = start<Conj>(j, unit);
      for (Int i = 0; i < j; ++i) M::add_whole(s, op<Conj>(i, j), X(i));
      X(j) = s;
    }
  }

 private:
  zcomplex& X(Int i) const { return x_[i * inc_]; }
  zcomplex A(Int i, Int j) const { return a_[i + j * lda_]; }
  template <bool Conj>
  zcomplex op(Int i, Int j) const {
    return Conj ? M::conj(A(i, j)) : A(i, j);
  }
  /// The first term of column j's dot product: its diagonal product, or x(j) for a unit diagonal.
  template <bool Conj>
  zcomplex start(Int j, bool unit) const {
    return unit ? X(j) : M::prod(op<Conj>(j, j), X(j));
  }

  Int n_;
  const zcomplex* a_;
  Int lda_;
  zcomplex* x_;
  Int inc_;
};

/// x := op(A)*x on the n x n triangle at a; x by its lowest address.
template <bool Def>
void ztrmv_diag(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  if (n <= 0) return;
  TrmvDiag<Def> k(n, a, lda, x, incx);
  const bool unit = diag == Diag::Unit;
  if (uplo == Uplo::Upper) {
    if (trans == Op::NoTrans) {
      k.upper_n(unit);
    } else if (trans == Op::Trans) {
      k.template upper_t<false>(unit);
    } else {
      k.template upper_t<true>(unit);
    }
  } else {
    if (trans == Op::NoTrans) {
      k.lower_n(unit);
    } else if (trans == Op::Trans) {
      k.template lower_t<false>(unit);
    } else {
      k.template lower_t<true>(unit);
    }
  }
}

}  // namespace qel::zl2
