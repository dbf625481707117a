// The diagonal-block solvers of ztrsv: op(T)*y = b in place on an n x n triangle T, for any n.
//
// Two templates serve the twelve cases of every CPU type. `trsv_diag_n` is the column form of the
// no-transpose cases: groups of four columns from the end where substitution starts, each solved in
// its 4 x 4 triangle and then removed from every row outside it in one pass (the four terms in
// increasing column order), and the n mod 4 columns left over at the end, one at a time.
// `trsv_diag_t` is the dot form of the transposed cases: the n mod 4 elements at the start of the
// sweep one at a time, then groups of four whose running values share one pass over the elements
// solved before them, then the group's own triangle. Terms enter every running value one at a time
// in solve order; nothing is summed apart.
//
// The arithmetic is a policy (`Arith`). A general diagonal runs in long double (the x87 format on
// every CPU type), rounding only what it writes to x; the quotient is t*conj(d) times the
// reciprocal of |d|^2, whose wide exponent keeps the squares of diagonals near the ends of the
// double range finite and non-zero. A unit diagonal runs in double: types 1 to 3 subtract the
// complex product rounded as a whole, type 0 one real product at a time in the term forms of the
// general diagonal. Which value of a solved element later terms read (the written double or the
// unrounded quotient) and which imaginary-part form they take is fixed per case below; it decides
// the last bits. No solver tests for a zero diagonal: its reciprocal is infinite and NaN follows.
//
// Vector placement: element i lies at x + i*incx for either sign of incx, except in the upper
// transposed cases, where a negative incx makes x the lowest address (element n-1). Every solver
// has a path for incx = 1 that walks x by plain element offsets and a general path for any other
// increment; both run the same operations in the same order.
#pragma once

#include <cstdint>
#include <limits>

#include "core/types.h"

namespace qel::zl2 {

static_assert(std::numeric_limits<long double>::max_exponent >= 16384,
              "the general-diagonal solvers need the x87 exponent range");

/// How the imaginary part of a term takes its two products: a.re first (RI) or a.im first (IR).
enum class Form : std::uint8_t { RI, IR };

/// A running value in the working format V.
template <class V>
struct Run {
  V re, im;
};

/// The arithmetic of one solver: working format `V`, whole complex products (`Whole`, types 1 to 3
/// with a unit diagonal) or one real product at a time, conjugation by a sign flip or by 0 - a.im
/// (`ZeroMinus`, type 0 with a unit diagonal), and division by the diagonal (`Divide`).
template <class V, bool Whole, bool ZeroMinus, bool Divide>
struct Arith {
  using Value = Run<V>;
  static constexpr bool divide = Divide;

  static Value load(zcomplex z) { return {z.re, z.im}; }
  static zcomplex round(Value v) { return {static_cast<double>(v.re), static_cast<double>(v.im)}; }
  static zcomplex conj(zcomplex a) {
    if constexpr (ZeroMinus) {
      return {a.re, 0.0 - a.im};
    } else {
      return {a.re, -a.im};
    }
  }

  /// s := s - a*v in the given form (the form is moot for whole products).
  template <class W>
  static void sub(Value& s, zcomplex a, Run<W> v, Form f) {
    if constexpr (Whole) {
      const double pr = a.re * v.re - a.im * v.im, pi = a.re * v.im + a.im * v.re;
      s.re = s.re - pr;
      s.im = s.im - pi;
    } else {
      const V ar = a.re, ai = a.im;
      s.re = (s.re - ar * v.re) + ai * v.im;
      if (f == Form::RI) {
        s.im = (s.im - ar * v.im) - ai * v.re;
      } else {
        s.im = (s.im - ai * v.re) - ar * v.im;
      }
    }
  }

