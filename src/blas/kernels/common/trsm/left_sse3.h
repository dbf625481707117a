// The left-side solve kernels of CPU type 1, which divide by the diagonal (no reciprocal); the
// case drivers over 64-row blocks and their steps of 16 or 32 rows are `left_steps` (sweep.h).
//
// The no-transpose kernels update columns (each solved value broadcast and subtracted from the
// rows still to solve); every element receives the operations of the unblocked column algorithm
// in the same order, so their results do not depend on how rows and columns are grouped. The
// transposed kernels form dot products whose split into partial sums follows the start address
// of the sum's first element of B, and so decides the last bits.
#pragma once

#include <emmintrin.h>

#include <algorithm>

#include "blas/kernels/common/trsm/sweep.h"
#include "blas/kernels/common/trxm/lane_sums.h"
#include "core/types.h"

namespace qel::trsm {

namespace detail {

/// Solves NC columns from col as a column update, row by row in the case's order. Pairing rows,
/// as the register blocks do, changes no operation on any element, so rows go one at a time.
template <class Lanes, int NC, bool Upper>
void column_update(bool unit, Int m, const double* a, Int lda, double* b, Int ldb, Int col) {
  const auto A = [&](Int r, Int c) { return a[r + c * lda]; };
  double* bc[NC];
  for (int c = 0; c < NC; ++c) bc[c] = b + (col + c) * ldb;
  // Subtracts v(c)*A(r, k) from rows [lo, hi) of every column.
  const auto update = [&](Int lo, Int hi, Int k, const double(&v)[NC]) {
    const double* ak = a + k * lda;
    Int r = lo;
    __m128d vv[NC];
    for (int c = 0; c < NC; ++c) vv[c] = Lanes::splat(&v[c]);
    for (; r + 2 <= hi; r += 2) {
      const __m128d av = _mm_loadu_pd(ak + r);
      for (int c = 0; c < NC; ++c)
        _mm_storeu_pd(bc[c] + r, _mm_sub_pd(_mm_loadu_pd(bc[c] + r), _mm_mul_pd(vv[c], av)));
    }
    for (; r < hi; ++r)
      for (int c = 0; c < NC; ++c) bc[c][r] = bc[c][r] - v[c] * ak[r];
  };
  // Divides row k (non-unit), then subtracts its multiples from rows [lo, hi).
  const auto solve_row = [&](Int k, Int lo, Int hi) {
    double v[NC];
    for (int c = 0; c < NC; ++c) {
      if (!unit) bc[c][k] = bc[c][k] / A(k, k);
      v[c] = bc[c][k];
    }
    update(lo, hi, k, v);
  };
  if constexpr (Upper) {
    for (Int k = m - 1; k >= 0; --k) solve_row(k, 0, k);
  } else {
    for (Int k = 0; k < m; ++k) solve_row(k, k + 1, m);
  }
}

}  // namespace detail

/// The column-update kernels (A*X = B, A upper from the bottom or lower from the top).
template <class Lanes, bool Upper>
void left_sse3_update(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  if (m <= 0 || n == 0) return;
  const bool unit = diag == Diag::Unit;
  Int j = 0;
  if (m % 2 == 0)
    for (; j + 4 <= n; j += 4) detail::column_update<Lanes, 4, Upper>(unit, m, a, lda, b, ldb, j);
  for (; j < n; ++j) detail::column_update<Lanes, 1, Upper>(unit, m, a, lda, b, ldb, j);
}

/// The dot-product kernels (A'*X = B, A upper from the top or lower from the bottom).
template <class Lanes, bool Upper>
void left_sse3_dot(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  if (m <= 0 || n == 0) return;
  const bool unit = diag == Diag::Unit;
  const auto A = [&](Int r, Int c) { return a[r + c * lda]; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  // Solved rows before row f: [0, f) upper, (f, m) lower.
  const auto first = [&](Int f) { return Upper ? Int{0} : f + 1; };
  const auto terms = [&](Int f) { return Upper ? f : m - 1 - f; };
  const auto xcol = [&](Int f, Int r) { return a + first(f) + r * lda; };

  if (m % 2 == 0) {
    const Int ds = Upper ? 1 : -1;
    const auto pair = [&]<int C>(Int j0) {
      const Int f0 = Upper ? 0 : m - 1;
      for (Int f = f0; Upper ? f + 1 < m : f >= 1; f += 2 * ds) {
        const Int s = f + ds, L = terms(f), row0 = first(f);
        double sums[2][C];
        const double* y[C];
        for (int c = 0; c < C; ++c) {
          y[c] = B(row0, j0 + c);
          sums[0][c] = *B(f, j0 + c);
          sums[1][c] = *B(s, j0 + c);
        }
        const Int lead = trxm::sum_lead(L, C == 4 ? 3 : 9, B(row0, j0));
        if constexpr (C == 4) {
          const double* const x[2] = {xcol(f, f), xcol(f, s)};
          const double* const(&yr)[C] = y;
          trxm::tile_sums<Lanes, true, 2, C>(L, lead, 2, x, yr, sums);
        } else {
          const double* const x[1] = {xcol(f, f)};
          const double* const y1[1] = {y[0]};
          double first_row[1][1] = {{sums[0][0]}};
          trxm::tile_sums<Lanes, true, 1, 1>(L, lead, 8, x, y1, first_row);
          sums[0][0] = first_row[0][0];
          sums[1][0] = trxm::split_sum<Lanes, true>(L, lead, xcol(f, s), y[0], sums[1][0]);
        }
        for (int c = 0; c < C; ++c) {
          double v = sums[0][c];
          if (!unit) v = v / A(f, f);
          *B(f, j0 + c) = v;
          double u = sums[1][c] - v * A(f, s);
          if (!unit) u = u / A(s, s);
          *B(s, j0 + c) = u;
        }
      }
    };
    Int j = 0;
    for (; j + 4 <= n; j += 4) pair.template operator()<4>(j);
    for (; j < n; ++j) pair.template operator()<1>(j);
  } else {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        const Int f = Upper ? i : m - 1 - i, L = terms(f), row0 = first(f);
        const Int lead = trxm::sum_lead(L, 9, B(row0, j));
        double v = trxm::split_sum<Lanes, true>(L, lead, xcol(f, f), B(row0, j), *B(f, j));
        if (!unit) v = v / A(f, f);
        *B(f, j) = v;
      }
  }
}

}  // namespace qel::trsm
