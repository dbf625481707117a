// ztpmv: x := op(A)*x in place, A triangular in packed storage (column after column).
//
// Both no-transpose sweeps hold the old values of four adjacent columns and use them for every
// product of the group: lower groups run from the bottom right corner upward, upper groups from the
// top left downward, and the n mod 4 columns left over come after the groups, one at a time.
// Transposed, each group forms four dot products from entry values (upper groups from the right,
// lower ones from the left), first over the group's own rows and then over the rows outside it in
// increasing order, and stores them together; the leftover columns follow.
//
// The grouping of sums is part of the result. Types 1 to 3 add whole products; on the
// general-stride path a no-transpose row outside a group sums the group's four products before its
// old value, while on unit stride it adds them to the old value one by one; a unit diagonal puts the
// old value last in the lower no-transpose triangle and in the upper transposed block (unit stride)
// only. Type 0 (`ScalarMul`) adds one real term at a time, the same way on every stride, except for
// the rows outside a transposed group and the leftover columns, which take whole products on every
// type. Nothing is skipped for a zero element.
#pragma once

#include <type_traits>

#include "blas/kernels/common/zlevel2/zmul_arith.h"
#include "core/types.h"

namespace qel::zl2 {

/// The kernel on one stride path: `UnitStride` (incx = 1) addresses logical element i as x[i], the
/// general path steps from kx by incx.
template <class M, bool UnitStride>
class Tpmv {
  using V = typename M::Value;
  using H = typename M::Held;
  static constexpr bool def = std::is_same_v<M, ScalarMul>;

 public:
  Tpmv(bool upper, Int n, const zcomplex* ap, zcomplex* x, Int incx)
      : upper_(upper), n_(n), ap_(ap), x_(x + (incx > 0 ? 0 : (1 - n) * incx)), inc_(incx) {}

  void lower_n(bool unit) {
    const Int r = n_ % 4;
    Walk w = last();
    for (Int j = n_ - 4; j >= r; j -= 4) {
      const H t[4] = {M::hold(load(j)), M::hold(load(j + 1)), M::hold(load(j + 2)), M::hold(load(j + 3))};
      const zcomplex* c[4];
      for (Int k = 3; k >= 0; --k) c[k] = walk(w, j + k);
      for (Int i = j + 3; i >= j; --i) {
        if (unit && i == j) break;
        const Int d = i - j;  // the row's own column within the group
        V s;
        if (!unit) {
          // The group's columns from its first up to the diagonal, the diagonal product last.
          s = M::template prod<false>(c[0] + i, t[0]);
          for (Int k = 1; k <= d; ++k) M::template add<false>(s, c[k] + i, t[k]);
        } else if (!def && UnitStride) {
          s = M::template prod<false>(c[0] + i, t[0]);
          for (Int k = 1; k < d; ++k) M::template add<false>(s, c[k] + i, t[k]);
          s = M::plus(s, M::held(t[d]));
        } else {
          s = M::held(t[d]);
          for (Int k = 0; k < d; ++k) M::template add<false>(s, c[k] + i, t[k]);
        }
        store(i, s);
      }
      for (Int i = j + 4; i < n_; ++i) outer_row_n(i, c, t);
    }
    for (Int j = r - 1; j >= 0; --j) {
      const H t = M::hold(load(j));
      const zcomplex* c = walk(w, j);
      if (!unit) store(j, M::template prod<false>(c + j, t));
      for (Int i = j + 1; i < n_; ++i) {
        V s = load(i);
        M::template add<false>(s, c + i, t);
        store(i, s);
      }
    }
  }

  void upper_n(bool unit) {
    const Int q = n_ / 4;
    Walk w = first();
    for (Int j = 0; j < 4 * q; j += 4) {
      const H t[4] = {M::hold(load(j)), M::hold(load(j + 1)), M::hold(load(j + 2)), M::hold(load(j + 3))};
      const zcomplex* c[4];
      for (Int k = 0; k < 4; ++k) c[k] = walk(w, j + k);
      for (Int i = 0; i < j; ++i) outer_row_n(i, c, t);
      for (Int i = j; i < j + 4; ++i) {
        if (unit && i == j + 3) break;
        const Int d = i - j;
        V s = unit ? M::held(t[d]) : M::template prod<false>(c[d] + i, t[d]);
        for (Int k = d + 1; k < 4; ++k) M::template add<false>(s, c[k] + i, t[k]);
        store(i, s);
      }
    }
    for (Int j = 4 * q; j < n_; ++j) {
      const H t = M::hold(load(j));
      const zcomplex* c = walk(w, j);
      for (Int i = 0; i < j; ++i) {
        V s = load(i);
        M::template add<false>(s, c + i, t);
        store(i, s);
      }
      if (!unit) store(j, M::template prod<false>(c + j, t));
    }
  }

