// The narrow solve kernels of the complex triangular solve of CPU types 2 and 3: one right-side
// template for the six cases X*op(A) = alpha*B, one left-side template for the six cases
// op(A)*X = B (B already scaled). Every CPU type 2 and 3 name is an instance of one of them.
//
// Right side. Widths 1 to `MaxWidth` (8, or 4 for the type 2 conjugate kernels) have one body per
// width, diagonal kind and alpha kind: the elements of A are loaded once per call, each beside its
// copy with the halves swapped, and every row is solved whole in solve order, column j taking
// alpha*B(i, j) (B(i, j) itself when alpha is exactly (1, 0)), subtracting the terms of the
// columns solved before it in the order they were solved, and then one full extended-precision
// division of its own. With a unit diagonal and alpha one the first column of the order is never
// written. Any other width takes the general path over whole columns with one reciprocal per
// column, rounded to double: left-looking with alpha first for op(A) = A (for A lower even when
// alpha is one), right-looking with alpha last for the transposes, so its bits may differ from a
// body's; a column whose reciprocal overflows divides by its diagonal instead.
//
// Left side. Columns go in groups of four, then one at a time; rows in pairs in solve order, the
// odd row last. Without transpose a solved pair is subtracted at once from every row still to be
// solved (right-looking); with it a pair gathers the terms of the rows solved before it, in
// increasing row index, the second row of the pair taking its partner's term last.
//
// Products are the plain four-multiply product on SSE3 pairs, every operation rounded; a term is
// subtracted part by part; conjugation flips the sign bit of A's imaginary part as it is loaded.
// No alignment beyond that of a double is needed.
#pragma once

#include <algorithm>

#include "blas/kernels/common/trxm/zarith.h"
#include "blas/kernels/common/ztrsm/reciprocal.h"
#include "core/lanes.h"
#include "core/types.h"

namespace qel::ztrsm {

using V = __m128d;
using Z = trxm::Sse3Z;

/// A factor of the products, held with its halves swapped beside it.
struct Coef {
  V v, swapped;
};
inline Coef coef(V y) { return {y, _mm_shuffle_pd(y, y, 1)}; }

/// x*y, bit for bit trxm::Sse3Z::mul(x, y.v).
inline V mul(V x, const Coef& y) {
  return Sse3::addsub(_mm_mul_pd(Sse3::dup_low(x), y.v), _mm_mul_pd(_mm_unpackhi_pd(x, x), y.swapped));
}

/// t/d by the extended-precision quotient, each part rounded once.
inline V divide(V t, zcomplex d) { return Z::make(quotient(Z::value(t), d.re, d.im)); }

/// One of the six cases of op(A): its triangle and op.
template <bool Upper, Op Trans>
struct Case {
  static constexpr bool upper = Upper, notrans = Trans == Op::NoTrans, conj = Trans == Op::ConjTrans;
  static constexpr Op trans = Trans;

  /// Right side: whether the columns are solved from the first (op(A) upper).
  static constexpr bool right_forward = Upper == notrans;
  /// Left side: whether the rows are solved from the first (op(A) lower).
  static constexpr bool left_forward = Upper != notrans;

