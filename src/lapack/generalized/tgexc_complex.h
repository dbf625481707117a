// Reordering of a complex generalized Schur pair (A, B), both upper triangular: one diagonal
// entry moved to another position by swaps of adjacent entries, each a unitary equivalence made
// of two plane rotations that is kept only when the swapped pair is still close to triangular.
#pragma once

#include "core/types.h"

namespace qel {

/// Swaps the diagonal entries j1 and j1+1 of (a, b) by (a, b) := Q^H (a, b) Z, updating q and z
/// (n x n, columns j1, j1+1) when wanted. 1 <= j1 <= n-1 is the caller's duty. info: 0 swapped;
/// 1 refused (nothing changed) when the swapped pair fails the stability tests, or holds a NaN.
void qel_lapack_ztgex2(bool wantq, bool wantz, Int n, zcomplex* a, Int lda, zcomplex* b, Int ldb, zcomplex* q,
                       Int ldq, zcomplex* z, Int ldz, Int j1, Int& info);

/// Moves the diagonal entry ifst of (a, b) to position ilst by adjacent swaps, updating q and z
/// when wanted. On return ilst is the position of the last swap: the requested ilst moving up,
/// one less moving down (the entry itself stands at the requested row). info: 0; 1 when a swap
/// was refused (ilst is then its first row, the swaps before it stay); -k for a bad argument k
/// (n -3, lda -5, ldb -7, ldq -9, ldz -11, ifst -12, ilst -13).
void qel_lapack_ztgexc(bool wantq, bool wantz, Int n, zcomplex* a, Int lda, zcomplex* b, Int ldb, zcomplex* q,
                       Int ldq, zcomplex* z, Int ldz, Int ifst, Int& ilst, Int& info);

}  // namespace qel
