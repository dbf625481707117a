// The diagonal-block kernels of the complex triangular multiply, CPU types 0 and 1:
// B := alpha*op(A)*B (left, A of order m) or alpha*B*op(A) (right, A of order n) in place.
//
// Every result is alpha times a sum S of terms op(A)(i,k)*B(k,j) (left) or B(i,k)*op(A)(k,j)
// (right) formed from B as it was on entry; the walk overwrites only rows or columns that no
// later result reads. The terms of a sum enter left to right in a fixed order, S starting from
// its first term; alpha multiplies the finished sum. Left: per column, groups of four rows in the
// walk's direction, their four sums built side by side (the rows beyond the diagonal nearest
// first, the diagonal term last), then the m mod 4 leftover rows, whose few terms enter in
// increasing row index. Right: groups of four rows from the top, then the leftover rows, each
// column in the walk's order with the diagonal term first, then the columns moving away from it.
//
// The arithmetic policy `A` (trxm/zarith.h) is the CPU type: type 0 conjugates by subtracting
// from 0.0 (type 1 flips the sign bit), and in the leftover rows of the left side adds every
// off-diagonal term after the first as its two partial products, one after the other.
#pragma once

#include "blas/kernels/common/trxm/zarith.h"
#include "core/types.h"

namespace qel::ztrmm {

/// op(A)(i, k) of `Kind`, conjugated the way the policy does it.
template <class A, Op Kind>
[[gnu::always_inline]] inline typename A::V op_at(const zcomplex* a, Int lda, Int i, Int k) {
  if constexpr (Kind == Op::NoTrans) {
    return A::load(a + i + k * lda);
  } else if constexpr (Kind == Op::Trans) {
    return A::load(a + k + i * lda);
  } else {
    return A::conj(A::load(a + k + i * lda));
  }
}

/// Left side: B := alpha*op(A)*B on the m x n block at b.
template <class A, Op Kind>
void left_kernel(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb, bool upper,
                 bool nonunit) {
  using V = typename A::V;
  if (n < 1 || m < 1) return;
  const bool op_upper = (Kind == Op::NoTrans) == upper;
  const V al = A::make(alpha);
  const auto coef = [&](Int i, Int k) { return op_at<A, Kind>(a, lda, i, k); };
  const auto term = [&](Int i, Int k, const zcomplex* x) { return A::mul(coef(i, k), A::load(x + k)); };
  const auto diag_term = [&](Int i, const zcomplex* x) { return nonunit ? term(i, i, x) : A::load(x + i); };
  // A leftover row's off-diagonal term after its first one.
  const auto add_late = [&](V t, Int i, Int k, const zcomplex* x) {
    if constexpr (A::kPartials) {
      const zcomplex c = coef(i, k), y = x[k];
      t.re = t.re + c.re * y.re;
      t.re = t.re - c.im * y.im;
      t.im = t.im + c.im * y.re;
      t.im = t.im + c.re * y.im;
      return t;
    } else {
      return A::add(t, term(i, k, x));
    }
  };
  const Int full = m / 4 * 4;
  // Walk position w is row w top-down, row m-1-w bottom-up; in walk positions both walks sum
  // the same way.
  const auto row = [&](Int w) { return op_upper ? w : m - 1 - w; };
  for (Int j = 0; j < n; ++j) {
    zcomplex* x = b + j * ldb;
    // Groups of four: each row first sums its group's rows beyond its diagonal, nearest first;
    // the rows beyond the group then come one at a time, each loaded element serving the four
    // sums (the group's last row starts its sum with the first of them); the diagonal term last.
    for (Int g = 0; g < full; g += 4) {
      V s[4];
      for (int q = 0; q < 3; ++q) {
        const Int i = row(g + q);
        s[q] = term(i, row(g + q + 1), x);
        for (Int w = g + q + 2; w < g + 4; ++w) s[q] = A::add(s[q], term(i, row(w), x));
      }
      Int w = g + 4;
      if (w < m) {
        s[3] = term(row(g + 3), row(w), x);
        for (int q = 0; q < 3; ++q) s[q] = A::add(s[q], term(row(g + q), row(w), x));
        ++w;
      }
      for (; w < m; ++w)
        for (int q = 0; q < 4; ++q) s[q] = A::add(s[q], term(row(g + q), row(w), x));
      for (int q = 0; q < 4; ++q) {
        const Int i = row(g + q);
        s[q] = q == 3 && g + 4 >= m ? diag_term(i, x) : A::add(s[q], diag_term(i, x));
      }
      for (int q = 0; q < 4; ++q) A::store(x + row(g + q), A::mul(al, s[q]));
    }
    if (op_upper) {
      // Leftover bottom rows, top to bottom: the diagonal term, then the rows below.
      for (Int i = full; i < m; ++i) {
        V t = diag_term(i, x);
        for (Int k = i + 1; k < m; ++k) t = add_late(t, i, k, x);
        A::store(x + i, A::mul(al, t));
      }
    } else {
      const Int rest = m - full;
      // Leftover top rows, bottom to top: the rows above in ascending order, then the diagonal.
      for (Int i = rest - 1; i >= 0; --i) {
        V t = i == 0 ? diag_term(0, x) : term(i, 0, x);
        if (i > 0) {
          for (Int k = 1; k < i; ++k) t = add_late(t, i, k, x);
          t = A::add(t, diag_term(i, x));
        }
        A::store(x + i, A::mul(al, t));
      }
    }
  }
}

/// Right side: B := alpha*B*op(A) on the m x n block at b.
template <class A, Op Kind>
void right_kernel(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb, bool upper,
                  bool nonunit) {
  using V = typename A::V;
  if (n < 1 || m < 1) return;
  const bool op_upper = (Kind == Op::NoTrans) == upper;
  const V al = A::make(alpha);
  const auto coef = [&](Int k, Int j) { return op_at<A, Kind>(a, lda, k, j); };
  const auto rows = [&]<int R>(Int i0) {
    for (Int w = 0; w < n; ++w) {
      const Int j = op_upper ? n - 1 - w : w;
      V s[R];
      if (nonunit) {
        const V d = coef(j, j);
        for (int q = 0; q < R; ++q) s[q] = A::mul(A::load(b + i0 + q + j * ldb), d);
      } else {
        for (int q = 0; q < R; ++q) s[q] = A::load(b + i0 + q + j * ldb);
      }
      const Int step = op_upper ? -1 : 1, end = op_upper ? -1 : n;
      for (Int k = j + step; k != end; k += step) {
        const V c = coef(k, j);
        for (int q = 0; q < R; ++q) s[q] = A::add(s[q], A::mul(A::load(b + i0 + q + k * ldb), c));
      }
      for (int q = 0; q < R; ++q) A::store(b + i0 + q + j * ldb, A::mul(al, s[q]));
    }
  };
  const Int full = m / 4 * 4;
  for (Int i = 0; i < full; i += 4) rows.template operator()<4>(i);
  for (Int i = full; i < m; ++i) rows.template operator()<1>(i);
}

}  // namespace qel::ztrmm