  /// op(A)(r, c) for r != c inside the triangle, conjugated for C. On the right it links solved
  /// column r into column c; on the left solved row c into row r.
  static V op(const zcomplex* a, Int lda, Int r, Int c) {
    const V e = notrans ? Z::load(a + r + c * lda) : Z::load(a + c + r * lda);
    if constexpr (conj) {
      return Z::conj(e);
    } else {
      return e;
    }
  }
  /// The divisor op(A)(i, i).
  static zcomplex diag(const zcomplex* a, Int lda, Int i) {
    const zcomplex d = a[i + i * lda];
    return conj ? zcomplex{d.re, -d.im} : d;
  }
};

// ------------------------------------------------------------------------------------------------
// Right side

/// The column at position p of the solve order of n columns.
template <class C>
constexpr Int right_col(Int p, Int n) {
  return C::right_forward ? p : n - 1 - p;
}

/// R rows at b of one width body, N columns in solve order against the held factors.
template <class C, int N, bool Unit, bool One, int R>
[[gnu::always_inline]] inline void right_rows(const Coef (&f)[N][N], const zcomplex (&d)[N], const Coef& al,
                                              zcomplex* b, Int ldb) {
  V x[R][N];
#pragma GCC unroll 8
  for (int q = 0; q < N; ++q) {
    const Int j = right_col<C>(q, N);
#pragma GCC unroll 2
    for (int r = 0; r < R; ++r) {
      V t = Z::load(b + r + j * ldb);
      if constexpr (!One) t = mul(t, al);
#pragma GCC unroll 8
      for (int p = 0; p < q; ++p) t = Z::sub(t, mul(x[r][p], f[p][q]));
      if constexpr (!Unit) t = divide(t, d[q]);
      x[r][q] = t;
      if (!(Unit && One && q == 0)) Z::store(b + r + j * ldb, t);
    }
  }
}

/// The body of width N: the factors once, then the rows, R at a time and the odd one alone.
template <class C, int N, bool Unit, bool One>
void right_width(Int m, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  // Pairs where a row has few operations; the grouping changes no result.
  constexpr int R = (N == 1 && !One) || (N == 2 && Unit && One) ? 2 : 1;
  if constexpr (N == 1 && Unit && One) return;
  // f[p][q] links the column solved p-th into the one solved q-th (p < q).
  Coef f[N][N];
  zcomplex d[N] = {};
#pragma GCC unroll 8
  for (int q = 0; q < N; ++q) {
#pragma GCC unroll 8
    for (int p = 0; p < q; ++p) f[p][q] = coef(C::op(a, lda, right_col<C>(p, N), right_col<C>(q, N)));
    if constexpr (!Unit) d[q] = C::diag(a, lda, right_col<C>(q, N));
  }
  const Coef al = coef(Z::make(alpha));
  Int i = 0;
  for (; i + R <= m; i += R) right_rows<C, N, Unit, One, R>(f, d, al, b + i, ldb);
  if constexpr (R == 2) {
    if (i < m) right_rows<C, N, Unit, One, 1>(f, d, al, b + i, ldb);
  }
}

/// Column y := y*t over m rows.
inline void column_scale(Int m, zcomplex* y, const Coef& t) {
  for (Int i = 0; i < m; ++i) Z::store(y + i, mul(Z::load(y + i), t));
}

/// Column y := y - x*t over m rows.
inline void column_sub(Int m, const zcomplex* x, zcomplex* y, const Coef& t) {
  for (Int i = 0; i < m; ++i) Z::store(y + i, Z::sub(Z::load(y + i), mul(Z::load(x + i), t)));
}

/// The general path, whole columns, any n (nothing for n < 1).
template <class C>
void right_general(bool unit, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b,
                   Int ldb) {
  const bool one = is_one(alpha);
  const Coef al = coef(Z::make(alpha));
  const auto col = [&](Int j) { return b + j * ldb; };
  // y := y times the reciprocal of the column's diagonal, or y divided by the diagonal where that
  // reciprocal overflows.
  const auto solve_column = [&](Int j) {
    const zcomplex d = C::diag(a, lda, j);
    const zcomplex r = reciprocal(d.re, d.im);
    if (!overflowed(r)) return column_scale(m, col(j), coef(Z::make(r)));
    for (Int i = 0; i < m; ++i) Z::store(col(j) + i, divide(Z::load(col(j) + i), d));
  };
  for (Int p = 0; p < n; ++p) {
    const Int j = right_col<C>(p, n);
    // The columns solved before j (left-looking) or still to solve after it (right-looking), in
    // increasing index.
    const Int k0 = C::right_forward == C::notrans ? 0 : j + 1, k1 = C::right_forward == C::notrans ? j : n;
    if constexpr (C::notrans) {
      // alpha first, then the terms of the solved columns, then the reciprocal. The lower case
      // multiplies by alpha without testing it, one included.
      if (!C::upper || !one) column_scale(m, col(j), al);
      // The update sweeps fetch their element of A with their first row: without rows nothing
      // off the diagonal is read.
      if (m > 0)
        for (Int k = k0; k < k1; ++k) column_sub(m, col(k), col(j), coef(C::op(a, lda, k, j)));
      if (!unit) solve_column(j);
    } else {
      // The reciprocal, then j's unscaled solution into every later column, then alpha.
      if (!unit) solve_column(j);
      for (Int k = k0; k < k1; ++k) column_sub(m, col(j), col(k), coef(C::op(a, lda, j, k)));
      if (!one) column_scale(m, col(j), al);
    }
  }
}

template <class C, int N>
void right_dispatch(bool unit, Int m, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  const bool one = is_one(alpha);
  if (unit) {
    one ? right_width<C, N, true, true>(m, alpha, a, lda, b, ldb)
        : right_width<C, N, true, false>(m, alpha, a, lda, b, ldb);
  } else {
    one ? right_width<C, N, false, true>(m, alpha, a, lda, b, ldb)
        : right_width<C, N, false, false>(m, alpha, a, lda, b, ldb);
  }
}

/// X*op(A) = alpha*B in place, A of order n; widths 1 to MaxWidth by their bodies.
template <class C, int MaxWidth>
void right_kernel(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  static_assert(MaxWidth >= 1 && MaxWidth <= 8);
  if (n == 0) return;
  const bool unit = diag == Diag::Unit;
  if (n < 1 || n > MaxWidth) return right_general<C>(unit, m, n, alpha, a, lda, b, ldb);
  if (m < 1) return;
  switch (n) {
    case 1:
      return right_dispatch<C, 1>(unit, m, alpha, a, lda, b, ldb);
    case 2:
      return right_dispatch<C, 2>(unit, m, alpha, a, lda, b, ldb);
    case 3:
      return right_dispatch<C, 3>(unit, m, alpha, a, lda, b, ldb);
    case 4:
      return right_dispatch<C, 4>(unit, m, alpha, a, lda, b, ldb);
    default:
      if constexpr (MaxWidth > 4) {
        switch (n) {
          case 5:
            return right_dispatch<C, 5>(unit, m, alpha, a, lda, b, ldb);
          case 6:
            return right_dispatch<C, 6>(unit, m, alpha, a, lda, b, ldb);
          case 7:
            return right_dispatch<C, 7>(unit, m, alpha, a, lda, b, ldb);
          default:
            return right_dispatch<C, 8>(unit, m, alpha, a, lda, b, ldb);
        }
      }
  }
}

// ------------------------------------------------------------------------------------------------
// Left side

/// The row at position p of the solve order of m rows.
template <class C>
constexpr Int left_row(Int p, Int m) {
  return C::left_forward ? p : m - 1 - p;
}

/// One group of W columns (4 or 1) of the right-looking scheme (op(A) = A).
template <class C, bool Unit, int W>
void left_right_looking(Int m, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  const auto A = [&](Int r, Int c) { return Z::load(a + r + c * lda); };
  const auto B = [&](Int r, int w) { return b + r + w * ldb; };
  Int p = 0;
  for (; p + 1 < m; p += 2) {
    const Int f = left_row<C>(p, m), s = left_row<C>(p + 1, m);
    Coef xf[W], xs[W];
    const V asf = A(s, f);
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) {
      V x = Z::load(B(f, w));
      if constexpr (!Unit) {
        x = divide(x, C::diag(a, lda, f));
        Z::store(B(f, w), x);
      }
      xf[w] = coef(x);
      V y = Z::sub(Z::load(B(s, w)), mul(asf, xf[w]));
      if constexpr (!Unit) y = divide(y, C::diag(a, lda, s));
      Z::store(B(s, w), y);
      xs[w] = coef(y);
    }
    // Every row still to solve, in increasing index, takes the pair's two terms.
    const Int i0 = C::left_forward ? s + 1 : 0, i1 = C::left_forward ? m : s;
    for (Int i = i0; i < i1; ++i) {
      const V aif = A(i, f), ais = A(i, s);
#pragma GCC unroll 4
      for (int w = 0; w < W; ++w)
        Z::store(B(i, w), Z::sub(Z::sub(Z::load(B(i, w)), mul(aif, xf[w])), mul(ais, xs[w])));
    }
  }
  if constexpr (!Unit) {
    if (p < m) {
      const Int r = left_row<C>(p, m);
#pragma GCC unroll 4
      for (int w = 0; w < W; ++w) Z::store(B(r, w), divide(Z::load(B(r, w)), C::diag(a, lda, r)));
    }
  }
}

