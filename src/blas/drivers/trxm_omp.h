// The threaded real triangular solve `qel_blas_dtrsm` and multiply `qel_blas_dtrmm`, and the
// go/no-go rules of their slab front.
//
// LAPACK and the Fortran-style entries call these two; they run the single-thread routine of the
// CPU type (`qel_blas_xdtrsm`, `qel_blas_xdtrmm`) on the whole problem or on one slab per thread.
#pragma once

#include "blas/drivers/slab_omp.h"
#include "core/types.h"

namespace qel {

/// Solves op(A)*X = alpha*B (left) or X*op(A) = alpha*B (right) for X, which overwrites B.
void qel_blas_dtrsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                    Int lda, double* b, Int ldb);
/// B := alpha*op(A)*B (left) or alpha*B*op(A) (right).
void qel_blas_dtrmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                    Int lda, double* b, Int ldb);

/// Whether the solve runs on the threads: never for m, n <= 16; always on CPU type 0.
bool qel_blas_dtrsm_goes_parallel(const slab::Problem& p);
/// Whether the multiply runs on the threads: CPU types 0 and 1 by size alone, 2 and 3 by the measures.
bool qel_blas_dtrmm_goes_parallel(const slab::Problem& p);

}  // namespace qel
