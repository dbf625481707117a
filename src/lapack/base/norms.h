// Norms, scaled sums of squares and overflow-safe lengths.
//
// `lange` measures a general matrix by its max-abs, one, infinity or Frobenius norm; `lassq`
// accumulates a sum of squares as scale^2 * sumsq so that nothing overflows; `dlapy2` and
// `dlapy3` are Euclidean lengths without overflow. A NaN reaches the result of the maxima and of
// the lengths; the sums of squares skip it. The small element helpers of the LAPACK families sit
// here too: the modulus, the size |Re| + |Im|, a quotient by a real, the principal root and the
// clearing of an imaginary part.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/types.h"

namespace qel {

/// A matrix norm: the largest absolute entry, the one-norm (largest column sum), the
/// infinity-norm (largest row sum) or the Frobenius norm.
enum class Norm : std::uint8_t { Max, One, Inf, Frobenius };

/// The `norm` of the m x n matrix a; 0 for an empty matrix. work holds m doubles, written for
/// the infinity-norm only.
template <Scalar T>
double lange(Norm norm, Int m, Int n, const T* a, Int lda, double* work);
inline constexpr auto& qel_lapack_dlange = lange<double>;
inline constexpr auto& qel_lapack_zlange = lange<zcomplex>;

/// Absorbs the n elements x(1), x(1+incx), ... (the real and imaginary parts of complex ones)
/// into the pair (scale, sumsq), which stands for scale^2 * sumsq. Zeros and NaNs are skipped.
template <Scalar T>
void lassq(Int n, const T* x, Int incx, double& scale, double& sumsq);
inline constexpr auto& qel_lapack_dlassq = lassq<double>;
inline constexpr auto& qel_lapack_zlassq = lassq<zcomplex>;

/// sqrt(x^2 + y^2) and sqrt(x^2 + y^2 + z^2) without overflow. NaN when an argument is NaN, else
/// infinity when one is infinite.
double qel_lapack_dlapy2(double x, double y);
double qel_lapack_dlapy3(double x, double y, double z);

/// The larger of a and b, keeping a NaN from either.
inline double nan_max(double a, double b) { return (a != a || a > b) ? a : b; }

/// |z| by a hypot that neither overflows nor underflows.
double modulus(zcomplex z);

/// |x|: the absolute value of a real x, the modulus of a complex one.
inline double magnitude(double x) { return std::fabs(x); }
inline double magnitude(zcomplex x) { return modulus(x); }

/// The cheap magnitude |re| + |im| of the complex convergence, deflation and pivoting tests and
/// of the normalisations; |x| for a real x.
inline double abs1(double x) { return std::fabs(x); }
inline double abs1(zcomplex z) { return std::fabs(z.re) + std::fabs(z.im); }

/// x / s for a real s, part by part.
inline double over(double x, double s) { return x / s; }
inline zcomplex over(zcomplex x, double s) { return {x.re / s, x.im / s}; }

/// Clears the imaginary part of an entry that is real in exact arithmetic (a Hermitian diagonal
/// element, a rotated diagonal entry); nothing for real data.
inline void make_real(double&) {}
inline void make_real(zcomplex& x) { x.im = 0.0; }

/// The principal square root: non-negative real part; for an argument with non-positive real
/// part the imaginary part takes the sign of the argument's, a zero (of either sign) counting as
/// positive. sqrt(0) = 0, and a NaN reaches the result.
zcomplex principal_sqrt(zcomplex z);

/// Whether every entry of the m x n matrix a is finite (both parts of a complex one).
template <Scalar T>
bool all_finite(Int m, Int n, const T* a, Int lda);

}  // namespace qel
