// The single-thread complex Hermitian and symmetric level-3 operations of CPU type 3: SSE3 lanes,
// conjugates by the sign bit, the symmetric multiply's chunked block loop with blocks of 256
// (side L) and 128 (side R), and the rank-k updates cut five ways, then into blocks of 96, for the
// blocked updates (diagonal blocks of 8 by chunks of 48 of k for zherk).
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/zsym.h"
#include "blas/kernels/common/zsym/cut23.h"
#include "blas/kernels/common/zsym/hemm.h"
#include "blas/kernels/common/zsym/rank2k.h"
#include "blas/kernels/common/zsym/rank_k.h"
#include "blas/kernels/common/zsym/symm.h"
#include "core/lanes.h"

namespace qel {

// Instantiates the shared Hermitian and symmetric level-3 templates for SSE3 lanes and ties them
// to the type 3 complex multiply. The symmetric multiply and the rank-k updates go through small
// policy structs, whose members name the functions a template may call; the Hermitian multiply and
// the rank-2k updates get the multiply directly as a template argument. A policy can name a
// function that is defined further down from the same policy, because the headers declare it
// first. For the rank-k updates the public name enters through the front of Cut, while split,
// driver and the blocked update are functions of their own with the same argument list.
void qel_blas_sse42_zsymm_scalec(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::scale_block<Sse3>(m, n, beta, c, ldc);
}
// The work array w comes without a leading dimension, so its column spacing is settled inside the
// template and caller and callee must agree on it. The lower variant has the same contract.
void qel_blas_sse42_zsymm_expand_u(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  zsym::expand_upper<Sse3>(n, a, lda, w, alpha);
}
void qel_blas_sse42_zsymm_expand_l(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  zsym::expand_lower<Sse3>(n, a, lda, w, alpha);
}

namespace {

// Handed to symm_front and symm_body as a type, so the calls are bound at compile time and need no
// table at run time.
struct Symm {
  static constexpr auto& gemm = qel_blas_zgemm_sse42;
  static constexpr auto& scalec = qel_blas_sse42_zsymm_scalec;
  static constexpr auto& expand_u = qel_blas_sse42_zsymm_expand_u;
  static constexpr auto& expand_l = qel_blas_sse42_zsymm_expand_l;
  // This closes a loop: the body is itself symm_body instantiated with Symm. It works because a
  // reference to a function needs its declaration, not its definition.
  static constexpr auto& body = qel_blas_sse42_zsymm_body;
};

// Policy of the Hermitian rank-k update. Alpha and beta are real here, which keeps the diagonal of
// C real: an element 1+2i times its own conjugate gives 5, and a real factor leaves that real.
struct Herk {
  using Real = double;
  static constexpr bool herm = true;
  static constexpr auto& gemm = qel_blas_zgemm_sse42;
  static constexpr auto& blk = qel_blas_zherk_blk_sse42;
};

// Policy of the symmetric rank-k update. Nothing is conjugated, so 1+2i contributes its square,
// -3+4i, to the diagonal, and complex scalars are allowed.
struct Syrk {
  using Real = zcomplex;
  // Despite its name this is the type of alpha and beta, and it must match the signatures of the
  // zsyrk functions below, just as double does for zherk.
  static constexpr bool herm = false;
  static constexpr auto& gemm = qel_blas_zgemm_sse42;
  static constexpr auto& blk = qel_blas_zsyrk_blk_sse42;
};

}  // namespace

// The caller supplies both the work array and the block size nb; the public entry below has
// neither in its signature.
void qel_blas_sse42_zsymm_body(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                               zcomplex* work, Int nb, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                               Int ldc) {
  zsym::symm_body<Symm, false>(side, uplo, m, n, alpha, a, lda, work, nb, b, ldb, beta, c, ldc);
}

// The two sizes differ by side because A has order m on the left and order n on the right.
void qel_blas_zsymm_sse42(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                          const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::symm_front<Symm, 256, 128>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zhemm_sse42(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                          const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::hemm<Sse3, zsym::Conj::flip, qel_blas_zgemm_sse42>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c,
                                                           ldc);
}

// Beta is a double while alpha stays complex. The update adds a term and its conjugate transpose,
// so a diagonal entry grows by x + conj(x), for example 6 for x = 3+4i, and a real beta keeps it
// real.
void qel_blas_zher2k_sse42(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                           const zcomplex* b, Int ldb, double beta, zcomplex* c, Int ldc) {
  zsym::rank_2k<Sse3, true, zsym::RealBeta::product, zsym::Conj::flip, qel_blas_zgemm_sse42>(
      uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

// The same template with the Hermitian flag off: both products use alpha as it is, and beta may be
// complex.
void qel_blas_zsyr2k_sse42(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                           const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::rank_2k<Sse3, false, zsym::RealBeta::product, zsym::Conj::flip, qel_blas_zgemm_sse42>(
      uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

// Reached by Cut through Herk::blk, so its argument list has to stay in step with that of the
// split and driver functions.
void qel_blas_zherk_blk_sse42(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda,
                              double beta, zcomplex* c, Int ldc) {
  zsym::herk_blocked<Sse3, 8, 48, qel_blas_zgemm_sse42>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
// The triangle comes from uplo and not from the function's name: the lower and upper variants make
// the same template call, here and in the driver pair, for zherk as well as zsyrk.
void qel_blas_sse42_zherk_split_lower(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a,
                                      Int lda, double beta, zcomplex* c, Int ldc) {
  zsym::Cut<Herk>::split(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_sse42_zherk_split_upper(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a,
                                      Int lda, double beta, zcomplex* c, Int ldc) {
  zsym::Cut<Herk>::split(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_sse42_zherk_lower(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda,
                                double beta, zcomplex* c, Int ldc) {
  zsym::Cut<Herk>::driver(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_sse42_zherk_upper(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda,
                                double beta, zcomplex* c, Int ldc) {
  zsym::Cut<Herk>::driver(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_zherk_sse42(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda,
                          double beta, zcomplex* c, Int ldc) {
  zsym::Cut<Herk>::front(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

// Unlike the zherk version, this one passes no block sizes, so those are decided in the template.
void qel_blas_zsyrk_blk_sse42(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                              zcomplex beta, zcomplex* c, Int ldc) {
  zsym::syrk_blocked<Sse3, qel_blas_zgemm_sse42>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_sse42_zsyrk_split_lower(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a,
                                      Int lda, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::Cut<Syrk>::split(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_sse42_zsyrk_split_upper(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a,
                                      Int lda, zcomplex beta, zcomplex* c, Int ldc) {
  zsym::Cut<Syrk>::split(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_sse42_zsyrk_lower(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                                zcomplex beta, zcomplex* c, Int ldc) {
  zsym::Cut<Syrk>::driver(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_sse42_zsyrk_upper(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                                zcomplex beta, zcomplex* c, Int ldc) {
  zsym::Cut<Syrk>::driver(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void qel_blas_zsyrk_sse42(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                          zcomplex beta, zcomplex* c, Int ldc) {
  zsym::Cut<Syrk>::front(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel
