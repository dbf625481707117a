// The left-side diagonal-block solve kernels of CPU type 0: op(A)*X = alpha*B on one block, in
// the inner-product form with 2 x 2 register tiles.
//
// A tile subtracts the contributions of the rows already solved from two rows (f, then s) of two
// columns of B, solves the 2 x 2 triangle on the diagonal with reciprocals formed once per tile,
// and stores the four values. The no-transpose cases copy the two rows of A a row pair needs into
// two stack buffers (entry c holds column c), the transposed ones read columns of A in place.
// `Even` drops the code for an odd row or column count: the driver picks it when both are even.
#pragma once

#include <cstdint>

#include "blas/kernels/common/trsm/diagonal.h"
#include "blas/kernels/common/trxm/columns.h"
#include "blas/kernels/common/trxm/lane_sums.h"
#include "core/lanes.h"
#include "core/types.h"

namespace qel::trsm {

enum class LeftCase { UN, LN, UT, LT };

namespace detail {

/// Solves rows f and s (coupling op(A)(s,f)) of the C columns at yb (addresses of B(f,col)) from
/// sums over L solved rows; xf, xs the op(A) rows of f and s over the solved rows, y the matching
/// column starts of B. Rows == 1 solves row f alone.
template <int Rows, int C>
[[gnu::always_inline]] inline void solve_tile(bool unit, Int L, Int lead, Int step, const double* xf,
                                              const double* xs, const double* const (&y)[C],
                                              double* const (&bf)[C], Int s_offset, double diag_f,
                                              double diag_s, double coupling) {
  double s[Rows][C];
  const double* const x2[2] = {xf, xs};
  const double* x[Rows];
  for (int r = 0; r < Rows; ++r) x[r] = x2[r];
  for (int c = 0; c < C; ++c) {
    s[0][c] = *bf[c];
    if constexpr (Rows == 2) s[1][c] = bf[c][s_offset];
  }
  const double* const(&xr)[Rows] = x;
  trxm::tile_sums<Sse2, true, Rows, C>(L, lead, step, xr, y, s);
  const double df = unit ? 1.0 : 1.0 / diag_f;
  double ds = 1.0;
  if constexpr (Rows == 2) ds = unit ? 1.0 : 1.0 / diag_s;
  // A diagonal whose reciprocal overflows divides.
  const bool divide_f = !unit && reciprocal_overflows(diag_f);
  const bool divide_s = Rows == 2 && !unit && reciprocal_overflows(diag_s);
  for (int c = 0; c < C; ++c) {
    const double xfv = unit ? s[0][c] : divide_f ? s[0][c] / diag_f : s[0][c] * df;
    *bf[c] = xfv;
    if constexpr (Rows == 2) {
      const double t = s[1][c] - coupling * xfv;
      bf[c][s_offset] = unit ? t : divide_s ? t / diag_s : t * ds;
    }
  }
}

}  // namespace detail

/// op(A)*X = alpha*B on the m x n block at b; A is the m x m diagonal block at a.
template <LeftCase Case, bool Even>
void left_def(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b, Int ldb) {
  if (n == 0) return;
  if (alpha == 0.0) {
    for (Int j = 0; j < n; ++j) trxm::column_zero(m, b + j * ldb);
    return;
  }
  const bool unit = diag == Diag::Unit;
  if (!(alpha == 1.0))
    for (Int j = 0; j < n; ++j) trxm::column_scale<Sse2>(m, alpha, b + j * ldb);
  if (m <= 0) return;
  const auto A = [&](Int r, Int c) { return a[r + c * lda]; };
  const auto B = [&](Int r, Int c) { return b + r + c * ldb; };
  alignas(16) double buf1[256];
  alignas(16) double buf2[256];

  // A tile of row f (and s = f + ds when Rows is 2) over C columns from col, with L solved terms
  // whose op(A) rows start at xf, xs and whose rows of B start at row0.
  const auto tile = [&]<int Rows, int C>(Int f, Int ds, Int col, Int L, Int row0, const double* xf,
                                         const double* xs, double coupling, Int min_terms, Int step,
                                         bool no_lead) {
    const double* y[C];
    double* bf[C];
    for (int c = 0; c < C; ++c) {
      y[c] = B(row0, col + c);
      bf[c] = B(f, col + c);
    }
    const Int lead = no_lead ? (L < min_terms ? L : 0) : trxm::sum_lead(L, min_terms, xf);
    const double dgf = unit ? 1.0 : A(f, f);
    const double dgs = (Rows == 2 && !unit) ? A(f + ds, f + ds) : 1.0;
    const double* const(&yr)[C] = y;
    double* const(&br)[C] = bf;
    detail::solve_tile<Rows, C>(unit, L, lead, step, xf, xs, yr, br, ds, dgf, dgs, coupling);
  };
  const auto pairs_and_odd_column = [&](Int f, Int ds, Int L, Int row0, const double* xf, const double* xs,
                                        double coupling, bool lln_column) {
    Int j = 0;
    for (; j + 1 < n; j += 2)
      tile.template operator()<2, 2>(f, ds, j, L, row0, xf, xs, coupling, 3, 2, false);
    if constexpr (!Even) {
      if (j < n)
        tile.template operator()<2, 1>(f, ds, j, L, row0, xf, xs, coupling, lln_column ? 8 : 9, 8,
                                       lln_column);
    }
  };
  const auto single_row = [&](Int r, Int L, Int row0, const double* x) {
    Int j = 0;
    for (; j + 1 < n; j += 2) tile.template operator()<1, 2>(r, 0, j, L, row0, x, x, 0.0, 9, 8, false);
    if (j < n) tile.template operator()<1, 1>(r, 0, j, L, row0, x, x, 0.0, 9, 8, false);
  };

  if constexpr (Case == LeftCase::UN) {
    // Rows from the bottom: pair (f - 1, f), solved rows f + 1 .. m - 1; the rows of A copied.
    Int f = m - 1;
    for (; f >= 1; f -= 2) {
      for (Int c = f + 1; c < m; ++c) {
        buf1[c] = A(f - 1, c);
        buf2[c] = A(f, c);
      }
      pairs_and_odd_column(f, -1, m - 1 - f, f + 1, buf2 + f + 1, buf1 + f + 1, A(f - 1, f), false);
    }
    if constexpr (!Even) {
      if (f == 0) {
        for (Int c = 1; c < m; ++c) buf1[c] = A(0, c);
        single_row(0, m - 1, 1, buf1 + 1);
      }
    }
  } else if constexpr (Case == LeftCase::LN) {
    // Rows from the top: pair (f, f + 1), solved rows 0 .. f - 1.
    Int f = 0;
    for (; f + 1 < m; f += 2) {
      // A unit diagonal is never read, not even into the copy.
      for (Int c = 0; c < f; ++c) buf1[c] = A(f, c);
      for (Int c = 0; c <= f; ++c) buf2[c] = A(f + 1, c);
      pairs_and_odd_column(f, 1, f, 0, buf1, buf2, buf2[f], true);
    }
    if constexpr (!Even) {
      if (f == m - 1) {
        for (Int c = 0; c < m - 1; ++c) buf1[c] = A(m - 1, c);
        single_row(m - 1, m - 1, 0, buf1);
      }
    }
  } else {
    // The transposed cases: column pairs outside, the rows of op(A) are columns of A.
    constexpr bool up = Case == LeftCase::UT;
    const auto column_block = [&]<int C>(Int col) {
      const auto rows = [&](Int f, Int ds) {
        const Int row0 = up ? 0 : f + 1, L = up ? f : m - 1 - f;
        const double* xf = a + row0 + f * lda;
        const double* xs = a + row0 + (f + ds) * lda;
        const double coupling = A(f, f + ds);
        if constexpr (C == 2) {
          tile.template operator()<2, 2>(f, ds, col, L, row0, xf, xs, coupling, 3, 2, false);
        } else {
          tile.template operator()<2, 1>(f, ds, col, L, row0, xf, xs, coupling, 9, 8, false);
        }
      };
      const auto odd_row = [&](Int r) {
        const Int row0 = up ? 0 : 1, L = m - 1;
        tile.template operator()<1, C>(r, 0, col, L, row0, a + row0 + r * lda, nullptr, 0.0, 9, 8, false);
      };
      if constexpr (up) {
        Int f = 0;
        for (; f + 1 < m; f += 2) rows(f, 1);
        if constexpr (!Even) {
          if (f == m - 1) odd_row(m - 1);
        }
      } else {
        Int f = m - 1;
        for (; f >= 1; f -= 2) rows(f, -1);
        if constexpr (!Even) {
          if (f == 0) odd_row(0);
        }
      }
    };
    Int j = 0;
    for (; j + 1 < n; j += 2) column_block.template operator()<2>(j);
    if constexpr (!Even) {
      if (j < n) column_block.template operator()<1>(j);
    }
  }
}

}  // namespace qel::trsm
