// The threaded complex triangular solve `qel_blas_ztrsm` and multiply `qel_blas_ztrmm`, and the
// go/no-go rules of their slab front.
//
// LAPACK and the Fortran-style entries call these two; they run the single-thread routine of the
// CPU type (`qel_blas_xztrsm`, `qel_blas_xztrmm`) on the whole problem or on one slab per thread.
#pragma once

#include "blas/drivers/slab_omp.h"
#include "core/types.h"

namespace qel {

/// Solves op(A)*X = alpha*B (left) or X*op(A) = alpha*B (right) for X, which overwrites B.
void qel_blas_ztrsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb);
/// B := alpha*op(A)*B (left) or alpha*B*op(A) (right).
void qel_blas_ztrmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb);

/// Whether the solve runs on the threads: CPU types 0 and 1 when m or n exceeds 16, types 2 and 3
/// by the size of the triangle and of one slab.
bool qel_blas_ztrsm_goes_parallel(const slab::Problem& p);
/// The same for the multiply, which on CPU types 0 and 1 also needs m != 0 when only n exceeds 16.
bool qel_blas_ztrmm_goes_parallel(const slab::Problem& p);

}  // namespace qel
