// The symmetric and Hermitian eigensolver drivers: scale into a safe range, reduce to real
// tridiagonal form, solve by root-free QL/QR (eigenvalues) or divide and conquer (vectors),
// carry the vectors back through the reflectors and undo the scaling.
#pragma once

#include "core/types.h"

namespace qel {

/// All eigenvalues of the symmetric matrix in the uplo triangle of a, ascending in w, and with
/// jobz "V" the orthonormal eigenvectors in a. lwork, liwork -1 ask for the sizes. info -1, -2,
/// -3, -5, -8, -10; 1 for a matrix with a NaN or infinite entry (w then all NaN); > 0 a failed
/// tridiagonal solver.
void qel_lapack_dsyevd(char jobz, char uplo, Int n, double* a, Int lda, double* w, double* work, Int lwork,
                       Int* iwork, Int liwork, Int& info);

/// The Hermitian twin with a real workspace rwork; errors -1, -2, -3, -5, -8, -10 (lrwork), -12.
void qel_lapack_zheevd(char jobz, char uplo, Int n, zcomplex* a, Int lda, double* w, zcomplex* work,
                       Int lwork, double* rwork, Int lrwork, Int* iwork, Int liwork, Int& info);

}  // namespace qel
