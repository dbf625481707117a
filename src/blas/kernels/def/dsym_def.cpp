// The single-thread symmetric multiply, rank-k and rank-2k updates of CPU type 0.
#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/symm/sym_names.h"
#include "blas/kernels/common/symm/symm.h"
#include "blas/kernels/common/syrk/blocked01.h"
#include "core/lanes.h"

namespace qel {

// Binds the shared symmetric templates to the `Sse2` lanes and to `qel_blas_dgemm_def`; the
// functions here only forward and do no arithmetic of their own. The symmetric multiply enters
// through `symm::front`, and both it and the recursive body take helpers and sizes from the one
// `Symm` policy. The two rank updates need no policy, as they get lanes and multiply as template
// arguments.
void qel_blas_dsymm_scalec_def(Int m, Int n, double beta, double* c, Int ldc) {
  symm::scalec<Sse2>(m, n, beta, c, ldc);
}
void qel_blas_dsymm_copya_upper_def(Int n, const double* a, Int lda, double* w, double alpha) {
  symm::copya_upper<Sse2>(n, a, lda, w, alpha);
}
void qel_blas_dsymm_copya_lower_def(Int n, const double* a, Int lda, double* w, double alpha) {
  symm::copya_lower(n, a, lda, w, alpha);
}

namespace {

struct Symm {
  static constexpr auto& gemm = qel_blas_dgemm_def;
  static constexpr auto& scalec = qel_blas_dsymm_scalec_def;
  static constexpr auto& copya_upper = qel_blas_dsymm_copya_upper_def;
  static constexpr auto& copya_lower = qel_blas_dsymm_copya_lower_def;
  static constexpr Int kb0 = 256;
  // 0x80000 is 524288 bytes, exactly a 256 x 256 square of doubles (256*256*8), so check this size
  // whenever `kb0` changes.
  static constexpr std::size_t buffer_bytes = 0x80000;
  // Closes a loop: the named function instantiates `symm::body<Symm>`, which can come back to it
  // through this reference. Binding it ahead of the definition needs only an earlier declaration.
  static constexpr auto& body = qel_blas_def_dsymm_recursive;
  static constexpr bool recursive = true;
};

}  // namespace

void qel_blas_def_dsymm_recursive(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                                  double* work, const double* b, Int ldb, double beta, double* c, Int ldc) {
  symm::body<Symm>(Symm::kb0, side, uplo, m, n, alpha, a, lda, work, b, ldb, beta, c, ldc);
}

void qel_blas_dsymm_def(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                        const double* b, Int ldb, double beta, double* c, Int ldc) {
  symm::front<Symm>(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dsyr2k_def(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                         const double* b, Int ldb, double beta, double* c, Int ldc) {
  syrk::rank_2k<Sse2, qel_blas_dgemm_def>(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dsyrk_def(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                        double beta, double* c, Int ldc) {
  syrk::rank_k_blocked<Sse2, qel_blas_dgemm_def>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel
