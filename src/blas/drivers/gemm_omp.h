// The threaded general multiply: the front's skeleton and the partitions that real and complex
// share, as templates over the element type and a policy.
//
// The front screens small products, asks the BLAS thread count and either runs the single-thread
// multiply of the CPU type or splits the product: CPU types 0 and 1 always by the one-dimensional
// partition with the caller's beta; types 2 and 3 after a split test, a parallel beta step and the
// alpha exit, by the partition the policy picks. Every region loops over slab numbers with a
// static schedule, so a team smaller than asked (down to one thread) still covers every slab.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "service/cpu.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel::gemm {

/// Slab `i` of `parts` over a length: chunk = floor(length/parts), the remainder to the last slab.
struct Slab {
  Int start, len;
};
inline Slab static_slab(Int length, Int parts, Int i) {
  const Int chunk = length / parts;
  return {i * chunk, i == parts - 1 ? length - (parts - 1) * chunk : chunk};
}

/// The one-dimensional partition: nthr slabs of C along its longer side (rows when m > n), each a
/// complete single-thread multiply with the caller's alpha and beta.
template <Scalar T, class Single>
void gemm_1d(const Single& single, Int nthr, Op transa, Op transb, Int m, Int n, Int k, T alpha, const T* a,
             Int lda, const T* b, Int ldb, T beta, T* c, Int ldc) {
  const bool by_rows = m > n;
  const Int length = by_rows ? m : n;
#pragma omp parallel num_threads(static_cast <int>(nthr))
#pragma omp for schedule(static)
  for (Int i = 0; i < nthr; ++i) {
    const Slab s = static_slab(length, nthr, i);
    if (by_rows) {
      single(transa, transb, s.len, n, k, alpha, op_at(transa, a, lda, s.start, 0), lda, b, ldb, beta,
             c + s.start, ldc);
    } else {
      single(transa, transb, m, s.len, k, alpha, a, lda, op_at(transb, b, ldb, 0, s.start), ldb, beta,
             c + s.start * ldc, ldc);
    }
  }
}

/// C := beta*C over nthr column blocks in one region.
template <Scalar T, class Scale>
void beta_step(const Scale& scalec, Int nthr, Int m, Int n, T beta, T* c, Int ldc) {
#pragma omp parallel num_threads(static_cast <int>(nthr))
#pragma omp for schedule(static)
  for (Int i = 0; i < nthr; ++i) {
    const Slab s = static_slab(n, nthr, i);
    scalec(m, s.len, beta, c + s.start * ldc, ldc);
  }
}

