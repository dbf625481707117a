// The QZ iteration on a Hessenberg-triangular pair (H, T): the generalized eigenvalues and, on
// request, the generalized Schur form H = Q S Z^T, T = Q P Z^T. The drivers call it after the
// Hessenberg-triangular reduction; it is an export of its own too.
#pragma once

#include "core/types.h"

namespace qel {

/// job 'E' (eigenvalues only) or 'S' (Schur form in h and t); compq, compz 'N', 'V' (accumulate
/// into the given matrix) or 'I' (from the identity). Eigenvalue j is
/// (alphar(j) + i*alphai(j))/beta(j), beta(j) >= 0, a complex pair in j, j+1 with alphai(j) > 0.
/// work has lwork >= max(1, n) doubles; lwork = -1 asks for that size in work(1). info: 0; -k for
/// a bad argument k; ilast > 0 when 45*(ihi-ilo+1) steps did not converge (eigenvalues
/// ilast+1..n are then set).
void qel_lapack_dhgeqz(char job, char compq, char compz, Int n, Int ilo, Int ihi, double* h, Int ldh,
                       double* t, Int ldt, double* alphar, double* alphai, double* beta, double* q, Int ldq,
                       double* z, Int ldz, double* work, Int lwork, Int& info);

}  // namespace qel
