// LU factorization of a general real tridiagonal matrix with partial pivoting, and the solve of
// A*X = B or A**T*X = B with its factors, threaded over the right-hand sides.
#pragma once

#include "core/types.h"

namespace qel {

/// Factors A = P*L*U in place: dl gets the multipliers, d and du the diagonal and first
/// superdiagonal of U, du2 its second superdiagonal, ipiv(i) is i or i+1. info = k > 0 when
/// U(k,k) is zero (or NaN); the factorization still runs to its end.
void qel_lapack_dgttrf(Int n, double* dl, double* d, double* du, double* du2, Int* ipiv, Int& info);

/// Solves with the factors; trans "N" (any case) for A*X = B, "T" or "C" for A**T*X = B. Spreads
/// the columns of B over threads when there are at least 64 of them per thread.
void qel_lapack_dgttrs(char trans, Int n, Int nrhs, const double* dl, const double* d, const double* du,
                       const double* du2, const Int* ipiv, double* b, Int ldb, Int& info);
/// The same checks and solve on the calling thread.
void qel_lapack_dgttrs_seq(char trans, Int n, Int nrhs, const double* dl, const double* d, const double* du,
                           const double* du2, const Int* ipiv, double* b, Int ldb, Int& info);
/// The solve kernel: itrans 0 for A*X = B, 1 for the transpose; no checks. From four right-hand
/// sides on it multiplies by reciprocal pivots, four columns at a time.
void qel_lapack_dgtts2(Int itrans, Int n, Int nrhs, const double* dl, const double* d, const double* du,
                       const double* du2, const Int* ipiv, double* b, Int ldb);

}  // namespace qel
