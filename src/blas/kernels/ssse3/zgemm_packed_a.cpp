// The multiply on a pre-packed A panel of CPU type 2: column blocks of op(B) are packed and
// multiplied against the caller's panel; an odd last row and the small sizes take the plain operands.
#include <algorithm>
#include <cassert>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/ztrmm/packed_multiply.h"

namespace qel {

void qel_blas_ssse3_zgemm_packed_a(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                                   const zcomplex* a, Int lda, const zcomplex* apacked, Int ldapacked,
                                   const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  constexpr zcomplex one{1.0, 0.0};
  if (m < 1 || n < 1) return;
  // Exact tests: a NaN part makes alpha neither zero nor beta one.
  if (!is_one(beta)) qel_blas_zgemm_scalec_ssse3(m, n, beta, c, ldc);
  if (is_zero(alpha)) return;
  // The B area holds 2000 columns of 224 steps; a deeper product would not fit it.
  assert(k <= 224);
  if (m <= 2 || n <= 2 || k <= 2 || k > 224) {
    qel_blas_ssse3_zgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
    return;
  }
  Int mb = m, nb = 0, kb = k;
  qel_blas_zgemm_blksz_ssse3(m, n, k, mb, nb, kb);
  const Int kpad = (k + 1) / 2 * 2;
  void* raw = nullptr;
  zcomplex *unused = nullptr, *bpanel = nullptr, *scratch = nullptr;
  qel_blas_ssse3_zgemm_getbufs(0, nb, kpad, raw, unused, bpanel, scratch);
  if (raw == nullptr) {
    qel_blas_ssse3_zgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
    return;
  }
  const bool bn = transb == Op::NoTrans;
  zgemm_copyb_fn* copyb = bn                    ? &qel_blas_zgemm_copybn_ssse3
                          : transb == Op::Trans ? &qel_blas_zgemm_copybt_ssse3
                                                : &qel_blas_zgemm_copybc_ssse3;
  zgemm_kernel_fn* kernel = kpad == 128 ? &qel_blas_ssse3_zgemm_kernel_kb128 : &qel_blas_ssse3_zgemm_kernel;
  const Int m_even = m / 2 * 2;
  const zcomplex* last_row = transa == Op::NoTrans ? a + (m - 1) : a + (m - 1) * lda;
  for (Int j0 = 0; j0 < n; j0 += nb) {
    const Int ncols = std::min(n, j0 + nb) - j0;
    const zcomplex* bblock = bn ? b + j0 * ldb : b + j0;
    copyb(k, ncols, bblock, ldb, bpanel, 2 * kpad);
    kernel(m_even, ncols, kpad, apacked, ldapacked, bpanel, 2 * kpad, c + j0 * ldc, ldc, scratch);
    if (m_even < m)
      qel_blas_ssse3_zgemm_small(transa, transb, 1, ncols, k, alpha, last_row, lda, bblock, ldb, one,
                                 c + (m - 1) + j0 * ldc, ldc);
  }
  qel_blas_ssse3_zgemm_freebufs(raw);
}

}  // namespace qel
