// The single-thread dgemv drivers: y := alpha*op(A)*x + beta*y.
//
// All four share the prologue (early returns, the beta step). Types 1 to 3 then hand the product to
// their unit-stride kernels: once for unit increments, or on blocks of at most 1000 rows by 128
// columns whose parts of x and y are gathered into stack arrays; operands off the 8-byte grid go to
// plain loops. Type 0 computes in place with its own loops, four columns per sweep, and a
// transposed order of sums of its own.
#pragma once

#include <emmintrin.h>

#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/gemv_n.h"
#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// y := beta*y on len elements: beta = 1 does nothing, beta = 0 stores +0.0 without reading y, any other
/// value (NaN included) multiplies. Unit stride: eight elements per pass in aligned pairs after a peel
/// to the 16-byte grid.
template <class L>
inline void scale_vector(Int len, double beta, double* y, Int inc) {
  if (beta == 1.0) return;
  const Int step = inc < 0 ? -inc : inc;
  if (inc != 1) {
    for (Int i = 0; i < len; ++i) y[i * step] = beta == 0.0 ? 0.0 : beta * y[i * step];
    return;
  }
  const RangePlan pl = len >= 9 ? plan_range(len, y) : RangePlan{};
  const __m128d b = broadcast<L>(beta);
  auto one = [&](Int i) { y[i] = beta == 0.0 ? 0.0 : beta * y[i]; };
  if (!pl.vector) {
    for (Int i = 0; i < len; ++i) one(i);
    return;
  }
  if (pl.peel) one(0);
  for (Int k = 0; k < pl.passes; ++k) {
    double* p = y + pl.peel + 8 * k;
    if (beta == 0.0) {
      const __m128d z = _mm_setzero_pd();
      _mm_store_pd(p, z);
      _mm_store_pd(p + 2, z);
      _mm_store_pd(p + 4, z);
      _mm_store_pd(p + 6, z);
    } else {
      _mm_store_pd(p, _mm_mul_pd(b, _mm_load_pd(p)));
      _mm_store_pd(p + 2, _mm_mul_pd(b, _mm_load_pd(p + 2)));
      _mm_store_pd(p + 4, _mm_mul_pd(b, _mm_load_pd(p + 4)));
      _mm_store_pd(p + 6, _mm_mul_pd(b, _mm_load_pd(p + 6)));
    }
  }
  for (Int i = pl.rest; i < len; ++i) one(i);
}

/// The common prologue; false when nothing more is to be done.
template <class L>
inline bool gemv_prologue(Op trans, Int m, Int n, double alpha, double beta, double* y, Int incy) {
  if (m == 0 || n == 0) return false;
  if (alpha == 0.0 && beta == 1.0) return false;
  const Int leny = trans == Op::NoTrans ? m : n;
  scale_vector<L>(leny, beta, y, incy);
  return alpha != 0.0;
}

/// The four kernels of one CPU type.
struct GemvKernels {
  dgemv_kernel_fn* n_even;
  dgemv_kernel_fn* n_odd;
  dgemv_kernel_fn* t_even;
  dgemv_kernel_fn* t_odd;
};

/// Types 1 to 3: prologue, then the kernels (or plain loops for operands off the 8-byte grid).
template <class L>
void gemv_driver(const GemvKernels& k, Op trans, Int m, Int n, double alpha, const double* a, Int lda,
                 const double* x, Int incx, double beta, double* y, Int incy) {
  if (!gemv_prologue<L>(trans, m, n, alpha, beta, y, incy)) return;
  const bool notrans = trans == Op::NoTrans;
  const Int lenx = notrans ? n : m, leny = notrans ? m : n;
  const double* xs = x + vstart(lenx, incx);
  double* ys = y + vstart(leny, incy);
  if (!aligned8(a) || !aligned8(x) || !aligned8(y)) {
    if (notrans) {
      for (Int j = 0; j < n; ++j) {
        const double t = xs[j * incx] * alpha;
        for (Int i = 0; i < m; ++i) ys[i * incy] = a[i + j * lda] * t + ys[i * incy];
      }
    } else {
      for (Int j = 0; j < n; ++j) {
        const double* c = a + j * lda;
        double s = 0.0;
        Int i = 0;
        for (; i + 1 < m; i += 2) s = (s + c[i] * xs[i * incx]) + c[i + 1] * xs[(i + 1) * incx];
        if (i < m) s = s + c[i] * xs[i * incx];
        ys[j * incy] = s * alpha + ys[j * incy];
      }
    }
    return;
  }
  const bool odd = (lda & 1) != 0;
  dgemv_kernel_fn* kern = notrans ? (odd ? k.n_odd : k.n_even) : (odd ? k.t_odd : k.t_even);
  if (incx == 1 && incy == 1) {
    kern(m, n, alpha, a, lda, x, y);
    return;
  }
  alignas(16) double shortv[128];
  alignas(16) double longv[1000];
  auto gather = [](double* dst, const double* src, Int inc, Int cnt) {
    Int i = 0;
    for (; i + 1 < cnt; i += 2) {
      dst[i] = src[i * inc];
      dst[i + 1] = src[(i + 1) * inc];
    }
    if (i < cnt) dst[i] = src[i * inc];
  };
  auto scatter = [](double* dst, const double* src, Int inc, Int cnt) {
    Int i = 0;
    for (; i + 1 < cnt; i += 2) {
      dst[i * inc] = src[i];
      dst[(i + 1) * inc] = src[i + 1];
    }
    if (i < cnt) dst[i * inc] = src[i];
  };
  for (Int c0 = 0; c0 < n; c0 += 128) {
    const Int nb = n - c0 < 128 ? n - c0 : 128;
    if (notrans) {
      gather(shortv, xs + c0 * incx, incx, nb);
    } else {
      gather(shortv, ys + c0 * incy, incy, nb);
    }
    for (Int r0 = 0; r0 < m; r0 += 1000) {
      const Int mb = m - r0 < 1000 ? m - r0 : 1000;
      if (notrans) {
        gather(longv, ys + r0 * incy, incy, mb);
        kern(mb, nb, alpha, a + r0 + c0 * lda, lda, shortv, longv);
        scatter(ys + r0 * incy, longv, incy, mb);
      } else {
        gather(longv, xs + r0 * incx, incx, mb);
        kern(mb, nb, alpha, a + r0 + c0 * lda, lda, longv, shortv);
      }
    }
    if (!notrans) scatter(ys + c0 * incy, shortv, incy, nb);
  }
}

