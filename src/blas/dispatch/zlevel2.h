// The dispatched families of the complex matrix-vector operations.
//
// Every member works on column-major `zcomplex` matrices with signed vector increments (a negative
// increment walks the vector from its far end; the pointer is the lowest-addressed element). The
// routines check nothing: the Fortran-style entries have validated the arguments.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// y := alpha*op(A)*x + beta*y on the calling thread. Nothing for m = 0 or n = 0 (y not scaled).
using zgemv_fn = void(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                      Int incx, zcomplex beta, zcomplex* y, Int incy);
/// A := alpha*x*y^T + A (zgeru) or alpha*x*y^H + A (zgerc) on the m x n matrix A.
using zger_fn = void(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy,
                     zcomplex* a, Int lda);
/// y := alpha*A*x + beta*y with A Hermitian, one triangle stored.
using zhemv_fn = void(Uplo uplo, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                      Int incx, zcomplex beta, zcomplex* y, Int incy);
/// A := alpha*x*x^H + A with A Hermitian in full storage, alpha real.
using zher_fn = void(Uplo uplo, Int n, double alpha, const zcomplex* x, Int incx, zcomplex* a, Int lda);
/// The same update on A in packed storage.
using zhpr_fn = void(Uplo uplo, Int n, double alpha, const zcomplex* x, Int incx, zcomplex* ap);
/// Solves op(A)*x = b in place (b given in x), A triangular in packed storage.
using ztpsv_fn = void(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* ap, zcomplex* x, Int incx);
/// x := op(A)*x (ztrmv) or x := op(A)^-1*x (ztrsv), A triangular in full storage.
using ztrmv_fn = void(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x,
                      Int incx);
using ztrsv_fn = ztrmv_fn;
/// x := op(A)*x, A triangular in packed storage.
using ztpmv_fn = ztpsv_fn;
/// A := alpha*x*y^H + conj(alpha)*y*x^H + A with A Hermitian, one triangle stored.
using zher2_fn = void(Uplo uplo, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y,
                      Int incy, zcomplex* a, Int lda);

extern Dispatcher<zgemv_fn> qel_blas_xzgemv;
extern Dispatcher<zger_fn> qel_blas_xzgeru;
extern Dispatcher<zger_fn> qel_blas_xzgerc;
extern Dispatcher<zhemv_fn> qel_blas_xzhemv;
extern Dispatcher<zher_fn> qel_blas_xzher;
extern Dispatcher<zhpr_fn> qel_blas_xzhpr;
extern Dispatcher<zher2_fn> qel_blas_xzher2;
extern Dispatcher<ztpsv_fn> qel_blas_xztpsv;
extern Dispatcher<ztrmv_fn> qel_blas_xztrmv;
extern Dispatcher<ztrsv_fn> qel_blas_xztrsv;
extern Dispatcher<ztpmv_fn> qel_blas_xztpmv;

// The single-thread drivers and the variants of every CPU type (def, sse3, ssse3, sse42).
zgemv_fn qel_blas_zgemv_def, qel_blas_zgemv_sse3, qel_blas_zgemv_ssse3, qel_blas_zgemv_sse42;
zger_fn qel_blas_zgeru_def, qel_blas_zgeru_sse3, qel_blas_zgeru_ssse3, qel_blas_zgeru_sse42;
zger_fn qel_blas_zgerc_def, qel_blas_zgerc_sse3, qel_blas_zgerc_ssse3, qel_blas_zgerc_sse42;
zhemv_fn qel_blas_zhemv_def, qel_blas_zhemv_sse3, qel_blas_zhemv_ssse3, qel_blas_zhemv_sse42;
zher_fn qel_blas_zher_def, qel_blas_zher_sse3, qel_blas_zher_ssse3, qel_blas_zher_sse42;
zhpr_fn qel_blas_zhpr_def, qel_blas_zhpr_sse3, qel_blas_zhpr_ssse3, qel_blas_zhpr_sse42;
zher2_fn qel_blas_zher2_def, qel_blas_zher2_sse3, qel_blas_zher2_ssse3, qel_blas_zher2_sse42;
ztpsv_fn qel_blas_ztpsv_def, qel_blas_ztpsv_sse3, qel_blas_ztpsv_ssse3, qel_blas_ztpsv_sse42;
ztpmv_fn qel_blas_ztpmv_def, qel_blas_ztpmv_sse3, qel_blas_ztpmv_ssse3, qel_blas_ztpmv_sse42;
ztrmv_fn qel_blas_ztrmv_def, qel_blas_ztrmv_sse3, qel_blas_ztrmv_ssse3, qel_blas_ztrmv_sse42;
ztrsv_fn qel_blas_ztrsv_def, qel_blas_ztrsv_sse3, qel_blas_ztrsv_ssse3, qel_blas_ztrsv_sse42;

