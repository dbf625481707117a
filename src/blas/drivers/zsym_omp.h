// The threaded complex Hermitian and symmetric level-3 operations: the multiplies
// `qel_blas_zhemm` and `qel_blas_zsymm`, the rank-k updates `qel_blas_zherk` and
// `qel_blas_zsyrk`, and the rank-2k updates `qel_blas_zher2k` and `qel_blas_zsyr2k`.
//
// The exports and LAPACK call these; each runs the CPU type's single-thread routine on the whole
// problem or splits it over the BLAS domain's threads.
#pragma once

#include "core/types.h"

namespace qel {

/// C := alpha*A*B + beta*C (left) or alpha*B*A + beta*C (right), A Hermitian in its `uplo` triangle.
void qel_blas_zhemm(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                    const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);
/// The same with A symmetric.
void qel_blas_zsymm(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                    const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(A)^H + beta*C (trans N or C), alpha and beta real.
void qel_blas_zherk(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda, double beta,
                    zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(A)^T + beta*C (trans N or T).
void qel_blas_zsyrk(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                    zcomplex beta, zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*op(A)*op(B)^H + conj(alpha)*op(B)*op(A)^H + beta*C, beta real.
void qel_blas_zher2k(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                     const zcomplex* b, Int ldb, double beta, zcomplex* c, Int ldc);
/// The `uplo` triangle of C := alpha*(op(A)*op(B)^T + op(B)*op(A)^T) + beta*C.
void qel_blas_zsyr2k(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                     const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);

}  // namespace qel
