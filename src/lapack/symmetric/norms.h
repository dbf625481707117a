// Norms of a symmetric or Hermitian matrix given by one triangle, and of a symmetric tridiagonal
// matrix given by its diagonal and off-diagonal.
//
// The one-norm equals the infinity-norm here, and both take the same path. The maxima keep
// a NaN, so a caller that scales by the result sees it; the Frobenius sums skip NaNs as the
// scaled sum of squares does.
#pragma once

#include "core/types.h"
#include "lapack/base/norms.h"

namespace qel {

/// The norm of the symmetric (real) or Hermitian (complex) n x n matrix in the uplo triangle of
/// a; a Hermitian diagonal counts by its real part only. work holds n doubles for the one- and
/// infinity-norms.
template <Scalar T>
double lansy(Norm norm, Uplo uplo, Int n, const T* a, Int lda, double* work);
inline constexpr auto& qel_lapack_dlansy = lansy<double>;
inline constexpr auto& qel_lapack_zlanhe = lansy<zcomplex>;

/// The norm of the symmetric tridiagonal matrix with diagonal d(1..n) and off-diagonal e(1..n-1).
double qel_lapack_dlanst(Norm norm, Int n, const double* d, const double* e);

}  // namespace qel
