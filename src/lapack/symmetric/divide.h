// Divide and conquer for the symmetric tridiagonal eigenproblem.
//
// The tree tears a block into halves by rank-one modifications until the pieces have at most
// SMLSIZ rows, solves the pieces by QL/QR and merges siblings level by level. A merge of two
// solved halves is diag(d) + rho*z*z^T: `dlaed2` deflates small weights and close poles (one
// plane rotation each) and compresses the eigenvector columns by their sparsity pattern,
// `dlaed3` solves the secular equation root by root with `dlaed4` and multiplies the new vectors
// into the compressed old ones. With only a product Q*Z wanted, the logged merges keep for each
// subproblem only the small matrix that updated it and rebuild the next merge's z from the log of
// permutations and rotations.
//
// Every routine counts from 1 in its comments; arrays are passed at their first element.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// One merge with full eigenvectors of the n x n block q. work 4n + n^2, iwork 4n.
void qel_lapack_dlaed1(Int n, double* d, double* q, Int ldq, Int* indxq, double& rho, Int cutpnt,
                       double* work, Int* iwork, Int& info);
/// The deflation and compression of a merge.
void qel_lapack_dlaed2(Int& k, Int n, Int n1, double* d, double* q, Int ldq, Int* indxq, double& rho,
                       double* z, double* dlamda, double* w, double* q2, Int* indx, Int* indxc, Int* indxp,
                       Int* coltyp, Int& info);
/// The k roots and the eigenvector update of a deflated merge.
void qel_lapack_dlaed3(Int k, Int n, Int n1, double* d, double* q, Int ldq, double rho, double* dlamda,
                       const double* q2, const Int* indx, const Int* ctot, double* w, double* s, Int& info);
/// Root i of 1/rho + sum z(j)^2/(d(j) - x) = 0; delta(j) = d(j) - root. info 1: not converged.
void qel_lapack_dlaed4(Int n, Int i, const double* d, const double* z, double* delta, double rho,
                       double& dlam, Int& info);
/// The two-pole closed form; delta the normalised eigenvector.
void qel_lapack_dlaed5(Int i, const double* d, const double* z, double* delta, double rho, double& dlam);

/// The logged merge of order n (icompq 0 or 1), its three steps, and the complex twins.
void qel_lapack_dlaed7(Int icompq, Int n, Int qsiz, Int tlvls, Int curlvl, Int curpbm, double* d, double* q,
                       Int ldq, Int* indxq, double& rho, Int cutpnt, double* qstore, Int* qptr, Int* prmptr,
                       Int* perm, Int* givptr, Int* givcol, double* givnum, double* work, Int* iwork,
                       Int& info);
void qel_lapack_dlaeda(Int n, Int tlvls, Int curlvl, Int curpbm, const Int* prmptr, const Int* perm,
                       const Int* givptr, const Int* givcol, const double* givnum, const double* q,
                       const Int* qptr, double* z, double* ztemp, Int& info);
void qel_lapack_dlaed8(Int icompq, Int& k, Int n, Int qsiz, double* d, double* q, Int ldq, Int* indxq,
                       double& rho, Int cutpnt, double* z, double* dlamda, double* q2, Int ldq2, double* w,
                       Int* perm, Int& givptr, Int* givcol, double* givnum, Int* indxp, Int* indx, Int& info);
void qel_lapack_dlaed9(Int k, Int kstart, Int kstop, Int n, double* d, double* q, Int ldq, double rho,
                       double* dlamda, double* w, double* s, Int lds, Int& info);
void qel_lapack_zlaed7(Int n, Int cutpnt, Int qsiz, Int tlvls, Int curlvl, Int curpbm, double* d, zcomplex* q,
                       Int ldq, double& rho, Int* indxq, double* qstore, Int* qptr, Int* prmptr, Int* perm,
                       Int* givptr, Int* givcol, double* givnum, zcomplex* work, double* rwork, Int* iwork,
                       Int& info);
void qel_lapack_zlaed8(Int& k, Int n, Int qsiz, zcomplex* q, Int ldq, double* d, double& rho, Int cutpnt,
                       double* z, double* dlamda, zcomplex* q2, Int ldq2, double* w, Int* indxp, Int* indx,
                       Int* indxq, Int* perm, Int& givptr, Int* givcol, double* givnum, Int& info);

/// The tree over one unreduced block of order n, threaded, and its one-thread twin. icompq 0:
/// eigenvalues; 1: q (qsiz x n) times the eigenvectors, qstore scratch; 2: q := the eigenvectors.
/// A failing subproblem of rows i..j reports i*(n+1) + j.
void qel_lapack_dlaed0(Int icompq, Int qsiz, Int n, double* d, double* e, double* q, Int ldq, double* qstore,
                       Int ldqs, double* work, Int* iwork, Int& info);
void qel_lapack_dlaed0_seq(Int icompq, Int qsiz, Int n, double* d, double* e, double* q, Int ldq,
                           double* qstore, Int ldqs, double* work, Int* iwork, Int& info);
/// The complex tree: q (qsiz x n, complex) times the eigenvectors; qstore complex scratch.
void qel_lapack_zlaed0(Int qsiz, Int n, double* d, double* e, zcomplex* q, Int ldq, zcomplex* qstore,
                       Int ldqs, double* rwork, Int* iwork, Int& info);
void qel_lapack_zlaed0_seq(Int qsiz, Int n, double* d, double* e, zcomplex* q, Int ldq, zcomplex* qstore,
                           Int ldqs, double* rwork, Int* iwork, Int& info);

/// All eigenpairs of a symmetric tridiagonal matrix by divide and conquer (compz N, V or I),
/// sorted ascending. Workspace queries with lwork or liwork -1.
void qel_lapack_dstedc(char compz, Int n, double* d, double* e, double* z, Int ldz, double* work, Int lwork,
                       Int* iwork, Int liwork, Int& info);
/// The same with compz parsed and the arguments trusted, the workspace sizes included; work(1)
/// and iwork(1) answer as above, info 0 or the failing subproblem's code.
void tridiag_divide_conquer(VectorJob compz, Int n, double* d, double* e, double* z, Int ldz, double* work,
                            Int lwork, Int* iwork, Int liwork, Int& info);
/// The same with a complex Z, the tridiagonal problem solved in real arithmetic.
void qel_lapack_zstedc(char compz, Int n, double* d, double* e, zcomplex* z, Int ldz, zcomplex* work,
                       Int lwork, double* rwork, Int lrwork, Int* iwork, Int liwork, Int& info);
/// The complex driver with compz parsed and the arguments trusted, as the real one.
void tridiag_divide_conquer(VectorJob compz, Int n, double* d, double* e, zcomplex* z, Int ldz,
                            zcomplex* work, Int lwork, double* rwork, Int lrwork, Int* iwork, Int liwork,
                            Int& info);

}  // namespace qel
