// Scalar models of the complex triangular kernels, element by element: each result is written as
// the ordered list of its terms with the points where it is rounded, not as the kernels' loops.
// The matrix is a full column-major n x n copy, the vector in logical order.
#pragma once

#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

/// The arithmetic of a solver: how it forms, rounds and conjugates its terms.
enum class ModelArith {
  Ext,         // general-diagonal solvers: long double, one real product at a time
  UnitWhole,   // unit solvers of types 1 to 3: whole products in double
  UnitScalar,  // unit solvers of type 0: one real product at a time in double
};

/// One term s - a*v of a solver, in form RI (a.re first in the imaginary part) or IR.
inline lcomplex model_sub(ModelArith m, lcomplex s, zcomplex a, lcomplex v, bool ri) {
  if (m == ModelArith::UnitWhole) {
    const double vr = static_cast<double>(v.re), vi = static_cast<double>(v.im);
    const double pr = a.re * vr - a.im * vi, pi = a.re * vi + a.im * vr;
    return {static_cast<double>(s.re) - pr, static_cast<double>(s.im) - pi};
  }
  if (m == ModelArith::UnitScalar) {
    const double sr = static_cast<double>(s.re), si = static_cast<double>(s.im);
    const double vr = static_cast<double>(v.re), vi = static_cast<double>(v.im);
    const double re = (sr - a.re * vr) + a.im * vi;
    const double im = ri ? (si - a.re * vi) - a.im * vr : (si - a.im * vr) - a.re * vi;
    return {re, im};
  }
  const long double ar = a.re, ai = a.im;
  const long double re = (s.re - ar * v.re) + ai * v.im;
  const long double im = ri ? (s.im - ar * v.im) - ai * v.re : (s.im - ai * v.re) - ar * v.im;
  return {re, im};
}

inline lcomplex model_div(lcomplex t, zcomplex d) {
  const long double dr = d.re, di = d.im;
  const long double r = 1.0L / (dr * dr + di * di);
  return {(t.re * dr + t.im * di) * r, (t.im * dr - t.re * di) * r};
}

inline zcomplex rounded(lcomplex w) { return {static_cast<double>(w.re), static_cast<double>(w.im)}; }

struct SolverModel {
  ModelArith arith;
  bool upper, conj, zero_minus_conj;  // conj: case C; zero_minus_conj: 0 - a.im (type 0 unit)
  Int n;
  const zcomplex* a;
  bool unit() const { return arith != ModelArith::Ext; }
  zcomplex A(Int i, Int j) const {
    const zcomplex e = a[i + j * n];
    if (!conj) return e;
    return zero_minus_conj ? zcomplex{e.re, 0.0 - e.im} : zcomplex{e.re, -e.im};
  }
  lcomplex finish(lcomplex t, Int j) const { return unit() ? t : model_div(t, A(j, j)); }

  /// The no-transpose solve. Row i takes, from each group of four solved before it, the group's
  /// terms in increasing column order as one unrounded chain; inside its own group the terms of the
  /// members solved before it in solving order; from each remainder column one rounded term.
  std::vector<zcomplex> solve_n(std::vector<zcomplex> x) const {
    const Int q = n / 4, r = n % 4;
    std::vector<lcomplex> y(static_cast<std::size_t>(n));
    // Group g covers [lo(g), lo(g)+3]; groups are solved in order g = 0, 1, ...
    auto lo = [&](Int g) { return upper ? n - 4 - 4 * g : 4 * g; };
    auto group_of = [&](Int i) -> Int {
      if (upper) return i >= r ? (n - 1 - i) / 4 : -1;
      return i < 4 * q ? i / 4 : -1;
    };
    auto solved_before = [&](Int c, Int i) { return upper ? c > i : c < i; };
    for (Int s = 0; s < n; ++s) {
      const Int i = upper ? n - 1 - s : s;
      const Int gi = group_of(i);
      lcomplex v = widen(x[static_cast<std::size_t>(i)]);
      for (Int g = 0; g < (gi < 0 ? q : gi); ++g) {
        for (Int c = lo(g); c < lo(g) + 4; ++c)
          v = model_sub(arith, v, A(i, c), y[static_cast<std::size_t>(c)], true);
        v = widen(rounded(v));
      }
      if (gi >= 0) {
        // Inside the group, the members solved before i in solving order.
        for (Int k = 0; k < 4; ++k) {
          const Int c = upper ? lo(gi) + 3 - k : lo(gi) + k;
          if (solved_before(c, i)) v = model_sub(arith, v, A(i, c), y[static_cast<std::size_t>(c)], true);
        }
      } else {
        for (Int k = 0; k < r; ++k) {
          const Int c = upper ? r - 1 - k : 4 * q + k;
          if (!solved_before(c, i)) break;
          v = widen(rounded(model_sub(arith, v, A(i, c), y[static_cast<std::size_t>(c)], true)));
        }
      }
      y[static_cast<std::size_t>(i)] = finish(v, i);
      x[static_cast<std::size_t>(i)] = rounded(y[static_cast<std::size_t>(i)]);
    }
    return x;
  }

  /// The transposed solve. Element j takes the terms of every element solved before it in solve
  /// order as one chain: members of its own group of four in form RI unrounded (upper), or in form
  /// IR with only the member just before unrounded (lower); all others rounded in form IR.
  std::vector<zcomplex> solve_t(std::vector<zcomplex> x) const {
    const Int r = n % 4;
    std::vector<lcomplex> y(static_cast<std::size_t>(n));
    auto at = [&](Int s) { return upper ? s : n - 1 - s; };
    auto group_start = [&](Int s) { return s < r ? -1 : r + 4 * ((s - r) / 4); };
    for (Int s = 0; s < n; ++s) {
      const Int j = at(s), gs = group_start(s);
      lcomplex v = widen(x[static_cast<std::size_t>(j)]);
      for (Int p = 0; p < s; ++p) {
        const Int i = at(p);
        const zcomplex e = A(i, j);
        const lcomplex yr = widen(x[static_cast<std::size_t>(i)]);
        if (gs < 0 || p < gs) {
          v = model_sub(arith, v, e, yr, false);
        } else if (upper) {
          v = model_sub(arith, v, e, y[static_cast<std::size_t>(i)], true);
        } else {
          v = model_sub(arith, v, e, p == s - 1 ? y[static_cast<std::size_t>(i)] : yr, false);
        }
      }
      y[static_cast<std::size_t>(j)] = finish(v, j);
      x[static_cast<std::size_t>(j)] = rounded(y[static_cast<std::size_t>(j)]);
    }
    return x;
  }
};

/// The multiply kernels' arithmetic: `def` adds a product one real term at a time (type 0),
/// otherwise as a rounded whole; a conjugate is 0 - a.im for type 0 and a sign flip otherwise.
struct MulModel {
  bool def;
  static zcomplex prod(zcomplex a, zcomplex t) {
    return {a.re * t.re - a.im * t.im, a.re * t.im + a.im * t.re};
  }
  static zcomplex plus(zcomplex s, zcomplex p) { return {s.re + p.re, s.im + p.im}; }
  zcomplex add(zcomplex s, zcomplex a, zcomplex t) const {
    if (!def) return plus(s, prod(a, t));
    return {(s.re + a.re * t.re) - a.im * t.im, (s.im + a.re * t.im) + a.im * t.re};
  }
  zcomplex cj(zcomplex a) const { return def ? zcomplex{a.re, 0.0 - a.im} : zcomplex{a.re, -a.im}; }
};

struct TrmvModel {
  MulModel m;
  bool upper, unit;
  Op op;
  Int n;
  const zcomplex* a;
  zcomplex A(Int i, Int j) const { return a[i + j * n]; }
  zcomplex opA(Int i, Int j) const { return op == Op::ConjTrans ? m.cj(A(i, j)) : A(i, j); }

  /// No transpose: the plain column sweep, every row starting from its diagonal term.
  std::vector<zcomplex> mul_n(std::vector<zcomplex> x) const {
    for (Int s = 0; s < n; ++s) {
      const Int j = upper ? s : n - 1 - s;
      const zcomplex t = x[static_cast<std::size_t>(j)];
      for (Int i = upper ? 0 : j + 1; i < (upper ? j : n); ++i)
        x[static_cast<std::size_t>(i)] = m.add(x[static_cast<std::size_t>(i)], A(i, j), t);
      if (!unit) x[static_cast<std::size_t>(j)] = MulModel::prod(A(j, j), t);
    }
    return x;
  }

