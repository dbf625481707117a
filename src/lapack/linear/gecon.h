// Estimating the 1-norm of a matrix that is only available as an operator, and the reciprocal
// condition number of a matrix from its LU factors.
#pragma once

#include "core/types.h"
#include "lapack/base/norms.h"

namespace qel {

/// One step of the real 1-norm estimator by reverse communication. Start with kase = 0; while it
/// comes back 1 or 2, replace x by A*x or A**T*x and call again with everything else unchanged.
/// When kase is 0 again, est estimates ||A||_1 and v = A*w with est = ||v||_1 / ||w||_1. j, step
/// and iter are the estimator's own state between the calls of one estimate.
void qel_lapack_dlacn2(Int n, double* v, double* x, Int* isgn, double& est, Int& kase, Int& j, Int& step,
                       Int& iter);
/// The complex estimator: kase 2 asks for A**H*x.
void qel_lapack_zlacn2(Int n, zcomplex* v, zcomplex* x, double& est, Int& kase, Int& j, Int& step, Int& iter);

/// The sum of the true moduli of n elements (incx >= 1); 0 for n < 1.
double qel_lapack_dzsum1(Int n, const zcomplex* cx, Int incx);
/// The first 1-based position of the largest true modulus; 0 for n < 1.
Int qel_lapack_izmax1(Int n, const zcomplex* cx, Int incx);

/// rcond := 1 / (||A|| * ||inv(A)||) in the 1-norm (norm "1" or "O") or the infinity norm ("I"),
/// from the LU factors in a and anorm = ||A||; ||inv(A)|| is estimated. work holds 4n doubles,
/// iwork n integers. info: 0, or -1 norm, -2 n, -4 lda, -5 anorm < 0 ("DGECON"). rcond = 0 when
/// the inverse's norm would overflow, as for an exactly singular U.
void qel_lapack_dgecon(char norm, Int n, const double* a, Int lda, double anorm, double& rcond, double* work,
                       Int* iwork, Int& info);
/// The same with norm parsed (Norm::One or Norm::Inf) and the arguments trusted.
void lu_condition(Norm norm, Int n, const double* a, Int lda, double anorm, double& rcond, double* work,
                  Int* iwork);

}  // namespace qel
