// Norms of an upper Hessenberg matrix, reading only the entries on and above the first
// subdiagonal, so that the space below may hold anything.
#pragma once

#include "core/types.h"

namespace qel {

/// The max-abs ("M"), one ("O" or the digit "1"), infinity ("I") or Frobenius ("F", "E") norm of
/// the n x n upper Hessenberg a, any case; 0 for n <= 0 or another letter. work holds n doubles,
/// written for "I" only. Complex entries are sized by their modulus.
template <Scalar T>
double lanhs(char norm, Int n, const T* a, Int lda, double* work);
inline constexpr auto& qel_lapack_dlanhs = lanhs<double>;
inline constexpr auto& qel_lapack_zlanhs = lanhs<zcomplex>;

}  // namespace qel