/// One group of W columns of the left-looking scheme (the transposes).
template <class C, bool Unit, int W>
void left_left_looking(Int m, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  const auto B = [&](Int r, int w) { return b + r + w * ldb; };
  // The rows solved before row f of the order, in increasing index.
  const auto solved = [&](Int f, Int& k0, Int& k1) {
    k0 = C::left_forward ? 0 : f + 1;
    k1 = C::left_forward ? f : m;
  };
  Int p = 0;
  for (; p + 1 < m; p += 2) {
    const Int f = left_row<C>(p, m), s = left_row<C>(p + 1, m);
    V vf[W], vs[W];
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) {
      vf[w] = Z::load(B(f, w));
      vs[w] = Z::load(B(s, w));
    }
    Int k0, k1;
    solved(f, k0, k1);
    for (Int k = k0; k < k1; ++k) {
      const Coef ef = coef(C::op(a, lda, f, k)), es = coef(C::op(a, lda, s, k));
#pragma GCC unroll 4
      for (int w = 0; w < W; ++w) {
        const V x = Z::load(B(k, w));
        vf[w] = Z::sub(vf[w], mul(x, ef));
        vs[w] = Z::sub(vs[w], mul(x, es));
      }
    }
    const Coef esf = coef(C::op(a, lda, s, f));
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) {
      V x = vf[w];
      if constexpr (!Unit) x = divide(x, C::diag(a, lda, f));
      Z::store(B(f, w), x);
      V y = Z::sub(vs[w], mul(x, esf));
      if constexpr (!Unit) y = divide(y, C::diag(a, lda, s));
      Z::store(B(s, w), y);
    }
  }
  if (p < m) {
    const Int r = left_row<C>(p, m);
    V v[W];
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) v[w] = Z::load(B(r, w));
    Int k0, k1;
    solved(r, k0, k1);
    for (Int k = k0; k < k1; ++k) {
      const Coef e = coef(C::op(a, lda, r, k));
#pragma GCC unroll 4
      for (int w = 0; w < W; ++w) v[w] = Z::sub(v[w], mul(Z::load(B(k, w)), e));
    }
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) {
      if constexpr (!Unit) v[w] = divide(v[w], C::diag(a, lda, r));
      Z::store(B(r, w), v[w]);
    }
  }
}

template <class C, bool Unit>
void left_columns(Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  Int j = 0;
  for (; j + 4 <= n; j += 4) {
    if constexpr (C::notrans) {
      left_right_looking<C, Unit, 4>(m, a, lda, b + j * ldb, ldb);
    } else {
      left_left_looking<C, Unit, 4>(m, a, lda, b + j * ldb, ldb);
    }
  }
  for (; j < n; ++j) {
    if constexpr (C::notrans) {
      left_right_looking<C, Unit, 1>(m, a, lda, b + j * ldb, ldb);
    } else {
      left_left_looking<C, Unit, 1>(m, a, lda, b + j * ldb, ldb);
    }
  }
}

/// op(A)*X = B in place, A of order m; no alpha (B is scaled beforehand).
template <class C>
void left_kernel(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (m < 1 || n < 1) return;
  if (diag == Diag::Unit) {
    left_columns<C, true>(m, n, a, lda, b, ldb);
  } else {
    left_columns<C, false>(m, n, a, lda, b, ldb);
  }
}

}  // namespace qel::ztrsm
