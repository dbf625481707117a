// The left-side diagonal-block solvers of the complex triangular solve, CPU type 0:
// op(A)*Y = B on one diagonal block of mb <= 32 rows and all n columns, no alpha.
//
// The inner-product form: each column is solved alone, its rows in groups of four in the walk's
// direction, then a pair, then a single row. A group first sums, over the rows already solved
// (ascending), op(A)(r,k)*x_k for each of its rows into accumulators that start at zero; then
// its rows are finished one after another from the solved side, each subtracting the group's
// rows finished before it and multiplying by the reciprocal of its diagonal (formed once per
// call; a diagonal whose reciprocal overflows divides instead). Every element of B is written
// once, with its final value.
#pragma once

#include "blas/kernels/common/ztrsm/reciprocal.h"
#include "core/types.h"

namespace qel::ztrsm {

/// The solver of a walk direction and form: `Ascending` walks from row 0 (A lower with N, A
/// upper with T or C); `Kind` N reads op(A)(r,k) = A(r,k) along rows, T and C read A(k,r) down
/// columns, C conjugated (its diagonal too).
template <bool Ascending, Op Kind>
void left_def(Diag diag, Int mb, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (mb < 1 || n < 1) return;
  const bool unit = diag != Diag::NonUnit;
  const auto coef = [&](Int r, Int k) {
    if constexpr (Kind == Op::NoTrans) {
      return a[r + k * lda];
    } else if constexpr (Kind == Op::Trans) {
      return a[k + r * lda];
    } else {
      return conj(a[k + r * lda]);
    }
  };
  zcomplex inv[32];
  bool divides = false;
  if (!unit)
    for (Int i = 0; i < mb; ++i) {
      const zcomplex d = a[i + i * lda];
      inv[i] = reciprocal(d.re, Kind == Op::ConjTrans ? -d.im : d.im);
      divides = divides || overflowed(inv[i]);
    }
  const auto finish = [&](Int i, zcomplex t) {
    if (unit) return t;
    if (divides && overflowed(inv[i])) {
      const zcomplex d = a[i + i * lda];
      return quotient(t, d.re, Kind == Op::ConjTrans ? -d.im : d.im);
    }
    return inv[i] * t;
  };
  // Rows `first`, first +- 1, ... (G of them, from the solved side) of column x, over the solved
  // rows [k0, k1).
  const auto group = [&]<int G>(zcomplex* x, Int first, Int k0, Int k1) {
    Int row[G];
    for (int q = 0; q < G; ++q) row[q] = Ascending ? first + q : first - q;
    zcomplex s[G];
    for (int q = 0; q < G; ++q) s[q] = zcomplex{0.0, 0.0};
    for (Int k = k0; k < k1; ++k) {
      const zcomplex xk = x[k];
      for (int q = 0; q < G; ++q) s[q] += coef(row[q], k) * xk;
    }
    for (int q = 0; q < G; ++q) {
      zcomplex acc = s[q];
      for (int p = 0; p < q; ++p) acc += coef(row[q], row[p]) * x[row[p]];
      const zcomplex t = x[row[q]] - acc;
      x[row[q]] = finish(row[q], t);
    }
  };
  const Int full = mb / 4 * 4, rest = mb % 4;
  for (Int j = 0; j < n; ++j) {
    zcomplex* x = b + j * ldb;
    if (Ascending) {
      Int i = 0;
      for (; i < full; i += 4) group.template operator()<4>(x, i, 0, i);
      if (rest >= 2) {
        group.template operator()<2>(x, i, 0, i);
        i += 2;
      }
      if (rest % 2 == 1) group.template operator()<1>(x, i, 0, i);
    } else {
      Int top = mb;  // rows [top, mb) are solved
      for (; top > rest; top -= 4) group.template operator()<4>(x, top - 1, top, mb);
      if (rest >= 2) {
        group.template operator()<2>(x, top - 1, top, mb);
        top -= 2;
      }
      if (rest % 2 == 1) group.template operator()<1>(x, top - 1, top, mb);
    }
  }
}

}  // namespace qel::ztrsm
