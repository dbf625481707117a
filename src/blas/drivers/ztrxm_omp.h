// The threaded complex triangular solve `qel_blas_ztrsm` and multiply `qel_blas_ztrmm`.
//
// LAPACK and the Fortran-style entries call these two; they run the single-thread routine of the
// CPU type (`qel_blas_xztrsm`, `qel_blas_xztrmm`) on the whole problem or on one slab per thread.
#pragma once

#include "core/types.h"

namespace qel {

/// Solves op(A)*X = alpha*B (left) or X*op(A) = alpha*B (right) for X, which overwrites B.
void qel_blas_ztrsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb);
/// B := alpha*op(A)*B (left) or alpha*B*op(A) (right).
void qel_blas_ztrmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb);

}  // namespace qel
