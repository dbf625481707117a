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
// `M` is the arithmetic of the CPU type (zmul_arith.h): inside a group's block type 0 adds one
// real term at a time where types 1 to 3 add the rounded product; elsewhere all add whole products.
#pragma once

#include "blas/kernels/common/zlevel2/zmul_arith.h"
#include "core/types.h"

namespace qel::zl2 {

/// The kernel on one stride path: `UnitStride` addresses logical element i as x[i], the general
/// path steps from kx by incx. Both run the same steps with the same groupings.
template <class M, bool UnitStride>
class TrmvDiag {
  using V = typename M::Value;
  using H = typename M::Held;

 public:
  TrmvDiag(Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx)
      : n_(n), a_(a), lda_(lda), x_(x + (incx > 0 ? 0 : (1 - n) * incx)), inc_(incx) {}

  void upper_n(bool unit) {
    const Int r = n_ % 4;
    for (Int j = 0; j < r; ++j) {
      const H t = M::hold(load(j));
      const zcomplex* c = col(j);
      for (Int i = 0; i < j; ++i) {
        V s = load(i);
        M::template add<false>(s, c + i, t);
        store(i, s);
      }
      if (!unit) store(j, M::template prod<false>(c + j, t));
    }
    for (Int j = r; j + 4 <= n_; j += 4) {
      const H t[4] = {M::hold(load(j)), M::hold(load(j + 1)), M::hold(load(j + 2)), M::hold(load(j + 3))};
      const zcomplex* c[4] = {col(j), col(j + 1), col(j + 2), col(j + 3)};
      for (Int i = 0; i < j; ++i) {
        V s = load(i);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) M::template add<false>(s, c[k] + i, t[k]);
        store(i, s);
      }
      for (Int i = j; i < j + 4; ++i) {
        if (unit && i == j + 3) break;
        V s = unit ? M::held(t[i - j]) : M::template prod<false>(c[i - j] + i, t[i - j]);
        for (Int k = i + 1 - j; k < 4; ++k) M::template add<false>(s, c[k] + i, t[k]);
        store(i, s);
      }
    }
  }

  void lower_n(bool unit) {
    const Int r = n_ % 4;
    for (Int j = n_ - 1; j >= n_ - r; --j) {
      const H t = M::hold(load(j));
      const zcomplex* c = col(j);
      for (Int i = j + 1; i < n_; ++i) {
        V s = load(i);
        M::template add<false>(s, c + i, t);
        store(i, s);
      }
      if (!unit) store(j, M::template prod<false>(c + j, t));
    }
    for (Int j = n_ - r - 4; j >= 0; j -= 4) {
      const H t[4] = {M::hold(load(j)), M::hold(load(j + 1)), M::hold(load(j + 2)), M::hold(load(j + 3))};
      const zcomplex* c[4] = {col(j), col(j + 1), col(j + 2), col(j + 3)};
      for (Int i = j + 3; i >= j; --i) {
        if (unit && i == j) break;
        V s = unit ? M::held(t[i - j]) : M::template prod<false>(c[i - j] + i, t[i - j]);
        for (Int k = i - j - 1; k >= 0; --k) M::template add<false>(s, c[k] + i, t[k]);
        store(i, s);
      }
      for (Int i = j + 4; i < n_; ++i) {
        V s = load(i);
#pragma GCC unroll 4
        for (int k = 3; k >= 0; --k) M::template add<false>(s, c[k] + i, t[k]);
        store(i, s);
      }
    }
  }

  template <bool Conj>
  void lower_t(bool unit) {
    const Int r = n_ % 4;
    for (Int g = 0; g + 4 <= n_ - r; g += 4) {
      const zcomplex* c[4] = {col(g), col(g + 1), col(g + 2), col(g + 3)};
      V s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = g + k;
        s[k] = start<Conj>(j, unit);
        for (Int i = j + 1; i < g + 4; ++i) M::template add<Conj>(s[k], c[k] + i, M::hold(load(i)));
      }
      for (Int i = g + 4; i < n_; ++i) {
        const H xi = M::hold(load(i));
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) M::template add_whole<Conj>(s[k], c[k] + i, xi);
      }
      for (Int k = 0; k < 4; ++k) store(g + k, s[k]);
    }
    for (Int j = n_ - r; j < n_; ++j) {
      const zcomplex* c = col(j);
      V s = start<Conj>(j, unit);
      for (Int i = j + 1; i < n_; ++i) M::template add_whole<Conj>(s, c + i, M::hold(load(i)));
      store(j, s);
    }
  }

  template <bool Conj>
  void upper_t(bool unit) {
    const Int r = n_ % 4;
    for (Int g = n_ - 4; g >= r; g -= 4) {
      const zcomplex* c[4] = {col(g), col(g + 1), col(g + 2), col(g + 3)};
      V s[4];
      for (Int k = 0; k < 4; ++k) {
        const Int j = g + k;
        s[k] = start<Conj>(j, unit);
        for (Int i = j - 1; i >= g; --i) M::template add<Conj>(s[k], c[k] + i, M::hold(load(i)));
      }
      for (Int i = 0; i < g; ++i) {
        const H xi = M::hold(load(i));
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) M::template add_whole<Conj>(s[k], c[k] + i, xi);
      }
      for (Int k = 0; k < 4; ++k) store(g + k, s[k]);
    }
    for (Int j = r - 1; j >= 0; --j) {
      const zcomplex* c = col(j);
      V s = start<Conj>(j, unit);
      for (Int i = 0; i < j; ++i) M::template add_whole<Conj>(s, c + i, M::hold(load(i)));
      store(j, s);
    }
  }

 private:
  zcomplex* at(Int i) const { return UnitStride ? x_ + i : x_ + i * inc_; }
  V load(Int i) const { return M::load(at(i)); }
  void store(Int i, V v) const { M::store(at(i), v); }
  const zcomplex* col(Int j) const { return a_ + j * lda_; }
  /// The first term of column j's dot product: its diagonal product, or x(j) for a unit diagonal.
  template <bool Conj>
  V start(Int j, bool unit) const {
    return unit ? load(j) : M::template prod<Conj>(col(j) + j, M::hold(load(j)));
  }

  Int n_;
  const zcomplex* a_;
  Int lda_;
  zcomplex* x_;
  Int inc_;
};

/// One case of the kernel on one stride path.
template <class M, bool UnitStride>
void ztrmv_diag_path(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x,
                     Int incx) {
  TrmvDiag<M, UnitStride> k(n, a, lda, x, incx);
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

/// x := op(A)*x on the n x n triangle at a; x by its lowest address. incx = 1 takes the unit-stride
/// path, every other increment the general one.
template <class M>
void ztrmv_diag(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  if (n <= 0) return;
  if (incx == 1) {
    ztrmv_diag_path<M, true>(uplo, trans, diag, n, a, lda, x, incx);
  } else {
    ztrmv_diag_path<M, false>(uplo, trans, diag, n, a, lda, x, incx);
  }
}

}  // namespace qel::zl2