  /// Transposed: column j's dot product from its diagonal term, the group's own rows from the
  /// diagonal outward (type 0 one real term at a time), then the other rows in increasing order.
  std::vector<zcomplex> mul_t(const std::vector<zcomplex>& x) const {
    std::vector<zcomplex> y(x.size());
    const Int r = n % 4;
    for (Int j = 0; j < n; ++j) {
      zcomplex s =
          unit ? x[static_cast<std::size_t>(j)] : MulModel::prod(opA(j, j), x[static_cast<std::size_t>(j)]);
      // The group of column j: upper groups are [r+4k, r+4k+3], lower ones [4k, 4k+3].
      const bool grouped = upper ? j >= r : j < n - r;
      const Int c = upper ? r + 4 * ((j - r) / 4) : 4 * (j / 4);
      if (upper) {
        if (grouped)
          for (Int i = j - 1; i >= c; --i) s = m.add(s, opA(i, j), x[static_cast<std::size_t>(i)]);
        for (Int i = 0; i < (grouped ? c : j); ++i)
          s = MulModel::plus(s, MulModel::prod(opA(i, j), x[static_cast<std::size_t>(i)]));
      } else {
        const Int block_end = grouped ? c + 4 : j + 1;
        for (Int i = j + 1; i < n; ++i) {
          const zcomplex e = opA(i, j), xi = x[static_cast<std::size_t>(i)];
          s = i < block_end ? m.add(s, e, xi) : MulModel::plus(s, MulModel::prod(e, xi));
        }
      }
      y[static_cast<std::size_t>(j)] = s;
    }
    return y;
  }
};

/// ztpmv on a full copy of its triangle. `unit_stride` selects the association of types 1 to 3.
struct TpmvModel {
  MulModel m;
  bool upper, unit, unit_stride;
  Op op;
  Int n;
  const zcomplex* a;
  zcomplex A(Int i, Int j) const { return a[i + j * n]; }
  zcomplex opA(Int i, Int j) const { return op == Op::ConjTrans ? m.cj(A(i, j)) : A(i, j); }
  static zcomplex c(zcomplex e, zcomplex t) { return MulModel::prod(e, t); }

  /// s plus the products of columns k0..k0+3 as a row outside their group takes them.
  zcomplex outer(zcomplex s, Int i, Int k0, const std::vector<zcomplex>& x) const {
    if (!m.def && !unit_stride) {
      zcomplex p = c(A(i, k0), x[static_cast<std::size_t>(k0)]);
      for (Int k = k0 + 1; k < k0 + 4; ++k) p = MulModel::plus(p, c(A(i, k), x[static_cast<std::size_t>(k)]));
      return MulModel::plus(p, s);
    }
    for (Int k = k0; k < k0 + 4; ++k) s = m.add(s, A(i, k), x[static_cast<std::size_t>(k)]);
    return s;
  }
  /// The triangle rows of a group: the terms of columns lo..hi (increasing) after the start value,
  /// the start being the first product (general diagonal) or the old value.
  zcomplex chain(Int i, Int lo, Int hi, const std::vector<zcomplex>& x, bool old_last) const {
    const zcomplex xi = x[static_cast<std::size_t>(i)];
    if (old_last) {
      zcomplex p = c(A(i, lo), x[static_cast<std::size_t>(lo)]);
      for (Int k = lo + 1; k <= hi; ++k) p = MulModel::plus(p, c(A(i, k), x[static_cast<std::size_t>(k)]));
      return MulModel::plus(p, xi);
    }
    zcomplex s = unit ? xi : c(A(i, lo), x[static_cast<std::size_t>(lo)]);
    for (Int k = unit ? lo : lo + 1; k <= hi; ++k) s = m.add(s, A(i, k), x[static_cast<std::size_t>(k)]);
    return s;
  }

  /// No transpose, row by row from the entry values x.
  std::vector<zcomplex> mul_n(const std::vector<zcomplex>& x) const {
    std::vector<zcomplex> y(x.size());
    const Int q = n / 4, r = n % 4;
    for (Int i = 0; i < n; ++i) {
      zcomplex s;
      if (!upper) {
        // Lower: groups [r+4k, r+4k+3] from the bottom, then the leftover columns r-1 .. 0.
        if (i >= r) {
          const Int j = r + 4 * ((i - r) / 4);
          if (unit && i == j) {
            s = x[static_cast<std::size_t>(i)];
          } else if (unit) {
            s = chain(i, j, i - 1, x, !m.def && unit_stride);
          } else {
            s = chain(i, j, i, x, false);
          }
          for (Int k0 = j - 4; k0 >= r; k0 -= 4) s = outer(s, i, k0, x);
          for (Int k = r - 1; k >= 0; --k) s = m.add(s, A(i, k), x[static_cast<std::size_t>(k)]);
        } else {
          s = unit ? x[static_cast<std::size_t>(i)] : c(A(i, i), x[static_cast<std::size_t>(i)]);
          for (Int k = i - 1; k >= 0; --k) s = m.add(s, A(i, k), x[static_cast<std::size_t>(k)]);
        }
      } else {
        // Upper: groups [4k, 4k+3] from the top, then the leftover columns 4q .. n-1; every row
        // takes its columns in increasing order from the diagonal.
        s = unit ? x[static_cast<std::size_t>(i)] : c(A(i, i), x[static_cast<std::size_t>(i)]);
        Int k = i + 1;
        if (i < 4 * q) {
          const Int g_end = 4 * (i / 4) + 3;
          for (; k <= g_end; ++k) s = m.add(s, A(i, k), x[static_cast<std::size_t>(k)]);
          for (; k < 4 * q; k += 4) s = outer(s, i, k, x);
        }
        for (; k < n; ++k) s = m.add(s, A(i, k), x[static_cast<std::size_t>(k)]);
      }
      y[static_cast<std::size_t>(i)] = s;
    }
    return y;
  }

  /// Transposed, column by column: the group's own rows (upper from the group's top row down to
  /// the diagonal, lower from the diagonal down), then the rows outside in increasing order.
  std::vector<zcomplex> mul_t(const std::vector<zcomplex>& x) const {
    std::vector<zcomplex> y(x.size());
    const Int q = n / 4, r = n % 4;
    auto p = [&](Int i, Int j) { return c(opA(i, j), x[static_cast<std::size_t>(i)]); };
    for (Int j = 0; j < n; ++j) {
      const zcomplex xj = x[static_cast<std::size_t>(j)];
      zcomplex s;
      const bool grouped = upper ? j >= r : j < 4 * q;
      if (!grouped) {
        s = unit ? xj : p(j, j);
        for (Int i = upper ? 0 : j + 1; i < (upper ? j : n); ++i) s = MulModel::plus(s, p(i, j));
      } else if (upper) {
        const Int cs = r + 4 * ((j - r) / 4);
        if (!unit) {
          s = p(cs, j);
          for (Int i = cs + 1; i <= j; ++i) s = m.add(s, opA(i, j), x[static_cast<std::size_t>(i)]);
        } else if (!m.def && unit_stride && j > cs) {
          s = p(cs, j);
          for (Int i = cs + 1; i < j; ++i) s = MulModel::plus(s, p(i, j));
          s = MulModel::plus(s, xj);
        } else {
          s = xj;
          for (Int i = cs; i < j; ++i) s = m.add(s, opA(i, j), x[static_cast<std::size_t>(i)]);
        }
        for (Int i = 0; i < cs; ++i) s = MulModel::plus(s, p(i, j));
      } else {
        const Int cs = 4 * (j / 4);
        s = unit ? xj : p(j, j);
        for (Int i = j + 1; i < cs + 4; ++i) s = m.add(s, opA(i, j), x[static_cast<std::size_t>(i)]);
        for (Int i = cs + 4; i < n; ++i) s = MulModel::plus(s, p(i, j));
      }
      y[static_cast<std::size_t>(j)] = s;
    }
    return y;
  }
};

}  // namespace qel::test
