// The triangular Sylvester equation op(A) X + isgn X op(B) = scale C for a real A and B in Schur
// canonical form, solved block by block by substitution.
#pragma once

#include "core/types.h"

namespace qel {

/// trana, tranb: "N", or "T" / "C" (both the transpose), any case. C (m x n) is overwritten by
/// X scaled by scale <= 1. info: 0, 1 when close eigenvalues of A and -isgn*B were perturbed, or
/// -1, -2, -3, -4, -5, -7, -9, -11 (reported as "DTRSYL").
void qel_lapack_dtrsyl(char trana, char tranb, Int isgn, Int m, Int n, const double* a, Int lda,
                       const double* b, Int ldb, double* c, Int ldc, double& scale, Int& info);
/// The solve with its options parsed (Op::NoTrans or Op::Trans) and its arguments trusted; info
/// 0 or 1.
void qel_lapack_dtrsyl(Op trana, Op tranb, Int isgn, Int m, Int n, const double* a, Int lda, const double* b,
                       Int ldb, double* c, Int ldc, double& scale, Int& info);

}  // namespace qel