  template <bool Conj>
  void upper_t(bool unit) {
    const Int r = n_ % 4;
    Walk w = last();
    for (Int g = n_ - 4; g >= r; g -= 4) {
      const zcomplex* c[4];
      for (Int k = 3; k >= 0; --k) c[k] = walk(w, g + k);
      V s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = g + k;
        if (!unit) {
          s[k] = M::template prod<Conj>(c[k] + g, M::hold(load(g)));
          for (Int i = g + 1; i <= j; ++i) M::template add<Conj>(s[k], c[k] + i, M::hold(load(i)));
        } else if (!def && UnitStride && j > g) {
          s[k] = M::template prod<Conj>(c[k] + g, M::hold(load(g)));
          for (Int i = g + 1; i < j; ++i) M::template add<Conj>(s[k], c[k] + i, M::hold(load(i)));
          s[k] = M::plus(s[k], load(j));
        } else {
          s[k] = load(j);
          for (Int i = g; i < j; ++i) M::template add<Conj>(s[k], c[k] + i, M::hold(load(i)));
        }
      }
      for (Int i = 0; i < g; ++i) {
        const H xi = M::hold(load(i));
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) M::template add_whole<Conj>(s[k], c[k] + i, xi);
      }
      for (Int k = 0; k < 4; ++k) store(g + k, s[k]);
    }
    for (Int j = r - 1; j >= 0; --j) leftover_t<Conj>(walk(w, j), j, unit, 0, j);
  }

  template <bool Conj>
  void lower_t(bool unit) {
    const Int q = n_ / 4;
    Walk w = first();
    for (Int g = 0; g < 4 * q; g += 4) {
      const zcomplex* c[4];
      for (Int k = 0; k < 4; ++k) c[k] = walk(w, g + k);
      V s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = g + k;
        s[k] = unit ? load(j) : M::template prod<Conj>(c[k] + j, M::hold(load(j)));
        for (Int i = j + 1; i < g + 4; ++i) M::template add<Conj>(s[k], c[k] + i, M::hold(load(i)));
      }
      for (Int i = g + 4; i < n_; ++i) {
        const H xi = M::hold(load(i));
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) M::template add_whole<Conj>(s[k], c[k] + i, xi);
      }
      for (Int k = 0; k < 4; ++k) store(g + k, s[k]);
    }
    for (Int j = 4 * q; j < n_; ++j) leftover_t<Conj>(walk(w, j), j, unit, j + 1, n_);
  }

 private:
  zcomplex* at(Int i) const { return UnitStride ? x_ + i : x_ + i * inc_; }
  V load(Int i) const { return M::load(at(i)); }
  void store(Int i, V v) const { M::store(at(i), v); }
  /// A column of the packed triangle as a pointer indexed by row: element (i, j) is c[i]. The
  /// sweeps visit the columns in order, so the pointer moves from one column to the next by the
  /// length of a column, an addition, and no position is formed by multiplication but the start.
  struct Walk {
    const zcomplex* c;
    Int j;
  };
  /// Column 0, which starts the upper no-transpose and lower transposed sweeps.
  Walk first() const { return {ap_, 0}; }
  /// Column n-1, which starts the other two: (n*n - n)/2 elements in, for either triangle.
  Walk last() const { return {ap_ + (n_ * n_ - n_) / 2, n_ - 1}; }
  /// Moves w to column j. Upper column j holds j + 1 elements; lower column j holds n - j, the
  /// first of them on the diagonal, so its row-indexed pointer lies j before that.
  const zcomplex* walk(Walk& w, Int j) const {
    for (; w.j < j; ++w.j) w.c += upper_ ? w.j + 1 : n_ - w.j - 1;
    for (; w.j > j; --w.j) w.c -= upper_ ? w.j : n_ - w.j;
    return w.c;
  }

  /// Row i outside the no-transpose group with columns c and held values t.
  void outer_row_n(Int i, const zcomplex* const (&c)[4], const H (&t)[4]) {
    V s;
    if (!def && !UnitStride) {
      s = M::template prod<false>(c[0] + i, t[0]);
#pragma GCC unroll 4
      for (int k = 1; k < 4; ++k) M::template add<false>(s, c[k] + i, t[k]);
      s = M::plus(s, load(i));
    } else {
      s = load(i);
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) M::template add<false>(s, c[k] + i, t[k]);
    }
    store(i, s);
  }

  /// A transposed leftover column j: its diagonal term, then rows [lo, hi) in increasing order.
  template <bool Conj>
  void leftover_t(const zcomplex* c, Int j, bool unit, Int lo, Int hi) {
    V s = unit ? load(j) : M::template prod<Conj>(c + j, M::hold(load(j)));
    for (Int i = lo; i < hi; ++i) M::template add_whole<Conj>(s, c + i, M::hold(load(i)));
    store(j, s);
  }

  bool upper_;
  Int n_;
  const zcomplex* ap_;
  zcomplex* x_;
  Int inc_;
};

/// One case of the kernel on one stride path.
template <class M, bool UnitStride>
void ztpmv_path(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  const bool upper = uplo == Uplo::Upper, unit = diag == Diag::Unit;
  Tpmv<M, UnitStride> k(upper, n, ap, x, incx);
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

/// x := op(A)*x on the packed triangle ap; x by its lowest address. incx = 1 takes the unit-stride
/// path, every other increment (-1 and 0 too) the general one.
template <class M>
void ztpmv(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  if (n <= 0) return;
  if (incx == 1) {
    ztpmv_path<M, true>(uplo, trans, diag, n, ap, x, incx);
  } else {
    ztpmv_path<M, false>(uplo, trans, diag, n, ap, x, incx);
  }
}

}  // namespace qel::zl2