  /// t / d: the reciprocal of d.re^2 + d.im^2 (the only division), then two multiplications.
  static Value div(Value t, zcomplex d) {
    const V dr = d.re, di = d.im;
    const V s = dr * dr + di * di;
    const V r = V{1} / s;
    return {(t.re * dr + t.im * di) * r, (t.im * dr - t.re * di) * r};
  }
};

/// General diagonal, every CPU type.
using ArithX87 = Arith<long double, false, false, true>;
/// Unit diagonal, CPU types 1 to 3.
using ArithUnitWhole = Arith<double, true, false, false>;
/// Unit diagonal, CPU type 0.
using ArithUnitScalar = Arith<double, false, true, false>;

/// A solved element: the double written to x and, for the general diagonal, the wide quotient.
template <class A>
struct Solved {
  typename A::Value wide;
  zcomplex rounded;
};

/// Finishes element value t against the diagonal at d (conjugated when `conj`), dividing when the
/// arithmetic divides, and writes it; a unit diagonal is never read, and a unit element left
/// untouched by every term is not written (`touched` false).
template <class A>
Solved<A> finish(typename A::Value t, const zcomplex* d, bool conj, zcomplex& slot, bool touched = true) {
  if constexpr (A::divide) t = A::div(t, conj ? A::conj(*d) : *d);
  const zcomplex r = A::round(t);
  if (A::divide || touched) slot = r;
  return {t, r};
}

/// The no-transpose column form on one stride path: `UnitStride` addresses element i as x[i].
template <class A, bool Upper, bool UnitStride>
void trsv_diag_n_path(Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  auto X = [&](Int i) -> zcomplex& { return x[UnitStride ? i : i * incx]; };
  auto T = [&](Int i, Int j) { return a[i + j * lda]; };
  auto D = [&](Int j) { return a + j + j * lda; };
  using V = typename A::Value;
  const Int q = n / 4, r = n - 4 * q;
  // The four columns of a group in solving order, k = 0 first: upper from the bottom, lower from the top.
  auto col = [&](Int j0, Int k) { return Upper ? j0 + 3 - k : j0 + k; };
  for (Int g = 0; g < q; ++g) {
    const Int j0 = Upper ? n - 4 - 4 * g : 4 * g;
    V y[4];
    for (Int k = 0; k < 4; ++k) {
      const Int c = col(j0, k);
      V t = A::load(X(c));
      for (Int m = 0; m < k; ++m) A::sub(t, T(c, col(j0, m)), y[m], Form::RI);
      y[k] = finish<A>(t, D(c), false, X(c), k > 0).wide;
    }
    // Rows outside the group take the four terms in increasing column order.
    const Int lo = Upper ? 0 : j0 + 4, hi = Upper ? j0 : n;
    for (Int s = 0; s < hi - lo; ++s) {
      const Int i = Upper ? hi - 1 - s : lo + s;  // moving away from the group
      V t = A::load(X(i));
      for (Int c = j0; c < j0 + 4; ++c) A::sub(t, T(i, c), y[Upper ? j0 + 3 - c : c - j0], Form::RI);
      X(i) = A::round(t);
    }
  }
  // The columns left over, one at a time; every row is written back after each of them.
  for (Int s = 0; s < r; ++s) {
    const Int j = Upper ? r - 1 - s : 4 * q + s;
    const V y = finish<A>(A::load(X(j)), D(j), false, X(j), false).wide;
    const Int lo = Upper ? 0 : j + 1, hi = Upper ? j : n;
    for (Int i = lo; i < hi; ++i) {
      V t = A::load(X(i));
      A::sub(t, T(i, j), y, Form::RI);
      X(i) = A::round(t);
    }
  }
}

/// The no-transpose solvers (UN, LN): a unit-stride path and a general one, the same operations in
/// the same order.
template <class A, bool Upper>
void trsv_diag_n(Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  if (n <= 0) return;
  if (incx == 1) {
    trsv_diag_n_path<A, Upper, true>(n, a, lda, x, incx);
  } else {
    trsv_diag_n_path<A, Upper, false>(n, a, lda, x, incx);
  }
}

/// The transposed dot form on one stride path: `UnitStride` addresses element i as x[i].
template <class A, bool Upper, bool Conj, bool UnitStride>
void trsv_diag_t_path(Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  // The upper cases take a negative increment's vector by its lowest address.
  zcomplex* const x0 = !UnitStride && Upper && incx < 0 ? x + (1 - n) * incx : x;
  auto X = [&](Int i) -> zcomplex& { return x0[UnitStride ? i : i * incx]; };
  auto T = [&](Int i, Int j) {
    const zcomplex e = a[i + j * lda];
    return Conj ? A::conj(e) : e;
  };
  auto D = [&](Int j) { return a + j + j * lda; };
  using V = typename A::Value;
  // Sweep position s to element: upper forward, lower backward.
  auto at = [&](Int s) { return Upper ? s : n - 1 - s; };
  auto rounded = [](zcomplex z) { return Run<double>{z.re, z.im}; };
  const Int r = n % 4;
  for (Int s = 0; s < r; ++s) {
    const Int j = at(s);
    V t = A::load(X(j));
    for (Int p = 0; p < s; ++p) A::sub(t, T(at(p), j), rounded(X(at(p))), Form::IR);
    finish<A>(t, D(j), Conj, X(j));
  }
  for (Int s0 = r; s0 < n; s0 += 4) {
    V t[4];
    for (Int k = 0; k < 4; ++k) t[k] = A::load(X(at(s0 + k)));
    // One pass over every element solved before the group, in solve order.
    for (Int p = 0; p < s0; ++p) {
      const Int i = at(p);
      const Run<double> xi = rounded(X(i));
      for (Int k = 0; k < 4; ++k) A::sub(t[k], T(i, at(s0 + k)), xi, Form::IR);
    }
    // The group's triangle: upper members take every earlier member unrounded in form RI; lower
    // members take the one solved just before unrounded and the earlier ones rounded, in form IR.
    Solved<A> y[4];
    for (Int k = 0; k < 4; ++k) {
      const Int j = at(s0 + k);
      for (Int m = 0; m < k; ++m) {
        const zcomplex e = T(at(s0 + m), j);
        if (Upper) {
          A::sub(t[k], e, y[m].wide, Form::RI);
        } else if (m == k - 1) {
          A::sub(t[k], e, y[m].wide, Form::IR);
        } else {
          A::sub(t[k], e, rounded(y[m].rounded), Form::IR);
        }
      }
      y[k] = finish<A>(t[k], D(j), Conj, X(j));
    }
  }
}

/// The transposed solvers (UT, LT, UC, LC): a unit-stride path and a general one, the same
/// operations in the same order.
template <class A, bool Upper, bool Conj>
void trsv_diag_t(Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  if (n <= 0) return;
  if (incx == 1) {
    trsv_diag_t_path<A, Upper, Conj, true>(n, a, lda, x, incx);
  } else {
    trsv_diag_t_path<A, Upper, Conj, false>(n, a, lda, x, incx);
  }
}

}  // namespace qel::zl2
