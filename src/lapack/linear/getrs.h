// Solving A*X = B with the LU factors, and the simple driver that factors and solves.
#pragma once

#include "core/types.h"

namespace qel {

/// Solves A*X = B (trans "N", any case) or A**T*X = B ("T" or "C") with the factors and pivots of
/// the LU factorization; B (n x nrhs) receives X. info: 0, or -1 trans, -2 n, -3 nrhs, -5 lda,
/// -8 ldb. The diagonal of U is not tested: a zero there gives infinities or NaNs.
void qel_lapack_dgetrs(char trans, Int n, Int nrhs, const double* a, Int lda, const Int* ipiv, double* b,
                       Int ldb, Int& info);

/// Factors A with the threaded LU and, when no pivot was zero, solves A*X = B. info: 0, -1 n,
/// -2 nrhs, -4 lda, -7 ldb ("DGESV "), or the first zero pivot (A factored, B untouched).
void qel_lapack_dgesv(Int n, Int nrhs, double* a, Int lda, Int* ipiv, double* b, Int ldb, Int& info);

}  // namespace qel
