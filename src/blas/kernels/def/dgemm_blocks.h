// The blocking of the CPU type 0 real multiply: its k and m blocks, the three areas of its one
// work block and the loop nest over (column chunk, k block, row block) that packs both panels
// and runs the kernels on the first m rounded down to even rows and n rounded down to 4 columns.
//
// `qel_blas_dgemm_def` runs it over the type 0 pieces, after its beta step and before its last
// columns; the pieces are a template argument so that a test can see the blocks it is handed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/types.h"
#include "service/memory.h"

namespace qel::def_dgemm {

inline Int round_up4(Int k) { return (k + 3) & ~Int{3}; }

/// The k block: 128, but half of k rounded down to 4 for 129 <= k <= 256.
inline Int k_block(Int k) {
  if (k >= 129 && k <= 256) return std::max<Int>((k / 2) & ~Int{3}, 4);
  return 128;
}

/// The m block: 512, taller for large shallow products so that each B panel serves more rows.
inline Int m_block(Int m, Int n, Int k, Int kmin) {
  if (k > 256 || m + n < 10000) return 512;
  if (kmin <= 16) return 1536;
  if (kmin <= 32) return 1024;
  if (kmin <= 64) return 768;
  return 512;
}

/// The three areas of the work block at p: the A panel and the B panel on 4 KiB boundaries, the
/// kernels' work area on a 128-byte boundary between them.
struct Areas {
  double* apanel;
  double* work;
  double* bpanel;
};
inline Areas carve(void* block, Int kb, Int mb) {
  const auto p = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t apanel_bytes = static_cast<std::uintptr_t>(kb * mb * 8);
  const std::uintptr_t a = (p / 4096) * 4096 + 4096;
  const std::uintptr_t w = ((p + apanel_bytes + 8704) / 128) * 128 + 640;
  const std::uintptr_t bp =
      ((p + apanel_bytes + 8704 + static_cast<std::uintptr_t>(kb) * 192 + 768) / 4096) * 4096 + 4096;
  return {reinterpret_cast<double*>(a), reinterpret_cast<double*>(w), reinterpret_cast<double*>(bp)};
}

/// C += alpha*op(A)*op(B) on rows 0 to m2 - 1 and columns 0 to nk - 1 (the odd last row by the
/// small multiply, once per chunk and k block). False, with nothing done, when the heap refuses
/// the work block. `P` gives `copya_n`, `copyat`, `copyb_n`, `copyb_t`, `kernel`, `kernel_kb128`
/// and `small`.
template <class P>
[[gnu::always_inline]] inline bool blocked(Op transa, Op transb, Int m, Int n, Int k, double alpha,
                                           const double* a, Int lda, const double* b, Int ldb, double* c,
                                           Int ldc) {
  const Int kb = k_block(k);
  const Int mb = m_block(m, n, k, std::min(k, kb));
  const Int nc = std::min<Int>(n, 4992);
  const WorkBlock block(static_cast<std::size_t>(kb * 192 + kb * mb * 8 + kb * nc * 8 + 18176), 128);
  if (!block) return false;
  const Areas areas = carve(block.get(), kb, mb);

  const bool an = transa == Op::NoTrans, bn = transb == Op::NoTrans;
  const Int m2 = m & ~Int{1}, nk = n & ~Int{3};
  auto* const copya = an ? &P::copya_n : &P::copyat;
  auto* const copyb = bn ? &P::copyb_n : &P::copyb_t;
  const auto a_at = [&](Int i, Int l) { return an ? a + i + l * lda : a + l + i * lda; };
  const auto b_at = [&](Int l, Int j) { return bn ? b + l + j * ldb : b + j + l * ldb; };

  for (Int j0 = 0; j0 < nk; j0 += nc) {
    const Int nn = std::min(j0 + nc, nk) - j0;
    for (Int l0 = 0; l0 < k; l0 += kb) {
      const Int kk = std::min(kb, k - l0), kpad = round_up4(kk);
      auto* const kernel = kpad == 128 ? &P::kernel_kb128 : &P::kernel;
      copyb(kk, nn, b_at(l0, j0), ldb, areas.bpanel);
      for (Int i0 = 0; i0 < m2; i0 += mb) {
        const Int mm = std::min(mb, m2 - i0);
        copya(mm, kk, a_at(i0, l0), lda, areas.apanel, 2 * kpad, alpha);
        kernel(mm, nn, kpad, areas.apanel, areas.bpanel, c + i0 + j0 * ldc, ldc, areas.work);
      }
      if (m2 < m)
        P::small(transa, transb, 1, nn, kk, alpha, a_at(m2, l0), lda, b_at(l0, j0), ldb, 1.0,
                 c + m2 + j0 * ldc, ldc);
    }
  }
  return true;
}

}  // namespace qel::def_dgemm
