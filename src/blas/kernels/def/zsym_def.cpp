// The single-thread complex Hermitian and symmetric level-3 operations of CPU type 0: SSE2 only,
// conjugates formed as 0.0 - im, the Hermitian beta pass of the rank-2k update part by part, and
// the symmetric multiply's own row-block loop (side L) and halving (side R).
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/zsym.h"
#include "blas/kernels/common/zsym/hemm.h"
#include "blas/kernels/common/zsym/rank2k.h"
#include "blas/kernels/common/zsym/rank_k.h"
#include "blas/kernels/common/zsym/symm.h"
#include "core/lanes.h"

namespace qel {

// Builds the Hermitian and symmetric multiplies and rank updates on top of qel_blas_zgemm_def,
// which the templates receive as a parameter. Most operations are one template call; the symmetric
// multiply instead passes through a front and a body, both fed by the Symm policy with its scaling
// and triangle-expansion helpers.
void qel_blas_def_zsymm_scalec(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::scale_block<Sse2>(m, n, beta, c, ldc);
}
void qel_blas_def_zsymm_expand_u(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  zsym::expand_upper<Sse2>(n, a, lda, w, alpha);
}
void qel_blas_def_zsymm_expand_l(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  zsym::expand_lower<Sse2>(n, a, lda, w, alpha);
}

namespace {

// Binds the symmetric multiply templates to the routines of this CPU type. The member body names a
// function that itself instantiates symm_body with Symm, so the template can call itself again
// through an ordinary function, as a halving scheme needs.
struct Symm {
  static constexpr auto& gemm = qel_blas_zgemm_def;
  static constexpr auto& scalec = qel_blas_def_zsymm_scalec;
  static constexpr auto& expand_u = qel_blas_def_zsymm_expand_u;
  static constexpr auto& expand_l = qel_blas_def_zsymm_expand_l;
  static constexpr auto& body = qel_blas_def_zsymm_body;
};

}  // namespace

// The caller provides work and nb; nothing is allocated in this wrapper, so the buffer has to stay
// valid throughout the call, including any nested one.
void qel_blas_def_zsymm_body(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                             zcomplex* work, Int nb, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                             Int ldc) {
  zsym::symm_body<Symm, true>(side, uplo, m, n, alpha, a, lda, work, nb, b, ldb, beta, c, ldc);
}

void qel_blas_zsymm_def(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                        const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::symm_front<Symm, 256, 256>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

// Conj::subtract forms the conjugate as 0.0 - im. For im = 0.0 this gives +0.0, where a sign flip
// would give -0.0, so replacing one by the other can change the sign of zeros in the result.
void qel_blas_zhemm_def(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                        const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::hemm<Sse2, zsym::Conj::subtract, qel_blas_zgemm_def>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c,
                                                             ldc);
}

// Beta is a real double because a complex factor would give the diagonal of a Hermitian C an
// imaginary part.
void qel_blas_zher2k_def(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                         const zcomplex* b, Int ldb, double beta, zcomplex* c, Int ldc) {
  zsym::rank_2k<Sse2, true, zsym::RealBeta::parts, zsym::Conj::subtract, qel_blas_zgemm_def>(
      uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

// Uses the rank-2k template with the Hermitian flag off; beta may then be complex, as a symmetric
// matrix keeps its symmetry under any scalar.
void qel_blas_zsyr2k_def(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                         const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::rank_2k<Sse2, false, zsym::RealBeta::parts, zsym::Conj::subtract, qel_blas_zgemm_def>(
      uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

// Alpha and beta are both real for the same reason as in the rank-2k update: A times its conjugate
// transpose has a real diagonal, and it must remain so.
void qel_blas_zherk_def(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda,
                        double beta, zcomplex* c, Int ldc) {
  zsym::herk_blocked<Sse2, 32, 32, qel_blas_zgemm_def>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void qel_blas_zsyrk_def(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                        zcomplex beta, zcomplex* c, Int ldc) {
  zsym::syrk_blocked<Sse2, qel_blas_zgemm_def>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel
