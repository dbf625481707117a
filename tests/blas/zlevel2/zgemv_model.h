// Scalar models of the zgemv kernels: every product and sum in the order the kernels form them,
// one double at a time, so that a kernel can be held to them bit for bit.
#pragma once

#include "core/types.h"

namespace qel::test {

/// Element (i, j) of a column-major matrix.
inline const zcomplex& at(const zcomplex* a, Int lda, Int i, Int j) { return a[i + j * lda]; }

/// Column groups of 4, then 2, then 1: calls f(first column, width).
template <class F>
void column_groups(Int n, F f) {
  Int j = 0;
  for (; n - j >= 4; j += 4) f(j, 4);
  if (n - j >= 2) {
    f(j, 2);
    j += 2;
  }
  if (n - j >= 1) f(j, 1);
}

/// Type 0, no transpose: n successive column updates, each product complete before it is added.
inline void model_n_def(Int m, Int n, zcomplex al, const zcomplex* a, Int lda, const zcomplex* x, Int incx,
                        zcomplex* y, Int incy) {
  for (Int j = 0; j < n; ++j) {
    const zcomplex xj = x[j * incx];
    const zcomplex t{xj.re * al.re + xj.im * (-al.im), xj.re * al.im + xj.im * al.re};
    for (Int i = 0; i < m; ++i) {
      const zcomplex e = at(a, lda, i, j);
      zcomplex& yi = y[i * incy];
      yi.re = yi.re + (e.re * t.re + e.im * (-t.im));
      yi.im = yi.im + (e.re * t.im + e.im * t.re);
    }
  }
}

/// alpha*x of the SSE3 kernels.
inline zcomplex alpha_x(zcomplex al, zcomplex x) {
  return {x.re * al.re - x.im * al.im, x.re * al.im + x.im * al.re};
}

/// Type 1, no transpose, y aligned (true) or not.
inline void model_n_sse3(bool y_aligned, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                         const zcomplex* x, zcomplex* y) {
  const Int m4 = m & ~Int{3};
  column_groups(n, [&](Int j0, Int w) {
    for (Int i = 0; i < m; ++i) {
      double re = y[i].re, im = y[i].im;
      for (Int c = 0; c < w; ++c) {
        const zcomplex t = alpha_x(al, x[j0 + c]);
        const double tneg = 0.0 - t.im;
        const zcomplex e = at(a, lda, i, j0 + c);
        const double rre = e.re * t.re, rim = e.re * t.im;  // real-part product
        const double ire = e.im * tneg, iim = e.im * t.re;  // imaginary-part product
        if (y_aligned) {
          re = (re + rre) + ire;
          im = (im + rim) + iim;
        } else if (c == 0) {
          re = (rre + ire) + re;
          im = (rim + iim) + im;
        } else if (w == 4 && c == 3 && i < m4 && i % 4 == 3) {
          re = (re + rre) + ire;
          im = (im + rim) + iim;
        } else {
          re = (re + ire) + rre;
          im = (im + iim) + rim;
        }
      }
      y[i] = {re, im};
    }
  });
}

/// Types 2 and 3, no transpose, path 1 to 4 (y aligned and A aligned, y aligned only, neither,
/// A aligned only).
inline void model_n_sse42(int path, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, const zcomplex* x,
                          zcomplex* y) {
  const Int m4 = m & ~Int{3};
  column_groups(n, [&](Int j0, Int w) {
    zcomplex t[4];
    for (Int c = 0; c < w; ++c) t[c] = alpha_x(al, x[j0 + c]);
    auto e = [&](Int i, Int c) { return at(a, lda, i, j0 + c); };
    if (path == 1) {
      for (Int i = 0; i < m; ++i) {
        // P = {sum rr, sum ir}, Q = {sum ri, sum -ii}
        double prr = e(i, 0).re * t[0].re, pir = e(i, 0).im * t[0].re;
        double qri = e(i, 0).re * t[0].im, qii = e(i, 0).im * (0.0 - t[0].im);
        double prr3 = prr, pir3 = pir;
        for (Int c = 1; c < w; ++c) {
          if (c < 3) {
            prr = prr + e(i, c).re * t[c].re;
            pir = pir + e(i, c).im * t[c].re;
            prr3 = prr, pir3 = pir;
          } else {
            prr = prr + e(i, c).re * t[c].re;
            pir = pir + e(i, c).im * t[c].re;
          }
          qri = qri + e(i, c).re * t[c].im;
          qii = qii + e(i, c).im * (0.0 - t[c].im);
        }
        if (w == 4 && i < m4) {
          y[i].re = prr + (qii + y[i].re);
          y[i].im = pir + (qri + y[i].im);
        } else if (w == 4) {
          y[i].re = ((e(i, 3).re * t[3].re + y[i].re) + prr3) + qii;
          y[i].im = ((e(i, 3).im * t[3].re + y[i].im) + pir3) + qri;
        } else {
          y[i].re = (prr + y[i].re) + qii;
          y[i].im = (pir + y[i].im) + qri;
        }
      }
    } else if (path == 2) {
      for (Int i = 0; i < m; ++i) {
        double re = y[i].re, im = y[i].im;
        for (Int c = 0; c < w; ++c) {
          const double rre = e(i, c).re * t[c].re, rim = e(i, c).re * t[c].im;
          const double ire = e(i, c).im * (0.0 - t[c].im), iim = e(i, c).im * t[c].re;
          const bool real_first = w != 1 && (c == 0 || (w == 4 && c == 3 && i < m4 && i % 4 == 3));
          if (real_first) {
            re = (re + rre) + ire;
            im = (im + rim) + iim;
          } else {
            re = (re + ire) + rre;
            im = (im + iim) + rim;
          }
        }
        y[i] = {re, im};
      }
    } else {
      // First half-element.
      double r = e(0, 0).re * t[0].re, ii = e(0, 0).im * t[0].im;
      for (Int c = 1; c < w; ++c) {
        r = r + e(0, c).re * t[c].re;
        ii = ii + e(0, c).im * t[c].im;
      }
      y[0].re = y[0].re + (r - ii);
      // Words {y_k.im, y_(k+1).re}.
      const Int words = m - 1, w4 = words & ~Int{3};
      for (Int k = 0; k < words; ++k) {
        double lo = y[k].im, hi = y[k + 1].re;
        double f_lo[4], f_hi[4], s_lo[4], s_hi[4];
        for (Int c = 0; c < w; ++c) {
          const double neg = 0.0 - t[c].im;
          if (path == 3) {
            f_lo[c] = e(k, c).re * t[c].im, f_hi[c] = e(k + 1, c).im * neg;
            s_lo[c] = e(k, c).im * t[c].re, s_hi[c] = e(k + 1, c).re * t[c].re;
          } else {
            f_lo[c] = e(k, c).im * t[c].re, f_hi[c] = e(k + 1, c).im * neg;
            s_lo[c] = e(k, c).re * t[c].im, s_hi[c] = e(k + 1, c).re * t[c].re;
          }
        }
        if (path == 4 && w == 4 && k >= w4) {
          double sl = f_lo[0], sh = f_hi[0];
          sl = sl + s_lo[0], sh = sh + s_hi[0];
          for (Int c = 1; c < 3; ++c) {
            sl = sl + f_lo[c], sh = sh + f_hi[c];
            sl = sl + s_lo[c], sh = sh + s_hi[c];
          }
          sl = sl + f_lo[3], sh = sh + f_hi[3];
          lo = (sl + lo) + s_lo[3];
          hi = (sh + hi) + s_hi[3];
        } else {
          for (Int c = 0; c < w; ++c) {
            lo = (lo + f_lo[c]) + s_lo[c];
            hi = (hi + f_hi[c]) + s_hi[c];
          }
        }
        y[k].im = lo;
        y[k + 1].re = hi;
      }
      // Last half-element.
      double s = e(m - 1, 0).re * t[0].im, tt = e(m - 1, 0).im * t[0].re;
      for (Int c = 1; c < w; ++c) {
        s = s + e(m - 1, c).re * t[c].im;
        tt = tt + e(m - 1, c).im * t[c].re;
      }
      y[m - 1].im = y[m - 1].im + (s + tt);
    }
  });
}

/// Transpose (conj false) and conjugate transpose of every CPU type: four chains per column from
/// the product of row 0, combined once.
inline void model_t(bool conj, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, const zcomplex* x,
                    Int incx, zcomplex* y, Int incy) {
  for (Int j = 0; j < n; ++j) {
    double rr = 0, ri = 0, ir = 0, ii = 0;
    for (Int i = 0; i < m; ++i) {
      const zcomplex e = at(a, lda, i, j), xi = x[i * incx];
      if (i == 0) {
        rr = e.re * xi.re, ri = e.re * xi.im, ir = e.im * xi.re, ii = e.im * xi.im;
      } else {
        rr = rr + e.re * xi.re, ri = ri + e.re * xi.im, ir = ir + e.im * xi.re, ii = ii + e.im * xi.im;
      }
    }
    const zcomplex d = conj ? zcomplex{rr + ii, ri - ir} : zcomplex{rr - ii, ri + ir};
    const zcomplex w{d.re * al.re - d.im * al.im, d.im * al.re + d.re * al.im};
    zcomplex& yj = y[j * incy];
    yj = {w.re + yj.re, w.im + yj.im};
  }
}

}  // namespace qel::test
