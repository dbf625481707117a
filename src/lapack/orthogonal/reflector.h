// Elementary Householder reflectors: generation and application of one reflector.
//
// H = I - tau*v*v^T with v(1) = 1 implied. `qel_lapack_dlarfg` makes the H that maps (alpha, x)
// to (beta, 0, ..., 0); `qel_lapack_dlarf` applies one H to a whole matrix from either side. Every
// factorization and every unblocked application or generation of Q stands on these two.
#pragma once

#include "core/types.h"

namespace qel {

/// Makes the reflector of order n that annihilates x(1:n-1) against alpha: on exit alpha holds
/// beta (opposite in sign to alpha, negative for a zero alpha), x holds v(2:n) and tau the factor;
/// tau = 0 (H = I) for n <= 1 or a zero x. Tiny vectors are rescaled, at most 20 times.
void qel_lapack_dlarfg(Int n, double& alpha, double* x, Int incx, double& tau);

/// C := H*C (side Left; work holds n) or C*H (side Right; work holds m), C m x n, v with v(1)
/// stored explicitly at stride incv. Nothing at all when tau is zero.
void qel_lapack_dlarf(Side side, Int m, Int n, const double* v, Int incv, double tau, double* c, Int ldc,
                      double* work);

}  // namespace qel
