// The complex banded triangular solve x := inv(op(A))*x, computed in the extended format.
//
// Every product, sum and quotient is formed in `long double` (the x87 80-bit format, whose 15-bit
// exponent keeps dr*dr + di*di finite and non-zero for every finite non-zero double), and an element
// of x is rounded to double only when it is stored. The running value of a column (a dot product,
// a solved multiplier, an updated element that is then divided) stays extended between its steps.
// No scaling and no test of the diagonal: a zero one gives NaN in both parts.
//
// With incx = 1 two columns are solved per pass; other strides solve one column at a time. The
// flag `Base` selects the CPU type 0 form, which differs in two places: its lower no-transpose
// strided updates run in double precision from the stored x(j), and in the upper no-transpose
// unit-stride pairs the first multiplier is x(j) as stored.
#pragma once

#include <algorithm>
#include <limits>

#include "core/types.h"

namespace qel::band {

static_assert(std::numeric_limits<long double>::max_exponent >= 16384 &&
                  std::numeric_limits<long double>::min_exponent <= -16381,
              "the complex band solve needs the extended exponent range");

struct xcomplex {
  long double re, im;
};
inline xcomplex widen(zcomplex z) { return {z.re, z.im}; }
inline zcomplex narrow(xcomplex z) { return {static_cast<double>(z.re), static_cast<double>(z.im)}; }

/// z / d through s = 1/(dr*dr + di*di).
inline xcomplex divide(xcomplex z, xcomplex d) {
  const long double s = 1.0L / (d.re * d.re + d.im * d.im);
  return {(z.re * d.re + z.im * d.im) * s, (z.im * d.re - z.re * d.im) * s};
}
/// x - t*a, the column update.
inline xcomplex update(xcomplex x, xcomplex t, xcomplex a) {
  return {(x.re - t.re * a.re) + t.im * a.im, (x.im - a.re * t.im) - a.im * t.re};
}
/// x - t1*a1 - t2*a2, the fused update of a pair.
inline xcomplex update2(xcomplex x, xcomplex t1, xcomplex a1, xcomplex t2, xcomplex a2) {
  return {(((x.re - t1.re * a1.re) + t1.im * a1.im) - t2.re * a2.re) + t2.im * a2.im,
          (((x.im - a1.re * t1.im) - a1.im * t1.re) - a2.re * t2.im) - a2.im * t2.re};
}
/// t - a*x, the dot step; a is already op(A(i,j)).
inline xcomplex dot_step(xcomplex t, xcomplex a, xcomplex x) {
  return {(t.re - a.re * x.re) + x.im * a.im, (t.im - x.re * a.im) - a.re * x.im};
}

/// x(i) - t*a(i) in double with scalar SSE2 arithmetic, each operation rounded.
inline zcomplex update_double(zcomplex x, zcomplex t, zcomplex a) {
  return {(x.re - t.re * a.re) + t.im * a.im, (x.im - a.re * t.im) - a.im * t.re};
}

template <bool Base>
struct ZtbsvCase {
  const zcomplex* ab;
  Int ldab, k, n;
  bool upper, conj_a, nounit;
  zcomplex* xs;
  Int kx, incx;

  /// op(A(i,j)) widened.
  xcomplex a(Int i, Int j) const {
    const zcomplex v = ab[(upper ? k + i - j : i - j) + (j - 1) * ldab];
    return {v.re, conj_a ? -static_cast<long double>(v.im) : static_cast<long double>(v.im)};
  }
  /// The plain element, for the no-transpose forms.
  xcomplex plain(Int i, Int j) const { return widen(ab[(upper ? k + i - j : i - j) + (j - 1) * ldab]); }
  zcomplex& x(Int i) const { return xs[(kx - 1) + (i - 1) * incx]; }
  xcomplex div(xcomplex v, Int j) const { return nounit ? divide(v, a(j, j)) : v; }
  xcomplex div_plain(xcomplex v, Int j) const { return nounit ? divide(v, plain(j, j)) : v; }

  void diagonal(bool conj_diag) const {
    if (!nounit) return;
    for (Int j = 1; j <= n; ++j) {
      const zcomplex d = ab[(j - 1) * ldab];
      const xcomplex dd{d.re, conj_diag ? -static_cast<long double>(d.im) : static_cast<long double>(d.im)};
      x(j) = narrow(divide(widen(x(j)), dd));
    }
  }

  void notrans_upper_unit() const {
    Int j = n;
    for (; j >= 2; j -= 2) {
      xcomplex t1 = div_plain(widen(x(j)), j);
      x(j) = narrow(t1);
      if constexpr (Base) t1 = widen(x(j));
      xcomplex t2 = update(widen(x(j - 1)), t1, plain(j - 1, j));
      x(j - 1) = narrow(t2);
      if (nounit) {
        t2 = divide(t2, plain(j - 1, j - 1));
        x(j - 1) = narrow(t2);
      }
      for (Int i = j - 2; i >= std::max<Int>(1, j - k); --i)
        x(i) = narrow(update2(widen(x(i)), t1, plain(i, j), t2, plain(i, j - 1)));
      if (j - 1 - k >= 1) x(j - 1 - k) = narrow(update(widen(x(j - 1 - k)), t2, plain(j - 1 - k, j - 1)));
    }
    if (j == 1 && nounit) x(1) = narrow(divide(widen(x(1)), plain(1, 1)));
  }

  void notrans_lower_unit() const {
    Int j = 1;
    for (; j <= n - 1; j += 2) {
      const xcomplex t1 = div_plain(widen(x(j)), j);
      x(j) = narrow(t1);
      xcomplex t2 = update(widen(x(j + 1)), t1, plain(j + 1, j));
      x(j + 1) = narrow(t2);
      if (nounit) {
        t2 = divide(t2, plain(j + 1, j + 1));
        x(j + 1) = narrow(t2);
      }
      for (Int i = j + 2; i <= std::min(n, j + k); ++i)
        x(i) = narrow(update2(widen(x(i)), t1, plain(i, j), t2, plain(i, j + 1)));
      if (j + 1 + k <= n) x(j + 1 + k) = narrow(update(widen(x(j + 1 + k)), t2, plain(j + 1 + k, j + 1)));
    }
    if (j == n && nounit) x(n) = narrow(divide(widen(x(n)), plain(n, n)));
  }

  void notrans_strided() const {
    if (upper) {
      for (Int j = n; j >= 1; --j) {
        const xcomplex t = div_plain(widen(x(j)), j);
        x(j) = narrow(t);
        for (Int i = j - 1; i >= std::max<Int>(1, j - k); --i)
          x(i) = narrow(update(widen(x(i)), t, plain(i, j)));
      }
      return;
    }
    for (Int j = 1; j <= n; ++j) {
      const xcomplex t = div_plain(widen(x(j)), j);
      x(j) = narrow(t);
      if constexpr (Base) {
        const zcomplex td = x(j);
        for (Int i = j + 1; i <= std::min(n, j + k); ++i) {
          const zcomplex aij = ab[(i - j) + (j - 1) * ldab];
          x(i) = update_double(x(i), td, aij);
        }
      } else {
        for (Int i = j + 1; i <= std::min(n, j + k); ++i) x(i) = narrow(update(widen(x(i)), t, plain(i, j)));
      }
    }
  }

