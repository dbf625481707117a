// Scalar models of zhemv and zher2: every product and sum in the order each CPU type's code forms
// it, one double at a time, so that the routines can be held to them bit for bit.
#pragma once

#include "core/types.h"

namespace qel::test {

/// The arithmetic of one variant: `def` for type 0 (terms added one at a time, 0.0 - v), else
/// types 1 to 3 (products formed whole, the sign flipped).
struct HemvModel {
  bool def;
  double neg(double v) const { return def ? 0.0 - v : -v; }
  zcomplex mul(zcomplex a, zcomplex b) const {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  }
  /// x*conj(A)
  zcomplex xca(zcomplex x, zcomplex a) const {
    const double c = neg(a.im);
    return {x.re * a.re - x.im * c, x.re * c + x.im * a.re};
  }
  /// y + A*t
  void add_at(zcomplex& y, zcomplex a, zcomplex t) const {
    if (def) {
      y.re = (y.re + a.re * t.re) - a.im * t.im;
      y.im = (y.im + a.re * t.im) + a.im * t.re;
    } else {
      y = y + mul(a, t);
    }
  }
  void add_diag(zcomplex& y, double d, zcomplex t) const { y = {y.re + d * t.re, y.im + d * t.im}; }
  void add_alpha_s(zcomplex& y, zcomplex al, zcomplex s) const {
    if (def) {
      y.re = (y.re + al.re * s.re) - al.im * s.im;
      y.im = (y.im + s.re * al.im) + s.im * al.re;
    } else {
      y = y + zcomplex{al.re * s.re - al.im * s.im, al.re * s.im + al.im * s.re};
    }
  }
  /// An accumulator's start from the block terms (x_k, A_k), k in order.
  zcomplex block_start(const zcomplex* xs, const zcomplex* as, int count) const {
    if (def) {
      zcomplex s{0.0, 0.0};
      for (int k = 0; k < count; ++k) {
        const double c = neg(as[k].im);
        s.re = (s.re + xs[k].re * as[k].re) - xs[k].im * c;
        s.im = (s.im + xs[k].re * c) + xs[k].im * as[k].re;
      }
      return s;
    }
    if (count == 0) return {0.0, 0.0};
    zcomplex s = xca(xs[0], as[0]);
    for (int k = 1; k < count; ++k) s = s + xca(xs[k], as[k]);
    return s;
  }

  /// y := alpha*A*x + y (beta already applied); x and y contiguous copies in logical order;
  /// `contig` selects the orders of the unit-increment form.
  void sweep(bool upper, bool contig, Int n, zcomplex al, const zcomplex* a, Int lda, const zcomplex* x,
             zcomplex* y) const {
    auto A = [&](Int i, Int j) { return a[i + j * lda]; };
    const Int L = 4 * (n / 4);
    for (Int c0 = 0; c0 < L; c0 += 4) {
      zcomplex t[4], s[4];
      for (int k = 0; k < 4; ++k)
        t[k] = zcomplex{x[c0 + k].re * al.re - x[c0 + k].im * al.im,
                        x[c0 + k].re * al.im + x[c0 + k].im * al.re};
      zcomplex bx[3], ba[3];
      if (upper) {
        for (int k = 0; k < 4; ++k) {
          for (int r = 0; r < k; ++r) bx[r] = x[c0 + r], ba[r] = A(c0 + r, c0 + k);
          s[k] = block_start(bx, ba, k);
        }
      } else {
        for (int k = 0; k < 4; ++k) {
          zcomplex& v = y[c0 + k];
          if (contig) {
            add_diag(v, A(c0 + k, c0 + k).re, t[k]);
            for (int m = k - 1; m >= 0; --m) add_at(v, A(c0 + k, c0 + m), t[m]);
          } else {
            for (int m = 0; m < k; ++m) add_at(v, A(c0 + k, c0 + m), t[m]);
            add_diag(v, A(c0 + k, c0 + k).re, t[k]);
          }
        }
        for (int k = 0; k < 4; ++k) {
          int cnt = 0;
          for (int r = k + 1; r < 4; ++r, ++cnt) bx[cnt] = x[c0 + r], ba[cnt] = A(c0 + r, c0 + k);
          s[k] = block_start(bx, ba, cnt);
        }
      }
      const Int lo = upper ? 0 : c0 + 4, hi = upper ? c0 : n;
      for (Int i = lo; i < hi; ++i) {
        for (int q = 0; q < 4; ++q) {
          const int k = def ? q : 3 - q;
          add_at(y[i], A(i, c0 + k), t[k]);
        }
        for (int k = 0; k < 4; ++k) s[k] = s[k] + xca(x[i], A(i, c0 + k));
      }
      for (int k = 0; k < 4; ++k) {
        zcomplex& v = y[c0 + k];
        if (upper && def) {
          add_alpha_s(v, al, s[k]);
          add_diag(v, A(c0 + k, c0 + k).re, t[k]);
          for (int m = k + 1; m < 4; ++m) add_at(v, A(c0 + k, c0 + m), t[m]);
        } else if (upper) {
          add_diag(v, A(c0 + k, c0 + k).re, t[k]);
          for (int m = k + 1; m < 4; ++m) add_at(v, A(c0 + k, c0 + m), t[m]);
          add_alpha_s(v, al, s[k]);
        } else {
          add_alpha_s(v, al, s[k]);
        }
      }
    }
    for (Int j = L; j < n; ++j) {
      const zcomplex t{x[j].re * al.re - x[j].im * al.im, x[j].re * al.im + x[j].im * al.re};
      zcomplex s{0.0, 0.0};
      if (!upper) add_diag(y[j], A(j, j).re, t);
      const Int lo = upper ? 0 : j + 1, hi = upper ? j : n;
      for (Int i = lo; i < hi; ++i) {
        add_at(y[i], A(i, j), t);
        s = s + xca(x[i], A(i, j));
      }
      if (upper && def && contig) {
        add_alpha_s(y[j], al, s);
        add_diag(y[j], A(j, j).re, t);
      } else if (upper) {
        add_diag(y[j], A(j, j).re, t);
        add_alpha_s(y[j], al, s);
      } else {
        add_alpha_s(y[j], al, s);
      }
    }
  }
};

}  // namespace qel::test
