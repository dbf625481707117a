// Inverse of a triangular matrix, in place.
#pragma once

#include "core/types.h"

namespace qel {

/// Inverts the uplo ("U"/"L") triangle of A, diag "N" non-unit or "U" unit (any case), by block
/// columns with the threaded triangular multiply and solve. info: 0, -1 uplo, -2 diag, -3 n,
/// -5 lda ("DTRTRI"), or the first diagonal entry that equals zero (A untouched). A NaN on the
/// diagonal is not a zero: the inverse carries it.
void qel_lapack_dtrtri(char uplo, char diag, Int n, double* a, Int lda, Int& info);
/// The unblocked inverse ("DTRTI2" for its argument errors); tests no diagonal entry.
void qel_lapack_dtrti2(char uplo, char diag, Int n, double* a, Int lda, Int& info);

}  // namespace qel
