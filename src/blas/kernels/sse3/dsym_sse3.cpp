// The single-thread symmetric multiply, rank-k and rank-2k updates of CPU type 1.
#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/symm/sym_names.h"
#include "blas/kernels/common/symm/symm.h"
#include "blas/kernels/common/syrk/blocked01.h"
#include "core/lanes.h"

namespace qel {

// Binds the double-precision symmetric multiply, rank-k and rank-2k updates to shared templates,
// supplying SSE3 lanes and the SSE3 dgemm. The multiply enters at qel_blas_dsymm_sse3, which hands
// the Symm traits to symm::front; they name the gemm, the scaling of C, the two copies of A and
// the blocked body. That body passes the same traits on to symm::body with a work area from its
// caller. The rank updates bypass Symm and go straight to the syrk templates.
void qel_blas_dsymm_scalec_sse3(Int m, Int n, double beta, double* c, Int ldc) {
  symm::scalec<Sse3>(m, n, beta, c, ldc);
}
void qel_blas_dsymm_copya_upper_sse3(Int n, const double* a, Int lda, double* w, double alpha) {
  symm::copya_upper<Sse3>(n, a, lda, w, alpha);
}
void qel_blas_dsymm_copya_lower_sse3(Int n, const double* a, Int lda, double* w, double alpha) {
  symm::copya_lower(n, a, lda, w, alpha);
}

namespace {

// The members are references to named functions, so the shared templates reach this CPU type's
// routines without a table. The function behind body is defined below and itself uses Symm, so it
// has to be declared in a header beforehand.
struct Symm {
  static constexpr auto& gemm = qel_blas_dgemm_sse3;
  static constexpr auto& scalec = qel_blas_dsymm_scalec_sse3;
  static constexpr auto& copya_upper = qel_blas_dsymm_copya_upper_sse3;
  static constexpr auto& copya_lower = qel_blas_dsymm_copya_lower_sse3;
  static constexpr Int kb0 = 128;
  // Equals 128 * 128 * 8 = 131072 bytes, a square of kb0 by kb0 doubles; a change to kb0 must be
  // matched here.
  static constexpr std::size_t buffer_bytes = 0x20000;
  static constexpr auto& body = qel_blas_sse3_dsymm_blocked;
  static constexpr bool recursive = false;
};

}  // namespace

void qel_blas_sse3_dsymm_blocked(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                                 double* work, const double* b, Int ldb, double beta, double* c, Int ldc) {
  symm::body<Symm>(Symm::kb0, side, uplo, m, n, alpha, a, lda, work, b, ldb, beta, c, ldc);
}

void qel_blas_dsymm_sse3(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                         const double* b, Int ldb, double beta, double* c, Int ldc) {
  symm::front<Symm>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dsyr2k_sse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                          const double* b, Int ldb, double beta, double* c, Int ldc) {
  syrk::rank_2k<Sse3, qel_blas_dgemm_sse3>(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dsyrk_sse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                         double beta, double* c, Int ldc) {
  syrk::rank_k_blocked<Sse3, qel_blas_dgemm_sse3>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel
