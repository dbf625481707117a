// ztpmv: x := op(A)*x in place, A triangular in packed storage (column after column).
//
// Both no-transpose sweeps hold the old values of four adjacent columns and use them for every
// product of the group: lower groups run from the bottom right corner upward, upper groups from the
// top left downward, and the n mod 4 columns left over come after the groups, one at a time.
// Transposed, each group forms four dot products from entry values (upper groups from the right,
// lower ones from the left), first over the group's own rows and then over the rows outside it in
// increasing order, and stores them together; the leftover columns follow.
//
// The grouping of sums is part of the result. Types 1 to 3 (`Def` false) add whole products; on the
// general-stride path a no-transpose row outside a group sums the group's four products before its
// old value, while on unit stride it adds them to the old value one by one; a unit diagonal puts the
// old value last in the lower no-transpose triangle and in the upper transposed block (unit stride)
// only. Type 0 adds one real term at a time, the same way on every stride. Nothing is skipped for a
// zero element.
#pragma once

#include "blas/kernels/common/zlevel2/ztrmv_diag.h"
#include "core/types.h"

namespace qel::zl2 {

template <bool Def>
class Tpmv {
  using M = MulArith<Def>;

 public:
  Tpmv(bool upper, bool unit_stride, Int n, const zcomplex* ap, zcomplex* x, Int incx)
      : upper_(upper),
        unit_stride_(unit_stride),
        n_(n),
        ap_(ap),
        x_(x + (incx > 0 ? 0 : (1 - n) * incx)),
        inc_(incx) {}

  void lower_n(bool unit) {
    const Int r = n_ % 4;
    for (Int j = n_ - 4; j >= r; j -= 4) {
      const zcomplex t[4] = {X(j), X(j + 1), X(j + 2), X(j + 3)};
      for (Int i = j + 3; i >= j; --i) {
        if (unit && i == j) break;
        zcomplex s;
        if (!unit) {
          // The group's columns from its first up to the diagonal, the diagonal product last.
          s = M::prod(A(i, j), t[0]);
          for (Int k = j + 1; k <= i; ++k) M::add(s, A(i, k), t[k - j]);
        } else if (!Def && unit_stride_) {
          s = M::prod(A(i, j), t[0]);
          for (Int k = j + 1; k < i; ++k) M::add(s, A(i, k), t[k - j]);
          s = s + t[i - j];
        } else {
          s = t[i - j];
          for (Int k = j; k < i; ++k) M::add(s, A(i, k), t[k - j]);
        }
        X(i) = s;
      }
      for (Int i = j + 4; i < n_; ++i) outer_row_n(i, j, t);
    }
    for (Int j = r - 1; j >= 0; --j) {
      const zcomplex t = X(j);
      if (!unit) X(j) = M::prod(A(j, j), t);
      for (Int i = j + 1; i < n_; ++i) M::add(X(i), A(i, j), t);
    }
  }

  void upper_n(bool unit) {
    const Int q = n_ / 4;
    for (Int j = 0; j < 4 * q; j += 4) {
      const zcomplex t[4] = {X(j), X(j + 1), X(j + 2), X(j + 3)};
      for (Int i = 0; i < j; ++i) outer_row_n(i, j, t);
      for (Int i = j; i < j + 4; ++i) {
        if (unit && i == j + 3) break;
        zcomplex s = unit ? t[i - j] : M::prod(A(i, i), t[i - j]);
        for (Int k = i + 1; k < j + 4; ++k) M::add(s, A(i, k), t[k - j]);
        X(i) = s;
      }
    }
    for (Int j = 4 * q; j < n_; ++j) {
      const zcomplex t = X(j);
      for (Int i = 0; i < j; ++i) M::add(X(i), A(i, j), t);
      if (!unit) X(j) = M::prod(A(j, j), t);
    }
  }

