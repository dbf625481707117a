// The complex Schur form's reordering and its triangular Sylvester equation: with only 1 x 1
// diagonal blocks both are plain walks, apart from the real routines of the same names.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// Moves T(ifst, ifst) of the upper triangular T to row ilst by unitary rotations, applied to Q
/// too when compq is "V". info: 0, or -1, -2, -4, -6, -7, -8 (reported as "ZTREXC").
void qel_lapack_ztrexc(char compq, Int n, zcomplex* t, Int ldt, zcomplex* q, Int ldq, Int ifst, Int ilst,
                       Int& info);
/// The same with compq parsed (VectorJob::None or VectorJob::Update) and the arguments trusted.
void move_schur_block(VectorJob compq, Int n, zcomplex* t, Int ldt, zcomplex* q, Int ldq, Int ifst, Int ilst);

/// Solves op(A) X + isgn X op(B) = scale C for upper triangular A (m x m) and B (n x n), op =
/// none ("N") or the conjugate transpose ("C"); "T" is rejected. info: 0, 1 when close eigenvalues
/// were perturbed, or -1, -2, -3, -4, -5, -7, -9, -11 (reported as "ZTRSYL").
void qel_lapack_ztrsyl(char trana, char tranb, Int isgn, Int m, Int n, const zcomplex* a, Int lda,
                       const zcomplex* b, Int ldb, zcomplex* c, Int ldc, double& scale, Int& info);
/// The solve with its options parsed (Op::NoTrans or Op::ConjTrans) and its arguments trusted;
/// info 0 or 1.
void qel_lapack_ztrsyl(Op trana, Op tranb, Int isgn, Int m, Int n, const zcomplex* a, Int lda,
                       const zcomplex* b, Int ldb, zcomplex* c, Int ldc, double& scale, Int& info);

}  // namespace qel
