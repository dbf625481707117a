// The left-side diagonal-block multiply kernels of CPU types 0 and 1: B := alpha*op(A)*B on one
// block, in 2 x 2 register tiles of row pairs by column pairs.
//
// The new rows of a pair depend on the old rows on one side of it, so pairs are overwritten
// walking away from those rows: from the top when they lie below (L U N, L L T), from the bottom
// when they lie above (L L N, L U T). The no-transpose cases copy the two rows of A a pair needs
// into two stack arrays; the transposed ones read two columns of A in place. A tile starts from
// the products with the 2 x 2 diagonal square and adds the other terms in two lanes. `Even` drops
// the code for an odd row or column count.
#pragma once

#include "blas/kernels/common/trxm/columns.h"
#include "blas/kernels/common/trxm/lane_sums.h"
#include "core/types.h"

namespace qel::trmm {

enum class LeftCase { UN, LN, UT, LT };

template <class Lanes, LeftCase Case, bool Even>
void left_kernel(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b, Int ldb) {
  if (n == 0) return;
  if (alpha == 0.0) {
    for (Int j = 0; j < n; ++j) trxm::column_zero(m, b + j * ldb);
    return;
  }
  if (!(alpha == 1.0))
    for (Int j = 0; j < n; ++j) trxm::column_scale<Lanes>(m, alpha, b + j * ldb);
  if (m <= 0) return;
  const bool unit = diag == Diag::Unit;
  const auto A = [&](Int r, Int c) { return a[r + c * lda]; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  // Pairs overwritten from the top: the terms lie below the pair.
  constexpr bool ascending = Case == LeftCase::UN || Case == LeftCase::LT;
  constexpr bool copies = Case == LeftCase::UN || Case == LeftCase::LN;
  alignas(16) double row_top[128];
  alignas(16) double row_bot[128];

  const auto pair = [&](Int top) {
    const Int bot = top + 1;
    const Int row0 = ascending ? top + 2 : 0;
    const Int L = ascending ? m - top - 2 : top;
    const double* xt;
    const double* xb;
    if constexpr (copies) {
      for (Int k = row0; k < row0 + L; ++k) {
        row_top[k] = A(top, k);
        row_bot[k] = A(bot, k);
      }
      xt = row_top + row0;
      xb = row_bot + row0;
    } else {
      xt = a + row0 + top * lda;
      xb = a + row0 + bot * lda;
    }
    // The element of the 2 x 2 square off the diagonal: A(top,bot) upper, A(bot,top) lower.
    const double coupling = (Case == LeftCase::UN || Case == LeftCase::UT) ? A(top, bot) : A(bot, top);
    const auto starts = [&](Int j, double& t, double& u) {
      const double bt = *B(top, j), bb = *B(bot, j);
      if constexpr (ascending) {
        t = (unit ? bt : A(top, top) * bt) + coupling * bb;
        u = unit ? bb : A(bot, bot) * bb;
      } else {
        t = unit ? bt : A(top, top) * bt;
        u = (unit ? bb : A(bot, bot) * bb) + coupling * bt;
      }
    };
    const auto lead = [&](Int j, Int min_terms) {
      if constexpr (Case == LeftCase::LN) {
        return L < min_terms - (min_terms == 9 ? 1 : 0) ? L : Int{0};
      } else {
        return trxm::sum_lead(L, min_terms, B(row0, j));
      }
    };
    Int j = 0;
    for (; j + 1 < n; j += 2) {
      double s[2][2];
      starts(j, s[0][0], s[1][0]);
      starts(j + 1, s[0][1], s[1][1]);
      const double* const x[2] = {xt, xb};
      const double* const y[2] = {B(row0, j), B(row0, j + 1)};
      trxm::tile_sums<Lanes, false, 2, 2>(L, lead(j, 3), 2, x, y, s);
      *B(top, j) = s[0][0];
      *B(bot, j) = s[1][0];
      *B(top, j + 1) = s[0][1];
      *B(bot, j + 1) = s[1][1];
    }
    if constexpr (!Even) {
      if (j < n) {
        double s[1][1], u;
        starts(j, s[0][0], u);
        const Int ld = lead(j, 9);
        const double* const x[1] = {xt};
        const double* const y[1] = {B(row0, j)};
        trxm::tile_sums<Lanes, false, 1, 1>(L, ld, 8, x, y, s);
        u = trxm::split_sum<Lanes, false>(L, ld, xb, B(row0, j), u);
        *B(top, j) = s[0][0];
        *B(bot, j) = u;
      }
    }
  };

  Int odd_row = -1;
  if constexpr (ascending) {
    Int top = 0;
    for (; top + 1 < m; top += 2) pair(top);
    if (top == m - 1) odd_row = m - 1;
  } else {
    Int bot = m - 1;
    for (; bot >= 1; bot -= 2) pair(bot - 1);
    if (bot == 0) odd_row = 0;
  }
  if constexpr (!Even) {
    if (odd_row >= 0 && !unit) {
      const double d = A(odd_row, odd_row);
      for (Int j = 0; j < n; ++j) *B(odd_row, j) = *B(odd_row, j) * d;
    }
  }
}

}  // namespace qel::trmm
