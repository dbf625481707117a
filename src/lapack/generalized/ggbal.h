// Balancing of a pair (A, B) before the QZ method: permutations that isolate eigenvalues at both
// ends, leaving rows and columns ilo..ihi, and optionally power-of-10 scalings that make the
// magnitudes of the middle block even; and the undoing of both on computed eigenvectors.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// job 'N' (nothing), 'P' (permute), 'S' (scale) or 'B' (both). lscale(j), rscale(j): outside
/// ilo..ihi the row and column interchanged with j, inside the scale factors (not written for
/// 'P'). work holds 6n doubles. info: 0 or -k for a bad argument k.
template <Scalar T>
void ggbal(char job, Int n, T* a, Int lda, T* b, Int ldb, Int& ilo, Int& ihi, double* lscale, double* rscale,
           double* work, Int& info);
/// The same with job parsed and the arguments trusted.
template <Scalar T>
void balance_pencil(BalanceJob job, Int n, T* a, Int lda, T* b, Int ldb, Int& ilo, Int& ihi, double* lscale,
                    double* rscale, double* work);
inline constexpr auto& qel_lapack_dggbal = ggbal<double>;
inline constexpr auto& qel_lapack_zggbal = ggbal<zcomplex>;

/// Applies the inverse balancing to the n x m eigenvectors v: side 'R' with rscale, 'L' with
/// lscale; job as given to the balancing.
template <Scalar T>
void ggbak(char job, char side, Int n, Int ilo, Int ihi, const double* lscale, const double* rscale, Int m,
           T* v, Int ldv, Int& info);
/// The same with job and side parsed and the arguments trusted.
template <Scalar T>
void undo_pencil_balance(BalanceJob job, Side side, Int n, Int ilo, Int ihi, const double* lscale,
                         const double* rscale, Int m, T* v, Int ldv);
inline constexpr auto& qel_lapack_dggbak = ggbak<double>;
inline constexpr auto& qel_lapack_zggbak = ggbak<zcomplex>;

}  // namespace qel
