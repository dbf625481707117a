// The single-thread real multiply of CPU type 1: C := alpha*op(A)*op(B) + beta*C.
//
// Blocking: k blocks of kb = 112 steps (for 113 <= k <= 224, k/2 rounded down to a multiple of 4),
// the short block first, taken from the end of the depth range, so that its kernel applies beta in
// the same pass over C that stores its product; then the full blocks from depth 0 upward, each
// added into C. B is packed per n chunk and k block; alpha*op(A) is packed before every kernel
// call. Small products with a non-transposed B (m + n + k <= 384) read B where it lies. The
// kernels take any m and n, so there is no separate edge code.
#include <algorithm>
#include <cstdint>

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/sse3/dgemm_sse3.h"
#include "service/memory.h"

namespace qel {
namespace {

constexpr Int kDepth112 = 112;

/// The k block: 112, but half of k rounded down to a multiple of 4 for 113 <= k <= 224.
Int depth_block(Int k) { return (k >= 113 && k <= 224) ? std::max<Int>(4, k / 2 / 4 * 4) : kDepth112; }

struct Blocks {
  Int mb = 480, nb = 2000;
};
Blocks row_and_column_blocks(Int m, Int n, Int k, Int kb) {
  Blocks s;
  const Int kmin = std::min(k, kb);
  if (k <= 224 && m + n >= 10000) {
    s.mb = kmin <= 16 ? 1536 : kmin <= 32 ? 1024 : kmin <= 64 ? 768 : 512;
    s.nb = 5000;
  } else if (m >= 4000 && n >= 4000 && k >= 4000 && m + n >= 12000) {
    s.mb = 512;
    s.nb = 5000;
  }
  return s;
}

/// The one work block and its regions: the A panel on the first 4 KiB boundary, a scratch area
/// that no kernel reads, and (when B is packed) the B panel on a later 4 KiB boundary.
struct Work {
  double* a_panel = nullptr;
  double* b_panel = nullptr;
};
std::uint64_t work_bytes(bool packed, Int kb, Int mb, Int nc) {
  const auto ukb = static_cast<std::uint64_t>(kb), umb = static_cast<std::uint64_t>(mb);
  return packed ? ukb * 64 + ukb * umb * 8 + ukb * static_cast<std::uint64_t>(nc) * 8 + 18176
                : ukb * 64 + ukb * umb * 8 + 9472;
}
Work work_regions(void* block, Int kb, Int mb) {
  const auto p = reinterpret_cast<std::uintptr_t>(block);
  const auto a_bytes = static_cast<std::uintptr_t>(kb * mb * 8);
  Work w;
  w.a_panel = reinterpret_cast<double*>(p / 4096 * 4096 + 4096);
  const std::uintptr_t b_from = p + a_bytes + 8704 + static_cast<std::uintptr_t>(kb * 64) + 768;
  w.b_panel = reinterpret_cast<double*>(b_from / 4096 * 4096 + 4096);
  return w;
}

}  // namespace

DgemmSse3Members qel_blas_dgemm_sse3_members(bool packed, bool whole_tiles, Int k, Int r, double beta) {
  // The later blocks are all kb deep: the 112-step member whenever kb is 112, which includes
  // k = 224, whose halved block is 112 too.
  dgemm_kernel_sse3_fn* const full112 = packed
                                            ? (whole_tiles ? &qel_blas_sse3_dgemm_kernel_packb_beta1_k112_m4n4
                                                           : &qel_blas_sse3_dgemm_kernel_packb_beta1_k112)
                                            : &qel_blas_sse3_dgemm_kernel_bn_beta1_k112;
  dgemm_kernel_sse3_fn* const general =
      packed ? &qel_blas_sse3_dgemm_kernel_packb_beta1 : &qel_blas_sse3_dgemm_kernel_bn_beta1;
  DgemmSse3Members s;
  s.steady = depth_block(k) == kDepth112 ? full112 : general;
  // A NaN beta is neither 1 nor 0: it takes the scaled member.
  if (beta == 1.0) {
    s.first = r == kDepth112 ? full112 : general;
  } else if (beta == 0.0) {
    s.first = packed ? &qel_blas_sse3_dgemm_kernel_packb_beta0 : &qel_blas_sse3_dgemm_kernel_bn_beta0;
  } else {
    s.first = packed ? &qel_blas_sse3_dgemm_kernel_packb_betax : &qel_blas_sse3_dgemm_kernel_bn_betax;
  }
  return s;
}

void qel_blas_dgemm_sse3(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                         const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  // A NaN alpha is not 0 and a NaN beta neither 0 nor 1: they take the ordinary paths.
  if (alpha == 0.0) {
    if (beta == 0.0) {
      qel_blas_sse3_dgemm_zeroc(m, n, c, ldc);
    } else if (!(beta == 1.0)) {
      qel_blas_sse3_dgemm_scalec(m, n, beta, c, ldc);
    }
    return;
  }
  if (m < 3 || n < 3 || k < 3) {
    qel_blas_sse3_dgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }

  const Int kb = depth_block(k);
  const bool a_trans = transa != Op::NoTrans, b_trans = transb != Op::NoTrans;
  const bool packed = b_trans || m + n + k > 384;
  const Blocks blk = row_and_column_blocks(m, n, k, kb);
  const Int nc = std::min(n, blk.nb);

  WorkBlock block(work_bytes(packed, kb, blk.mb, nc));
  if (!block) {
    // Without its work block the product is done by the small multiply, beta applied once.
    qel_blas_sse3_dgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const Work work = work_regions(block.get(), kb, blk.mb);
  alignas(16) const double beta_pair[2] = {beta, beta};

  // The first block is the last r steps of the depth; the others are full kb-deep blocks.
  const Int r = k % kb == 0 ? kb : k % kb;
  const Int kr = k - r;
  const bool whole_tiles = m % 4 == 0 && n % 4 == 0;

  const DgemmSse3Members members = qel_blas_dgemm_sse3_members(packed, whole_tiles, k, r, beta);
  dgemm_kernel_sse3_fn* const first = members.first;
  dgemm_kernel_sse3_fn* const steady = members.steady;

  const auto a_at = [&](Int i, Int l) { return a_trans ? a + l + i * lda : a + i + l * lda; };
  const auto b_at = [&](Int l, Int j) { return b_trans ? b + j + l * ldb : b + l + j * ldb; };

  // One k block of one n chunk: pack op(B) (packed mode), then for each m block pack alpha*op(A)
  // and run the kernel.
  const auto k_block = [&](dgemm_kernel_sse3_fn* kernel, Int l0, Int depth, Int j0, Int nn) {
    const Int padded = (depth + 3) / 4 * 4;
    if (packed) {
      if (b_trans) {
        qel_blas_sse3_dgemm_copyb_t(depth, nn, b_at(l0, j0), ldb, work.b_panel);
      } else {
        qel_blas_sse3_dgemm_copyb_n(depth, nn, b_at(l0, j0), ldb, work.b_panel);
      }
    }
    for (Int i0 = 0; i0 < m; i0 += blk.mb) {
      const Int mm = std::min(blk.mb, m - i0);
      if (a_trans) {
        qel_blas_dgemm_copyat_sse3(mm, depth, a_at(i0, l0), lda, work.a_panel, alpha);
      } else {
        qel_blas_sse3_dgemm_copya_n(mm, depth, a_at(i0, l0), lda, work.a_panel, alpha);
      }
      if (packed) {
        kernel(mm, nn, padded, work.a_panel, work.b_panel, kb, c + i0 + j0 * ldc, ldc, beta_pair);
      } else {
        kernel(mm, nn, depth, work.a_panel, b_at(l0, j0), ldb, c + i0 + j0 * ldc, ldc, beta_pair);
      }
    }
  };

  for (Int j0 = 0; j0 < n; j0 += nc) {
    const Int nn = std::min(nc, n - j0);
    k_block(first, kr, r, j0, nn);
    for (Int l0 = 0; l0 < kr; l0 += kb) k_block(steady, l0, kb, j0, nn);
  }
}

}  // namespace qel
