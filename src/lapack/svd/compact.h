// The divide-and-conquer SVD in compact form: per merge only the first and last entries of the
// right singular vectors are carried, and the data to rebuild the vectors later (permutation,
// rotations, poles, distances, z-vector) are kept per tree level; the leaves keep explicit
// vectors. The least-squares solver applies the tree to its right-hand sides without forming U
// or V.
#pragma once

#include "core/types.h"

namespace qel {

/// One compact merge (icompq 0: values, vf and vl only; 1: also the rebuild data).
void qel_lapack_dlasd6(Int icompq, Int nl, Int nr, Int sqre, double* d, double* vf, double* vl, double& alpha,
                       double& beta, Int* idxq, Int* perm, Int& givptr, Int* givcol, Int ldgcol,
                       double* givnum, Int ldgnum, double* poles, double* difl, double* difr, double* z,
                       Int& k, double& c, double& s, double* work, Int* iwork, Int& info);

/// Deflation of a compact merge.
void qel_lapack_dlasd7(Int icompq, Int nl, Int nr, Int sqre, Int& k, double* d, double* z, double* zw,
                       double* vf, double* vfw, double* vl, double* vlw, double alpha, double beta,
                       double* dsigma, Int* idx, Int* idxp, Int* idxq, Int* perm, Int& givptr, Int* givcol,
                       Int ldgcol, double* givnum, Int ldgnum, double& c, double& s, Int& info);

/// The secular equation of a compact merge and its rebuild data.
void qel_lapack_dlasd8(Int icompq, Int k, double* d, double* z, double* vf, double* vl, double* difl,
                       double* difr, Int lddifr, double* dsigma, double* work, Int& info);

/// The compact tree of an n x (n + sqre) upper bidiagonal. icompq 1: leaf vectors in u (n x
/// smlsiz) and vt (n x smlsiz+1), the per-level and per-merge data; 0: values only.
void qel_lapack_dlasda(Int icompq, Int smlsiz, Int n, Int sqre, double* d, double* e, double* u, Int ldu,
                       double* vt, Int* k, double* difl, double* difr, double* z, double* poles, Int* givptr,
                       Int* givcol, Int ldgcol, Int* perm, double* givnum, double* c, double* s, double* work,
                       Int* iwork, Int& info);

/// Applies the compact tree to b: icompq 0 gives bx := U^T*b, 1 gives bx := V*b (b destroyed).
void qel_lapack_dlalsa(Int icompq, Int smlsiz, Int n, Int nrhs, double* b, Int ldb, double* bx, Int ldbx,
                       const double* u, Int ldu, const double* vt, const Int* k, const double* difl,
                       const double* difr, const double* z, const double* poles, const Int* givptr,
                       const Int* givcol, Int ldgcol, const Int* perm, const double* givnum, const double* c,
                       const double* s, double* work, Int* iwork, Int& info);

/// Undoes (icompq 0) or redoes (1) one merge on the rows of its node.
void qel_lapack_dlals0(Int icompq, Int nl, Int nr, Int sqre, Int nrhs, double* b, Int ldb, double* bx,
                       Int ldbx, const Int* perm, Int givptr, const Int* givcol, Int ldgcol,
                       const double* givnum, Int ldgnum, const double* poles, const double* difl,
                       const double* difr, const double* z, Int k, double c, double s, double* work,
                       Int& info);

}  // namespace qel
