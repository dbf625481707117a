// The banded triangular solves of CPU type 0: SSE2 lanes; the complex solve in its type 0 form.
#include "blas/kernels/common/band/tbsv.h"
#include "blas/dispatch/band.h"
#include "blas/kernels/common/band/ztbsv.h"

namespace qel {

void qel_blas_dtbsv_def(Uplo uplo, Op trans, Diag diag, Int n, Int k, const double* ab, Int ldab, double* x,
                        Int incx) {
  band::tbsv<Sse2>(uplo, trans, diag, n, k, ab, ldab, x, incx);
}

void qel_blas_ztbsv_def(Uplo uplo, Op trans, Diag diag, Int n, Int k, const zcomplex* ab, Int ldab,
                        zcomplex* x, Int incx) {
  band::ztbsv<true>(uplo, trans, diag, n, k, ab, ldab, x, incx);
}

}  // namespace qel
