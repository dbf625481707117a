// The generalized Sylvester equation on real quasi-triangular pairs (A, D) and (B, E):
//   trans 'N':  A R - L B = scale C,   D R - L E = scale F,
//   trans 'T':  A^T R + D^T L = scale C,   R B^T + L E^T = -scale F,
// and the estimate of the separation Dif of the two pairs. The reordering with condition
// estimates calls the blocked driver; the adjacent-block swap calls the unblocked solver.
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked solver over the 1-by-1 and 2-by-2 diagonal blocks. R overwrites c and L overwrites
/// f; 0 < scale <= 1. With trans 'N' and ijob 1 or 2, each block system instead adds its share to
/// the Dif estimate rdscal^2 * rdsum (1: look-ahead, 2: null vector) and c, f receive the
/// estimator's vectors. iwork holds m + n + 2 entries; pq returns the number of block pairs. info:
/// 0, the last perturbed pivot of a block system (close eigenvalues), or -k for a bad argument k.
void qel_lapack_dtgsy2(char trans, Int ijob, Int m, Int n, const double* a, Int lda, const double* b, Int ldb,
                       double* c, Int ldc, const double* d, Int ldd, const double* e, Int lde, double* f,
                       Int ldf, double& scale, double& rdsum, double& rdscal, Int* iwork, Int& pq, Int& info);
/// The same with trans parsed (Op::NoTrans or Op::Trans) and the arguments trusted; info 0 or the
/// last perturbed pivot.
void generalized_sylvester_unblocked(Op trans, Int ijob, Int m, Int n, const double* a, Int lda,
                                     const double* b, Int ldb, double* c, Int ldc, const double* d, Int ldd,
                                     const double* e, Int lde, double* f, Int ldf, double& scale,
                                     double& rdsum, double& rdscal, Int* iwork, Int& pq, Int& info);

/// Blocked driver. ijob (trans 'N' only): 0 solve; 1, 2 solve and estimate Dif (look-ahead, null
/// vector); 3, 4 estimate only, c and f zeroed first. work has lwork >= max(1, 2mn) entries for
/// ijob 1 or 2 with trans 'N', else >= 1; lwork = -1 asks for that size in work(1). iwork holds
/// m + n + 6 entries. dif is written only when an estimate was made. info as for the solver,
/// -20 for lwork.
void qel_lapack_dtgsyl(char trans, Int ijob, Int m, Int n, const double* a, Int lda, const double* b, Int ldb,
                       double* c, Int ldc, const double* d, Int ldd, const double* e, Int lde, double* f,
                       Int ldf, double& scale, double& dif, double* work, Int lwork, Int* iwork, Int& info);
/// The same with trans parsed and the arguments trusted, lwork included; work(1) answers as
/// above, info 0 or the last perturbed pivot.
void generalized_sylvester(Op trans, Int ijob, Int m, Int n, const double* a, Int lda, const double* b,
                           Int ldb, double* c, Int ldc, const double* d, Int ldd, const double* e, Int lde,
                           double* f, Int ldf, double& scale, double& dif, double* work, Int lwork,
                           Int* iwork, Int& info);

}  // namespace qel
