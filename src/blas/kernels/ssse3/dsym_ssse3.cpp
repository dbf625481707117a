// The single-thread symmetric multiply, rank-k and rank-2k updates of CPU type 2.
#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/symm/sym_names.h"
#include "blas/kernels/common/symm/symm.h"
#include "blas/kernels/common/syrk/blocked01.h"
#include "blas/kernels/common/syrk/split23.h"
#include "core/lanes.h"

namespace qel {

// Thin entry over the shared template, instantiated for Sse3, so that the Symm table below can
// refer to it by name.
void qel_blas_dsymm_scalec_ssse3(Int m, Int n, double beta, double* c, Int ldc) {
  symm::scalec<Sse3>(m, n, beta, c, ldc);
}
// The two triangle copies take alpha, so it can be folded into the copy w instead of being applied
// later.
void qel_blas_dsymm_copya_upper_ssse3(Int n, const double* a, Int lda, double* w, double alpha) {
  symm::copya_upper<Sse3>(n, a, lda, w, alpha);
}
void qel_blas_dsymm_copya_lower_ssse3(Int n, const double* a, Int lda, double* w, double alpha) {
  symm::copya_lower(n, a, lda, w, alpha);
}

namespace {

// Table of routines and sizes that the symm templates read at compile time. The buffer of 0x80000
// bytes is 524288, exactly 256 * 256 doubles, a square of order kb0; the two values should be
// changed together. body names a function defined further down, so its declaration must come from
// a header.
struct Symm {
  static constexpr auto& gemm = qel_blas_dgemm_ssse3;
  static constexpr auto& scalec = qel_blas_dsymm_scalec_ssse3;
  static constexpr auto& copya_upper = qel_blas_dsymm_copya_upper_ssse3;
  static constexpr auto& copya_lower = qel_blas_dsymm_copya_lower_ssse3;
  static constexpr Int kb0 = 256;
  static constexpr std::size_t buffer_bytes = 0x80000;
  static constexpr auto& body = qel_blas_ssse3_dsymm_blocked;
  static constexpr bool recursive = false;
};

// Table for the rank-k templates: the general multiply, the routine for order 4 and the panel
// routine. The multiply is the entry that tests for SSE4.1 on each call, so one table serves both
// kinds of processor.
struct RankK {
  static constexpr auto& gemm = qel_blas_dgemm_ssse3;
  static constexpr auto& order4 = qel_blas_dsyrk_n4_ssse3;
  static constexpr auto& panel = qel_blas_dsyrk_blk_ssse3;
};

}  // namespace

// Runs the blocked algorithm with the block size of the table, on a work area that the caller
// supplies and keeps.
void qel_blas_ssse3_dsymm_blocked(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                                  double* work, const double* b, Int ldb, double beta, double* c, Int ldc) {
  symm::body<Symm>(Symm::kb0, side, uplo, m, n, alpha, a, lda, work, b, ldb, beta, c, ldc);
}

// The public entry: symm::front gets the table and no work area, unlike the blocked routine above,
// which it can reach through Symm::body.
void qel_blas_dsymm_ssse3(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                          const double* b, Int ldb, double beta, double* c, Int ldc) {
  symm::front<Symm>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

// The multiply is a template argument here, not a table entry, so it is bound at compile time.
void qel_blas_dsyr2k_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                           const double* b, Int ldb, double beta, double* c, Int ldc) {
  syrk::rank_2k<Sse3, qel_blas_dgemm_ssse3>(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dsyrk_n4_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                             double beta, double* c, Int ldc) {
  syrk::rank_k_order4(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

// Also bound directly to the multiply, because RankK lists this function as its panel routine.
void qel_blas_dsyrk_blk_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                              double beta, double* c, Int ldc) {
  syrk::rank_k_panel<qel_blas_dgemm_ssse3>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

// This and the next three entries are one template with two flags: the first is false for lower
// and true for upper, the second is 0 for the plain pair and 1 for the split pair. uplo is still
// passed on, so it should agree with the first flag.
void qel_blas_dsyrk_lower_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                                double beta, double* c, Int ldc) {
  syrk::rank_k_cut<RankK, false, 0>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void qel_blas_dsyrk_upper_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                                double beta, double* c, Int ldc) {
  syrk::rank_k_cut<RankK, true, 0>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void qel_blas_dsyrk_split_lower_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a,
                                      Int lda, double beta, double* c, Int ldc) {
  syrk::rank_k_cut<RankK, false, 1>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void qel_blas_dsyrk_split_upper_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a,
                                      Int lda, double beta, double* c, Int ldc) {
  syrk::rank_k_cut<RankK, true, 1>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

// The general entry: rank_k_route receives only the table, with neither of the two flags fixed.
void qel_blas_dsyrk_ssse3(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                          double beta, double* c, Int ldc) {
  syrk::rank_k_route<RankK>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel
