// Solving A*X = B with the LU factors, and the simple driver that factors and solves.
#pragma once

#include "core/types.h"

namespace qel {

/// Solves A*X = B (trans "N", any case), A**T*X = B ("T") or A**H*X = B ("C"; the transpose for
/// real data) with the factors and pivots of the LU factorization; B (n x nrhs) receives X.
/// info: 0, or -1 trans, -2 n, -3 nrhs, -5 lda, -8 ldb ("DGETRS" / "ZGETRS"). The diagonal of U
/// is not tested: a zero there gives infinities or NaNs. One real right-hand side takes the
/// level-2 solves; everything else the threaded level-3 solve.
template <Scalar T>
void getrs(char trans, Int n, Int nrhs, const T* a, Int lda, const Int* ipiv, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dgetrs = getrs<double>;
inline constexpr auto& qel_lapack_zgetrs = getrs<zcomplex>;

/// Factors A with the threaded LU and, when no pivot was zero, solves A*X = B. info: 0, -1 n,
/// -2 nrhs, -4 lda, -7 ldb ("DGESV " / "ZGESV "), or the first zero pivot (A factored, B
/// untouched).
template <Scalar T>
void gesv(Int n, Int nrhs, T* a, Int lda, Int* ipiv, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dgesv = gesv<double>;
inline constexpr auto& qel_lapack_zgesv = gesv<zcomplex>;

}  // namespace qel
