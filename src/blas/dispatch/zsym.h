// The dispatched single-thread families of the complex Hermitian and symmetric level-3
// operations, and the variants their tables name.
//
// The threaded fronts (blas/drivers/zsym_omp) call these on the whole problem or on one slab or
// block of it. Every variant changes nothing when the block it is given is empty.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// C := alpha*A*B + beta*C (left) or alpha*B*A + beta*C (right), A Hermitian (zhemm) or
/// symmetric (zsymm) in its `uplo` triangle; A has order m (left) or n (right).
using zhemm_fn = void(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                      const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(B)^H + conj(alpha)*op(B)*op(A)^H + beta*C, beta real.
using zher2k_fn = void(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                       const zcomplex* b, Int ldb, double beta, zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*(op(A)*op(B)^T + op(B)*op(A)^T) + beta*C.
using zsyr2k_fn = void(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                       const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(A)^H + beta*C, alpha and beta real.
using zherk_fn = void(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda,
                      double beta, zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(A)^T + beta*C.
using zsyrk_fn = void(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                      zcomplex beta, zcomplex* c, Int ldc);

extern Dispatcher<zhemm_fn> qel_blas_xzhemm;
extern Dispatcher<zhemm_fn> qel_blas_xzsymm;
extern Dispatcher<zher2k_fn> qel_blas_xzher2k;
extern Dispatcher<zsyr2k_fn> qel_blas_xzsyr2k;
extern Dispatcher<zherk_fn> qel_blas_xzherk;
extern Dispatcher<zherk_fn> qel_blas_xzherk_blk;
extern Dispatcher<zsyrk_fn> qel_blas_xzsyrk;
extern Dispatcher<zsyrk_fn> qel_blas_xzsyrk_blk;

// The variants, by CPU type (def, sse3, ssse3, sse42).
zhemm_fn qel_blas_zhemm_def, qel_blas_zhemm_sse3, qel_blas_zhemm_ssse3, qel_blas_zhemm_sse42;
zhemm_fn qel_blas_zsymm_def, qel_blas_zsymm_sse3, qel_blas_zsymm_ssse3, qel_blas_zsymm_sse42;
zher2k_fn qel_blas_zher2k_def, qel_blas_zher2k_sse3, qel_blas_zher2k_ssse3, qel_blas_zher2k_sse42;
zsyr2k_fn qel_blas_zsyr2k_def, qel_blas_zsyr2k_sse3, qel_blas_zsyr2k_ssse3, qel_blas_zsyr2k_sse42;
zherk_fn qel_blas_zherk_def, qel_blas_zherk_sse3, qel_blas_zherk_ssse3, qel_blas_zherk_sse42;
zherk_fn qel_blas_zherk_blk_ssse3, qel_blas_zherk_blk_sse42;
zsyrk_fn qel_blas_zsyrk_def, qel_blas_zsyrk_sse3, qel_blas_zsyrk_ssse3, qel_blas_zsyrk_sse42;
zsyrk_fn qel_blas_zsyrk_blk_ssse3, qel_blas_zsyrk_blk_sse42;

// The block routines of the symmetric multiply, by CPU type: C := beta*C, W := alpha*S from the upper or
// lower triangle of an n x n diagonal block (W n x n, leading dimension n), and the block loop
// with the work square `work` of nb x nb elements.
using zsymm_scalec_fn = void(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc);
using zsymm_expand_fn = void(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha);
using zsymm_body_fn = void(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                           zcomplex* work, Int nb, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                           Int ldc);
zsymm_scalec_fn qel_blas_def_zsymm_scalec, qel_blas_sse3_zsymm_scalec, qel_blas_ssse3_zsymm_scalec,
    qel_blas_sse42_zsymm_scalec;
zsymm_expand_fn qel_blas_def_zsymm_expand_u, qel_blas_sse3_zsymm_expand_u, qel_blas_ssse3_zsymm_expand_u,
    qel_blas_sse42_zsymm_expand_u;
zsymm_expand_fn qel_blas_def_zsymm_expand_l, qel_blas_sse3_zsymm_expand_l, qel_blas_ssse3_zsymm_expand_l,
    qel_blas_sse42_zsymm_expand_l;
zsymm_body_fn qel_blas_def_zsymm_body, qel_blas_sse3_zsymm_body, qel_blas_ssse3_zsymm_body,
    qel_blas_sse42_zsymm_body;

// The rank-k drivers of CPU types 2 and 3: the five-way cut of the triangle and the split of
// each of its diagonal blocks into blocks of 96.
zherk_fn qel_blas_sse42_zherk_lower, qel_blas_sse42_zherk_upper, qel_blas_sse42_zherk_split_lower,
    qel_blas_sse42_zherk_split_upper;
zherk_fn qel_blas_ssse3_zherk_lower, qel_blas_ssse3_zherk_upper, qel_blas_ssse3_zherk_split_lower,
    qel_blas_ssse3_zherk_split_upper;
zsyrk_fn qel_blas_sse42_zsyrk_lower, qel_blas_sse42_zsyrk_upper, qel_blas_sse42_zsyrk_split_lower,
    qel_blas_sse42_zsyrk_split_upper;
zsyrk_fn qel_blas_ssse3_zsyrk_lower, qel_blas_ssse3_zsyrk_upper, qel_blas_ssse3_zsyrk_split_lower,
    qel_blas_ssse3_zsyrk_split_upper;

}  // namespace qel