/// The diagonal-block multiply of ztrmv: the whole product x := op(A)*x on a triangle of any order,
/// x by its lowest address.
ztrmv_fn qel_blas_ztrmv_diag_def, qel_blas_ztrmv_diag_sse3, qel_blas_ztrmv_diag_ssse3,
    qel_blas_ztrmv_diag_sse42;

/// The diagonal-block solvers of ztrsv, one per case: triangle (u, l), operation (n, t, c),
/// diagonal (n general, u unit). They solve op(T)*y = x in place on the nb x nb triangle at a.
/// Element i of x lies at x + i*incx for either sign of incx, except in the upper transposed
/// cases (utn, utu, ucn, ucu), where a negative incx makes x the lowest address (element nb-1).
using ztrsv_diag_fn = void(Int nb, const zcomplex* a, Int lda, zcomplex* x, Int incx);
ztrsv_diag_fn qel_blas_ztrsv_diag_unn_def, qel_blas_ztrsv_diag_unu_def, qel_blas_ztrsv_diag_lnn_def,
    qel_blas_ztrsv_diag_lnu_def, qel_blas_ztrsv_diag_utn_def, qel_blas_ztrsv_diag_utu_def,
    qel_blas_ztrsv_diag_ltn_def, qel_blas_ztrsv_diag_ltu_def, qel_blas_ztrsv_diag_ucn_def,
    qel_blas_ztrsv_diag_ucu_def, qel_blas_ztrsv_diag_lcn_def, qel_blas_ztrsv_diag_lcu_def;
ztrsv_diag_fn qel_blas_ztrsv_diag_unn_sse3, qel_blas_ztrsv_diag_unu_sse3, qel_blas_ztrsv_diag_lnn_sse3,
    qel_blas_ztrsv_diag_lnu_sse3, qel_blas_ztrsv_diag_utn_sse3, qel_blas_ztrsv_diag_utu_sse3,
    qel_blas_ztrsv_diag_ltn_sse3, qel_blas_ztrsv_diag_ltu_sse3, qel_blas_ztrsv_diag_ucn_sse3,
    qel_blas_ztrsv_diag_ucu_sse3, qel_blas_ztrsv_diag_lcn_sse3, qel_blas_ztrsv_diag_lcu_sse3;
ztrsv_diag_fn qel_blas_ztrsv_diag_unn_ssse3, qel_blas_ztrsv_diag_unu_ssse3, qel_blas_ztrsv_diag_lnn_ssse3,
    qel_blas_ztrsv_diag_lnu_ssse3, qel_blas_ztrsv_diag_utn_ssse3, qel_blas_ztrsv_diag_utu_ssse3,
    qel_blas_ztrsv_diag_ltn_ssse3, qel_blas_ztrsv_diag_ltu_ssse3, qel_blas_ztrsv_diag_ucn_ssse3,
    qel_blas_ztrsv_diag_ucu_ssse3, qel_blas_ztrsv_diag_lcn_ssse3, qel_blas_ztrsv_diag_lcu_ssse3;
ztrsv_diag_fn qel_blas_ztrsv_diag_unn_sse42, qel_blas_ztrsv_diag_unu_sse42, qel_blas_ztrsv_diag_lnn_sse42,
    qel_blas_ztrsv_diag_lnu_sse42, qel_blas_ztrsv_diag_utn_sse42, qel_blas_ztrsv_diag_utu_sse42,
    qel_blas_ztrsv_diag_ltn_sse42, qel_blas_ztrsv_diag_ltu_sse42, qel_blas_ztrsv_diag_ucn_sse42,
    qel_blas_ztrsv_diag_ucu_sse42, qel_blas_ztrsv_diag_lcn_sse42, qel_blas_ztrsv_diag_lcu_sse42;

// The kernels behind the zgemv drivers. Type 0 takes strided vectors as they are (x and y point
// at their first logical elements, so a negative increment steps down from there); types 1 to 3
// see contiguous vectors only. All add alpha*op(A)*x to y; beta has been applied by the driver.
using zgemv_kernel_def_fn = void(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                                 Int incx, zcomplex* y, Int incy);
using zgemv_kernel_fn = void(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                             zcomplex* y);
zgemv_kernel_def_fn qel_blas_zgemv_n_def, qel_blas_zgemv_t_def, qel_blas_zgemv_c_def;
zgemv_kernel_def_fn qel_blas_zgemv_n_unit_def, qel_blas_zgemv_t_unit_def, qel_blas_zgemv_c_unit_def;
zgemv_kernel_fn qel_blas_zgemv_n_sse3, qel_blas_zgemv_t_sse3, qel_blas_zgemv_c_sse3;
zgemv_kernel_fn qel_blas_zgemv_n_ssse3, qel_blas_zgemv_t_ssse3, qel_blas_zgemv_c_ssse3;
zgemv_kernel_fn qel_blas_zgemv_n_sse42, qel_blas_zgemv_t_sse42, qel_blas_zgemv_c_sse42;

}  // namespace qel
