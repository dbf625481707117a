// dger: A := alpha*x*y^T + A, one axpy per column with a non-zero y_j.
//
// The kernel does no arithmetic on A itself: a(i, j) += x_i*(alpha*y_j) is the axpy of its CPU type
// on column j, which returns at once when alpha*y_j rounds to zero. A zero y_j skips its column.
#pragma once

#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// `Axpy` is the axpy (n, alpha, x, incx, y, incy) of the variant's CPU type.
template <class Axpy>
inline void ger(Axpy axpy, Int m, Int n, double alpha, const double* x, Int incx, const double* y, Int incy,
                double* a, Int lda) {
  if (m == 0 || n == 0) return;
  if (alpha == 0.0) return;
  const double* ys = y + vstart(n, incy);
  for (Int j = 0; j < n; ++j) {
    const double yj = ys[j * incy];
    if (yj == 0.0) continue;
    axpy(m, alpha * yj, x, incx, a + j * lda, 1);
  }
}

}  // namespace qel::l2
