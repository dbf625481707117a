// The symmetric and Hermitian eigensolver drivers: scale into a safe range, reduce to real
// tridiagonal form, solve by root-free QL/QR (eigenvalues) or divide and conquer (vectors),
// carry the vectors back through the reflectors and undo the scaling.
#pragma once

#include "core/types.h"

namespace qel {

/// All eigenvalues of the symmetric (Hermitian) matrix in the uplo triangle of a, ascending in
/// w, and with jobz "V" the orthonormal eigenvectors in a. The real driver ignores rwork and
/// lrwork; the complex one keeps the tridiagonal matrix and the solver's work there. Sizes -1
/// ask for the workspace answers. info -1, -2, -3, -5, -8, then -10 (liwork, complex: lrwork)
/// and -12 (complex: liwork); 1 for a matrix with a NaN or infinite entry (w then all NaN); other
/// positive values from a failed tridiagonal solver.
template <Scalar T>
void syevd(char jobz, char uplo, Int n, T* a, Int lda, double* w, T* work, Int lwork, double* rwork,
           Int lrwork, Int* iwork, Int liwork, Int& info);

inline void qel_lapack_dsyevd(char jobz, char uplo, Int n, double* a, Int lda, double* w, double* work,
                              Int lwork, Int* iwork, Int liwork, Int& info) {
  syevd<double>(jobz, uplo, n, a, lda, w, work, lwork, nullptr, 0, iwork, liwork, info);
}

inline void qel_lapack_zheevd(char jobz, char uplo, Int n, zcomplex* a, Int lda, double* w, zcomplex* work,
                              Int lwork, double* rwork, Int lrwork, Int* iwork, Int liwork, Int& info) {
  syevd<zcomplex>(jobz, uplo, n, a, lda, w, work, lwork, rwork, lrwork, iwork, liwork, info);
}

extern template void syevd<zcomplex>(char, char, Int, zcomplex*, Int, double*, zcomplex*, Int, double*, Int,
                                     Int*, Int, Int&);
extern template void syevd<double>(char, char, Int, double*, Int, double*, double*, Int, double*, Int, Int*,
                                   Int, Int&);

}  // namespace qel
