// The left-side solve kernels of the complex triangular solve, CPU type 1: op(T)*X = B in place
// on one diagonal block T of at most 16 rows, no alpha (the driver has scaled B).
//
// The columns go in groups of four from the left, then one by one; each group takes the whole
// walk. The rows go in pairs in the walk's direction on a 2 x w tile of accumulators that start
// from B: every solved row k, ascending, is subtracted from both rows (the whole product first),
// the first row is finished and stored, its term subtracted from the second, which is finished
// and stored; an odd m leaves the walk's last row alone after the pairs. The N and T kernels
// finish by multiplying with the reciprocal of the diagonal (a table of at most 64, formed once
// per call); the conjugate-transpose kernels divide every element by its conjugated diagonal,
// and with an odd m solve each column alone, one row at a time. The products and sums are SSE3
// packed arithmetic (trxm::Sse3Z), one complex value per register.
#pragma once

#include "blas/kernels/common/trxm/zarith.h"
#include "blas/kernels/common/ztrsm/reciprocal.h"
#include "core/types.h"

namespace qel::ztrsm {

namespace detail {

using A = trxm::Sse3Z;
using V = A::V;

/// The pairs of one kernel: rows in walk order on `w`-column groups of b; `coef(i, k)` the
/// coefficient of op(T), `finish(i, acc)` the value of row i.
template <bool Forward, class Coef, class Finish>
void solve_pairs(Int m, Int n, zcomplex* b, Int ldb, const Coef& coef, const Finish& finish) {
  const auto tile = [&]<int W>(Int j0) {
    zcomplex* col[W];
    for (int c = 0; c < W; ++c) col[c] = b + (j0 + c) * ldb;
    const Int pairs = m / 2;
    for (Int p = 0; p < pairs; ++p) {
      const Int f = Forward ? 2 * p : m - 1 - 2 * p, s = Forward ? f + 1 : f - 1;
      V af[W], as[W];
      for (int q = 0; q < W; ++q) af[q] = A::load(col[q] + f), as[q] = A::load(col[q] + s);
      // The rows solved before the pair, in ascending order: above it in a forward walk, below
      // it in a backward one.
      const Int k0 = Forward ? 0 : f + 1, k1 = Forward ? f : m;
      for (Int k = k0; k < k1; ++k) {
        const V cf = coef(f, k), cs = coef(s, k);
        for (int q = 0; q < W; ++q) {
          const V x = A::load(col[q] + k);
          af[q] = A::sub(af[q], A::mul(cf, x));
          as[q] = A::sub(as[q], A::mul(cs, x));
        }
      }
      const V coupling = coef(s, f);
      for (int q = 0; q < W; ++q) {
        const V xf = finish(f, af[q]);
        A::store(col[q] + f, xf);
        A::store(col[q] + s, finish(s, A::sub(as[q], A::mul(coupling, xf))));
      }
    }
    if (m % 2 == 1) {
      const Int i = Forward ? m - 1 : 0;
      const Int k0 = Forward ? 0 : 1, k1 = Forward ? m - 1 : m;
      V acc[W];
      for (int q = 0; q < W; ++q) acc[q] = A::load(col[q] + i);
      for (Int k = k0; k < k1; ++k) {
        const V c = coef(i, k);
        for (int q = 0; q < W; ++q) acc[q] = A::sub(acc[q], A::mul(c, A::load(col[q] + k)));
      }
      for (int q = 0; q < W; ++q) A::store(col[q] + i, finish(i, acc[q]));
    }
  };
  const Int groups = n / 4 * 4;
  for (Int j = 0; j < groups; j += 4) tile.template operator()<4>(j);
  for (Int j = groups; j < n; ++j) tile.template operator()<1>(j);
}

}  // namespace detail

/// The N and T kernels: `Forward` walks from row 0 (lower N, upper T); `AlongRows` reads the
/// coefficients of one row of op(T) lda apart (N) instead of down one column of T (T).
template <bool Forward, bool AlongRows>
void left_sse3_nt(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  using detail::A;
  if (m < 1 || n < 1) return;
  const bool unit = diag != Diag::NonUnit;
  A::V inv[64];
  bool tiny[64];  // the reciprocal overflowed: divide by the diagonal instead
  bool divides = false;
  if (!unit)
    for (Int i = 0; i < m; ++i) {
      const zcomplex r = reciprocal(a[i + i * lda].re, a[i + i * lda].im);
      inv[i] = A::make(r);
      tiny[i] = overflowed(r);
      divides = divides || tiny[i];
    }
  const auto coef = [&](Int i, Int k) { return A::load(AlongRows ? a + i + k * lda : a + k + i * lda); };
  const auto finish = [&](Int i, A::V acc) {
    if (unit) return acc;
    if (divides && tiny[i]) return A::make(quotient(A::value(acc), a[i + i * lda].re, a[i + i * lda].im));
    return A::mul(acc, inv[i]);
  };
  detail::solve_pairs<Forward>(m, n, b, ldb, coef, finish);
}

/// The conjugate-transpose kernels: op(T) = T^H, coefficients down one column of T, conjugated;
/// `Forward` for upper T. Each element is divided by conj T(i,i).
template <bool Forward>
void left_sse3_c(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  using detail::A;
  if (m < 1 || n < 1) return;
  const bool unit = diag != Diag::NonUnit;
  const auto coef = [&](Int i, Int k) { return A::conj(A::load(a + k + i * lda)); };
  const auto finish = [&](Int i, A::V acc) {
    if (unit) return acc;
    const zcomplex d = a[i + i * lda];
    return A::make(quotient(A::value(acc), d.re, -d.im));
  };
  if (m % 2 == 0) {
    detail::solve_pairs<Forward>(m, n, b, ldb, coef, finish);
    return;
  }
  for (Int j = 0; j < n; ++j) {
    zcomplex* x = b + j * ldb;
    for (Int s = 0; s < m; ++s) {
      const Int i = Forward ? s : m - 1 - s;
      const Int k0 = Forward ? 0 : i + 1, k1 = Forward ? i : m;
      A::V acc = A::load(x + i);
      for (Int k = k0; k < k1; ++k) acc = A::sub(acc, A::mul(coef(i, k), A::load(x + k)));
      A::store(x + i, finish(i, acc));
    }
  }
}

}  // namespace qel::ztrsm
