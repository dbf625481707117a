// The dispatched families of the real matrix-vector operations, with the threaded dgemv front.
//
// Each family computes on column-major matrices (or packed triangles) and strided vectors; a
// negative increment walks a vector from its far end, so the pointer is always the lowest-addressed
// element. Every routine here checks nothing: the exported interface validates first. The options
// arrive as enums; the callers have already read "N", "U" and so on from the first byte.
#pragma once

#include "core/types.h"
#include "service/cpu.h"
#include "service/dispatch.h"

namespace qel {

/// y := alpha*op(A)*x + beta*y; nothing at all for m < 1 or n < 1.
using dgemv_fn = void(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                      Int incx, double beta, double* y, Int incy);
/// A := alpha*x*y^T + A.
using dger_fn = void(Int m, Int n, double alpha, const double* x, Int incx, const double* y, Int incy,
                     double* a, Int lda);
/// y := alpha*A*x + beta*y with A symmetric, one triangle stored.
using dsymv_fn = void(Uplo uplo, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                      double beta, double* y, Int incy);
/// One triangle of A := alpha*x*x^T + A.
using dsyr_fn = void(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* a, Int lda);
/// The packed triangle ap := alpha*x*x^T + ap.
using dspr_fn = void(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* ap);
/// One triangle of A := alpha*x*y^T + alpha*y*x^T + A.
using dsyr2_fn = void(Uplo uplo, Int n, double alpha, const double* x, Int incx, const double* y, Int incy,
                      double* a, Int lda);
/// x := op(A)*x (dtrmv) or x := op(A)^-1*x (dtrsv), A triangular in full storage.
using dtrmv_fn = void(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x, Int incx);
using dtrsv_fn = dtrmv_fn;
/// The same with A packed.
using dtpmv_fn = void(Uplo uplo, Op trans, Diag diag, Int n, const double* ap, double* x, Int incx);
using dtpsv_fn = dtpmv_fn;

extern Dispatcher<dgemv_fn> qel_blas_xdgemv;
extern Dispatcher<dger_fn> qel_blas_xdger;
extern Dispatcher<dsymv_fn> qel_blas_xdsymv;
extern Dispatcher<dsyr_fn> qel_blas_xdsyr;
extern Dispatcher<dspr_fn> qel_blas_xdspr;
extern Dispatcher<dsyr2_fn> qel_blas_xdsyr2;
extern Dispatcher<dtrmv_fn> qel_blas_xdtrmv;
extern Dispatcher<dtrsv_fn> qel_blas_xdtrsv;
extern Dispatcher<dtpmv_fn> qel_blas_xdtpmv;
extern Dispatcher<dtpsv_fn> qel_blas_xdtpsv;

/// The threaded front of dgemv: the calling thread, or a team splitting rows (no transpose) or
/// columns (transposed) on CPU types 2 and 3.
void qel_blas_dgemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                    double beta, double* y, Int incy);
/// True when the front runs a call of this shape (m, n >= 1) on a team of nthr threads on CPU type
/// cpu: types 2 and 3 only, once one slab's share of A reaches the limit for its width.
bool qel_blas_dgemv_threads(Op trans, Int m, Int n, qel_cpu_type cpu, Int nthr);
/// The team of the front: nthr slabs over the single-thread dispatcher.
void qel_blas_dgemv_omp(Int nthr, Op trans, Int m, Int n, double alpha, const double* a, Int lda,
                        const double* x, Int incx, double beta, double* y, Int incy);

// The variants by CPU type.
dgemv_fn qel_blas_dgemv_def, qel_blas_dgemv_sse3, qel_blas_dgemv_ssse3, qel_blas_dgemv_sse42;
dger_fn qel_blas_dger_def, qel_blas_dger_sse3, qel_blas_dger_ssse3, qel_blas_dger_sse42;
dsymv_fn qel_blas_dsymv_def, qel_blas_dsymv_sse3, qel_blas_dsymv_ssse3, qel_blas_dsymv_sse42;
dsyr_fn qel_blas_dsyr_def, qel_blas_dsyr_sse3, qel_blas_dsyr_ssse3, qel_blas_dsyr_sse42;
dspr_fn qel_blas_dspr_def, qel_blas_dspr_sse3, qel_blas_dspr_ssse3, qel_blas_dspr_sse42;
dsyr2_fn qel_blas_dsyr2_def, qel_blas_dsyr2_sse3, qel_blas_dsyr2_ssse3, qel_blas_dsyr2_sse42;
dtrmv_fn qel_blas_dtrmv_def, qel_blas_dtrmv_sse3, qel_blas_dtrmv_ssse3, qel_blas_dtrmv_sse42;
dtrsv_fn qel_blas_dtrsv_def, qel_blas_dtrsv_sse3, qel_blas_dtrsv_ssse3, qel_blas_dtrsv_sse42;
dtpmv_fn qel_blas_dtpmv_def, qel_blas_dtpmv_sse3, qel_blas_dtpmv_ssse3, qel_blas_dtpmv_sse42;
dtpsv_fn qel_blas_dtpsv_def, qel_blas_dtpsv_sse3, qel_blas_dtpsv_ssse3, qel_blas_dtpsv_sse42;

