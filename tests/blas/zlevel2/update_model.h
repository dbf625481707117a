// Scalar models of the rank updates in the order each CPU type forms them: zher2 in every form,
// and the inline (strided x) forms of zgeru/zgerc and zher. The unit-stride columns of the others
// go to the vector update kernel, whose order is that kernel's own.
#pragma once

#include "core/types.h"

namespace qel::test {

// Scalar rank-one and rank-two updates of a column-major double complex matrix, written with a
// fixed grouping of every sum so that rounding can be compared exactly. In each model `def` picks
// between two orders that are equal in exact arithmetic but may differ in the last bits. The
// Hermitian models write one triangle and leave a zero imaginary part on the diagonal, while
// model_zger writes whole columns; it and model_zher share model_add_xs for single elements. This
// predicate decides which columns are skipped: -0.0 counts as zero, NaN does not.
inline bool zero(zcomplex z) { return z.re == 0.0 && z.im == 0.0; }

/// zher2 on contiguous copies of x and y (logical order); `unit` is the form of incx = incy = 1.
inline void model_zher2(bool def, bool unit, bool upper, Int n, zcomplex al, const zcomplex* x,
                        const zcomplex* y, zcomplex* a, Int lda) {
  auto A = [&](Int i, Int j) -> zcomplex& { return a[i + j * lda]; };
  // Factors of one column: t1 = al*conj(y[j]) and t2 = conj(al*x[j]), so that A(i,j) gains x[i]*t1
  // + y[i]*t2.
  struct Mult {
    zcomplex t1, t2;
  };
  auto mult = [&](Int j) {
    if (def) {
      // Subtracting from 0.0 turns +0.0 into +0.0, where the unary minus of the other branch gives
      // -0.0; swapping them can change the sign of a zero result.
      const double nyi = 0.0 - y[j].im;
      return Mult{{al.re * y[j].re - al.im * nyi, al.im * y[j].re + nyi * al.re},
                  {al.re * x[j].re - al.im * x[j].im, 0.0 - (al.im * x[j].re + al.re * x[j].im)}};
    }
    const double nyi = -y[j].im;
    const zcomplex ax{x[j].re * al.re - x[j].im * al.im, x[j].re * al.im + x[j].im * al.re};
    return Mult{{al.re * y[j].re - al.im * nyi, al.re * nyi + al.im * y[j].re}, {ax.re, -ax.im}};
  };
  auto single = [&](zcomplex& e, zcomplex xi, zcomplex yi, const Mult& m) {
    if (def) {
      e.re = (((e.re + m.t1.re * xi.re) - m.t1.im * xi.im) + m.t2.re * yi.re) - m.t2.im * yi.im;
      e.im = (((e.im + xi.im * m.t1.re) + xi.re * m.t1.im) + yi.im * m.t2.re) + yi.re * m.t2.im;
    } else {
      const zcomplex p{xi.re * m.t1.re - xi.im * m.t1.im, xi.re * m.t1.im + xi.im * m.t1.re};
      const zcomplex q{yi.re * m.t2.re - yi.im * m.t2.im, yi.re * m.t2.im + yi.im * m.t2.re};
      e = (e + p) + q;
    }
  };
  // Sums the four products first and adds the old element last, whereas `single` with def starts
  // from the old element. Only `pair` uses it.
  auto fused = [&](zcomplex& e, zcomplex xi, zcomplex yi, const Mult& m) {
    e.re = ((((m.t1.re * xi.re - m.t1.im * xi.im) + m.t2.re * yi.re) - m.t2.im * yi.im) + e.re);
    e.im = ((((m.t1.re * xi.im + m.t1.im * xi.re) + m.t2.re * yi.im) + m.t2.im * yi.re) + e.im);
  };
  auto diag = [&](Int j, const Mult& m) {
    zcomplex& d = A(j, j);
    if (def) {
      d.re = (((d.re + x[j].re * m.t1.re) - x[j].im * m.t1.im) + y[j].re * m.t2.re) - y[j].im * m.t2.im;
    } else {
      const double p = x[j].re * m.t1.re - x[j].im * m.t1.im, q = y[j].re * m.t2.re - y[j].im * m.t2.im;
      d.re = (p + d.re) + q;
    }
    d.im = 0.0;
  };
  // Skipping is more than a shortcut: an infinity or NaN elsewhere in x or y would otherwise turn
  // this column into NaN through 0*inf.
  auto empty = [&](Int j) { return zero(x[j]) && zero(y[j]); };
  auto column = [&](Int j) {
    if (empty(j)) {
      A(j, j).im = 0.0;
      return;
    }
    const Mult m = mult(j);
    if (!upper) diag(j, m);
    for (Int i = upper ? 0 : j + 1; i < (upper ? j : n); ++i) single(A(i, j), x[i], y[i], m);
    if (upper) diag(j, m);
  };
  if (!def || !unit) {
    for (Int j = 0; j < n; ++j) column(j);
    return;
  }
  auto pair = [&](Int c0) {
    const Int c1 = c0 + 1;
    // One empty column breaks up the pair, so its neighbour is also formed with `single` rather
    // than `fused`, which rounds differently.
    if (empty(c0) || empty(c1)) {
      column(c0);
      column(c1);
      return;
    }
    const Mult m0 = mult(c0), m1 = mult(c1);
    if (upper) {
      for (Int i = 0; i < c0; ++i) fused(A(i, c0), x[i], y[i], m0), fused(A(i, c1), x[i], y[i], m1);
      diag(c0, m0);
      // The off-diagonal element inside the 2 by 2 diagonal block keeps the `single` order; just
      // the rows outside the block are fused.
      single(A(c0, c1), x[c0], y[c0], m1);
      diag(c1, m1);
    } else {
      diag(c0, m0);
      single(A(c1, c0), x[c1], y[c1], m0);
      diag(c1, m1);
      for (Int i = c1 + 1; i < n; ++i) fused(A(i, c0), x[i], y[i], m0), fused(A(i, c1), x[i], y[i], m1);
    }
  };
  // The upper form takes column 0 alone before pairing: n = 4 gives 0, (1,2), 3, while the lower
  // form gives (0,1), (2,3).
  Int c0 = upper ? 1 : 0;
  if (upper && n > 0) column(0);
  for (; c0 + 1 < n; c0 += 2) pair(c0);
  if (c0 < n) column(c0);
}

/// One element update A += x*s of the inline forms.
inline void model_add_xs(bool def, zcomplex& e, zcomplex x, zcomplex s) {
  if (def) {
    e.re = (s.re * x.re + e.re) - s.im * x.im;
    e.im = (s.re * x.im + e.im) + s.im * x.re;
  } else {
    e = e + zcomplex{x.re * s.re - x.im * s.im, x.re * s.im + x.im * s.re};
  }
}

/// zgeru/zgerc with x in logical order, every column inline.
inline void model_zger(bool def, bool conjugate, Int m, Int n, zcomplex al, const zcomplex* x,
                       const zcomplex* y, zcomplex* a, Int lda) {
  for (Int j = 0; j < n; ++j) {
    // A zero y[j] leaves the column untouched, even where x holds NaN.
    if (zero(y[j])) continue;
    zcomplex s;
    if (def) {
      const double v = conjugate ? 0.0 - y[j].im : y[j].im;
      s = {al.re * y[j].re - al.im * v, y[j].re * al.im + v * al.re};
    } else {
      const double wi = conjugate ? -y[j].im : y[j].im;
      s = {al.re * y[j].re - al.im * wi, al.re * wi + al.im * y[j].re};
    }
    for (Int i = 0; i < m; ++i) model_add_xs(def, a[i + j * lda], x[i], s);
  }
}

/// zher with x in logical order, every column inline.
inline void model_zher(bool def, bool upper, Int n, double al, const zcomplex* x, zcomplex* a, Int lda) {
  for (Int j = 0; j < n; ++j) {
    zcomplex& d = a[j + j * lda];
    if (zero(x[j])) {
      d.im = 0.0;
      continue;
    }
    const zcomplex t =
        def ? zcomplex{x[j].re * al, (0.0 - x[j].im) * al} : zcomplex{al * x[j].re, al * -x[j].im};
    const double dre =
        def ? (x[j].re * t.re + d.re) - x[j].im * t.im : (x[j].re * t.re - x[j].im * t.im) + d.re;
    for (Int i = upper ? 0 : j + 1; i < (upper ? j : n); ++i) model_add_xs(def, a[i + j * lda], x[i], t);
    d = {dre, 0.0};
  }
}

}  // namespace qel::test
