// The dispatched banded triangular solves, real and complex: x := inv(op(A))*x for a triangular
// band A with k off-diagonals in triangular band storage (upper A(i,j) in ab(k+1+i-j, j), lower in
// ab(1+i-j, j)). The band solve of the band LU calls them once per right-hand side.
//
// They check nothing (n >= 0, k >= 0, ldab >= k+1 and incx != 0 are the caller's), never test a
// value for zero and touch nothing outside the band and the n elements of x. The four real
// variants give the same bits; the complex ones compute in the extended format, and CPU type 0
// differs from the others in two rounding points.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

using dtbsv_fn = void(Uplo uplo, Op trans, Diag diag, Int n, Int k, const double* ab, Int ldab, double* x,
                      Int incx);
using ztbsv_fn = void(Uplo uplo, Op trans, Diag diag, Int n, Int k, const zcomplex* ab, Int ldab, zcomplex* x,
                      Int incx);

extern Dispatcher<dtbsv_fn> qel_blas_xdtbsv;
extern Dispatcher<ztbsv_fn> qel_blas_xztbsv;

dtbsv_fn qel_blas_dtbsv_def, qel_blas_dtbsv_sse3, qel_blas_dtbsv_ssse3, qel_blas_dtbsv_sse42;
ztbsv_fn qel_blas_ztbsv_def, qel_blas_ztbsv_sse3, qel_blas_ztbsv_ssse3, qel_blas_ztbsv_sse42;

}  // namespace qel
