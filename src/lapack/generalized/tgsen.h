// Reordering a real generalized Schur pair so that a selected cluster of eigenvalues leads it,
// with the generalized eigenvalues of the result and, on request, condition estimates of the
// cluster: pl, pr for the projections onto its left and right deflating subspaces and Difu,
// Difl for the separation of the two diagonal blocks. The Schur driver sorts with it.
#pragma once

#include "core/types.h"

namespace qel {

/// ijob 0 reorders only; 1 adds pl and pr; 2 the Frobenius-norm estimates of Difu and Difl into
/// dif(1), dif(2); 3 their 1-norm estimates; 4 both of 1 and 2; 5 both of 1 and 3. select(k)
/// (bit 0) picks eigenvalue k, a 2-by-2 block when either entry is set; m returns their number.
/// Q and Z are updated when wanted. alphar, alphai, beta: the eigenvalues of the reordered pair,
/// a 1-by-1 block having been given B(k,k) >= 0. work holds lwork >= max(1, 4n + 16) entries, and
/// at least 2m(n-m) + 1 for ijob 1, 2, 4, 4m(n-m) + 1 for ijob 3, 5; iwork holds liwork >= 1, n + 6
/// for ijob 1, 2, 4 and 2m(n-m) + n + 6 for ijob 3, 5. lwork or liwork = -1 asks for both sizes in
/// work(1) and iwork(1). info: 0; 1 when a swap was refused (the pair is partly reordered, the
/// requested estimates are 0); -k for a bad argument k.
void qel_lapack_dtgsen(Int ijob, bool wantq, bool wantz, const Int* select, Int n, double* a, Int lda,
                       double* b, Int ldb, double* alphar, double* alphai, double* beta, double* q, Int ldq,
                       double* z, Int ldz, Int& m, double& pl, double& pr, double* dif, double* work,
                       Int lwork, Int* iwork, Int liwork, Int& info);

}  // namespace qel
