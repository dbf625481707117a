// The dispatched single-thread families of the complex triangular solve and multiply, and the
// variants their tables name.
//
// The threaded fronts (blas/drivers/ztrxm_omp.h) call these on the whole problem or on one slab of
// it. Every variant changes nothing when the block it is given is empty.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// The complex triangular list: B := solve or product with the triangle of A on the side given;
/// A has order m (left) or n (right), only its `uplo` triangle is read, its diagonal only for
/// `Diag::NonUnit`.
using ztrxm_fn = void(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                      const zcomplex* a, Int lda, zcomplex* b, Int ldb);

extern Dispatcher<ztrxm_fn> qel_blas_xztrsm;
extern Dispatcher<ztrxm_fn> qel_blas_xztrmm;

// The variants, by CPU type (def, sse3, ssse3, sse42).
ztrxm_fn qel_blas_ztrsm_def, qel_blas_ztrsm_sse3, qel_blas_ztrsm_ssse3, qel_blas_ztrsm_sse42;
ztrxm_fn qel_blas_ztrmm_def, qel_blas_ztrmm_sse3, qel_blas_ztrmm_ssse3, qel_blas_ztrmm_sse42;

}  // namespace qel
