// Reordering of the real Schur form: moving a diagonal block by swaps of adjacent blocks, the
// swap itself, and the small Sylvester solve the swap is built on.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// Moves the diagonal block of T that starts at row ifst (its second row also names it) to row
/// ilst by orthogonal similarities, applied to Q too when compq is "V". On return ifst is the
/// block's first row as found and ilst the row where it ended. info: 0, 1 when a swap was
/// rejected (T and Q then hold the Schur form reached so far, ilst where the block stands), or
/// -1, -2, -4, -6, -7, -8 (reported as "DTREXC"). work is not used.
void qel_lapack_dtrexc(char compq, Int n, double* t, Int ldt, double* q, Int ldq, Int& ifst, Int& ilst,
                       double* work, Int& info);
/// The same with compq parsed (VectorJob::None or VectorJob::Update) and the arguments trusted;
/// info 0 or 1.
void move_schur_block(VectorJob compq, Int n, double* t, Int ldt, double* q, Int ldq, Int& ifst, Int& ilst,
                      double* work, Int& info);

/// Swaps the adjacent blocks of orders n1 (at row j1) and n2 (at row j1 + n1), each 1 or 2.
/// info = 1 when the swap would change the blocks by more than a small threshold; T and Q are
/// then untouched.
void qel_lapack_dlaexc(bool wantq, Int n, double* t, Int ldt, double* q, Int ldq, Int j1, Int n1, Int n2,
                       double* work, Int& info);

/// Solves op(TL) X + isgn X op(TR) = scale B for TL of order n1 and TR of order n2 (0, 1 or 2),
/// by elimination with complete pivoting; tiny pivots are raised (info = 1) and scale <= 1 keeps
/// X finite. xnorm is the infinity norm of X.
void qel_lapack_dlasy2(bool ltranl, bool ltranr, Int isgn, Int n1, Int n2, const double* tl, Int ldtl,
                       const double* tr, Int ldtr, const double* b, Int ldb, double& scale, double* x,
                       Int ldx, double& xnorm, Int& info);

}  // namespace qel
