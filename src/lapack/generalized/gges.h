// The generalized Schur driver: the real generalized Schur form (S, T) = (Q^T A Z, Q^T B Z) of a
// real pair, its eigenvalues and Schur vectors, optionally reordered so that the eigenvalues a
// selection function picks lead the form.
#pragma once

#include "core/types.h"

namespace qel {

/// The selection function the Schur driver calls with pointers to alphar(i), alphai(i) and
/// beta(i); bit 0 of the result selects.
using dselect3_body = Int (*)(const double* alphar, const double* alphai, const double* beta);

/// jobvsl, jobvsr 'N' or 'V' (Q into vsl, Z into vsr); sort 'N' or 'S'. A, B are overwritten by
/// S, T; eigenvalue j is (alphar(j) + i*alphai(j))/beta(j). With sort 'S' the eigenvalues that
/// selctg picks (a pair when either call picks it) lead and sdim counts them; bwork has n flags
/// then (else it is not read). lwork >= 7n + 23, or -1 for a query. info: 0; -k for a bad argument
/// k (-6 or -8 when A or B holds an infinity or a NaN); 1..n when the QZ iteration failed
/// (eigenvalues info+1..n are correct); n+2 when rounding changed the selection after sorting;
/// n+3 when a reordering swap was refused. A query and a bad argument, a non-finite A or B
/// included, leave sdim as it was.
void qel_lapack_dgges(char jobvsl, char jobvsr, char sort, dselect3_body selctg, Int n, double* a, Int lda,
                      double* b, Int ldb, Int& sdim, double* alphar, double* alphai, double* beta,
                      double* vsl, Int ldvsl, double* vsr, Int ldvsr, double* work, Int lwork, Int* bwork,
                      Int& info);

}  // namespace qel
