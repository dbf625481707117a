// The real eigenvalue and Schur drivers: scaling, balancing, Hessenberg reduction, the QR
// algorithm, then eigenvectors (dgeev) or an ordered Schur form (dgees).
#pragma once

#include "core/types.h"

namespace qel {

/// The selection function the Schur driver calls with pointers to wr(i) and wi(i); bit 0 of the
/// result selects.
using dselect2_body = Int (*)(const double* wr, const double* wi);

/// Eigenvalues wr + i wi of the n x n a and, with jobvl / jobvr "V", its left and right
/// eigenvectors (unit 2-norm, largest component real). lwork >= 3n (4n with vectors), or -1 for
/// a query. info: 0; i > 0 when the QR algorithm failed (eigenvalues i+1..n are valid); n when
/// a holds an infinity or a NaN (the eigenvalues are then NaN); or -1, -2, -3, -5, -9, -11, -13
/// (reported as "DGEEV ").
void qel_lapack_dgeev(char jobvl, char jobvr, Int n, double* a, Int lda, double* wr, double* wi, double* vl,
                      Int ldvl, double* vr, Int ldvr, double* work, Int lwork, Int& info);

/// The real Schur form a = Z T Z^T: T over a, Z in vs (jobvs "V"); with sort "S" the eigenvalues
/// that select picks lead, sdim counting them. bwork: n flags (sort "S" only). lwork >= 3n, or
/// -1 for a query. info: 0; i in 1..n when the QR algorithm failed (n also when a is not
/// finite); n+1 when a swap was refused; n+2 when rounding changed the selection; or -1, -2, -4,
/// -6, -11, -13 (reported as "DGEES ").
void qel_lapack_dgees(char jobvs, char sort, dselect2_body select, Int n, double* a, Int lda, Int& sdim,
                      double* wr, double* wi, double* vs, Int ldvs, double* work, Int lwork, Int* bwork,
                      Int& info);

}  // namespace qel
