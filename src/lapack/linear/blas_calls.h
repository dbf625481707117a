// The level-1 and level-2 calls of the linear-system routines (Cholesky, packed, triangular and
// inverse, the scaled triangular solve), by element type, so that one template body serves the
// real routine and its complex twin; all go to the single-thread dispatchers.
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "core/types.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/pivot.h"

namespace qel::lin {

using typed::axpy;
using typed::copy;
using typed::dotc;
using typed::dotu;
using typed::gemv;
using typed::iamax;
using typed::op_c;
using typed::rscal;
using typed::scal;
using typed::trmv;

// The scalars of the level-3 steps: 1 and -1, the complex -1 as (-1.0, -0.0); a real number as
// an element (imaginary part +0.0: the packed, LU and inverse routines pass their -1 as (-1, 0)).
using qel::from_real;
using typed::minus_one;
using typed::one;

/// 1/d, the complex one in extended precision (as a product, or as two quotients);
/// zero_or_nan(d): a pivot that counts as zero.
using qel::reciprocal;
using qel::reciprocal_by_quotients;
using qel::zero_or_nan;

// Single-thread level-1 and level-2 operations through the CPU type's dispatchers.
/// The sum of the magnitudes, |re| + |im| for complex elements.
inline double asum(Int n, const double* x, Int incx) { return qel_blas_xdasum(n, x, incx); }
inline void trsv(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x, Int incx) {
  qel_blas_xdtrsv(uplo, trans, diag, n, a, lda, x, incx);
}
inline void tpsv(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  qel_blas_xdtpsv(uplo, trans, diag, n, ap, x, incx);
}
inline void tpmv(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx) {
  qel_blas_xdtpmv(uplo, trans, diag, n, ap, x, incx);
}
/// The packed rank-1 update ap := alpha*x*x^H + ap with a real alpha.
inline void hpr(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* ap) {
  qel_blas_xdspr(uplo, n, alpha, x, incx, ap);
}

// The complex twins.
inline double asum(Int n, const zcomplex* x, Int incx) { return qel_blas_xdzasum(n, x, incx); }
inline void trsv(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  qel_blas_xztrsv(uplo, trans, diag, n, a, lda, x, incx);
}
inline void tpsv(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  qel_blas_xztpsv(uplo, trans, diag, n, ap, x, incx);
}
inline void tpmv(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx) {
  qel_blas_xztpmv(uplo, trans, diag, n, ap, x, incx);
}
inline void hpr(Uplo uplo, Int n, double alpha, const zcomplex* x, Int incx, zcomplex* ap) {
  qel_blas_xzhpr(uplo, n, alpha, x, incx, ap);
}

}  // namespace qel::lin
