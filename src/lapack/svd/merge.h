// One merge of the divide-and-conquer SVD with explicit singular vectors: the node's matrix, in
// the basis of its children's vectors, is diagonal plus one dense row z; deflation removes what
// needs no secular equation, the rest is solved root by root and the vectors follow from z.
#pragma once

#include "core/types.h"

namespace qel {

/// Merges the children of an nl + nr + 1 row node (sqre 0 or 1: one extra column). d, u, vt:
/// the children's values and vectors in, the node's out (unsorted; idxq sorts them increasing).
/// iwork holds 4n, work 3m^2 + 2m (m = n + sqre). info: 0, -1 .. -3, or a root's failure.
void qel_lapack_dlasd1(Int nl, Int nr, Int sqre, double* d, double& alpha, double& beta, double* u, Int ldu,
                       double* vt, Int ldvt, Int* idxq, Int* iwork, double* work, Int& info);

/// Deflation and permutation of a merge: k kept values, z of the reduced problem, the poles
/// dsigma, the permuted vectors u2, vt2 and the column type counts in coltyp(1..4).
void qel_lapack_dlasd2(Int nl, Int nr, Int sqre, Int& k, double* d, double* z, double alpha, double beta,
                       double* u, Int ldu, double* vt, Int ldvt, double* dsigma, double* u2, Int ldu2,
                       double* vt2, Int ldvt2, Int* idxp, Int* idx, Int* idxc, Int* idxq, Int* coltyp,
                       Int& info);

/// The secular equation of the reduced problem and the node's vectors by blocked products.
void qel_lapack_dlasd3(Int nl, Int nr, Int sqre, Int k, double* d, double* q, Int ldq, double* dsigma,
                       double* u, Int ldu, const double* u2, Int ldu2, double* vt, Int ldvt, double* vt2,
                       Int ldvt2, const Int* idxc, const Int* ctot, double* z, Int& info);

/// The subproblem tree of an n row problem with leaves of at most msub rows, in heap order.
void qel_lapack_dlasdt(Int n, Int& lvl, Int& nd, Int* inode, Int* ndiml, Int* ndimr, Int msub);

/// Singular values (unsorted) and vectors of the n x (n + sqre) upper bidiagonal: u and vt hold
/// identities on entry. iwork holds 8n. info: 0, -1, -2, -6, -8, -9, or a leaf's or merge's.
void qel_lapack_dlasd0(Int n, Int sqre, double* d, double* e, double* u, Int ldu, double* vt, Int ldvt,
                       Int smlsiz, Int* iwork, double* work, Int& info);

}  // namespace qel
