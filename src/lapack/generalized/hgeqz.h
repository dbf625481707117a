// The QZ iteration on a Hessenberg-triangular pair (H, T): the generalized eigenvalues and, on
// request, the generalized Schur form H = Q S Z^H, T = Q P Z^H. The drivers call it after the
// Hessenberg-triangular reduction; it is an export of its own too. The real and the complex
// iteration differ in their shifts and sweeps and share the deflation search.
#pragma once

#include "core/types.h"
#include "lapack/generalized/arguments.h"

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
/// The same with job, compq and compz parsed and the arguments trusted, lwork included; work(1)
/// and info answer as above.
void qz_iteration(SchurJob job, VectorJob jobq, VectorJob jobz, Int n, Int ilo, Int ihi, double* h, Int ldh,
                  double* t, Int ldt, double* alphar, double* alphai, double* beta, double* q, Int ldq,
                  double* z, Int ldz, double* work, Int lwork, Int& info);

/// The complex twin: single shifts only, S and P upper triangular with P's diagonal real and
/// non-negative. Eigenvalue j is alpha(j)/beta(j), beta(j) real and >= 0 (0 for an entry of T of
/// modulus at most the safe minimum). work has lwork >= max(1, n) entries, rwork n doubles.
/// info: 0; -k for a bad argument k (ldq -14, ldz -16, lwork -18); ilast > 0 when
/// 30*(ihi-ilo+1) steps did not converge (eigenvalues ilast+1..n are then set).
void qel_lapack_zhgeqz(char job, char compq, char compz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh,
                       zcomplex* t, Int ldt, zcomplex* alpha, zcomplex* beta, zcomplex* q, Int ldq,
                       zcomplex* z, Int ldz, zcomplex* work, Int lwork, double* rwork, Int& info);
/// The complex twin with parsed options and trusted arguments.
void qz_iteration(SchurJob job, VectorJob jobq, VectorJob jobz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh,
                  zcomplex* t, Int ldt, zcomplex* alpha, zcomplex* beta, zcomplex* q, Int ldq, zcomplex* z,
                  Int ldz, zcomplex* work, Int lwork, double* rwork, Int& info);

}  // namespace qel
