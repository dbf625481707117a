// dtpmv: x := op(A)*x in place with A a packed triangle.
//
// Columns go in groups of four (transposed from the long end of the triangle, otherwise from the
// short end); the n mod 4 remaining columns come last. A transposed group sums its block part and
// its outer rows into four sums and stores them after every read; a non-transposed group copies its
// four elements of x first, then adds its columns to the outer rows and forms its block rows. The
// orders of addition differ between the unit-stride and the general path, as the comments say.
#pragma once

#include <emmintrin.h>

#include "blas/kernels/common/level2/lanes2.h"
#include "blas/kernels/common/level2/packed.h"
#include "blas/kernels/common/level2/tri_update.h"

namespace qel::l2 {

template <class L>
void tpmv(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  if (n <= 0) return;
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans, unit_diag = diag == Diag::Unit;
  const bool unit = incx == 1;
  double* xs = x + vstart(n, incx);
  auto P = [&](Int i, Int j) -> const double* { return ap + packed_index(upper, n, i, j); };
  auto A = [&](Int i, Int j) -> double { return *P(i, j); };
  auto X = [&](Int i) -> double& { return xs[i * incx]; };
  auto d = [&](Int j, double v) { return unit_diag ? v : A(j, j) * v; };
  const Int r = n % 4, q = n / 4;

  if (!notrans) {
    // The outer rows [i0, i1) added to the four sums. Unit stride: the shared two-lane order, the range
    // decided by `deciding` (the first outer element of column g1 for a lower, x for an upper triangle).
    auto outer = [&](Int i0, Int i1, const Int(&g)[4], double(&s)[4]) {
      auto row = [&](Int i) {
        const double xi = X(i);
        for (int k = 0; k < 4; ++k) s[k] = s[k] + A(i, g[k]) * xi;
      };
      if (!unit || i1 <= i0) {
        for (Int i = i0; i < i1; ++i) row(i);
        return;
      }
      const RangePlan pl = plan_range(i1 - i0, upper ? static_cast<const void*>(xs + i0) : P(i0, g[0]));
      if (!pl.vector) {
        for (Int i = i0; i < i1; ++i) row(i);
        return;
      }
      if (pl.peel) row(i0);
      const Int f = i0 + pl.peel;
      const double *c0 = P(f, g[0]), *c1 = P(f, g[1]), *c2 = P(f, g[2]), *c3 = P(f, g[3]);
      const unsigned mask = aligned_mask(c0, c1, c2, c3);
      if (aligned16(xs + f)) {
        sums4_passes<L, false, true>(c0, c1, c2, c3, xs + f, pl.passes, mask, s);
      } else {
        sums4_passes<L, false, false>(c0, c1, c2, c3, xs + f, pl.passes, mask, s);
      }
      for (Int i = i0 + pl.rest; i < i1; ++i) row(i);
    };
    if (!upper) {
      for (Int c = 0; c < 4 * q; c += 4) {
        const Int g[4] = {c, c + 1, c + 2, c + 3};
        double s[4] = {
            ((d(c, X(c)) + A(c + 1, c) * X(c + 1)) + A(c + 2, c) * X(c + 2)) + A(c + 3, c) * X(c + 3),
            (d(c + 1, X(c + 1)) + A(c + 2, c + 1) * X(c + 2)) + A(c + 3, c + 1) * X(c + 3),
            d(c + 2, X(c + 2)) + A(c + 3, c + 2) * X(c + 3), d(c + 3, X(c + 3))};
        outer(c + 4, n, g, s);
        for (int k = 0; k < 4; ++k) X(g[k]) = s[k];
      }
      for (Int j = 4 * q; j < n; ++j) {
        double s = d(j, X(j));
        for (Int i = j + 1; i < n; ++i) s = s + A(i, j) * X(i);
        X(j) = s;
      }
    } else {
      for (Int c = n - 4; c >= r; c -= 4) {
        const Int g[4] = {c, c + 1, c + 2, c + 3};
        double s[4];
        if (unit_diag) {
          s[0] = X(c);
          s[1] = X(c + 1) + A(c, c + 1) * X(c);
          s[2] = (X(c + 2) + A(c, c + 2) * X(c)) + A(c + 1, c + 2) * X(c + 1);
          s[3] = ((X(c + 3) + A(c, c + 3) * X(c)) + A(c + 1, c + 3) * X(c + 1)) + A(c + 2, c + 3) * X(c + 2);
        } else {
          s[0] = A(c, c) * X(c);
          s[1] = A(c, c + 1) * X(c) + A(c + 1, c + 1) * X(c + 1);
          s[2] = (A(c, c + 2) * X(c) + A(c + 1, c + 2) * X(c + 1)) + A(c + 2, c + 2) * X(c + 2);
          s[3] = ((A(c, c + 3) * X(c) + A(c + 1, c + 3) * X(c + 1)) + A(c + 2, c + 3) * X(c + 2)) +
                 A(c + 3, c + 3) * X(c + 3);
        }
        outer(0, c, g, s);
        for (int k = 0; k < 4; ++k) X(g[k]) = s[k];
      }
      for (Int j = r - 1; j >= 0; --j) {
        double s = d(j, X(j));
        for (Int i = 0; i < j; ++i) s = s + A(i, j) * X(i);
        X(j) = s;
      }
    }
    return;
  }

  // Not transposed. The outer rows [i0, i1) receive the group's columns g[0..3] with the copies y:
  // unit stride x_i + g1 + g2 + g3 + g4 (a peeled row of a lower group g4, g3, g2, g1), the range
  // decided by x at its first row; the general path (g1 + g2 + g3 + g4) + x_i.
  auto outer = [&](Int i0, Int i1, const Int(&g)[4], const double(&y)[4]) {
    if (!unit) {
      for (Int i = i0; i < i1; ++i) {
        const double t = ((A(i, g[0]) * y[0] + A(i, g[1]) * y[1]) + A(i, g[2]) * y[2]) + A(i, g[3]) * y[3];
        X(i) = t + X(i);
      }
      return;
    }
    auto row = [&](Int i) {
      xs[i] = (((xs[i] + A(i, g[0]) * y[0]) + A(i, g[1]) * y[1]) + A(i, g[2]) * y[2]) + A(i, g[3]) * y[3];
    };
    const RangePlan pl = plan_range(i1 - i0, xs + i0);
    if (!pl.vector) {
      for (Int i = i0; i < i1; ++i) row(i);
      return;
    }
    if (pl.peel) {
      if (upper) {
        row(i0);
      } else {
        xs[i0] =
            (((xs[i0] + A(i0, g[3]) * y[3]) + A(i0, g[2]) * y[2]) + A(i0, g[1]) * y[1]) + A(i0, g[0]) * y[0];
      }
    }
    const Int f = i0 + pl.peel;
    const double *c0 = P(f, g[0]), *c1 = P(f, g[1]), *c2 = P(f, g[2]), *c3 = P(f, g[3]);
    const __m128d yv[4] = {broadcast<L>(y[0]), broadcast<L>(y[1]), broadcast<L>(y[2]), broadcast<L>(y[3])};
    update4_passes<false>(c0, c1, c2, c3, xs + f, pl.passes, aligned_mask(c0, c1, c2, c3), yv);
    for (Int i = i0 + pl.rest; i < i1; ++i) row(i);
  };
  // A remainder column adds A(i, j)*x_j to its rows [i0, i1).
  auto column = [&](Int j, Int i0, Int i1, double y) {
    if (!unit) {
      for (Int i = i0; i < i1; ++i) X(i) = X(i) + A(i, j) * y;
      return;
    }
    auto row = [&](Int i) { xs[i] = xs[i] + A(i, j) * y; };
    const RangePlan pl = plan_range(i1 - i0, xs + i0);
    if (!pl.vector) {
      for (Int i = i0; i < i1; ++i) row(i);
      return;
    }
    if (pl.peel) row(i0);
    const Int f = i0 + pl.peel;
    update1_passes<false>(P(f, j), xs + f, pl.passes, aligned16(P(f, j)), broadcast<L>(y));
    for (Int i = i0 + pl.rest; i < i1; ++i) row(i);
  };
  if (upper) {
    for (Int c = 0; c < 4 * q; c += 4) {
      const Int g[4] = {c, c + 1, c + 2, c + 3};
      const double y[4] = {X(c), X(c + 1), X(c + 2), X(c + 3)};
      outer(0, c, g, y);
      X(c) = ((d(c, y[0]) + A(c, c + 1) * y[1]) + A(c, c + 2) * y[2]) + A(c, c + 3) * y[3];
      X(c + 1) = (d(c + 1, y[1]) + A(c + 1, c + 2) * y[2]) + A(c + 1, c + 3) * y[3];
      X(c + 2) = d(c + 2, y[2]) + A(c + 2, c + 3) * y[3];
      X(c + 3) = d(c + 3, y[3]);
    }
    for (Int j = 4 * q; j < n; ++j) {
      const double y = X(j);
      column(j, 0, j, y);
      if (!unit_diag) X(j) = X(j) * A(j, j);
    }
  } else {
    for (Int c = n - 4; c >= r; c -= 4) {
      const Int g[4] = {c, c + 1, c + 2, c + 3};
      const double y[4] = {X(c), X(c + 1), X(c + 2), X(c + 3)};
      if (unit_diag) {
        X(c + 3) = ((y[3] + A(c + 3, c) * y[0]) + A(c + 3, c + 1) * y[1]) + A(c + 3, c + 2) * y[2];
        X(c + 2) = (y[2] + A(c + 2, c) * y[0]) + A(c + 2, c + 1) * y[1];
        X(c + 1) = y[1] + A(c + 1, c) * y[0];
        X(c) = y[0];
      } else {
        X(c + 3) =
            ((A(c + 3, c) * y[0] + A(c + 3, c + 1) * y[1]) + A(c + 3, c + 2) * y[2]) + A(c + 3, c + 3) * y[3];
        X(c + 2) = (A(c + 2, c) * y[0] + A(c + 2, c + 1) * y[1]) + A(c + 2, c + 2) * y[2];
        X(c + 1) = A(c + 1, c) * y[0] + A(c + 1, c + 1) * y[1];
        X(c) = A(c, c) * y[0];
      }
      outer(c + 4, n, g, y);
    }
    for (Int j = r - 1; j >= 0; --j) {
      const double y = X(j);
      if (!unit_diag) X(j) = A(j, j) * y;
      column(j, j + 1, n, y);
    }
  }
}

}  // namespace qel::l2
