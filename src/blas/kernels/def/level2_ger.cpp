// dger of this CPU type: one axpy per column, through the daxpy front, which keeps a type 0 call on the
// calling thread.
#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/ger.h"

namespace qel {

void qel_blas_dger_def(Int m, Int n, double alpha, const double* x, Int incx, const double* y, Int incy,
                       double* a, Int lda) {
  l2::ger(&qel_blas_daxpy, m, n, alpha, x, incx, y, incy, a, lda);
}

}  // namespace qel
