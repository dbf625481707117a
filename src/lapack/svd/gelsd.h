// Minimum-norm least squares by divide and conquer: minimize ||B - A*X|| for a general A of any
// rank, through the bidiagonal form of A and the implicit SVD of the bidiagonal applied to B.
#pragma once

#include "core/types.h"

namespace qel {

/// Solves the n x n upper or lower bidiagonal least-squares problem in b, with singular values at
/// or below rcnd*max treated as zero (rcnd = rcond in (0, 1), else 2^-53); d returns the singular
/// values, decreasing. info: 0, -3, -4, -8, or a failed SVD.
void qel_lapack_dlalsd(Uplo uplo, Int smlsiz, Int n, Int nrhs, double* d, double* e, double* b, Int ldb,
                       double rcond, Int& rank, double* work, Int* iwork, Int& info);

/// The least-squares driver. b (ldb >= max(1, m, n)) returns the solution in rows 1..n, s the
/// singular values, rank the effective rank. lwork = -1 is a query. info: 0; -1, -2, -3, -5, -7,
/// -12 for bad arguments; -4 when A holds an infinity or NaN; > 0 when the SVD failed.
void qel_lapack_dgelsd(Int m, Int n, Int nrhs, double* a, Int lda, double* b, Int ldb, double* s,
                       double rcond, Int& rank, double* work, Int lwork, Int* iwork, Int& info);

/// The integer workspace of dgelsd: 3*mn*nlvl + 11*mn, mn = min(m, n), with the tree levels
/// counted from n, which is never fewer than the solver needs (0 when empty).
Int qel_lapack_dgelsd_liwork(Int m, Int n);

}  // namespace qel
