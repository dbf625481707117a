// The single-thread complex multiply of every CPU type and the per-thread tiles of the threaded
// partitions, each one loop nest over the pieces of its CPU type.
//
// Types 2 and 3 and the SSE4.1 path apply beta once (C scaled unless beta is (1, 0)), return for
// alpha (0, 0), send small products to the small multiply and then walk column blocks, k blocks
// and row blocks, packing B once per (column block, k block) and A once per row block. Types 0
// and 1 fold beta into the first k block instead: the trailing k mod 64 run goes first, to the
// first-block kernel of the beta case, then the full runs of 64 from the start of k. Without its
// work block every driver and tile does the product by the small multiply, beta applied once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "blas/dispatch/zgemm.h"
#include "blas/drivers/zgemv_omp.h"
#include "blas/kernels/common/zgemm/panels.h"
#include "blas/kernels/common/zgemm/small.h"
#include "blas/kernels/common/zlevel2/zgemv_driver.h"
#include "blas/kernels/common/zlevel2/zgemv_n.h"
#include "core/types.h"
#include "service/cpu.h"
#include "service/memory.h"

namespace qel::zgemm {

inline constexpr zcomplex one{1.0, 0.0};

/// The pieces of one path of CPU types 2 and 3.
struct Path23 {
  zgemm_scalec_fn* scalec;
  Int small_m, small_n, small_k;  // the small multiply takes products below any of these
  zgemm_fn* small;
  zgemm_blksz_fn* blksz;
  zgemm_getbufs_fn* getbufs;
  zgemm_freebufs_fn* freebufs;
  zgemm_copya_fn *copya_n, *copya_t, *copya_c;
  zgemm_copyb_fn *copyb_n, *copyb_t, *copyb_c;
  zgemm_kernel_fn *kernel_a, *kernel_b;  // aligned C / other C; type 2: depth 128 / any depth
  bool kernel_by_depth;                  // type 2 picks its kernel by the padded depth
  Int rows;                              // 1: every row to the kernel; 2: row pairs, the odd row small
  Int round;                             // k padding unit
  Int width;                             // B group width (the B stride is width * kpad or width * kb)
};

/// The pieces of CPU type 3, of CPU type 2 without SSE4.1 and of its SSE4.1 path, each defined
/// beside them; named here so that a test can hand a driver the same blocking with recording
/// pieces.
extern const Path23 path_sse42, path_ssse3, path_sse41;

template <class F>
F* by_op(Op o, F* n, F* t, F* c) {
  return o == Op::NoTrans ? n : (o == Op::Trans ? t : c);
}

inline zgemm_kernel_fn* pick_kernel(const Path23& p, const zcomplex* c, Int kpad) {
  if (p.kernel_by_depth) return kpad == 128 ? p.kernel_a : p.kernel_b;
  return (reinterpret_cast<std::uintptr_t>(c) & 15) == 0 ? p.kernel_a : p.kernel_b;
}

/// The opening of every type 2 and 3 routine; true when it finished the product.
inline bool opening23(const Path23& p, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                      const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                      Int ldc) {
  if (m < 1 || n < 1) return true;
  if (!is_one(beta)) p.scalec(m, n, beta, c, ldc);
  if (is_zero(alpha)) return true;
  if (m < p.small_m || n < p.small_n || k < p.small_k) {
    p.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
    return true;
  }
  return false;
}

inline void single23(const Path23& p, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                     const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                     Int ldc) {
  if (opening23(p, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc)) return;
  Int mb = 0, nb = 0, kb = 0;
  p.blksz(m, n, k, mb, nb, kb);
  void* raw = nullptr;
  zcomplex *ap = nullptr, *bp = nullptr, *work = nullptr;
  p.getbufs(mb, nb, kb, raw, ap, bp, work);
  if (raw == nullptr) {
    p.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
    return;
  }
  zgemm_copya_fn* copya = by_op(transa, p.copya_n, p.copya_t, p.copya_c);
  zgemm_copyb_fn* copyb = by_op(transb, p.copyb_n, p.copyb_t, p.copyb_c);
  const Int ldpb = p.width * kb;
  const Int me = m - m % p.rows;
  for (Int j0 = 0; j0 < n; j0 += nb) {
    const Int jb = std::min(nb, n - j0);
    for (Int l0 = 0; l0 < k; l0 += kb) {
      const Int lb = std::min(kb, k - l0), kpad = round_up(lb, p.round), ldpa = p.rows * kpad;
      zgemm_kernel_fn* kernel = pick_kernel(p, c, kpad);
      const zcomplex* bsrc = op_at(transb, b, ldb, l0, j0);
      copyb(lb, jb, bsrc, ldb, bp, ldpb);
      for (Int i0 = 0; i0 < me; i0 += mb) {
        const Int ib = std::min(mb, me - i0);
        copya(ib, lb, op_at(transa, a, lda, i0, l0), lda, ap, ldpa, alpha);
        kernel(ib, jb, kpad, ap, ldpa, bp, ldpb, c + i0 + j0 * ldc, ldc, work);
      }
      if (me < m)
        p.small(transa, transb, 1, jb, lb, alpha, op_at(transa, a, lda, me, l0), lda, bsrc, ldb, one,
                c + me + j0 * ldc, ldc);
    }
  }
  p.freebufs(raw);
}

/// One tile over the k block its caller packed B for.
inline void tile23(const Path23& p, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                   const zcomplex* a, Int lda, const zcomplex* b, Int ldb, const zcomplex* bp, Int ldbp,
                   zcomplex beta, zcomplex* c, Int ldc) {
  if (opening23(p, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc)) return;
  Int mb = 0, nb = n, kb = k;
  p.blksz(m, n, k, mb, nb, kb);
  const Int kk = std::min(k, kb), kpad = round_up(kk, p.round), ldpa = p.rows * kpad;
  void* raw = nullptr;
  zcomplex *ap = nullptr, *unused = nullptr, *work = nullptr;
  p.getbufs(mb, 0, kpad, raw, ap, unused, work);
  if (raw == nullptr) {
    p.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
    return;
  }
  zgemm_copya_fn* copya = by_op(transa, p.copya_n, p.copya_t, p.copya_c);
  zgemm_kernel_fn* kernel = pick_kernel(p, c, kpad);
  const Int r = m - m % p.rows;
  for (Int i = 0; i < r; i += mb) {
    const Int ib = std::min(i + mb, r) - i;
    copya(ib, kk, op_at(transa, a, lda, i, 0), lda, ap, ldpa, alpha);
    kernel(ib, n, kpad, ap, ldpa, bp, ldbp, c + i, ldc, work);
  }
  if (r < m)
    p.small(transa, transb, 1, n, kk, alpha, op_at(transa, a, lda, r, 0), lda, b, ldb, one, c + r, ldc);
  p.freebufs(raw);
}

/// One tile whose A and B its caller packed; a single kernel call for all even rows.
inline void abcopy_tile23(const Path23& p, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                          const zcomplex* a, Int lda, const zcomplex* ap, Int ldap, const zcomplex* b,
                          Int ldb, const zcomplex* bp, Int ldbp, zcomplex beta, zcomplex* c, Int ldc) {
  if (opening23(p, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc)) return;
  const Int kpad = round_up(k, 4);
  void* raw = nullptr;
  zcomplex *unused_a = nullptr, *unused_b = nullptr, *work = nullptr;
  p.getbufs(0, 0, kpad, raw, unused_a, unused_b, work);
  if (raw == nullptr) {
    p.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
    return;
  }
  const Int m2 = m / 2 * 2;
  pick_kernel(p, c, kpad)(m2, n, kpad, ap, ldap, bp, ldbp, c, ldc, work);
  if (m2 < m)
    p.small(transa, transb, 1, n, k, alpha, op_at(transa, a, lda, m2, 0), lda, b, ldb, one, c + m2, ldc);
  p.freebufs(raw);
}

// ---- CPU types 0 and 1 ----------------------------------------------------------------------

struct Path01 {
  zgemm_fn* small;
  zgemm_scalec_fn* scalec;
  zgemm_zeroc_fn* zeroc;
  zgemm_copya4_fn *copya_n, *copya_t, *copya_c;
  zgemm_copyb4_fn *copyb_n, *copyb_t, *copyb_c;
  zgemm_kernel4_fn *betax, *beta0, *beta1, *beta1_k64;
  bool sse3;  // the beta vector's layout
};

/// The last n mod 4 columns, over all rows and all of k, with the caller's beta: one column at a
/// time by the matrix-vector product (on type 0 with A not transposed, all of them in one pass over
/// A with the same bits), or by the small multiply when B is conjugated (the matrix-vector product
/// cannot conjugate x).
inline void edge_columns(const Path01& p, Op transa, Op transb, Int m, Int n, Int ne, Int k, zcomplex alpha,
                         const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                         Int ldc) {
  if (transb == Op::ConjTrans) {
    p.small(transa, transb, m, n - ne, k, alpha, a, lda, b + ne, ldb, beta, c + ne * ldc, ldc);
    return;
  }
  const Int rows = transa == Op::NoTrans ? m : k, cols = transa == Op::NoTrans ? k : m;
  if (!p.sse3 && transa == Op::NoTrans && qel_serv_cpu_detect() == cpu_def) {
    // The matrix-vector product of type 0 on all the last columns at once, with its bits.
    const Int incx = transb == Op::NoTrans ? 1 : ldb;
    const auto x = [&](Int j) { return transb == Op::NoTrans ? b + j * ldb : b + j; };
    const auto y = [&](Int j) { return c + j * ldc; };
    if (!is_one(beta))
      for (Int j = ne; j < n; ++j) zl2::zgemv_scale_y(m, beta, y(j), 1);
    switch (n - ne) {
      case 3:
        return zl2::zgemv_n_sse2_columns<3>(m, k, alpha, a, lda, {x(ne), x(ne + 1), x(ne + 2)}, incx,
                                            {y(ne), y(ne + 1), y(ne + 2)});
      case 2:
        return zl2::zgemv_n_sse2_columns<2>(m, k, alpha, a, lda, {x(ne), x(ne + 1)}, incx,
                                            {y(ne), y(ne + 1)});
      default:
        return zl2::zgemv_n_sse2_columns<1>(m, k, alpha, a, lda, {x(ne)}, incx, {y(ne)});
    }
  }
  for (Int j = ne; j < n; ++j) {
    const zcomplex* x = transb == Op::NoTrans ? b + j * ldb : b + j;
    qel_blas_zgemv(transa, rows, cols, alpha, a, lda, x, transb == Op::NoTrans ? 1 : ldb, beta, c + j * ldc,
                   1);
  }
}

inline void single01(const Path01& p, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                     const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                     Int ldc) {
  if (m < 1 || n < 1) return;
  if (is_zero(alpha)) {
    if (is_zero(beta)) {
      p.zeroc(m, n, c, ldc);
    } else if (!is_one(beta)) {
      p.scalec(m, n, beta, c, ldc);
    }
    return;
  }
  if (m < 4 || k < 8 || n < 8) {
    p.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const Int nn = std::min<Int>(n, 2000);
  const WorkBlock block(static_cast<std::size_t>(nn) * 1024 + 353536, 128);
  if (!block) {
    p.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const auto s = reinterpret_cast<std::uintptr_t>(block.get());
  double* const apanel = reinterpret_cast<double*>((s & ~std::uintptr_t{4095}) + 4096);
  double* const work = reinterpret_cast<double*>(((s + 336384) & ~std::uintptr_t{127}) + 640);
  zcomplex* const bpanel = reinterpret_cast<zcomplex*>(((s + 345344) & ~std::uintptr_t{4095}) + 4096);
  alignas(16) double beta4[4];
  if (p.sse3) {
    beta4[0] = beta.re, beta4[1] = beta.im, beta4[2] = -beta.im, beta4[3] = beta.re;
  } else {
    beta4[0] = beta.re, beta4[1] = beta.re, beta4[2] = beta.im, beta4[3] = -beta.im;
  }
  const Int kf = k % 64 == 0 ? 64 : k % 64, kfull = k - kf, kfp = round_up(kf, 4);
  const Int me = m - m % 2, ne = n - n % 4;
  zgemm_kernel4_fn* first = is_one(beta) ? p.beta1 : (is_zero(beta) ? p.beta0 : p.betax);
  zgemm_copya4_fn* copya = by_op(transa, p.copya_n, p.copya_t, p.copya_c);
  zgemm_copyb4_fn* copyb = by_op(transb, p.copyb_n, p.copyb_t, p.copyb_c);

  const auto pass = [&](Int j0, Int jb, Int l0, Int run, Int kpad, zgemm_kernel4_fn* kernel, zcomplex b_odd) {
    copyb(run, jb, op_at(transb, b, ldb, l0, j0), ldb, bpanel);
    for (Int i0 = 0; i0 < me; i0 += 320) {
      const Int ib = std::min<Int>(320, me - i0);
      copya(ib, run, op_at(transa, a, lda, i0, l0), lda, apanel, alpha);
      kernel(ib, jb, kpad, apanel, bpanel, c + i0 + j0 * ldc, ldc, work, beta4);
    }
    if (me < m)
      p.small(transa, transb, 1, jb, run, alpha, op_at(transa, a, lda, me, l0), lda,
              op_at(transb, b, ldb, l0, j0), ldb, b_odd, c + me + j0 * ldc, ldc);
  };
  for (Int j0 = 0; j0 < ne; j0 += nn) {
    const Int jb = std::min(nn, ne - j0);
    pass(j0, jb, kfull, kf, kfp, first, beta);
    for (Int l0 = 0; l0 < kfull; l0 += 64) pass(j0, jb, l0, 64, 64, p.beta1_k64, one);
  }
  if (ne < n) edge_columns(p, transa, transb, m, n, ne, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace qel::zgemm
