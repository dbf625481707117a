// The generalized eigenvalue driver: eigenvalues and optionally left and right eigenvectors of
// a real pair (A, B), through permutation, QR of B, Hessenberg-triangular reduction, the QZ
// iteration and the eigenvector back-substitution.
#pragma once

#include "core/types.h"

namespace qel {

/// jobvl, jobvr 'N' or 'V'. Eigenvalue j is (alphar(j) + i*alphai(j))/beta(j); a complex pair's
/// vectors fill two columns, real then imaginary part, each scaled to largest |re| + |im| = 1.
/// lwork >= max(1, 8n), or -1 for a query answering 8n. info: 0; -k for a bad argument k (-4 or
/// -6 when A or B holds an infinity or a NaN); 1..n when the QZ iteration failed (eigenvalues
/// info+1..n are correct); n+2 when the eigenvector routine failed.
void qel_lapack_dggev(char jobvl, char jobvr, Int n, double* a, Int lda, double* b, Int ldb, double* alphar,
                      double* alphai, double* beta, double* vl, Int ldvl, double* vr, Int ldvr, double* work,
                      Int lwork, Int& info);

}  // namespace qel
