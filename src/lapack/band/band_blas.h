// The BLAS calls of the band LU and solve, overloaded on the element type, so that one template
// serves real and complex; and the constants they pass. Level 1 and 2 go through the dispatchers
// (single-thread kernels), level 3 through the threaded fronts, the interchanges through the
// dense LU's row-interchange routine.
#pragma once

#include "blas/dispatch/band.h"
#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "core/types.h"
#include "lapack/base/blas_calls.h"
#include "lapack/linear/getrf.h"

namespace qel::bandops {

using typed::axpy;
using typed::copy;
using typed::gemm;
using typed::gemv;
using typed::iamax;
using typed::scal;
using typed::swap;
using typed::trmm;
using typed::trsm;

using typed::minus_one;
using typed::one;

/// The unconjugated rank-1 update A := A + alpha*x*y^T.
inline void geru(Int m, Int n, double alpha, const double* x, Int incx, const double* y, Int incy, double* a,
                 Int lda) {
  qel_blas_xdger(m, n, alpha, x, incx, y, incy, a, lda);
}
inline void geru(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy,
                 zcomplex* a, Int lda) {
  qel_blas_xzgeru(m, n, alpha, x, incx, y, incy, a, lda);
}
inline void tbsv(Uplo uplo, Op trans, Diag diag, Int n, Int k, const double* ab, Int ldab, double* x,
                 Int incx) {
  qel_blas_xdtbsv(uplo, trans, diag, n, k, ab, ldab, x, incx);
}
inline void tbsv(Uplo uplo, Op trans, Diag diag, Int n, Int k, const zcomplex* ab, Int ldab, zcomplex* x,
                 Int incx) {
  qel_blas_xztbsv(uplo, trans, diag, n, k, ab, ldab, x, incx);
}

/// The row interchanges ipiv(k1..k2) on n columns.
inline void laswp(Int n, double* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx) {
  qel_lapack_dlaswp(n, a, lda, k1, k2, ipiv, incx);
}
inline void laswp(Int n, zcomplex* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx) {
  qel_lapack_zlaswp(n, a, lda, k1, k2, ipiv, incx);
}

}  // namespace qel::bandops
