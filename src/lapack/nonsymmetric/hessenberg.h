// Reduction of a general matrix to upper Hessenberg form, H = Q^T A Q (complex: Q^H A Q), and
// the explicit Q.
//
// `gehrd` reduces panels of nb columns with `lahr2` and updates the rest through the threaded
// multiply fronts; the last columns, or the whole of a small matrix, go to the unblocked `gehd2`.
// Q stays in factored form below the first subdiagonal and in tau; `orghr` forms it. Real and
// complex are one body: the complex routines apply H(i)^H where the real ones apply H(i)^T.
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked reduction of rows and columns ilo..ihi; work holds n elements.
/// info: 0, or -1, -2, -3, -5 (reported as "DGEHD2" or "ZGEHD2").
template <Scalar T>
void gehd2(Int n, Int ilo, Int ihi, T* a, Int lda, T* tau, T* work, Int& info);
inline constexpr auto& qel_lapack_dgehd2 = gehd2<double>;
inline constexpr auto& qel_lapack_zgehd2 = gehd2<zcomplex>;

/// Reduces the nb columns of the panel that starts at column k of the caller's matrix (a points
/// to that column, rows are the caller's, n is the caller's ihi). Returns the panel's factors in
/// tau, the triangular factor T (nb x nb, leading dimension ldt; column nb is scratch) and
/// Y = A*V*T (n x nb). Checks nothing; 1 <= nb <= 64 and k + nb <= n.
template <Scalar T>
void lahr2(Int n, Int k, Int nb, T* a, Int lda, T* tau, T* t, Int ldt, T* y, Int ldy);
inline constexpr auto& qel_lapack_dlahr2 = lahr2<double>;
inline constexpr auto& qel_lapack_zlahr2 = lahr2<zcomplex>;

/// Blocked reduction. lwork >= max(1, n), or -1 for a query answered n*32; a shorter lwork
/// than 32*n lowers the panel width. info: 0, or -1, -2, -3, -5, -8 (reported as "DGEHRD" or
/// "ZGEHRD"); work(1) holds the answer also before an error is reported.
template <Scalar T>
void gehrd(Int n, Int ilo, Int ihi, T* a, Int lda, T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dgehrd = gehrd<double>;
inline constexpr auto& qel_lapack_zgehrd = gehrd<zcomplex>;

/// Overwrites the output of the reduction with Q. lwork >= max(1, ihi - ilo), or -1 for a
/// query. info: 0, or -1, -2, -3, -5, -8 (reported as "DORGHR" or "ZUNGHR").
template <Scalar T>
void orghr(Int n, Int ilo, Int ihi, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dorghr = orghr<double>;
inline constexpr auto& qel_lapack_zunghr = orghr<zcomplex>;

}  // namespace qel
