// Norms of an upper Hessenberg matrix, reading only the entries on and above the first
// subdiagonal, so that the space below may hold anything.
#pragma once

#include "core/types.h"
#include "lapack/base/norms.h"

namespace qel {

/// The `norm` of the n x n upper Hessenberg a; 0 for n <= 0. work holds n doubles, written for
/// the infinity-norm only. Complex entries are sized by their modulus.
template <Scalar T>
double lanhs(Norm norm, Int n, const T* a, Int lda, double* work);
inline constexpr auto& qel_lapack_dlanhs = lanhs<double>;
inline constexpr auto& qel_lapack_zlanhs = lanhs<zcomplex>;

}  // namespace qel
