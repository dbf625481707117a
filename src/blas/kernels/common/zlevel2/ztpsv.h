// ztpsv: solves op(A)*x = b in place, A triangular in packed storage (column after column).
//
// Case N is column-oriented: x_j is finished (divided by the diagonal unless it is unit) and then
// A(i, j)*x_j is subtracted from every unfinished x_i. Cases T and C are dot-product oriented:
// t := x_j minus op(A(i, j))*x_i over the finished elements in sweep order, then x_j := t / d. In
// case C every element of A enters conjugated. There is no test of x_j = 0.
//
// The quotient is formed in long double: q = dr*dr + di*di, r = 1/q, re = r*(ur*dr + ui*di),
// im = (ui*dr - ur*di)*r, rounded to double only when stored; the extended exponent range keeps
// the squares of diagonals near the ends of the double range finite and non-zero.
//
// Types 1 to 3 (`Def` false) subtract complex products formed whole; on unit stride they work in
// blocks of four columns, which changes the order of terms only for the rows above a block in
// upper case N (the block's four terms in increasing column order). Type 0 (`Def` true) works one
// column at a time and adds one real term at a time; its case N updates and its unit-stride sums
// run in long double from the unrounded quotient, except the unit-stride upper case N, which reads
// back the stored quotient and updates in double; its unit-stride sums go into four partial sums.
#pragma once

#include <limits>

#include "core/types.h"

namespace qel::zl2 {

static_assert(std::numeric_limits<long double>::max_exponent > std::numeric_limits<double>::max_exponent * 2,
              "the quotient needs an exponent range that holds the square of every double");

struct LComplex {
  long double re, im;
};

/// u / d by the reciprocal of |d|^2 in long double; d already conjugated where the case asks.
inline LComplex ext_div(long double ur, long double ui, double dr, double di) {
  const long double q = static_cast<long double>(dr) * dr + static_cast<long double>(di) * di;
  const long double r = 1.0L / q;
  return {r * (ur * dr + ui * di), (ui * dr - ur * di) * r};
}

/// The packed triangle with 0-based (i, j) access.
struct Packed {
  const zcomplex* ap;
  Int n;
  bool upper;
  zcomplex at(Int i, Int j) const {
    return upper ? ap[i + j * (j + 1) / 2] : ap[(i - j) + j * (2 * n - j + 1) / 2];
  }
};

template <bool Def>
class Tpsv {
 public:
  Tpsv(Uplo uplo, Op op, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx)
      : a_{ap, n, uplo == Uplo::Upper},
        conj_(op == Op::ConjTrans),
        unit_(diag == Diag::Unit),
        n_(n),
        x_(x + (incx > 0 ? 0 : (1 - n) * incx)),
        inc_(incx) {}

  void solve_n(bool unit_stride) {
    const bool upper = a_.upper;
    if (!Def && unit_stride) {
      solve_n_blocks();
      return;
    }
    for (Int s = 0; s < n_; ++s) {
      const Int j = upper ? n_ - 1 - s : s;
      const Int lo = upper ? 0 : j + 1, hi = upper ? j : n_;
      if constexpr (Def) {
        if (upper && unit_stride) {
          // The quotient is stored and read back; the updates run in double.
          finish_stored(j);
          const zcomplex v = X(j);
          for (Int i = lo; i < hi; ++i) sub_def(X(i), a_.at(i, j), v);
        } else {
          // The updates run in long double from the quotient before its rounding.
          const LComplex v = finish_ext(j);
          for (Int i = lo; i < hi; ++i) {
            const zcomplex e = a_.at(i, j);
            zcomplex& xi = X(i);
            xi = {static_cast<double>((xi.re - v.re * e.re) + v.im * e.im),
                  static_cast<double>((xi.im - e.re * v.im) - e.im * v.re)};
          }
        }
      } else {
        finish_stored(j);
        const zcomplex v = X(j);
        for (Int i = lo; i < hi; ++i) X(i) = X(i) - mul(a_.at(i, j), v);
      }
    }
  }

  void solve_tc(bool unit_stride) {
    const bool upper = a_.upper;
    if (!Def && unit_stride) {
      solve_tc_blocks();
      return;
    }
    for (Int s = 0; s < n_; ++s) {
      const Int j = upper ? s : n_ - 1 - s;
      // The finished elements in sweep order: rows 0 up to j-1 (upper), n-1 down to j+1 (lower).
      const Int count = upper ? j : n_ - 1 - j;
      auto row = [&](Int k) { return upper ? k : n_ - 1 - k; };
      if constexpr (Def) {
        if (unit_stride) {
          // Four partial sums in long double: groups of eight at the far end, the rest into P0.
          LComplex p[4] = {{X(j).re, X(j).im}, {0, 0}, {0, 0}, {0, 0}};
          const Int m8 = count & ~Int{7};
          for (Int k = 0; k < count; ++k) {
            const zcomplex e = op(a_.at(row(k), j)), xv = X(row(k));
            LComplex& t = p[k < m8 ? (k & 3) : 0];
            t.re = (t.re - static_cast<long double>(e.re) * xv.re) + static_cast<long double>(e.im) * xv.im;
            t.im = (t.im - static_cast<long double>(e.im) * xv.re) - static_cast<long double>(e.re) * xv.im;
          }
          const LComplex t{((p[1].re + p[2].re) + p[3].re) + p[0].re,
                           ((p[1].im + p[2].im) + p[3].im) + p[0].im};
          store_quotient(j, t);
        } else {
          zcomplex t = X(j);
          for (Int k = 0; k < count; ++k) {
            const zcomplex e = op(a_.at(row(k), j)), xv = X(row(k));
            t.re = (t.re - e.re * xv.re) + e.im * xv.im;
            t.im = (t.im - e.im * xv.re) - e.re * xv.im;
          }
          store_quotient(j, {t.re, t.im});
        }
      } else {
        zcomplex t = X(j);
        for (Int k = 0; k < count; ++k) t = t - mul(op(a_.at(row(k), j)), X(row(k)));
        store_quotient(j, {t.re, t.im});
      }
    }
  }

