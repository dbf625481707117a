// dsymv: y := alpha*A*x + beta*y with one triangle of the symmetric A stored.
//
// Columns go four at a time: one sweep over the rows outside the group's 4 x 4 diagonal block updates
// those rows of y with the four scaled x values and gathers the four column sums; then the block and
// the sums are added into the group's own y. The order of every addition is fixed per triangle and
// per stride case. With unit strides the sweeps run eight rows per pass in two lanes once they hold
// at least 9 rows and their first y is on the 8-byte grid; each sum is then (s, 0) in two lanes, the
// fourth column's (and a single column's) sum split over two accumulators, pairs 0 and 2 of a pass
// into the first, 1 and 3 into the second.
// The passes of four columns fetch every cache line of those columns `kAhead` elements ahead: out of
// cache, the hardware alone left well over half of the memory rate unused. Near the end of a sweep
// the fetches run on into the next group's columns rather than past the stored triangle: a fifth
// more of the memory rate out of cache. No result depends on a prefetch.
#pragma once

#include <emmintrin.h>

#include <algorithm>

#include "blas/kernels/common/level2/gemv_driver.h"
#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// The passes of a four-column sweep from its first paired row: y in aligned pairs, x and the columns
/// in aligned pairs when XA and CA say so (CA: all four columns), in halves otherwise.
template <class L, int O0, int O1, int O2, int O3, bool XA, bool CA>
inline void symv_passes4(Int passes, Int len, const double* const (&c)[4], const double* const (&next)[4],
                         const double* x, double* y, const double (&t)[4], double (&s)[4]) {
  const __m128d tv[4] = {broadcast<L>(t[0]), broadcast<L>(t[1]), broadcast<L>(t[2]), broadcast<L>(t[3])};
  __m128d acc[4] = {_mm_set_sd(s[0]), _mm_set_sd(s[1]), _mm_set_sd(s[2]), _mm_set_sd(s[3])};
  __m128d acc3b = _mm_setzero_pd();
  auto pair = [&](Int i, __m128d & last) __attribute__((always_inline)) {
    const __m128d xv = load2<XA>(x + i);
    const __m128d cp[4] = {load2<CA>(c[0] + i), load2<CA>(c[1] + i), load2<CA>(c[2] + i),
                           load2<CA>(c[3] + i)};
    __m128d yv = _mm_load_pd(y + i);
    yv = _mm_add_pd(yv, _mm_mul_pd(cp[O0], tv[O0]));
    yv = _mm_add_pd(yv, _mm_mul_pd(cp[O1], tv[O1]));
    yv = _mm_add_pd(yv, _mm_mul_pd(cp[O2], tv[O2]));
    yv = _mm_add_pd(yv, _mm_mul_pd(cp[O3], tv[O3]));
    _mm_store_pd(y + i, yv);
    acc[0] = _mm_add_pd(acc[0], _mm_mul_pd(cp[0], xv));
    acc[1] = _mm_add_pd(acc[1], _mm_mul_pd(cp[1], xv));
    acc[2] = _mm_add_pd(acc[2], _mm_mul_pd(cp[2], xv));
    last = _mm_add_pd(last, _mm_mul_pd(cp[3], xv));
  };
  // Each pass reads one cache line's worth of every column and fetches the line `kAhead` elements on
  // (f[j] + i). Once that line would lie past the column's `len` rows, where the other triangle is,
  // the passes fetch the same distance into the columns of the next group instead, whose sweep comes
  // next: its first lines arrive early and no line of the other triangle is fetched.
  auto pass = [&](Int i, const double* const(&f)[4]) __attribute__((always_inline)) {
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) prefetch_line(f[j] + i);
    pair(i, acc[3]);
    pair(i + 2, acc3b);
    pair(i + 4, acc[3]);
    pair(i + 6, acc3b);
  };
  const Int inside = len <= kAhead ? 0 : std::min(passes, (len - kAhead + 7) / 8);
  const double* const here[4] = {c[0] + kAhead, c[1] + kAhead, c[2] + kAhead, c[3] + kAhead};
  const Int over = kAhead - len;
  const double* const there[4] = {next[0] + over, next[1] + over, next[2] + over, next[3] + over};
  Int p = 0;
  for (; p < inside; ++p) pass(8 * p, here);
  for (; p < passes; ++p) pass(8 * p, there);
  acc[3] = _mm_add_pd(acc[3], acc3b);
  for (int k = 0; k < 4; ++k) s[k] = lane_sum<L>(acc[k]);
}

