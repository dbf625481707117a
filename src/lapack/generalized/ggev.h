// The generalized eigenvalue drivers: eigenvalues and optionally left and right eigenvectors of
// a real or complex pair (A, B), through permutation, QR of B, Hessenberg-triangular reduction, the QZ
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

/// The complex twin: eigenvalue j is alpha(j)/beta(j), beta(j) real and >= 0; one column per
/// vector. lwork >= max(1, 2n), or -1 for a query answering 2n; rwork holds 8n doubles. info as
/// for the real driver with ldvl -11, ldvr -13, lwork -15, and no n+2.
void qel_lapack_zggev(char jobvl, char jobvr, Int n, zcomplex* a, Int lda, zcomplex* b, Int ldb,
                      zcomplex* alpha, zcomplex* beta, zcomplex* vl, Int ldvl, zcomplex* vr, Int ldvr,
                      zcomplex* work, Int lwork, double* rwork, Int& info);

}  // namespace qel
