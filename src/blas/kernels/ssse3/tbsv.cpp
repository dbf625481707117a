// The banded triangular solves of CPU type 2: the same instructions as type 1.
#include "blas/kernels/common/band/tbsv.h"
#include "blas/dispatch/band.h"
#include "blas/kernels/common/band/ztbsv.h"

namespace qel {

void qel_blas_dtbsv_ssse3(Uplo uplo, Op trans, Diag diag, Int n, Int k, const double* ab, Int ldab, double* x,
                          Int incx) {
  band::tbsv<Sse3>(uplo, trans, diag, n, k, ab, ldab, x, incx);
}

void qel_blas_ztbsv_ssse3(Uplo uplo, Op trans, Diag diag, Int n, Int k, const zcomplex* ab, Int ldab,
                          zcomplex* x, Int incx) {
  band::ztbsv<false>(uplo, trans, diag, n, k, ab, ldab, x, incx);
}

}  // namespace qel
