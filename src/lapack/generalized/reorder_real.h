// Reordering a real generalized Schur pair (A, B), A upper quasi-triangular and B upper
// triangular, by orthogonal equivalences (A, B) := Q^T (A, B) Z: the swap of two adjacent
// diagonal blocks, and the move of one block to another position by a chain of swaps. The
// reordering with condition estimates and the Schur driver sort with them; `dtgexc` is an
// export of its own.
#pragma once

#include "core/types.h"

namespace qel {

/// Swaps the blocks of orders n1 (at row j1) and n2 (at j1 + n1), each 1 or 2, updating q and z
/// when wanted. Nothing happens for n <= 1, n1 <= 0, n2 <= 0, n1 > n or j1 + n1 > n. work holds
/// lwork >= max(n*m, 2*m*m) entries, m = n1 + n2; lwork = -1 asks for that size in work(1).
/// info: 0; 1 when the swapped pair would be too far from Schur form, or not finite (nothing is
/// changed then); -16 for a short lwork (not reported).
void qel_lapack_dtgex2(bool wantq, bool wantz, Int n, double* a, Int lda, double* b, Int ldb, double* q,
                       Int ldq, double* z, Int ldz, Int j1, Int n1, Int n2, double* work, Int lwork,
                       Int& info);

/// Moves the block that starts at row ifst (or whose second row it is) to row ilst. On return
/// ifst is the block's first row before the move and ilst its first row after it, which may be
/// one off the request where 2-by-2 blocks meet. work holds lwork >= max(1, 4n + 16) entries;
/// lwork = -1 asks for that size. info: 0; -k for a bad argument k; 1 when a swap was refused
/// (ilst is then where the block got to).
void qel_lapack_dtgexc(bool wantq, bool wantz, Int n, double* a, Int lda, double* b, Int ldb, double* q,
                       Int ldq, double* z, Int ldz, Int& ifst, Int& ilst, double* work, Int lwork, Int& info);

}  // namespace qel
