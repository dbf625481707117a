// Triangular solve with a scale factor that keeps every intermediate result finite, and the
// division of a vector by a scalar without an overflowing reciprocal.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

/// Whether the scaled triangular solve computes the column norms or is given them.
enum class ColumnNorms : std::uint8_t { Compute, Given };

/// Solves op(A)*x = s*b in place for the uplo ("U"/"L") triangle, trans "N", "T" or "C" (the
/// transpose; complex: "T" the transpose, "C" the conjugate transpose), diag "N"/"U", choosing
/// s = scale <= 1 so that nothing overflows, also for a singular A (scale = 0 and x a null
/// vector). cnorm(j) holds the 1-norms of the off-diagonal columns (complex: sums of |re| + |im|):
/// given (normin "Y") or computed ("N"). info: 0, or -1 uplo, -2 trans, -3 diag, -4 normin, -5 n,
/// -7 lda ("DLATRS", "ZLATRS").
template <Scalar T>
void latrs(char uplo, char trans, char diag, char normin, Int n, const T* a, Int lda, T* x, double& scale,
           double* cnorm, Int& info);
/// The same with the options parsed (trans Op::ConjTrans for complex data only) and the
/// arguments trusted.
template <Scalar T>
void scaled_triangular_solve(Uplo uplo, Op trans, Diag diag, ColumnNorms normin, Int n, const T* a, Int lda,
                             T* x, double& scale, double* cnorm);
inline constexpr auto& qel_lapack_dlatrs = latrs<double>;
inline constexpr auto& qel_lapack_zlatrs = latrs<zcomplex>;

/// x := x / sa in steps of safe factors; an infinite sa takes one step of 1/sa.
void qel_lapack_drscl(Int n, double sa, double* sx, Int incx);

}  // namespace qel
