// CPU type 3: block sizes, the work-buffer pair, the panel copies (row pairs of A, 8-column
// groups of B) and C scaling.
#include <algorithm>

#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/gemm/panels23.h"
#include "core/lanes.h"

namespace qel {

// Chooses block sizes, takes and releases the work block, packs A and B, and scales C for the type
// 3 multiply; the triangular routines borrow the buffers and the scaling. Apart from the
// block-size rule, the bodies forward to shared code. Buffers are taken before any packing, and
// the raw pointer, not a panel pointer, is what goes back to be freed.
void qel_blas_sse42_dgemm_blksz(Int /*m*/, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  // A nonzero size from the caller is kept; zero asks for the default.
  if (kb == 0) kb = gemm23::kb_rule(k);
  if (mb == 0) mb = 640;
  // The result is a multiple of 8, so full blocks split into whole B groups: n = 3 gives 8, 13
  // gives 16 and 6000 gives 5000.
  if (nb == 0) nb = (std::clamp<Int>(n, 8, 5000) + 7) & ~Int{7};
}

void qel_blas_sse42_dgemm_getbufs(Int mb, Int nb, Int kb, void*& raw, double*& apanel, double*& bpanel,
                                  double*& work) {
  gemm23::getbufs(sse42_buffers, mb, nb, kb, raw, apanel, bpanel, work);
}
void qel_blas_sse42_dgemm_freebufs(void* raw) { qel_serv_mm_free(raw); }

void qel_blas_sse42_dgemm_copya_n(Int m, Int k, const double* a, Int lda, double* dst, Int ldd,
                                  double alpha) {
  gemm23::copy_a<Sse3, 2, 0>(false, m, k, a, lda, dst, ldd, alpha);
}
void qel_blas_dgemm_copyat_sse42(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha) {
  gemm23::copy_a<Sse3, 2, 0>(true, m, k, a, lda, dst, ldd, alpha);
}

void qel_blas_sse42_dgemm_copyb_n(Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  gemm23::copy_b_sse42(false, k, n, b, ldb, dst, ldd);
}
void qel_blas_sse42_dgemm_copyb_t(Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  gemm23::copy_b_sse42(true, k, n, b, ldb, dst, ldd);
}

void qel_blas_dgemm_scalec_sse42(Int m, Int n, double beta, double* c, Int ldc) {
  gemm23::scale_c(m, n, beta, c, ldc);
}

}  // namespace qel
