// The single-thread zgemv driver: y := alpha*op(A)*x + beta*y on the calling thread.
//
// It does the bookkeeping (quick returns, the beta step, the start of each vector) and leaves the
// product to the kernels of its CPU type. Type 0 hands strided vectors to its general kernels as
// they are. Types 1 to 3 give their kernels contiguous vectors only: with both increments 1 the
// whole call goes to one kernel call; otherwise x and y are staged through two stack buffers in
// blocks of at most 1000 rows by 128 columns. The buffers are aligned to 16 bytes, so that the
// kernel paths, and with them the last bits, do not depend on where the stack lies.
#pragma once

#include "blas/kernels/common/zlevel2/lanes.h"
#include "core/types.h"

namespace qel::zl2 {

inline constexpr Int stage_rows = 1000, stage_cols = 128;

/// The kernels of one CPU type: strided (type 0) or contiguous (types 1 to 3).
struct StridedKernels {
  using Fn = void(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x, Int incx,
                  zcomplex* y, Int incy);
  Fn *n, *t, *c, *n_unit, *t_unit, *c_unit;
};
struct ContiguousKernels {
  using Fn = void(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x, zcomplex* y);
  Fn *n, *t, *c;
};

/// y := beta*y over the leny logical elements (beta not 1): zeros without reading when beta is 0.
inline void zgemv_scale_y(Int leny, zcomplex beta, zcomplex* y, Int incy) {
  const Int step = incy;
  zcomplex* p = y + first_offset(leny, incy);
  if (is_zero(beta)) {
    for (Int i = 0; i < leny; ++i) p[i * step] = zcomplex{0.0, 0.0};
    return;
  }
  for (Int i = 0; i < leny; ++i) {
    const zcomplex v = p[i * step];
    p[i * step] = zcomplex{beta.re * v.re - beta.im * v.im, v.re * beta.im + v.im * beta.re};
  }
}

/// Steps shared by every driver; answers false when nothing is left for a kernel.
inline bool zgemv_prologue(Op trans, Int m, Int n, zcomplex alpha, zcomplex beta, zcomplex* y, Int incy) {
  if (m == 0 || n == 0) return false;
  if (is_zero(alpha) && is_one(beta)) return false;
  const Int leny = trans == Op::NoTrans ? m : n;
  if (!is_one(beta)) zgemv_scale_y(leny, beta, y, incy);
  return !is_zero(alpha);
}

inline void zgemv_driver_strided(const StridedKernels& k, Op trans, Int m, Int n, zcomplex alpha,
                                 const zcomplex* a, Int lda, const zcomplex* x, Int incx, zcomplex beta,
                                 zcomplex* y, Int incy) {
  if (!zgemv_prologue(trans, m, n, alpha, beta, y, incy)) return;
  if (incy == 1 && incx == 1) {
    (trans == Op::NoTrans ? k.n_unit
     : trans == Op::Trans ? k.t_unit
                          : k.c_unit)(m, n, alpha, a, lda, x, 1, y, 1);
    return;
  }
  const Int lenx = trans == Op::NoTrans ? n : m, leny = trans == Op::NoTrans ? m : n;
  (trans == Op::NoTrans ? k.n
   : trans == Op::Trans
       ? k.t
       : k.c)(m, n, alpha, a, lda, x + first_offset(lenx, incx), incx, y + first_offset(leny, incy), incy);
}

inline void zgemv_driver_staged(const ContiguousKernels& k, Op trans, Int m, Int n, zcomplex alpha,
                                const zcomplex* a, Int lda, const zcomplex* x, Int incx, zcomplex beta,
                                zcomplex* y, Int incy) {
  if (!zgemv_prologue(trans, m, n, alpha, beta, y, incy)) return;
  const auto kernel = trans == Op::NoTrans ? k.n : trans == Op::Trans ? k.t : k.c;
  if (incy == 1 && incx == 1) {
    kernel(m, n, alpha, a, lda, x, y);
    return;
  }
  alignas(16) zcomplex col_buf[stage_cols];
  alignas(16) zcomplex row_buf[stage_rows];
  const Int lenx = trans == Op::NoTrans ? n : m, leny = trans == Op::NoTrans ? m : n;
  const zcomplex* x0 = x + first_offset(lenx, incx);
  zcomplex* y0 = y + first_offset(leny, incy);
  for (Int jb = 0; jb < n; jb += stage_cols) {
    const Int nb = n - jb < stage_cols ? n - jb : stage_cols;
    if (trans == Op::NoTrans) {
      for (Int j = 0; j < nb; ++j) col_buf[j] = x0[(jb + j) * incx];
      for (Int ib = 0; ib < m; ib += stage_rows) {
        const Int mb = m - ib < stage_rows ? m - ib : stage_rows;
        for (Int i = 0; i < mb; ++i) row_buf[i] = y0[(ib + i) * incy];
        kernel(mb, nb, alpha, a + ib + jb * lda, lda, col_buf, row_buf);
        for (Int i = 0; i < mb; ++i) y0[(ib + i) * incy] = row_buf[i];
      }
    } else {
      for (Int j = 0; j < nb; ++j) col_buf[j] = y0[(jb + j) * incy];
      for (Int ib = 0; ib < m; ib += stage_rows) {
        const Int mb = m - ib < stage_rows ? m - ib : stage_rows;
        for (Int i = 0; i < mb; ++i) row_buf[i] = x0[(ib + i) * incx];
        kernel(mb, nb, alpha, a + ib + jb * lda, lda, row_buf, col_buf);
      }
      for (Int j = 0; j < nb; ++j) y0[(jb + j) * incy] = col_buf[j];
    }
  }
}

}  // namespace qel::zl2
