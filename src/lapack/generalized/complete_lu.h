// LU with complete pivoting for the small Kronecker systems (order 2, 4 or 8) of the generalized
// Sylvester solver: the factorization that always completes, the solve that guards against
// overflow, and the estimator that feeds the solver's lower bound of the separation Dif.
#pragma once

#include "core/types.h"

namespace qel {

/// P A Q = L U in place; ipiv(i), jpiv(i) (i < n) the row and column swapped with i. Pivots
/// below max(eps*max|A|, smlnum) are raised to it; info: 0 or the last raised pivot's index.
void qel_lapack_dgetc2(Int n, double* a, Int lda, Int* ipiv, Int* jpiv, Int& info);

/// rhs := x with A x = scale*rhs from the factors of `qel_lapack_dgetc2`; 0 < scale <= 1.
void qel_lapack_dgesc2(Int n, const double* a, Int lda, double* rhs, const Int* ipiv, const Int* jpiv,
                       double& scale);

/// Chooses a right-hand side (the caller's plus entries of +-1, or, for ijob = 2, plus or minus an
/// approximate null vector) whose solution through the factors in z is large, returns that
/// solution in rhs and adds its squares into rdscal^2 * rdsum. n <= 8.
void qel_lapack_dlatdf(Int ijob, Int n, const double* z, Int ldz, double* rhs, double& rdsum, double& rdscal,
                       const Int* ipiv, const Int* jpiv);

}  // namespace qel
