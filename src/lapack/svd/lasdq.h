// The SVD of a small bidiagonal matrix that may carry one extra column: rotated to square upper
// form and handed to the bidiagonal QR iteration. Solves the leaves of the divide-and-conquer
// trees and the problems too small for them.
#pragma once

#include "core/types.h"

namespace qel {

/// B is n x (n + sqre), upper or lower (uplo "U"/"L"), sqre 0 or 1. On exit d holds the singular
/// values in increasing order, VT := P^T*VT (n + sqre rows take part), U := U*Q, C := Q^T*C, the
/// columns in the same order. work holds 4n doubles. info: 0, -1 .. -6, -10, -12, -14, or the
/// positive value of the QR iteration.
void qel_lapack_dlasdq(char uplo, Int sqre, Int n, Int ncvt, Int nru, Int ncc, double* d, double* e,
                       double* vt, Int ldvt, double* u, Int ldu, double* c, Int ldc, double* work, Int& info);
/// The same with uplo parsed and the arguments trusted; info 0 or the positive value of the QR
/// iteration.
void small_bidiag_svd(Uplo uplo, Int sqre, Int n, Int ncvt, Int nru, Int ncc, double* d, double* e,
                      double* vt, Int ldvt, double* u, Int ldu, double* c, Int ldc, double* work, Int& info);

}  // namespace qel
