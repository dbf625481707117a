// The complex eigenvalue and Schur drivers: the real drivers' road with the complex routines,
// the balancing record in rwork, and no 2 x 2 blocks.
#pragma once

#include "core/types.h"

namespace qel {

/// The selection function the complex Schur driver calls with a pointer to w(i); bit 0 of the
/// result selects.
using zselect1_body = Int (*)(const zcomplex* w);

/// Eigenvalues w of the n x n a and, with jobvl / jobvr "V", its left and right eigenvectors
/// (unit 2-norm, the component of largest modulus real). lwork >= 2n, or -1 for a query; rwork
/// holds 2n. info: 0; i > 0 when the QR algorithm failed (eigenvalues i+1..n are valid); n when
/// a holds an infinity or a NaN (the eigenvalues are then NaN); or -1, -2, -3, -5, -8, -10, -12
/// (reported as "ZGEEV ").
void qel_lapack_zgeev(char jobvl, char jobvr, Int n, zcomplex* a, Int lda, zcomplex* w, zcomplex* vl,
                      Int ldvl, zcomplex* vr, Int ldvr, zcomplex* work, Int lwork, double* rwork, Int& info);

/// The complex Schur form a = Z T Z^H: T over a, Z in vs (jobvs "V"); with sort "S" the
/// eigenvalues that select picks (called once for each) lead, sdim counting them. rwork holds n,
/// bwork n flags (sort "S" only). lwork >= 2n, or -1 for a query. info: 0; i in 1..n when the
/// QR algorithm failed (n also when a is not finite); or -1, -2, -4, -6, -10, -12 (reported as
/// "ZGEES ").
void qel_lapack_zgees(char jobvs, char sort, zselect1_body select, Int n, zcomplex* a, Int lda, Int& sdim,
                      zcomplex* w, zcomplex* vs, Int ldvs, zcomplex* work, Int lwork, double* rwork,
                      Int* bwork, Int& info);

}  // namespace qel
