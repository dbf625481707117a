// Inverse of a general matrix from its LU factors, in place.
#pragma once

#include "core/types.h"

namespace qel {

/// Forms inv(A) from the factors and pivots of the LU factorization. work (lwork entries)
/// receives in work(1) the size it wants, n*nb, before anything is checked; lwork = -1 only asks
/// that. info: 0, -1 n, -3 lda, -6 lwork ("DGETRI" / "ZGETRI"), or the first zero diagonal entry
/// of U (A untouched). Less workspace than n*nb (but at least n) narrows the blocks or takes the
/// unblocked path; the result is the same.
template <Scalar T>
void getri(Int n, T* a, Int lda, const Int* ipiv, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dgetri = getri<double>;
inline constexpr auto& qel_lapack_zgetri = getri<zcomplex>;

}  // namespace qel
