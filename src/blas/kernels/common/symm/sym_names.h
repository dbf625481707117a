// The helpers of the single-thread symmetric routines, by name and CPU type: the beta step and
// diagonal-block copies of the symmetric multiply, and on CPU types 2 and 3 the column-block
// drivers and block splitters of the rank-k update. The routines themselves and the blocked and
// order-4 updates are declared with the dispatched families (blas/dispatch/level3r.h).
#pragma once

#include "blas/dispatch/level3r.h"
#include "core/types.h"

namespace qel {

/// C := beta*C on an m x n block (beta 1: C unread; beta 0: zeros stored unread).
using dsymm_scalec_fn = void(Int m, Int n, double beta, double* c, Int ldc);
/// W := alpha*sym(A) on the n x n diagonal block at a, W with leading dimension n.
using dsymm_copya_fn = void(Int n, const double* a, Int lda, double* w, double alpha);
/// The body of the single-thread symmetric multiply on the caller's work square (256 x 256
/// doubles on CPU types 0, 2 and 3, 128 x 128 on CPU type 1): C := beta*C, then, unless alpha is
/// 0, C += alpha*A*B (left) or alpha*B*A (right).
using dsymm_body_fn = void(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                           double* work, const double* b, Int ldb, double beta, double* c, Int ldc);

// CPU type 0
dsymm_scalec_fn qel_blas_dsymm_scalec_def;
dsymm_copya_fn qel_blas_dsymm_copya_upper_def, qel_blas_dsymm_copya_lower_def;
dsymm_body_fn qel_blas_def_dsymm_recursive;
// CPU type 1
dsymm_scalec_fn qel_blas_dsymm_scalec_sse3;
dsymm_copya_fn qel_blas_dsymm_copya_upper_sse3, qel_blas_dsymm_copya_lower_sse3;
dsymm_body_fn qel_blas_sse3_dsymm_blocked;
// CPU type 2
dsymm_scalec_fn qel_blas_dsymm_scalec_ssse3;
dsymm_copya_fn qel_blas_dsymm_copya_upper_ssse3, qel_blas_dsymm_copya_lower_ssse3;
dsymm_body_fn qel_blas_ssse3_dsymm_blocked;
dsyrk_fn qel_blas_dsyrk_lower_ssse3, qel_blas_dsyrk_upper_ssse3, qel_blas_dsyrk_split_lower_ssse3,
    qel_blas_dsyrk_split_upper_ssse3;
// CPU type 3
dsymm_scalec_fn qel_blas_dsymm_scalec_sse42;
dsymm_copya_fn qel_blas_dsymm_copya_upper_sse42, qel_blas_dsymm_copya_lower_sse42;
dsymm_body_fn qel_blas_sse42_dsymm_blocked;
dsyrk_fn qel_blas_dsyrk_lower_sse42, qel_blas_dsyrk_upper_sse42, qel_blas_dsyrk_split_lower_sse42,
    qel_blas_dsyrk_split_upper_sse42;

}  // namespace qel
