// The threaded real symmetric multiply `qel_blas_dsymm`, rank-2k update `qel_blas_dsyr2k` and
// rank-k update `qel_blas_dsyrk`.
//
// The exports and LAPACK call these. Small problems and single-thread runs go to the dispatched
// single-thread routine of the CPU type; larger ones are split over the BLAS domain's threads:
// the symmetric multiply by slabs of B and C, the updates by diagonal blocks of C with the rest of
// the triangle multiplied afterwards, and the rank-k update of CPU types 2 and 3 by a balanced
// grid of blocks of C shared out as equal tasks.
#pragma once

#include "core/types.h"

namespace qel {

/// C := alpha*A*B + beta*C (left) or alpha*B*A + beta*C (right), A symmetric in its `uplo` triangle.
void qel_blas_dsymm(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                    const double* b, Int ldb, double beta, double* c, Int ldc);
/// The `uplo` triangle of C := alpha*(op(A)*op(B)' + op(B)*op(A)') + beta*C.
void qel_blas_dsyr2k(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                     const double* b, Int ldb, double beta, double* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(A)' + beta*C.
void qel_blas_dsyrk(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                    double* c, Int ldc);

/// The task (1 to p) that owns block (i, j) of the rank-k grid of 2p x 2p blocks over the
/// `uplo` triangle: two diagonal and 2p - 1 off-diagonal blocks each.
Int qel_blas_dsyrk_grid_task(Uplo uplo, Int p, Int i, Int j);

}  // namespace qel
