// In-place transpose of a square matrix in blocks of 128, for the bidiagonal QR iteration, which
// transposes a square VT or C so that its row rotations combine columns.
#pragma once

#include "core/types.h"

namespace qel {

/// mode 'T': A (m x m) := A^T in place (n, b, ldb unused). mode 'E': A (m x n) and B (n x m)
/// trade A(i, j) with B(j, i); they must not overlap. The letter is compared exactly; any other
/// does nothing.
void qel_lapack_dtranspose(char mode, Int m, Int n, double* a, Int lda, double* b, Int ldb);
/// Mode 'T': A (m x m) := A^T in place; m <= 0 does nothing.
void transpose_square(Int m, double* a, Int lda);
/// Mode 'E': A (m x n) and B (n x m), which must not overlap, trade A(i, j) with B(j, i).
void exchange_transposed(Int m, Int n, double* a, Int lda, double* b, Int ldb);

}  // namespace qel
