// Reduction of a general matrix to upper Hessenberg form, H = Q^T A Q, and the explicit Q.
//
// `gehrd` reduces panels of nb columns with `lahr2` and updates the rest through the threaded
// multiply fronts; the last columns, or the whole of a small matrix, go to the unblocked `gehd2`.
// Q stays in factored form below the first subdiagonal and in tau; `orghr` forms it.
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked reduction of rows and columns ilo..ihi; work holds n elements.
/// info: 0, or -1, -2, -3, -5 (reported as "DGEHD2").
void qel_lapack_dgehd2(Int n, Int ilo, Int ihi, double* a, Int lda, double* tau, double* work, Int& info);

/// Reduces the nb columns of the panel that starts at column k of the caller's matrix (a points
/// to that column, rows are the caller's, n is the caller's ihi). Returns the panel's factors in
/// tau, the triangular factor T (nb x nb, leading dimension ldt; column nb is scratch) and
/// Y = A*V*T (n x nb). Checks nothing; 1 <= nb <= 64 and k + nb <= n.
void qel_lapack_dlahr2(Int n, Int k, Int nb, double* a, Int lda, double* tau, double* t, Int ldt, double* y,
                       Int ldy);

/// Blocked reduction. lwork >= max(1, n), or -1 for a query answered n*32; a shorter lwork
/// than 32*n lowers the panel width. info: 0, or -1, -2, -3, -5, -8 (reported as "DGEHRD").
void qel_lapack_dgehrd(Int n, Int ilo, Int ihi, double* a, Int lda, double* tau, double* work, Int lwork,
                       Int& info);

/// Overwrites the output of the reduction with Q. lwork >= max(1, ihi - ilo), or -1 for a
/// query. info: 0, or -1, -2, -3, -5, -8 (reported as "DORGHR").
void qel_lapack_dorghr(Int n, Int ilo, Int ihi, double* a, Int lda, const double* tau, double* work,
                       Int lwork, Int& info);

}  // namespace qel
