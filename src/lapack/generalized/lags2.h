// The three plane rotations of one step of the Jacobi-type generalized SVD iteration: for two
// 2 x 2 triangular matrices A and B of the same orientation, U, V and a common Q such that
// U^H*A*Q and V^H*B*Q are triangular the other way round. The product A*adj(B) is reduced by a
// real 2 x 2 SVD, and Q is taken from whichever of the two candidate rows is relatively larger.
// No checks, no state.
#pragma once

#include "core/types.h"

namespace qel {

/// upper: A = [a1 a2; 0 a3], B = [b1 b2; 0 b3], and the (1,2) entries of U^T*A*Q and V^T*B*Q
/// vanish; otherwise A = [a1 0; a2 a3], B = [b1 0; b2 b3], and the (2,1) entries vanish.
/// U = [csu snu; -snu csu], V and Q alike.
void qel_lapack_dlags2(bool upper, double a1, double a2, double a3, double b1, double b2, double b3,
                       double& csu, double& snu, double& csv, double& snv, double& csq, double& snq);

/// The complex twin with real diagonals a1, a3, b1, b3 and complex a2, b2:
/// U = [csu snu; -conj(snu) csu], V and Q alike.
void qel_lapack_zlags2(bool upper, double a1, zcomplex a2, double a3, double b1, zcomplex b2, double b3,
                       double& csu, zcomplex& snu, double& csv, zcomplex& snv, double& csq, zcomplex& snq);

}  // namespace qel
