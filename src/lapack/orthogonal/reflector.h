// Elementary Householder reflectors: generation and application of one reflector.
//
// H = I - tau*v*v^T (complex: I - tau*v*v^H) with v(1) = 1 implied. The generators make the H
// that maps (alpha, x) to (beta, 0, ..., 0) with beta real (complex: H^H does); `larf` applies
// one H to a whole matrix from either side. Every factorization and every unblocked application
// or generation of Q stands on these.
#pragma once

#include "core/types.h"

namespace qel {

/// Makes the reflector of order n that annihilates x(1:n-1) against alpha: on exit alpha holds
/// beta (opposite in sign to alpha, negative for a zero alpha), x holds v(2:n) and tau the factor;
/// tau = 0 (H = I) for n <= 1 or a zero x. Tiny vectors are rescaled, at most 20 times.
void qel_lapack_dlarfg(Int n, double& alpha, double* x, Int incx, double& tau);

/// The complex generator: the same with beta = -sign(Re alpha)*|(alpha, x)| real and alpha = (beta,
/// 0) on exit. n = 1 still makes a reflector when alpha is not real; tau = 0 only for n <= 0 or a
/// zero x with a real alpha.
void qel_lapack_zlarfg(Int n, zcomplex& alpha, zcomplex* x, Int incx, zcomplex& tau);

/// Either generator, by element type.
inline void larfg(Int n, double& alpha, double* x, Int incx, double& tau) {
  qel_lapack_dlarfg(n, alpha, x, incx, tau);
}
inline void larfg(Int n, zcomplex& alpha, zcomplex* x, Int incx, zcomplex& tau) {
  qel_lapack_zlarfg(n, alpha, x, incx, tau);
}

/// C := H*C (side Left; work holds n) or C*H (side Right; work holds m), C m x n, v with v(1)
/// stored explicitly at stride incv. Nothing at all when tau is zero (both parts).
template <Scalar T>
void larf(Side side, Int m, Int n, const T* v, Int incv, T tau, T* c, Int ldc, T* work);
inline constexpr auto& qel_lapack_dlarf = larf<double>;
inline constexpr auto& qel_lapack_zlarf = larf<zcomplex>;

}  // namespace qel
