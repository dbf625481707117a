// The family 10h inner kernels: the 4 x 4 tile over a packed A panel and a duplicated B group.
//
// Both kernels fill the work area with one column group of B (each value twice, SSE3 duplicating
// loads), then run every 4-row tile of the A panel against it; they differ only in where the group
// comes from: the packed B panel, or op(B) where it lies in the caller's matrix.
#include <cstdint>

#include "blas/kernels/common/gemm/row_quad_tile.h"
#include "blas/kernels/def/dgemm_def.h"
#include "core/lanes.h"

namespace qel {
namespace {

Int round_up4(Int k) { return (k + 3) & ~Int{3}; }

bool c_aligned(const double* c, Int ldc) {
  return reinterpret_cast<std::uintptr_t>(c) % 16 == 0 && ldc % 2 == 0;
}

/// Work entry (l, col) := (v, v) for the w*kpad values of a packed group, in their order.
void fill_packed(Int w, Int kpad, const double* group, double* work) {
  if (w == 4) {
    for (Int l = 0; l < kpad; l += 4) {
      _mm_prefetch(reinterpret_cast<const char*>(group + 4 * l + 128), _MM_HINT_T1);
      _mm_prefetch(reinterpret_cast<const char*>(group + 4 * l + 136), _MM_HINT_T1);
#pragma GCC unroll 16
      for (int e = 0; e < 16; ++e) _mm_store_pd(work + 2 * (4 * l + e), Sse3::splat(group + 4 * l + e));
    }
  } else {
    for (Int e = 0; e < w * kpad; ++e) _mm_store_pd(work + 2 * e, Sse3::splat(group + e));
  }
}

/// Work entry (l, col) := op(B)(l, col) twice for l < kk, zero pairs up to kpad; B read in place.
void fill_in_place(bool bn, Int w, Int kk, Int kpad, const double* b, Int ldb, double* work) {
  for (Int l = 0; l < kk; ++l)
    for (Int col = 0; col < w; ++col) {
      const double* src = bn ? b + l + col * ldb : b + col + l * ldb;
      _mm_store_pd(work + 2 * (l * w + col), Sse3::splat(src));
    }
  for (Int e = kk * w; e < kpad * w; ++e) _mm_store_pd(work + 2 * e, _mm_setzero_pd());
}

}  // namespace

void qel_blas_def_dgemm_amd_kernel_packb(Int m, Int n, Int kpad, const double* pa, Int ldpa, const double* pb,
                                         Int ldpb, double* c, Int ldc, double* work) {
  if (n < 1) return;
  const bool aligned = c_aligned(c, ldc);
  for (Int j = 0, g = 0; j < n; j += 4, ++g) {
    const Int w = n - j < 4 ? n - j : 4;
    fill_packed(w, kpad, pb + g * ldpb, work);
    gemm::quad_group_any(w, m, kpad, pa, ldpa, c + j * ldc, ldc, work, aligned);
  }
}

void qel_blas_def_dgemm_amd_kernel_bnt(Op transb, Int m, Int n, Int kk, const double* pa, Int ldpa,
                                       const double* b, Int ldb, double* c, Int ldc, double* work) {
  if (n < 1) return;
  const bool bn = transb == Op::NoTrans;
  const Int kpad = round_up4(kk);
  const bool aligned = c_aligned(c, ldc);
  for (Int j = 0; j < n; j += 4) {
    const Int w = n - j < 4 ? n - j : 4;
    fill_in_place(bn, w, kk, kpad, bn ? b + j * ldb : b + j, ldb, work);
    gemm::quad_group_any(w, m, kpad, pa, ldpa, c + j * ldc, ldc, work, aligned);
  }
}

}  // namespace qel