  template <bool Conj>
  void upper_t(bool unit) {
    const Int r = n_ % 4;
    for (Int c = n_ - 4; c >= r; c -= 4) {
      zcomplex s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = c + k;
        if (!unit) {
          s[k] = M::prod(op<Conj>(c, j), X(c));
          for (Int i = c + 1; i <= j; ++i) M::add(s[k], op<Conj>(i, j), X(i));
        } else if (!Def && unit_stride_ && j > c) {
          s[k] = M::prod(op<Conj>(c, j), X(c));
          for (Int i = c + 1; i < j; ++i) M::add(s[k], op<Conj>(i, j), X(i));
          s[k] = s[k] + X(j);
        } else {
          s[k] = X(j);
          for (Int i = c; i < j; ++i) M::add(s[k], op<Conj>(i, j), X(i));
        }
      }
      for (Int i = 0; i < c; ++i) {
        const zcomplex xi = X(i);
        for (Int k = 0; k < 4; ++k) M::add_whole(s[k], op<Conj>(i, c + k), xi);
      }
      for (Int k = 0; k < 4; ++k) X(c + k) = s[k];
    }
    for (Int j = r - 1; j >= 0; --j) {
      zcomplex s = unit ? X(j) : M::prod(op<Conj>(j, j), X(j));
      for (Int i = 0; i < j; ++i) M::add_whole(s, op<Conj>(i, j), X(i));
      X(j) = s;
    }
  }

  template <bool Conj>
  void lower_t(bool unit) {
    const Int q = n_ / 4;
    for (Int c = 0; c < 4 * q; c += 4) {
      zcomplex s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = c + k;
        s[k] = unit ? X(j) : M::prod(op<Conj>(j, j), X(j));
        for (Int i = j + 1; i < c + 4; ++i) M::add(s[k], op<Conj>(i, j), X(i));
      }
      for (Int i = c + 4; i < n_; ++i) {
        const zcomplex xi = X(i);
        for (Int k = 0; k < 4; ++k) M::add_whole(s[k], op<Conj>(i, c + k), xi);
      }
      for (Int k = 0; k < 4; ++k) X(c + k) = s[k];
    }
    for (Int j = 4 * q; j < n_; ++j) {
      zcomplex s = unit ? X(j) : M::prod(op<Conj>(j, j), X(j));
      for (Int i = j + 1; i < n_; ++i) M::add_whole(s, op<Conj>(i, j), X(i));
      X(j) = s;
    }
  }

 private:
  zcomplex& X(Int i) const { return x_[i * inc_]; }
  /// Element (i, j), 0-based, of the packed triangle.
  zcomplex A(Int i, Int j) const {
    return upper_ ? ap_[i + j * (j + 1) / 2] : ap_[(i - j) + j * (2 * n_ - j + 1) / 2];
  }
  template <bool Conj>
  zcomplex op(Int i, Int j) const {
    return Conj ? M::conj(A(i, j)) : A(i, j);
  }
  /// Row i outside the no-transpose group of columns j..j+3 with held values t.
  void outer_row_n(Int i, Int j, const zcomplex (&t)[4]) {
    zcomplex s;
    if (!Def && !unit_stride_) {
      s = M::prod(A(i, j), t[0]);
      for (Int k = 1; k < 4; ++k) M::add(s, A(i, j + k), t[k]);
      s = s + X(i);
    } else {
      s = X(i);
      for (Int k = 0; k < 4; ++k) M::add(s, A(i, j + k), t[k]);
    }
    X(i) = s;
  }

  bool upper_, unit_stride_;
  Int n_;
  const zcomplex* ap_;
  zcomplex* x_;
  Int inc_;
};

/// x := op(A)*x on the packed triangle ap; x by its lowest address.
template <bool Def>
void ztpmv(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  if (n <= 0) return;
  const bool upper = uplo == Uplo::Upper, unit = diag == Diag::Unit;
  Tpmv<Def> k(upper, incx == 1, n, ap, x, incx);
  if (trans == Op::NoTrans) {
    if (upper) {
      k.upper_n(unit);
    } else {
      k.lower_n(unit);
    }
  } else if (trans == Op::Trans) {
    if (upper) {
      k.template upper_t<false>(unit);
    } else {
      k.template lower_t<false>(unit);
    }
  } else {
    if (upper) {
      k.template upper_t<true>(unit);
    } else {
      k.template lower_t<true>(unit);
    }
  }
}

}  // namespace qel::zl2
