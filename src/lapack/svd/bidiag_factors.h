// The orthogonal factors Q and P^T of the bidiagonal reduction: applied to a matrix without being
// formed (`qel_lapack_dormbr`) or formed in the storage of the reduced matrix
// (`qel_lapack_dorgbr`).
//
// Both decide whether the reflectors are those of a QR-type (columnwise, Q) or an LQ-type
// (rowwise, P) product and of which shape, and hand the work to the QR and LQ routines. When the
// reduced matrix had fewer rows than columns (for Q) or at most as many columns as rows (for P),
// the reflectors start one row lower or one column further right.
#pragma once

#include "core/types.h"

namespace qel {

/// C := op(Q)*C, C*op(Q), op(P)*C or C*op(P), vect "Q" or "P", side "L" or "R", trans "N" or
/// "T"; k is the number of columns (Q) or rows (P) of the matrix that was reduced. lwork >=
/// max(1, nw), or -1 for a query answered max(1, nw)*nb. info: 0, or -1 .. -6, -8, -11, -13.
void qel_lapack_dormbr(char vect, char side, char trans, Int m, Int n, Int k, double* a, Int lda,
                       const double* tau, double* c, Int ldc, double* work, Int lwork, Int& info);

/// Overwrites A with Q (vect "Q", m x n) or P^T (vect "P", m x n) of a reduction of a matrix with
/// k columns (Q) or k rows (P). lwork >= max(1, min(m, n)), or -1 for a query answered
/// max(1, min(m, n))*nb. info: 0, or -1 .. -4, -6, -9.
void qel_lapack_dorgbr(char vect, Int m, Int n, Int k, double* a, Int lda, const double* tau, double* work,
                       Int lwork, Int& info);

}  // namespace qel
