// Singular values, and optionally the singular vector updates, of a real bidiagonal matrix by
// the implicit QR iteration.
//
// B = Q*S*P^T: VT := P^T*VT (n x ncvt), U := U*Q (nru x n), C := Q^T*C (n x ncc). Shifted or
// zero-shift sweeps chase on the unreduced blocks until every off-diagonal entry is negligible;
// the rotations of up to nb consecutive sweeps are gathered and applied together by the
// multi-sweep applier. Without vectors the whole problem goes to dqds.
#pragma once

#include "core/types.h"

namespace qel {

/// uplo "U" or "L". d (n): on exit the singular values, decreasing; e (n-1) destroyed. work holds
/// 4n doubles (4(n-1) with vectors). info: 0; -1 .. -5, -9, -11, -13 for a bad argument; k > 0
/// off-diagonal entries left when the iteration limit was reached; dqds's value without vectors.
void qel_lapack_dbdsqr(char uplo, Int n, Int ncvt, Int nru, Int ncc, double* d, double* e, double* vt,
                       Int ldvt, double* u, Int ldu, double* c, Int ldc, double* work, Int& info);
/// The same with uplo parsed and the arguments trusted; info 0 or one of the positive values.
void bidiag_qr(Uplo uplo, Int n, Int ncvt, Int nru, Int ncc, double* d, double* e, double* vt, Int ldvt,
               double* u, Int ldu, double* c, Int ldc, double* work, Int& info);

}  // namespace qel
