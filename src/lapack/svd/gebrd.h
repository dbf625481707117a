// Reduction of a general real matrix to bidiagonal form, B = Q^T * A * P.
//
// B is upper bidiagonal for m >= n and lower bidiagonal for m < n. Q and P stay in A as products
// of elementary reflectors (columnwise below the bidiagonal for Q, rowwise right of it for P),
// their factors in tauq and taup. `qel_lapack_dgebrd` reduces panels of nb rows and columns with
// `qel_lapack_dlabrd` and updates the rest with two threaded multiplies; `qel_lapack_dgebd2`
// reduces one row and column at a time and finishes what the panels leave.
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked reduction; work holds max(m, n) doubles (not checked). The last reflector factor
/// (taup(n) for m >= n, tauq(m) for m < n) is set to zero. info: 0, or -1, -2, -4.
void qel_lapack_dgebd2(Int m, Int n, double* a, Int lda, double* d, double* e, double* tauq, double* taup,
                       double* work, Int& info);

/// Blocked reduction. lwork >= max(1, m, n), or -1 for a query answered (m + n)*nb; a shorter
/// lwork than (m + n)*16 narrows the panels or reduces everything unblocked. work(1) holds the
/// answer before any argument check. info: 0, or -1, -2, -4, -10.
void qel_lapack_dgebrd(Int m, Int n, double* a, Int lda, double* d, double* e, double* tauq, double* taup,
                       double* work, Int lwork, Int& info);

/// Reduces the first nb rows and columns of the m x n matrix A and returns X (ldx x nb) and Y
/// (ldy x nb) for the update A := A - V*Y^T - X*U^T of the rest; the unit entries of the reflector
/// vectors are left stored in A. Arguments are trusted. The threaded front splits the two long
/// products of each step by columns over the LAPACK threads for panels of at least 250 columns,
/// else (and without its scratch column block) runs the one-thread body.
void qel_lapack_dlabrd(Int m, Int n, Int nb, double* a, Int lda, double* d, double* e, double* tauq,
                       double* taup, double* x, Int ldx, double* y, Int ldy);
void qel_lapack_dlabrd_seq(Int m, Int n, Int nb, double* a, Int lda, double* d, double* e, double* tauq,
                           double* taup, double* x, Int ldx, double* y, Int ldy);

}  // namespace qel
