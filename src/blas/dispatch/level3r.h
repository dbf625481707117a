// The dispatched single-thread families of the real triangular and symmetric matrix-matrix
// operations, and the variants their tables name.
//
// The threaded fronts (blas/drivers) call these on the whole problem or on one slab of it. Every
// variant changes nothing when the block it is given is empty, so an empty slab may be passed.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// The triangular list: B := solve or product with the triangle of A on the side given; A has
/// order m (left) or n (right), only its `uplo` triangle is read.
using trxm_fn = void(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                     Int lda, double* b, Int ldb);
/// C := alpha*A*B + beta*C (left) or alpha*B*A + beta*C (right), A symmetric in its `uplo` triangle.
using dsymm_fn = void(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                      const double* b, Int ldb, double beta, double* c, Int ldc);
/// The `uplo` triangle of C := alpha*(op(A)*op(B)' + op(B)*op(A)') + beta*C.
using dsyr2k_fn = void(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                       const double* b, Int ldb, double beta, double* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(A)' + beta*C.
using dsyrk_fn = void(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                      double* c, Int ldc);

extern Dispatcher<trxm_fn> qel_blas_xdtrsm;
extern Dispatcher<trxm_fn> qel_blas_xdtrmm;
extern Dispatcher<dsymm_fn> qel_blas_xdsymm;
extern Dispatcher<dsyr2k_fn> qel_blas_xdsyr2k;
extern Dispatcher<dsyrk_fn> qel_blas_xdsyrk;
extern Dispatcher<dsyrk_fn> qel_blas_xdsyrk_blk;
extern Dispatcher<dsyrk_fn> qel_blas_xdsyrk_n4;

// The variants, by CPU type (def, sse3, ssse3, sse42).
trxm_fn qel_blas_dtrsm_def, qel_blas_dtrsm_sse3, qel_blas_dtrsm_ssse3, qel_blas_dtrsm_sse42;
trxm_fn qel_blas_dtrmm_def, qel_blas_dtrmm_sse3, qel_blas_dtrmm_ssse3, qel_blas_dtrmm_sse42;
dsymm_fn qel_blas_dsymm_def, qel_blas_dsymm_sse3, qel_blas_dsymm_ssse3, qel_blas_dsymm_sse42;
dsyr2k_fn qel_blas_dsyr2k_def, qel_blas_dsyr2k_sse3, qel_blas_dsyr2k_ssse3, qel_blas_dsyr2k_sse42;
dsyrk_fn qel_blas_dsyrk_def, qel_blas_dsyrk_sse3, qel_blas_dsyrk_ssse3, qel_blas_dsyrk_sse42;
dsyrk_fn qel_blas_dsyrk_blk_ssse3, qel_blas_dsyrk_blk_sse42;
dsyrk_fn qel_blas_dsyrk_n4_ssse3, qel_blas_dsyrk_n4_sse42;

}  // namespace qel