/// Rows [0, m) of a sweep over four columns (pointers at the sweep's first row), updating y in the
/// column order O0, O1, O2, O3 and adding the rows into the sums s[0..3]. Unit strides. `next` points
/// at the first rows of the columns that the following sweep reads (only fetched, never read).
template <class L, int O0, int O1, int O2, int O3>
inline void symv_sweep4_unit(Int m, const double* const (&c)[4], const double* const (&next)[4],
                             const double* x, double* y, const double (&t)[4], double (&s)[4]) {
  auto row = [&](Int i) {
    double v = y[i];
    v = v + c[O0][i] * t[O0];
    v = v + c[O1][i] * t[O1];
    v = v + c[O2][i] * t[O2];
    v = v + c[O3][i] * t[O3];
    y[i] = v;
    const double xi = x[i];
    s[0] = s[0] + c[0][i] * xi;
    s[1] = s[1] + c[1][i] * xi;
    s[2] = s[2] + c[2][i] * xi;
    s[3] = s[3] + c[3][i] * xi;
  };
  const RangePlan pl = plan_range(m, y);
  if (!pl.vector) {
    for (Int i = 0; i < m; ++i) row(i);
    return;
  }
  if (pl.peel) row(0);
  const Int r = pl.peel;
  const double* const cr[4] = {c[0] + r, c[1] + r, c[2] + r, c[3] + r};
  const bool xa = aligned16(x + r), ca = aligned_mask(cr[0], cr[1], cr[2], cr[3]) == 15;
  if (xa && ca) {
    symv_passes4<L, O0, O1, O2, O3, true, true>(pl.passes, m - r, cr, next, x + r, y + r, t, s);
  } else if (xa) {
    symv_passes4<L, O0, O1, O2, O3, true, false>(pl.passes, m - r, cr, next, x + r, y + r, t, s);
  } else if (ca) {
    symv_passes4<L, O0, O1, O2, O3, false, true>(pl.passes, m - r, cr, next, x + r, y + r, t, s);
  } else {
    symv_passes4<L, O0, O1, O2, O3, false, false>(pl.passes, m - r, cr, next, x + r, y + r, t, s);
  }
  for (Int i = pl.rest; i < m; ++i) row(i);
}

/// Rows [0, m) of a sweep over one column: y_i += c_i*t and the split sum s += c_i*x_i. Unit strides.
template <class L>
inline void symv_sweep1_unit(Int m, const double* c, const double* x, double* y, double t, double& s) {
  auto row = [&](Int i) {
    y[i] = y[i] + c[i] * t;
    s = s + c[i] * x[i];
  };
  const RangePlan pl = plan_range(m, y);
  if (!pl.vector) {
    for (Int i = 0; i < m; ++i) row(i);
    return;
  }
  if (pl.peel) row(0);
  const Int r = pl.peel;
  const bool xa = aligned16(x + r), ca = aligned16(c + r);
  const __m128d tv = broadcast<L>(t);
  __m128d v = _mm_set_sd(s), w = _mm_setzero_pd();
  auto pair = [&](Int i, __m128d & acc) __attribute__((always_inline)) {
    const __m128d cp = load2(c + i, ca);
    _mm_store_pd(y + i, _mm_add_pd(_mm_load_pd(y + i), _mm_mul_pd(cp, tv)));
    acc = _mm_add_pd(acc, _mm_mul_pd(cp, load2(x + i, xa)));
  };
  for (Int k = 0; k < pl.passes; ++k) {
    const Int i = r + 8 * k;
    pair(i, v);
    pair(i + 2, w);
    pair(i + 4, v);
    pair(i + 6, w);
  }
  s = lane_sum<L>(_mm_add_pd(v, w));
  for (Int i = pl.rest; i < m; ++i) row(i);
}

