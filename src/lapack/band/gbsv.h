// Solves A*X = B for a general n x n band matrix A (kl subdiagonals, ku superdiagonals, band
// storage with ldab >= 2*kl+ku+1): factors A = P*L*U in place with the band LU and, when no pivot
// is zero, overwrites B with X. info = k > 0 names the first zero (or NaN) pivot; B is then left
// as it was. With nrhs = 0 the matrix is still factored.
#pragma once

#include "core/types.h"

namespace qel {

template <Scalar T>
void gbsv(Int n, Int kl, Int ku, Int nrhs, T* ab, Int ldab, Int* ipiv, T* b, Int ldb, Int& info);

inline constexpr auto& qel_lapack_dgbsv = gbsv<double>;
inline constexpr auto& qel_lapack_zgbsv = gbsv<zcomplex>;

}  // namespace qel
