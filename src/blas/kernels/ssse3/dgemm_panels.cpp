// CPU type 2 (with and without SSE4.1): block sizes, the two work-buffer pairs, the panel copies
// (4-row groups of A, 4-column groups of B) and C scaling.
#include <algorithm>

#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/gemm/panels23.h"
#include "core/lanes.h"
#include "service/cpu.h"

namespace qel {

// Fills in only the sizes that arrive as zero, so a caller can fix one by setting it beforehand.
// The m block of 512 is a multiple of 4, which keeps the blocks on whole row groups.
void qel_blas_dgemm_blksz_ssse3(Int /*m*/, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  if (kb == 0) kb = gemm23::kb_rule(k);
  if (mb == 0) mb = 512;
  if (nb == 0) nb = std::clamp<Int>(n, 4, 10000);
}

// Unlike the version without SSE4.1, nb is rounded up to whole groups of 4 columns: n = 10 gives
// 12 here and 10 there. The cap of 10000 is itself a multiple of 4, so rounding does not pass it.
void qel_blas_dgemm_blksz_sse41(Int /*m*/, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  if (kb == 0) kb = gemm23::kb_rule(k);
  if (mb == 0) mb = qel_serv_l2_at_most_3mib() ? 448 : 1000;
  if (nb == 0) nb = round_up4(std::clamp<Int>(n, 4, 10000));
}

// A null raw on return means that no memory was obtained, and callers must test it before using
// the panels.
void qel_blas_ssse3_dgemm_getbufs(Int mb, Int nb, Int kb, void*& raw, double*& apanel, double*& bpanel,
                                  double*& work) {
  gemm23::getbufs(ssse3_buffers, mb, nb, kb, raw, apanel, bpanel, work);
}
// Takes the raw pointer from the matching getbufs, not one of the panel pointers.
void qel_blas_ssse3_dgemm_freebufs(void* raw) { qel_serv_mm_free(raw); }
void qel_blas_sse41_dgemm_getbufs(Int mb, Int nb, Int kb, void*& raw, double*& apanel, double*& bpanel,
                                  double*& work) {
  gemm23::getbufs(sse41_buffers, mb, nb, kb, raw, apanel, bpanel, work);
}
void qel_blas_sse41_dgemm_freebufs(void* raw) { qel_serv_mm_free(raw); }

// The three A copies write one layout; they differ in how they stream the source.
void qel_blas_ssse3_dgemm_copya_n(Int m, Int k, const double* a, Int lda, double* dst, Int ldd,
                                  double alpha) {
  gemm23::copy_a<Sse3, 4, 256>(false, m, k, a, lda, dst, ldd, alpha);
}
void qel_blas_dgemm_copyan_sse41(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha) {
  gemm23::copy_a<Sse3, 4, 128>(false, m, k, a, lda, dst, ldd, alpha);
}
void qel_blas_dgemm_copyat_ssse3(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha) {
  gemm23::copy_a<Sse3, 4, 0>(true, m, k, a, lda, dst, ldd, alpha);
}

void qel_blas_dgemm_copybn_ssse3_entry2(Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  gemm23::copy_b_type2<false>(false, k, n, b, ldb, dst, ldd);
}
void qel_blas_dgemm_copybt_ssse3_entry2(Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  gemm23::copy_b_type2<false>(true, k, n, b, ldb, dst, ldd);
}
void qel_blas_dgemm_copybn_sse41(Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  gemm23::copy_b_type2<true>(false, k, n, b, ldb, dst, ldd);
}
void qel_blas_dgemm_copybt_sse41(Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  gemm23::copy_b_type2<true>(true, k, n, b, ldb, dst, ldd);
}

// Scales C in place, ahead of a product that then adds to it.
void qel_blas_dgemm_scalec_ssse3(Int m, Int n, double beta, double* c, Int ldc) {
  gemm23::scale_c(m, n, beta, c, ldc);
}

}  // namespace qel