/// The unit-stride dgemv kernels of types 1 to 3: y[0..m) += alpha*A*x (n) or y[0..n) += alpha*A^T*x
/// (t), for an even or odd lda as the name says; m, n >= 1 and a, x, y on 8-byte boundaries.
using dgemv_kernel_fn = void(Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                             double* y);
dgemv_kernel_fn qel_blas_sse3_dgemv_n_even, qel_blas_sse3_dgemv_n_odd, qel_blas_sse3_dgemv_t_even,
    qel_blas_sse3_dgemv_t_odd;
dgemv_kernel_fn qel_blas_ssse3_dgemv_n_even, qel_blas_ssse3_dgemv_n_odd, qel_blas_ssse3_dgemv_t_even,
    qel_blas_ssse3_dgemv_t_odd;
dgemv_kernel_fn qel_blas_sse42_dgemv_n_even, qel_blas_sse42_dgemv_n_odd, qel_blas_sse42_dgemv_t_even,
    qel_blas_sse42_dgemv_t_odd;

/// The diagonal-block multiply of dtrmv: the whole product x := op(A)*x on a triangle of any order.
dtrmv_fn qel_blas_dtrmv_diag_def, qel_blas_dtrmv_diag_sse3, qel_blas_dtrmv_diag_ssse3,
    qel_blas_dtrmv_diag_sse42;

/// The diagonal-block solvers of dtrsv, one per case (triangle, transposition, diagonal). `x` is the
/// block's first element, except in the upper transposed cases with incx < 0, which take its lowest
/// address.
using dtrsv_diag_fn = void(Int nb, const double* a, Int lda, double* x, Int incx);
dtrsv_diag_fn qel_blas_dtrsv_diag_unn_def, qel_blas_dtrsv_diag_unu_def, qel_blas_dtrsv_diag_lnn_def,
    qel_blas_dtrsv_diag_lnu_def, qel_blas_dtrsv_diag_utn_def, qel_blas_dtrsv_diag_utu_def,
    qel_blas_dtrsv_diag_ltn_def, qel_blas_dtrsv_diag_ltu_def;
dtrsv_diag_fn qel_blas_dtrsv_diag_unn_sse3, qel_blas_dtrsv_diag_unu_sse3, qel_blas_dtrsv_diag_lnn_sse3,
    qel_blas_dtrsv_diag_lnu_sse3, qel_blas_dtrsv_diag_utn_sse3, qel_blas_dtrsv_diag_utu_sse3,
    qel_blas_dtrsv_diag_ltn_sse3, qel_blas_dtrsv_diag_ltu_sse3;
dtrsv_diag_fn qel_blas_dtrsv_diag_unn_ssse3, qel_blas_dtrsv_diag_unu_ssse3, qel_blas_dtrsv_diag_lnn_ssse3,
    qel_blas_dtrsv_diag_lnu_ssse3, qel_blas_dtrsv_diag_utn_ssse3, qel_blas_dtrsv_diag_utu_ssse3,
    qel_blas_dtrsv_diag_ltn_ssse3, qel_blas_dtrsv_diag_ltu_ssse3;
dtrsv_diag_fn qel_blas_dtrsv_diag_unn_sse42, qel_blas_dtrsv_diag_unu_sse42, qel_blas_dtrsv_diag_lnn_sse42,
    qel_blas_dtrsv_diag_lnu_sse42, qel_blas_dtrsv_diag_utn_sse42, qel_blas_dtrsv_diag_utu_sse42,
    qel_blas_dtrsv_diag_ltn_sse42, qel_blas_dtrsv_diag_ltu_sse42;

}  // namespace qel