/// Type 0, no transpose: four columns per sweep, each row y_i := (((a0*t0 + y_i) + a1*t1) + a2*t2) +
/// a3*t3, then the remaining columns one by one; the same bits as the plain column-order loop.
template <class L>
void gemv_def_n(Int m, Int n, double alpha, const double* a, Int lda, const double* xs, Int incx, double* ys,
                Int incy) {
  const Int n4 = n - n % 4;
  const bool unit = incx == 1 && incy == 1;
  if (unit && aligned8(a)) {
    // The unit-stride kernel computes exactly this order; it decides its own peel from `a`.
    if (lda & 1) {
      gemv_n_kernel<L, true>(m, n, alpha, a, lda, xs, ys);
    } else {
      gemv_n_kernel<L, false>(m, n, alpha, a, lda, xs, ys);
    }
    return;
  }
  for (Int j = 0; j < n4; j += 4) {
    const double* c = a + j * lda;
    const double t0 = xs[j * incx] * alpha, t1 = xs[(j + 1) * incx] * alpha, t2 = xs[(j + 2) * incx] * alpha,
                 t3 = xs[(j + 3) * incx] * alpha;
    for (Int i = 0; i < m; ++i) {
      double& yi = ys[i * incy];
      yi = (((c[i] * t0 + yi) + c[i + lda] * t1) + c[i + 2 * lda] * t2) + c[i + 3 * lda] * t3;
    }
  }
  for (Int j = n4; j < n; ++j) {
    const double* c = a + j * lda;
    const double t = xs[j * incx] * alpha;
    for (Int i = 0; i < m; ++i) ys[i * incy] = c[i] * t + ys[i * incy];
  }
}

/// Type 0, transposed. A group of four columns starts every sum from row 0 (s_k = a(0, j+k)*x(0)).
/// With unit increments rows 1 to m-1 are summed in two lanes when they are at least 9 and x is on
/// the 8-byte grid (row 1 alone when x(1) is off the 16-byte grid; column j+3 split over two
/// accumulators); otherwise row by row. A remaining column adds rows in pairs, (s + p_i) + p_{i+1}.
template <class L>
void gemv_def_t(Int m, Int n, double alpha, const double* a, Int lda, const double* xs, Int incx, double* ys,
                Int incy) {
  const Int n4 = n - n % 4;
  const bool unit = incx == 1 && incy == 1;
  for (Int j = 0; j < n4; j += 4) {
    const double* c0 = a + j * lda;
    const double *c1 = c0 + lda, *c2 = c0 + 2 * lda, *c3 = c0 + 3 * lda;
    double s[4] = {c0[0] * xs[0], c1[0] * xs[0], c2[0] * xs[0], c3[0] * xs[0]};
    auto row = [&](Int i) {
      const double xi = xs[i * incx];
      s[0] = s[0] + c0[i] * xi;
      s[1] = s[1] + c1[i] * xi;
      s[2] = s[2] + c2[i] * xi;
      s[3] = s[3] + c3[i] * xi;
    };
    const RangePlan pl = unit ? plan_range(m - 1, xs + 1) : RangePlan{};
    if (!pl.vector) {
      for (Int i = 1; i < m; ++i) row(i);
    } else {
      if (pl.peel) row(1);
      const Int r = 1 + pl.peel;
      sums4_passes<L, false, true, true>(c0 + r, c1 + r, c2 + r, c3 + r, xs + r, pl.passes,
                                         aligned_mask(c0 + r, c1 + r, c2 + r, c3 + r), s);
      for (Int i = 1 + pl.rest; i < m; ++i) row(i);
    }
    for (int k = 0; k < 4; ++k) ys[(j + k) * incy] = s[k] * alpha + ys[(j + k) * incy];
  }
  for (Int j = n4; j < n; ++j) {
    const double* c = a + j * lda;
    double s = c[0] * xs[0];
    Int i = 1;
    for (; i + 1 < m; i += 2) s = (s + c[i] * xs[i * incx]) + c[i + 1] * xs[(i + 1) * incx];
    if (i < m) s = s + c[i] * xs[i * incx];
    ys[j * incy] = s * alpha + ys[j * incy];
  }
}

/// Type 0: prologue, then its own loops in place.
template <class L>
void gemv_driver_def(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                     Int incx, double beta, double* y, Int incy) {
  if (!gemv_prologue<L>(trans, m, n, alpha, beta, y, incy)) return;
  const bool notrans = trans == Op::NoTrans;
  const Int lenx = notrans ? n : m, leny = notrans ? m : n;
  const double* xs = x + vstart(lenx, incx);
  double* ys = y + vstart(leny, incy);
  if (notrans) {
    gemv_def_n<L>(m, n, alpha, a, lda, xs, incx, ys, incy);
  } else {
    gemv_def_t<L>(m, n, alpha, a, lda, xs, incx, ys, incy);
  }
}

}  // namespace qel::l2