 private:
  zcomplex& X(Int i) const { return x_[i * inc_]; }
  zcomplex op(zcomplex e) const { return conj_ ? zcomplex{e.re, -e.im} : e; }
  static zcomplex mul(zcomplex a, zcomplex v) {
    return {a.re * v.re - a.im * v.im, a.re * v.im + a.im * v.re};
  }
  /// x_i := x_i - A(i, j)*v one real term at a time, in double.
  static void sub_def(zcomplex& xi, zcomplex e, zcomplex v) {
    xi = {(xi.re - v.re * e.re) + v.im * e.im, (xi.im - e.re * v.im) - e.im * v.re};
  }
  /// x_j := t / op(d), rounded once; t as it stands for a unit diagonal.
  void store_quotient(Int j, LComplex t) {
    if (unit_) {
      X(j) = {static_cast<double>(t.re), static_cast<double>(t.im)};
      return;
    }
    const zcomplex d = op(a_.at(j, j));
    const LComplex q = ext_div(t.re, t.im, d.re, d.im);
    X(j) = {static_cast<double>(q.re), static_cast<double>(q.im)};
  }
  void finish_stored(Int j) {
    if (!unit_) store_quotient(j, {X(j).re, X(j).im});
  }
  /// Divides x_j and answers the quotient before its rounding (x_j as loaded for a unit diagonal).
  LComplex finish_ext(Int j) {
    const zcomplex u = X(j);
    if (unit_) return {u.re, u.im};
    const zcomplex d = a_.at(j, j);
    const LComplex q = ext_div(u.re, u.im, d.re, d.im);
    X(j) = {static_cast<double>(q.re), static_cast<double>(q.im)};
    return q;
  }

  /// Types 1 to 3, unit stride, case N: blocks of four columns and the remainder one by one.
  void solve_n_blocks() {
    const Int rem = n_ % 4;
    if (a_.upper) {
      for (Int c4 = n_ - 1; c4 >= rem + 3; c4 -= 4) {
        const Int c1 = c4 - 3;
        for (Int k = 3; k >= 0; --k) {
          const Int c = c1 + k;
          for (Int m = 3; m > k; --m) X(c) = X(c) - mul(a_.at(c, c1 + m), X(c1 + m));
          finish_stored(c);
        }
        for (Int i = c1 - 1; i >= 0; --i)
          for (Int k = 0; k < 4; ++k) X(i) = X(i) - mul(a_.at(i, c1 + k), X(c1 + k));
      }
      for (Int j = rem - 1; j >= 0; --j) {
        finish_stored(j);
        for (Int i = j - 1; i >= 0; --i) X(i) = X(i) - mul(a_.at(i, j), X(j));
      }
    } else {
      for (Int c1 = 0; c1 + 4 <= n_ - rem; c1 += 4) {
        for (Int k = 0; k < 4; ++k) {
          const Int c = c1 + k;
          for (Int m = 0; m < k; ++m) X(c) = X(c) - mul(a_.at(c, c1 + m), X(c1 + m));
          finish_stored(c);
        }
        for (Int i = c1 + 4; i < n_; ++i)
          for (Int k = 0; k < 4; ++k) X(i) = X(i) - mul(a_.at(i, c1 + k), X(c1 + k));
      }
      for (Int j = n_ - rem; j < n_; ++j) {
        finish_stored(j);
        for (Int i = j + 1; i < n_; ++i) X(i) = X(i) - mul(a_.at(i, j), X(j));
      }
    }
  }

  /// Types 1 to 3, unit stride, cases T and C: every unknown receives its terms in sweep order,
  /// as one column at a time gives them.
  void solve_tc_blocks() {
    const bool upper = a_.upper;
    for (Int s = 0; s < n_; ++s) {
      const Int j = upper ? s : n_ - 1 - s;
      zcomplex t = X(j);
      if (upper) {
        for (Int i = 0; i < j; ++i) t = t - mul(op(a_.at(i, j)), X(i));
      } else {
        for (Int i = n_ - 1; i > j; --i) t = t - mul(op(a_.at(i, j)), X(i));
      }
      store_quotient(j, {t.re, t.im});
    }
  }

  Packed a_;
  bool conj_, unit_;
  Int n_;
  zcomplex* x_;
  Int inc_;
};

template <bool Def>
void ztpsv(Uplo uplo, Op op, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  if (n <= 0) return;
  Tpsv<Def> s(uplo, op, diag, n, ap, x, incx);
  if (op == Op::NoTrans) {
    s.solve_n(incx == 1);
  } else {
    s.solve_tc(incx == 1);
  }
}

}  // namespace qel::zl2