  void trans_lower_unit() const {
    const Int edge = std::min(n, k);
    for (Int j = n; j >= std::max<Int>(1, n - k + 1); --j) {
      xcomplex t = widen(x(j));
      for (Int i = n; i >= j + 1; --i) t = dot_step(t, a(i, j), widen(x(i)));
      x(j) = narrow(div(t, j));
    }
    for (Int j = n - k; j >= 2; j -= 2) {
      xcomplex t1 = widen(x(j)), t2 = widen(x(j - 1));
      t1 = dot_step(t1, a(j + k, j), widen(x(j + k)));
      for (Int i = j + k - 1; i >= j + 1; --i) {
        const xcomplex xi = widen(x(i));
        t1 = dot_step(t1, a(i, j), xi);
        t2 = dot_step(t2, a(i, j - 1), xi);
      }
      t1 = div(t1, j);
      x(j) = narrow(t1);
      t2 = dot_step(t2, a(j, j - 1), t1);
      x(j - 1) = narrow(div(t2, j - 1));
    }
    if ((n - edge) % 2 == 1) {
      xcomplex t = widen(x(1));
      for (Int i = std::min(n, k + 1); i >= 2; --i) t = dot_step(t, a(i, 1), widen(x(i)));
      x(1) = narrow(div(t, 1));
    }
  }

  void trans_upper_unit() const {
    const Int edge = std::min(n, k);
    for (Int j = 1; j <= edge; ++j) {
      xcomplex t = widen(x(j));
      for (Int i = 1; i <= j - 1; ++i) t = dot_step(t, a(i, j), widen(x(i)));
      x(j) = narrow(div(t, j));
    }
    for (Int j = k + 1; j <= n - 1; j += 2) {
      xcomplex t1 = widen(x(j)), t2 = widen(x(j + 1));
      for (Int i = j - k + 1; i <= j - 1; ++i) {
        const xcomplex xi = widen(x(i));
        t1 = dot_step(t1, a(i, j), xi);
        t2 = dot_step(t2, a(i, j + 1), xi);
      }
      t1 = dot_step(t1, a(j - k, j), widen(x(j - k)));
      t1 = div(t1, j);
      x(j) = narrow(t1);
      t2 = dot_step(t2, a(j, j + 1), t1);
      x(j + 1) = narrow(div(t2, j + 1));
    }
    if ((n - edge) % 2 == 1) {
      xcomplex t = widen(x(n));
      for (Int i = std::max<Int>(1, n - k); i <= n - 1; ++i) t = dot_step(t, a(i, n), widen(x(i)));
      x(n) = narrow(div(t, n));
    }
  }

  void trans_strided() const {
    if (upper) {
      for (Int j = 1; j <= n; ++j) {
        xcomplex t = widen(x(j));
        for (Int i = std::max<Int>(1, j - k); i <= j - 1; ++i) t = dot_step(t, a(i, j), widen(x(i)));
        x(j) = narrow(div(t, j));
      }
      return;
    }
    for (Int j = n; j >= 1; --j) {
      xcomplex t = widen(x(j));
      for (Int i = std::min(n, j + k); i >= j + 1; --i) t = dot_step(t, a(i, j), widen(x(i)));
      x(j) = narrow(div(t, j));
    }
  }
};

/// x := inv(op(A))*x for the complex triangular band; `Base` is the CPU type 0 form.
template <bool Base>
void ztbsv(Uplo uplo, Op trans, Diag diag, Int n, Int k, const zcomplex* ab, Int ldab, zcomplex* x,
           Int incx) {
  if (n == 0) return;
  const Int kx = incx > 0 ? 1 : 1 - (n - 1) * incx;
  const ZtbsvCase<Base> c{
      ab, ldab, k, n, uplo == Uplo::Upper, trans == Op::ConjTrans, diag == Diag::NonUnit, x, kx, incx};
  if (k == 0) {
    c.diagonal(trans == Op::ConjTrans);
  } else if (trans == Op::NoTrans) {
    if (incx != 1) {
      c.notrans_strided();
    } else if (c.upper) {
      c.notrans_upper_unit();
    } else {
      c.notrans_lower_unit();
    }
  } else if (incx != 1) {
    c.trans_strided();
  } else if (c.upper) {
    c.trans_upper_unit();
  } else {
    c.trans_lower_unit();
  }
}

}  // namespace qel::band