template <class L>
void symv(Uplo uplo, Int n, double alpha, const double* a, Int lda, const double* x, Int incx, double beta,
          double* y, Int incy) {
  if (n <= 0) return;
  if (alpha == 0.0 && beta == 1.0) return;
  scale_vector<L>(n, beta, y, incy);
  if (alpha == 0.0) return;
  const bool unit = incx == 1 && incy == 1;
  const double* xs = x + vstart(n, incx);
  double* ys = y + vstart(n, incy);
  auto A = [&](Int i, Int j) -> double { return a[i + j * lda]; };
  auto X = [&](Int i) -> double { return xs[i * incx]; };
  auto Y = [&](Int i) -> double& { return ys[i * incy]; };
  const Int n4 = n - n % 4;
  if (uplo == Uplo::Lower) {
    for (Int j = 0; j < n4; j += 4) {
      const double x1 = X(j + 1), x2 = X(j + 2), x3 = X(j + 3);
      const double t[4] = {alpha * X(j), alpha * x1, alpha * x2, alpha * x3};
      const double a10 = A(j + 1, j), a20 = A(j + 2, j), a30 = A(j + 3, j), a21 = A(j + 2, j + 1),
                   a31 = A(j + 3, j + 1), a32 = A(j + 3, j + 2);
      double s[4] = {(a10 * x1 + a20 * x2) + a30 * x3, a21 * x2 + a31 * x3, a32 * x3, 0.0};
      const double a00 = A(j, j), a11 = A(j + 1, j + 1), a22 = A(j + 2, j + 2), a33 = A(j + 3, j + 3);
      if (unit) {
        Y(j) = Y(j) + a00 * t[0];
        Y(j + 1) = (Y(j + 1) + a10 * t[0]) + a11 * t[1];
        Y(j + 2) = ((Y(j + 2) + a20 * t[0]) + a21 * t[1]) + a22 * t[2];
        Y(j + 3) = (((Y(j + 3) + a30 * t[0]) + a31 * t[1]) + a32 * t[2]) + a33 * t[3];
        const Int r = j + 4;
        const double* const c[4] = {a + r + j * lda, a + r + (j + 1) * lda, a + r + (j + 2) * lda,
                                    a + r + (j + 3) * lda};
        // The next group's columns from its diagonal block down.
        const double* const next[4] = {c[0] + 4 * lda, c[1] + 4 * lda, c[2] + 4 * lda, c[3] + 4 * lda};
        symv_sweep4_unit<L, 0, 1, 2, 3>(n - r, c, next, xs + r, ys + r, t, s);
      } else {
        Y(j) = Y(j) + a00 * t[0];
        Y(j + 1) = (Y(j + 1) + a11 * t[1]) + a10 * t[0];
        Y(j + 2) = ((Y(j + 2) + a22 * t[2]) + a21 * t[1]) + a20 * t[0];
        Y(j + 3) = (((Y(j + 3) + a33 * t[3]) + a32 * t[2]) + a31 * t[1]) + a30 * t[0];
        for (Int i = j + 4; i < n; ++i) {
          Y(i) = (((Y(i) + A(i, j + 3) * t[3]) + A(i, j + 2) * t[2]) + A(i, j + 1) * t[1]) + A(i, j) * t[0];
          const double xi = X(i);
          for (int k = 0; k < 4; ++k) s[k] = s[k] + A(i, j + k) * xi;
        }
      }
      for (int k = 0; k < 4; ++k) Y(j + k) = Y(j + k) + s[k] * alpha;
    }
    for (Int j = n4; j < n; ++j) {
      const double t = alpha * X(j);
      Y(j) = Y(j) + A(j, j) * t;
      double s = 0.0;
      if (unit) {
        symv_sweep1_unit<L>(n - j - 1, a + j + 1 + j * lda, xs + j + 1, ys + j + 1, t, s);
      } else {
        for (Int i = j + 1; i < n; ++i) {
          Y(i) = Y(i) + A(i, j) * t;
          s = s + A(i, j) * X(i);
        }
      }
      Y(j) = Y(j) + s * alpha;
    }
    return;
  }
  for (Int j = 0; j < n4; j += 4) {
    const double x0 = X(j), x1 = X(j + 1), x2 = X(j + 2);
    const double t[4] = {alpha * x0, alpha * x1, alpha * x2, alpha * X(j + 3)};
    const double a01 = A(j, j + 1), a02 = A(j, j + 2), a12 = A(j + 1, j + 2), a03 = A(j, j + 3),
                 a13 = A(j + 1, j + 3), a23 = A(j + 2, j + 3);
    double u[4] = {0.0, a01 * x0, a02 * x0 + a12 * x1, (a03 * x0 + a13 * x1) + a23 * x2};
    if (unit) {
      const double* const c[4] = {a + j * lda, a + (j + 1) * lda, a + (j + 2) * lda, a + (j + 3) * lda};
      // The next group's columns from row 0.
      const double* const next[4] = {c[0] + 4 * lda, c[1] + 4 * lda, c[2] + 4 * lda, c[3] + 4 * lda};
      symv_sweep4_unit<L, 2, 3, 0, 1>(j, c, next, xs, ys, t, u);
    } else {
      for (Int i = 0; i < j; ++i) {
        Y(i) = (((Y(i) + A(i, j + 3) * t[3]) + A(i, j + 2) * t[2]) + A(i, j + 1) * t[1]) + A(i, j) * t[0];
        const double xi = X(i);
        for (int k = 0; k < 4; ++k) u[k] = u[k] + A(i, j + k) * xi;
      }
    }
    Y(j) = ((((Y(j) + A(j, j) * t[0]) + a01 * t[1]) + a02 * t[2]) + a03 * t[3]) + u[0] * alpha;
    Y(j + 1) = (((Y(j + 1) + A(j + 1, j + 1) * t[1]) + a12 * t[2]) + a13 * t[3]) + u[1] * alpha;
    Y(j + 2) = ((Y(j + 2) + A(j + 2, j + 2) * t[2]) + a23 * t[3]) + u[2] * alpha;
    Y(j + 3) = (Y(j + 3) + A(j + 3, j + 3) * t[3]) + u[3] * alpha;
  }
  for (Int j = n4; j < n; ++j) {
    const double t = alpha * X(j);
    double u = 0.0;
    if (unit) {
      symv_sweep1_unit<L>(j, a + j * lda, xs, ys, t, u);
    } else {
      for (Int i = 0; i < j; ++i) {
        Y(i) = Y(i) + A(i, j) * t;
        u = u + A(i, j) * X(i);
      }
    }
    Y(j) = (Y(j) + A(j, j) * t) + u * alpha;
  }
}

}  // namespace qel::l2