/// The threaded front. `F` gives the element type `T`, the single-thread multiply `single`, the
/// beta step's `scalec`, the split test `split(nthr, m, n, k)` of CPU types 2 and 3 and
/// `partition(type, sse41, nthr, ...)`, which receives the product after the beta step.
template <class F>
void gemm_front(Op transa, Op transb, Int m, Int n, Int k, typename F::T alpha, const typename F::T* a,
                Int lda, const typename F::T* b, Int ldb, typename F::T beta, typename F::T* c, Int ldc) {
  using T = typename F::T;
  if (m < 1 || n < 1) return;
  const Int m2 = m / 2;
  if (k <= 4 || m2 <= 2 || (m <= 16 && n <= 16 && k <= 16)) {
    F::single(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const Int nthr = qel_serv_domain_get_max_threads(domain_blas);
  if (nthr <= 1) {
    F::single(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const qel_cpu_type type = qel_serv_cpu_detect();
  if (type == cpu_def || type == cpu_sse3) {
    gemm_1d<T>(F::single, nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const bool sse41 = type == cpu_ssse3 && qel_serv_has_sse41() != 0;
  if (!F::split(nthr, m, n, k)) {
    F::single(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  // Equality as IEEE compares: a NaN beta is scaled in, a NaN alpha reaches the partition.
  if (!(beta == T{1.0})) beta_step<T>(F::scalec, nthr, m, n, beta, c, ldc);
  if (alpha == T{0.0}) return;
  F::partition(type, sse41, nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
}

/// A work block whose used part starts on the next 4096-byte boundary (or at the block itself
/// when it already lies on one); freed by its owner on the thread that took it.
class PageAlignedBlock {
 public:
  explicit PageAlignedBlock(std::size_t bytes) : block_(bytes, 128) {}
  explicit operator bool() const { return static_cast<bool>(block_); }
  template <class T>
  T* as() const {
    const auto p = reinterpret_cast<std::uintptr_t>(block_.get());
    return reinterpret_cast<T*>((p + 4095) / 4096 * 4096);
  }

 private:
  WorkBlock block_;
};

/// The two-dimensional partition with per-thread A and B copies. Each of the t = nthr & ~1 slabs
/// of rows (mr = floor(m/nthr) rounded down to the row group; the last slab takes the rest) is
/// walked by k block, by block of X rows, by block of 8 columns: the slab packs alpha*op(A) once
/// per (k block, row block) and op(B) once per 8 columns into panels of its own and hands both to
/// the tile worker. `P` gives `T`, `row_group`, `row_bytes` (one packed row at the deepest k
/// block), `stride(kpad)`, `k_block(m, n, k)`, `x_rows(m, k)`, `copya`, `copyb`, `tile` and the
/// single-thread `single` that does a slab whose panels the heap refused.
template <class P>
void gemm_2d_abcopy(Int nthr, Op transa, Op transb, Int m, Int n, Int k, typename P::T alpha,
                    const typename P::T* a, Int lda, const typename P::T* b, Int ldb, typename P::T* c,
                    Int ldc) {
  using T = typename P::T;
  const Int t = nthr & ~Int{1};
  const Int mr = (m / nthr) / P::row_group * P::row_group;
  const Int mlast = m - (t - 1) * mr;
  const Int kb = P::k_block(m, n, k);
  const Int x = P::x_rows(m, k);
  const Int super = 8 * t, nfull = n / super * super;
  const T one{1.0};

  // The last slab's row blocks run while ii < max(mr, 1), so it covers its rows even when mr is
  // 0, and its final block takes every row beyond the regular slabs; its A panel is sized from
  // its largest block.
  const Int last_bound = std::max<Int>(mr, 1);
  const Int last_start = (last_bound - 1) / x * x;
  const Int last_largest = std::max(last_start > 0 ? x : Int{0}, mlast - last_start);
  const Int last_rows = std::max(2 * x, (last_largest + P::row_group - 1) / P::row_group * P::row_group);
  const std::size_t a_bytes = static_cast<std::size_t>(x) * P::row_bytes + 8704;
  const std::size_t a_last_bytes = static_cast<std::size_t>(last_rows) * P::row_bytes + 17408;
  const std::size_t b_bytes = 8 * P::row_bytes + 8704;

#pragma omp parallel num_threads(static_cast <int>(t))
#pragma omp for schedule(static)
  for (Int i = 0; i < t; ++i) {
    const bool last = i == t - 1;
    const Int row0 = i * mr, mine = last ? mlast : mr, bound = last ? last_bound : mr;
    if (mine < 1) continue;
    const PageAlignedBlock apanel_block(last ? a_last_bytes : a_bytes);
    const PageAlignedBlock bpanel_block(b_bytes);
    if (!apanel_block || !bpanel_block) {
      // No panels: the slab is a plain product of its own, into C already scaled.
      P::single(transa, transb, mine, n, k, alpha, op_at(transa, a, lda, row0, 0), lda, b, ldb, one, c + row0,
                ldc);
      continue;
    }
    T* const apanel = apanel_block.template as<T>();
    T* const bpanel = bpanel_block.template as<T>();
    for (Int kk = 0; kk < k; kk += kb) {
      const Int kcur = std::min(kb, k - kk), kpad = (kcur + 3) & ~Int{3}, ld = P::stride(kpad);
      for (Int ii = 0; ii < bound; ii += x) {
        const Int rows = (last && ii + x >= mr) ? mlast - ii : std::min(x, mr - ii);
        if (rows < 1) continue;
        const T* const asrc = op_at(transa, a, lda, row0 + ii, kk);
        P::copya(transa, rows, kcur, asrc, lda, apanel, ld, alpha);
        const auto block = [&](Int col, Int cols) {
          const T* const bsrc = op_at(transb, b, ldb, kk, col);
          P::copyb(transb, kcur, cols, bsrc, ldb, bpanel, ld);
          P::tile(transa, transb, rows, cols, kcur, alpha, asrc, lda, apanel, ld, bsrc, ldb, bpanel, ld, one,
                  c + row0 + ii + col * ldc, ldc);
        };
        // Each slab starts every super-block at its own 8-column block, so that the slabs pack
        // different blocks of B at any moment.
        for (Int j0 = 0; j0 < nfull; j0 += super)
          for (Int s = 0; s < t; ++s) block(j0 + 8 * ((i + s) % t), 8);
        for (Int col = nfull; col < n; col += 8) block(col, std::min<Int>(8, n - col));
      }
    }
  }
}

}  // namespace qel::gemm
