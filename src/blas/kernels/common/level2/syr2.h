// dsyr2: the symmetric rank-2 update A := alpha*x*y^T + alpha*y*x^T + A of one triangle.
//
// Column j is active when x_j or y_j is not zero; it uses t1 = alpha*y_j and t2 = alpha*x_j. A column
// updated alone adds in column order, (a + x_i*t1) + y_i*t2. With unit increments the columns go in
// pairs, and a pair with both columns active sweeps them together in pair order, a + (x_i*t1 +
// y_i*t2); the diagonal element the pair sweep leaves out is updated alone. So the bits depend on the
// increments and on which neighbouring columns are skipped, exactly as these rules say.
#pragma once

#include <emmintrin.h>

#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// Rows [0, m) of one column in column order, unit strides; the column's first element decides.
template <class L>
inline void syr2_sweep1(Int m, double* c, const double* x, const double* y, double t1, double t2) {
  const RangePlan pl = plan_range(m, c);
  const bool xa = aligned16(x + pl.peel), ya = aligned16(y + pl.peel);
  const __m128d v1 = broadcast<L>(t1), v2 = broadcast<L>(t2);
  auto row = [&](Int i) { c[i] = (c[i] + x[i] * t1) + y[i] * t2; };
  auto pair = [&](Int i) __attribute__((always_inline)) {
    const __m128d xv = load2(x + i, xa), yv = load2(y + i, ya);
    __m128d cv = _mm_load_pd(c + i);
    cv = _mm_add_pd(cv, _mm_mul_pd(xv, v1));
    cv = _mm_add_pd(cv, _mm_mul_pd(yv, v2));
    _mm_store_pd(c + i, cv);
  };
  run_range(pl, m, row, pair);
}

/// Rows [0, m) of two columns in pair order, unit strides. `lead` is the column whose first element
/// decides the alignment (read in aligned pairs); the other is read and written in halves.
template <class L>
inline void syr2_sweep2(Int m, double* lead, double* other, const double* x, const double* y, double t1l,
                        double t2l, double t1o, double t2o) {
  const RangePlan pl = plan_range(m, lead);
  const bool xa = aligned16(x + pl.peel), ya = aligned16(y + pl.peel);
  const __m128d l1 = broadcast<L>(t1l), l2 = broadcast<L>(t2l), o1 = broadcast<L>(t1o),
                o2 = broadcast<L>(t2o);
  auto row = [&](Int i) {
    lead[i] = lead[i] + (x[i] * t1l + y[i] * t2l);
    other[i] = other[i] + (x[i] * t1o + y[i] * t2o);
  };
  auto pair = [&](Int i) __attribute__((always_inline)) {
    const __m128d xv = load2(x + i, xa), yv = load2(y + i, ya);
    const __m128d cl = _mm_load_pd(lead + i), co = load2<false>(other + i);
    _mm_store_pd(lead + i, _mm_add_pd(cl, _mm_add_pd(_mm_mul_pd(xv, l1), _mm_mul_pd(yv, l2))));
    store2<false>(other + i, _mm_add_pd(co, _mm_add_pd(_mm_mul_pd(xv, o1), _mm_mul_pd(yv, o2))));
  };
  run_range(pl, m, row, pair);
}

template <class L>
void syr2(Uplo uplo, Int n, double alpha, const double* x, Int incx, const double* y, Int incy, double* a,
          Int lda) {
  if (n < 1) return;
  if (alpha == 0.0) return;
  const bool upper = uplo == Uplo::Upper;
  const double* xs = x + vstart(n, incx);
  const double* ys = y + vstart(n, incy);
  auto X = [&](Int i) { return xs[i * incx]; };
  auto Y = [&](Int i) { return ys[i * incy]; };
  auto active = [&](Int j) { return X(j) != 0.0 || Y(j) != 0.0; };
  auto col = [&](Int j) { return a + j * lda; };
  auto col_order = [&](Int j, Int i0, Int i1) {  // rows [i0, i1) of column j, any strides
    const double t1 = alpha * Y(j), t2 = alpha * X(j);
    double* c = col(j);
    Int i = i0;
    for (; i + 1 < i1; i += 2) {
      c[i] = (c[i] + X(i) * t1) + Y(i) * t2;
      c[i + 1] = (c[i + 1] + X(i + 1) * t1) + Y(i + 1) * t2;
    }
    if (i < i1) c[i] = (c[i] + X(i) * t1) + Y(i) * t2;
  };
  if (incx != 1 || incy != 1) {
    for (Int j = 0; j < n; ++j) {
      if (!active(j)) continue;
      if (upper) {
        col_order(j, 0, j + 1);
      } else {
        col_order(j, j, n);
      }
    }
    return;
  }
  auto one = [&](Int j, Int i0, Int i1) {
    syr2_sweep1<L>(i1 - i0, col(j) + i0, xs + i0, ys + i0, alpha * ys[j], alpha * xs[j]);
  };
  Int j = 0;
  for (; j + 1 < n; j += 2) {
    const bool aj = active(j), ak = active(j + 1);
    if (aj && ak) {
      const double t1j = alpha * ys[j], t2j = alpha * xs[j], t1k = alpha * ys[j + 1], t2k = alpha * xs[j + 1];
      if (upper) {
        syr2_sweep2<L>(j + 1, col(j + 1), col(j), xs, ys, t1k, t2k, t1j, t2j);
        double& d = col(j + 1)[j + 1];
        d = (d + xs[j + 1] * t1k) + ys[j + 1] * t2k;
      } else {
        syr2_sweep2<L>(n - j - 1, col(j) + j + 1, col(j + 1) + j + 1, xs + j + 1, ys + j + 1, t1j, t2j, t1k,
                       t2k);
        double& d = col(j)[j];
        d = (d + xs[j] * t1j) + ys[j] * t2j;
      }
    } else if (aj) {
      upper ? one(j, 0, j + 1) : one(j, j, n);
    } else if (ak) {
      upper ? one(j + 1, 0, j + 2) : one(j + 1, j + 1, n);
    }
  }
  if (j < n && active(j)) {
    if (upper) {
      one(j, 0, n);
    } else {
      double& d = col(j)[j];
      d = d + ((alpha * 2.0) * xs[j]) * ys[j];
    }
  }
}

}  // namespace qel::l2
