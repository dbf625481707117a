// dtpsv: solves op(A)*x = b in place with A a packed triangle.
//
// Columns go in groups of four from the long end of the triangle; the n mod 4 shortest columns are
// solved alone (last without transposition, first with it). Without transposition a group solves its
// 4 x 4 diagonal block, then subtracts its four columns from every unsolved row; transposed, a group
// first forms four dot products with the rows already solved, then solves its block. The orders of
// subtraction differ between the unit-stride and the general path, as the comments say.
#pragma once

#include <emmintrin.h>

#include "blas/kernels/common/level2/lanes2.h"
#include "blas/kernels/common/level2/packed.h"
#include "blas/kernels/common/level2/tri_update.h"

namespace qel::l2 {

template <class L>
void tpsv(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  if (n <= 0) return;
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans, unit_diag = diag == Diag::Unit;
  const bool unit = incx == 1;
  double* xs = x + vstart(n, incx);
  auto P = [&](Int i, Int j) -> const double* { return ap + packed_index(upper, n, i, j); };
  auto A = [&](Int i, Int j) -> double { return *P(i, j); };
  auto X = [&](Int i) -> double& { return xs[i * incx]; };
  auto div = [&](Int j, double v) { return unit_diag ? v : v / A(j, j); };
  const Int r = n % 4, q = n / 4;

  if (notrans) {
    // Subtracts the group's columns g[0..3] (final values y) from rows [i0, i1): unit stride in the
    // order g1, g2, g3, g4 (a peeled row g4, g3, g2, g1), the general path g1, g4, g3, g2.
    auto update = [&](Int i0, Int i1, const Int(&g)[4], const double(&y)[4]) {
      if (!unit) {
        for (Int i = i0; i < i1; ++i)
          X(i) = (((X(i) - A(i, g[0]) * y[0]) - A(i, g[3]) * y[3]) - A(i, g[2]) * y[2]) - A(i, g[1]) * y[1];
        return;
      }
      auto row = [&](Int i) {
        xs[i] = (((xs[i] - A(i, g[0]) * y[0]) - A(i, g[1]) * y[1]) - A(i, g[2]) * y[2]) - A(i, g[3]) * y[3];
      };
      const RangePlan pl = plan_range(i1 - i0, xs + i0);
      if (!pl.vector) {
        for (Int i = i0; i < i1; ++i) row(i);
        return;
      }
      if (pl.peel)
        xs[i0] =
            (((xs[i0] - A(i0, g[3]) * y[3]) - A(i0, g[2]) * y[2]) - A(i0, g[1]) * y[1]) - A(i0, g[0]) * y[0];
      const Int f = i0 + pl.peel;
      const double *c0 = P(f, g[0]), *c1 = P(f, g[1]), *c2 = P(f, g[2]), *c3 = P(f, g[3]);
      const __m128d yv[4] = {broadcast<L>(y[0]), broadcast<L>(y[1]), broadcast<L>(y[2]), broadcast<L>(y[3])};
      update4_passes<true>(c0, c1, c2, c3, xs + f, pl.passes, aligned_mask(c0, c1, c2, c3), yv);
      for (Int i = i0 + pl.rest; i < i1; ++i) row(i);
    };
    auto remainder = [&](Int j, Int i0, Int i1) {
      const double t = div(j, X(j));
      X(j) = t;
      for (Int i = i0; i < i1; ++i) X(i) = X(i) - A(i, j) * t;
    };
    if (!upper) {
      for (Int c = 0; c < 4 * q; c += 4) {
        const Int g[4] = {c, c + 1, c + 2, c + 3};
        X(c) = div(c, X(c));
        X(c + 1) = div(c + 1, X(c + 1) - A(c + 1, c) * X(c));
        X(c + 2) = div(c + 2, (X(c + 2) - A(c + 2, c) * X(c)) - A(c + 2, c + 1) * X(c + 1));
        X(c + 3) = div(c + 3, ((X(c + 3) - A(c + 3, c) * X(c)) - A(c + 3, c + 1) * X(c + 1)) -
                                  A(c + 3, c + 2) * X(c + 2));
        const double y[4] = {X(c), X(c + 1), X(c + 2), X(c + 3)};
        update(c + 4, n, g, y);
      }
      for (Int j = 4 * q; j < n; ++j) remainder(j, j + 1, n);
    } else {
      for (Int c = n - 4; c >= r; c -= 4) {
        const Int g[4] = {c, c + 1, c + 2, c + 3};
        X(c + 3) = div(c + 3, X(c + 3));
        X(c + 2) = div(c + 2, X(c + 2) - A(c + 2, c + 3) * X(c + 3));
        X(c + 1) = div(c + 1, (X(c + 1) - A(c + 1, c + 3) * X(c + 3)) - A(c + 1, c + 2) * X(c + 2));
        X(c) = div(c, ((X(c) - A(c, c + 3) * X(c + 3)) - A(c, c + 2) * X(c + 2)) - A(c, c + 1) * X(c + 1));
        const double y[4] = {X(c), X(c + 1), X(c + 2), X(c + 3)};
        update(0, c, g, y);
      }
      for (Int j = r - 1; j >= 0; --j) remainder(j, 0, j);
    }
    return;
  }

  // Transposed: s_g = x_g minus the products of the rows [i0, i1) already solved. Unit stride: the
  // shared two-lane order (g4 split); general path: upper ascending, lower descending.
  auto dots = [&](Int i0, Int i1, const Int(&g)[4], double(&s)[4]) {
    for (int k = 0; k < 4; ++k) s[k] = X(g[k]);
    auto row = [&](Int i) {
      const double xi = X(i);
      for (int k = 0; k < 4; ++k) s[k] = s[k] - A(i, g[k]) * xi;
    };
    if (!unit) {
      if (upper) {
        for (Int i = i0; i < i1; ++i) row(i);
      } else {
        for (Int i = i1 - 1; i >= i0; --i) row(i);
      }
      return;
    }
    const RangePlan pl = plan_range(i1 - i0, xs + i0);
    if (!pl.vector) {
      for (Int i = i0; i < i1; ++i) row(i);
      return;
    }
    if (pl.peel) row(i0);
    const Int f = i0 + pl.peel;
    const double *c0 = P(f, g[0]), *c1 = P(f, g[1]), *c2 = P(f, g[2]), *c3 = P(f, g[3]);
    sums4_passes<L, true, true>(c0, c1, c2, c3, xs + f, pl.passes, aligned_mask(c0, c1, c2, c3), s);
    for (Int i = i0 + pl.rest; i < i1; ++i) row(i);
  };
  if (upper) {
    for (Int j = 0; j < r; ++j) {
      double s = X(j);
      for (Int i = 0; i < j; ++i) s = s - A(i, j) * X(i);
      X(j) = div(j, s);
    }
    for (Int c = r; c < n; c += 4) {
      const Int g[4] = {c, c + 1, c + 2, c + 3};
      double s[4];
      dots(0, c, g, s);
      X(c) = div(c, s[0]);
      X(c + 1) = div(c + 1, s[1] - A(c, c + 1) * X(c));
      X(c + 2) = div(c + 2, (s[2] - A(c, c + 2) * X(c)) - A(c + 1, c + 2) * X(c + 1));
      X(c + 3) =
          div(c + 3, ((s[3] - A(c, c + 3) * X(c)) - A(c + 1, c + 3) * X(c + 1)) - A(c + 2, c + 3) * X(c + 2));
    }
  } else {
    for (Int j = n - 1; j >= 4 * q; --j) {
      double s = X(j);
      if (unit) {
        for (Int i = j + 1; i < n; ++i) s = s - A(i, j) * X(i);
      } else {
        for (Int i = n - 1; i > j; --i) s = s - A(i, j) * X(i);
      }
      X(j) = div(j, s);
    }
    for (Int c = 4 * q - 4; c >= 0; c -= 4) {
      const Int g[4] = {c, c + 1, c + 2, c + 3};
      double s[4];
      dots(c + 4, n, g, s);
      X(c + 3) = div(c + 3, s[3]);
      X(c + 2) = div(c + 2, s[2] - A(c + 3, c + 2) * X(c + 3));
      X(c + 1) = div(c + 1, (s[1] - A(c + 3, c + 1) * X(c + 3)) - A(c + 2, c + 1) * X(c + 2));
      X(c) = div(c, ((s[0] - A(c + 3, c) * X(c + 3)) - A(c + 2, c) * X(c + 2)) - A(c + 1, c) * X(c + 1));
    }
  }
}

}  // namespace qel::l2
