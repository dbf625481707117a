// Balancing of a general matrix before its eigenvalues are computed, and the inverse step on
// eigenvectors or Schur vectors.
//
// `gebal` permutes rows and columns that already isolate an eigenvalue to the ends, leaving the
// block ilo..ihi for the reduction and the QR iteration, then scales that block by powers of 2 so
// that its off-diagonal row and column norms are comparable. `gebak` applies the record it leaves
// in `scale` to the vectors of the balanced matrix.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// Balances the n x n matrix a as job says ('N' nothing, 'P' permute, 'S' scale, 'B' both, any
/// case): a := D^-1 P^T a P D. scale(j) records the interchange partner of j outside ilo..ihi and
/// the factor d(j) inside. info: 0, or -1, -2, -4 (reported; nothing else written).
template <Scalar T>
void gebal(char job, Int n, T* a, Int lda, Int& ilo, Int& ihi, double* scale, Int& info);
/// The same with job parsed and the arguments trusted.
template <Scalar T>
void balance_matrix(BalanceJob job, Int n, T* a, Int lda, Int& ilo, Int& ihi, double* scale);
inline constexpr auto& qel_lapack_dgebal = gebal<double>;
inline constexpr auto& qel_lapack_zgebal = gebal<zcomplex>;

/// Applies the balancing record to the n x m matrix v of right (side 'R') or left ('L') vectors.
/// info: 0, or -1, -2, -3, -4, -5, -7, -9 (reported).
template <Scalar T>
void gebak(char job, char side, Int n, Int ilo, Int ihi, const double* scale, Int m, T* v, Int ldv,
           Int& info);
/// The same with job and side parsed and the arguments trusted.
template <Scalar T>
void undo_matrix_balance(BalanceJob job, Side side, Int n, Int ilo, Int ihi, const double* scale, Int m, T* v,
                         Int ldv);
inline constexpr auto& qel_lapack_dgebak = gebak<double>;
inline constexpr auto& qel_lapack_zgebak = gebak<zcomplex>;

}  // namespace qel
