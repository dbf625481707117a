// The single-thread complex Hermitian and symmetric level-3 operations of CPU type 1: SSE3 lanes,
// conjugates by the sign bit, the Hermitian beta pass of the rank-2k update as a complex product,
// and the symmetric multiply's chunked block loop with blocks of 192 (side L) and 256 (side R).
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/zsym.h"
#include "blas/kernels/common/zsym/hemm.h"
#include "blas/kernels/common/zsym/rank2k.h"
#include "blas/kernels/common/zsym/rank_k.h"
#include "blas/kernels/common/zsym/symm.h"
#include "core/lanes.h"

namespace qel {

// Binds the complex symmetric and Hermitian level-3 operations to the shared zsym templates, all
// over the SSE3 zgemm. The symmetric multiply runs in two stages: symm_front gets the Symm traits
// and the two block sizes, and the traits lead to the body, the scaling of C and the two
// expansions of a stored triangle. The Hermitian multiply and the rank updates skip those traits
// and take lanes, options and gemm as template arguments.
void qel_blas_sse3_zsymm_scalec(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::scale_block<Sse3>(m, n, beta, c, ldc);
}
void qel_blas_sse3_zsymm_expand_u(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  zsym::expand_upper<Sse3>(n, a, lda, w, alpha);
}
void qel_blas_sse3_zsymm_expand_l(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  zsym::expand_lower<Sse3>(n, a, lda, w, alpha);
}

namespace {

// Expansion has one entry for each stored triangle, and both take alpha. The body is defined after
// this struct and names it in turn, so it relies on an earlier declaration.
struct Symm {
  static constexpr auto& gemm = qel_blas_zgemm_sse3;
  static constexpr auto& scalec = qel_blas_sse3_zsymm_scalec;
  static constexpr auto& expand_u = qel_blas_sse3_zsymm_expand_u;
  static constexpr auto& expand_l = qel_blas_sse3_zsymm_expand_l;
  static constexpr auto& body = qel_blas_sse3_zsymm_body;
};

}  // namespace

// The block size nb arrives at run time because the front has a different one for each side, so a
// single body serves both.
void qel_blas_sse3_zsymm_body(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                              zcomplex* work, Int nb, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                              Int ldc) {
  zsym::symm_body<Symm, false>(side, uplo, m, n, alpha, a, lda, work, nb, b, ldb, beta, c, ldc);
}

void qel_blas_zsymm_sse3(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                         const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::symm_front<Symm, 192, 256>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zhemm_sse3(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                         const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  // Conjugating by the sign bit turns an imaginary +0.0 into -0.0, where subtracting it from zero
  // would give +0.0; results can therefore differ in the sign of a zero from kernels that
  // subtract.
  zsym::hemm<Sse3, zsym::Conj::flip, qel_blas_zgemm_sse3>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c,
                                                          ldc);
}

void qel_blas_zher2k_sse3(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                          const zcomplex* b, Int ldb, double beta, zcomplex* c, Int ldc) {
  // Beta is real, as a complex factor would make the diagonal of a Hermitian C complex. Applying
  // it as a complex product is not always equal to scaling the two parts: with an infinite part,
  // the zero imaginary part of beta gives 0 * infinity = NaN.
  zsym::rank_2k<Sse3, true, zsym::RealBeta::product, zsym::Conj::flip, qel_blas_zgemm_sse3>(
      uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zsyr2k_sse3(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                          const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  // The flag false selects the symmetric update, so beta may be complex here; the RealBeta
  // argument still has to be given to keep its place in the template list.
  zsym::rank_2k<Sse3, false, zsym::RealBeta::product, zsym::Conj::flip, qel_blas_zgemm_sse3>(
      uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zherk_sse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda,
                         double beta, zcomplex* c, Int ldc) {
  // Both alpha and beta are real, which the Hermitian result needs: A times its conjugate
  // transpose is Hermitian, and only a real multiple of it stays so.
  zsym::herk_blocked<Sse3, 32, 32, qel_blas_zgemm_sse3>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void qel_blas_zsyrk_sse3(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                         zcomplex beta, zcomplex* c, Int ldc) {
  zsym::syrk_blocked<Sse3, qel_blas_zgemm_sse3>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel
