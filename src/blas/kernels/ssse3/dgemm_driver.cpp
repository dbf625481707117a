// CPU type 2 multiply: the entry that picks a driver by SSE4.1 and by the size of a B panel, the
// four blocked drivers, the two-dimensional tile workers, the one-dimensional worker on a shared B
// panel and the tile worker on shared A and B panels.
#include <algorithm>
#include <cstdint>

#include "blas/kernels/common/gemm/driver23.h"
#include "blas/kernels/common/gemm/tile23.h"
#include "blas/kernels/ssse3/dgemm23.h"
#include "service/cpu.h"

namespace qel {
namespace {

/// The m block of the SSE4.1 tile worker: smaller than the single-thread one.
Int tile_sse41_mb() { return qel_serv_l2_at_most_3mib() ? 448 : 600; }

// Row for large B panels with SSE4.1. The B copy slots are filled, so op(B) is packed by its own
// routines and the kernels read the packed panel. Those copies and the kernels are a matched pair:
// the copies write the copy_b_type2<true> form, while the row without SSE4.1 uses the <false>
// form.
constexpr gemm23::DriverRow sse41_drv_row{&qel_blas_dgemm_scalec_ssse3,
                                          5,
                                          5,
                                          5,
                                          &qel_blas_ssse3_dgemm_small,
                                          &qel_blas_dgemm_blksz_sse41,
                                          nullptr,
                                          &qel_blas_sse41_dgemm_getbufs,
                                          &qel_blas_sse41_dgemm_freebufs,
                                          &qel_blas_dgemm_copyan_sse41,
                                          &qel_blas_dgemm_copyat_ssse3,
                                          &qel_blas_dgemm_copybn_sse41,
                                          &qel_blas_dgemm_copybt_sse41,
                                          &qel_blas_sse41_dgemm_kernel_aligned,
                                          &qel_blas_sse41_dgemm_kernel,
                                          4,
                                          4};

// Counterpart for processors without SSE4.1. Both kernel slots name the same function, since this
// kernel has a single form whatever the alignment of C.
constexpr gemm23::DriverRow ssse3_drv_row{&qel_blas_dgemm_scalec_ssse3_entry2,
                                          3,
                                          3,
                                          3,
                                          &qel_blas_ssse3_dgemm_small_entry2,
                                          &qel_blas_dgemm_blksz_ssse3,
                                          nullptr,
                                          &qel_blas_ssse3_dgemm_getbufs,
                                          &qel_blas_ssse3_dgemm_freebufs,
                                          &qel_blas_ssse3_dgemm_copya_n_2,
                                          &qel_blas_dgemm_copyat_ssse3_entry2,
                                          &qel_blas_dgemm_copybn_ssse3_entry2,
                                          &qel_blas_dgemm_copybt_ssse3_entry2,
                                          &qel_blas_ssse3_dgemm_kernel,
                                          &qel_blas_ssse3_dgemm_kernel,
                                          4,
                                          4};

// The B copy slots are null because the copyb kernels take op(B) where it lies and pack it
// themselves. Block sizes, buffers and A copies are those of sse41_drv_row.
constexpr gemm23::DriverRow sse41_fused_row{&qel_blas_dgemm_scalec_ssse3,
                                            4,
                                            4,
                                            4,
                                            &qel_blas_ssse3_dgemm_small,
                                            &qel_blas_dgemm_blksz_sse41,
                                            nullptr,
                                            &qel_blas_sse41_dgemm_getbufs,
                                            &qel_blas_sse41_dgemm_freebufs,
                                            &qel_blas_dgemm_copyan_sse41,
                                            &qel_blas_dgemm_copyat_ssse3,
                                            nullptr,
                                            nullptr,
                                            &qel_blas_sse41_dgemm_kernel_copyb_aligned,
                                            &qel_blas_sse41_dgemm_kernel_copyb,
                                            4,
                                            0};

// Serves two callers: the tile entry below, and qel_blas_dgemm_ssse3 when the B panel is small and
// SSE4.1 is absent.
constexpr gemm23::DriverRow tile_ssse3_row{&qel_blas_dgemm_scalec_ssse3_entry3,
                                           2,
                                           2,
                                           2,
                                           &qel_blas_ssse3_dgemm_small_entry3,
                                           &qel_blas_dgemm_blksz_ssse3,
                                           nullptr,
                                           &qel_blas_ssse3_dgemm_getbufs,
                                           &qel_blas_ssse3_dgemm_freebufs,
                                           &qel_blas_ssse3_dgemm_copya_n,
                                           &qel_blas_dgemm_copyat_ssse3_entry3,
                                           nullptr,
                                           nullptr,
                                           &qel_blas_ssse3_dgemm_kernel_copyb,
                                           &qel_blas_ssse3_dgemm_kernel_copyb,
                                           4,
                                           0};

// Equal to sse41_fused_row except for the m block slot. With an L2 cache above 3 MiB tile_sse41_mb
// gives 600 rows where the block size routine gives 1000; at or below 3 MiB both give 448.
constexpr gemm23::DriverRow tile_sse41_row{&qel_blas_dgemm_scalec_ssse3,
                                           4,
                                           4,
                                           4,
                                           &qel_blas_ssse3_dgemm_small,
                                           &qel_blas_dgemm_blksz_sse41,
                                           &tile_sse41_mb,
                                           &qel_blas_sse41_dgemm_getbufs,
                                           &qel_blas_sse41_dgemm_freebufs,
                                           &qel_blas_dgemm_copyan_sse41,
                                           &qel_blas_dgemm_copyat_ssse3,
                                           nullptr,
                                           nullptr,
                                           &qel_blas_sse41_dgemm_kernel_copyb_aligned,
                                           &qel_blas_sse41_dgemm_kernel_copyb,
                                           4,
                                           0};

/// Depth of the type 2 A panel: 256 padded steps of its largest m block.
constexpr Int apanel_depth = 256;

}  // namespace

// The drivers from here on share gemm23::blocked and differ only in the row they pass, so a change
// of routine or threshold belongs in the row.
void qel_blas_sse41_dgemm_drv(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                              Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::blocked(sse41_drv_row, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void qel_blas_ssse3_dgemm_drv(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                              Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::blocked(ssse3_drv_row, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void qel_blas_sse41_dgemm_drv_fused(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                    Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::blocked(sse41_fused_row, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void qel_blas_dgemm_tile_ssse3(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::blocked(tile_ssse3_row, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void qel_blas_dgemm_tile_sse41(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::blocked(tile_sse41_row, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dgemm_ssse3(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                          const double* b, Int ldb, double beta, double* c, Int ldc) {
  // Bytes of the largest B panel that one k block of this product would need.
  const Int panel = std::min<Int>(k, 256) * std::min<Int>(n, 10000) * 8;
  const bool sse41 = qel_serv_has_sse41() != 0;
  // The limit is 2 MiB and the test is strict. With k = 256 and n = 1024 the panel is 256 * 1024 *
  // 8 = 2097152 bytes and the copyb kernels are used; n = 1025 gives 2099200 and B is packed
  // ahead. A k above 256 counts as 256, so with n up to 1024 the limit is not passed at any depth.
  dgemm_fn* drv = panel > 2'097'152 ? (sse41 ? &qel_blas_sse41_dgemm_drv : &qel_blas_ssse3_dgemm_drv)
                                    : (sse41 ? &qel_blas_sse41_dgemm_drv_fused : &qel_blas_dgemm_tile_ssse3);
  drv(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

// Multiplies a slab of C by a B panel that is already packed in bp, while packing A privately. The
// plain b is still needed beside bp: small sizes, a failed allocation and the last m % 4 rows are
// computed from it.
void qel_blas_dgemm_tile1d_ssse3(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                 Int lda, const double* b, Int ldb, const double* bp, Int ldbp, double beta,
                                 double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  // Beta is applied once, here. What follows only adds to C, which is why the later small
  // multiplies get 1.0; passing beta again would scale C twice.
  if (beta != 1.0) qel_blas_dgemm_scalec_ssse3_entry2(m, n, beta, c, ldc);
  if (alpha == 0.0) return;
  // Tiny sizes skip the packing and read a and b directly.
  if (m < 3 || n < 3 || k < 3) {
    qel_blas_ssse3_dgemm_small_entry2(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  // A zero asks the block size routine to choose, and a nonzero value is kept. So mb becomes 512
  // while nb and kb stay at the full n and k.
  Int mb = 0, nb = n, kb = k;
  qel_blas_dgemm_blksz_ssse3(m, n, k, mb, nb, kb);
  const Int kp = round_up4(std::min(k, kb));
  void* raw = nullptr;
  double *pa = nullptr, *unused = nullptr, *work = nullptr;
  Int zero = 0;
  // The zero width asks for no B panel, as bp comes from the caller. raw owns the memory and is
  // the pointer to free, not pa or work.
  qel_blas_ssse3_dgemm_getbufs(mb, zero, kp, raw, pa, unused, work);
  if (raw == nullptr) {
    qel_blas_ssse3_dgemm_small_entry2(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  const bool ta = transa != Op::NoTrans;
  dgemm_copya_fn* copya = ta ? &qel_blas_dgemm_copyat_ssse3_entry2 : &qel_blas_ssse3_dgemm_copya_n_2;
  // The kernel works on groups of 4 rows, so the remainder is split off: m = 10 gives mmain = 8
  // and mrem = 2.
  const Int mmain = m - m % 4, mrem = m - mmain;
  // The slab's panel is one k block, at most 256 deep from the partitions; a deeper one is taken
  // in chunks of 256 steps, which the A panel and the work area hold.
  for (Int l0 = 0; l0 < k; l0 += apanel_depth) {
    // For k = 301 the chunks are 256 and 45 steps, the second padded to 48. Since 256 is a
    // multiple of 4, only the last chunk can need padding, and l0 stays in step with the padded B
    // panel. ldpa is the distance between two 4-row groups, 4 doubles for each step.
    const Int kk = std::min(apanel_depth, k - l0), kpc = round_up4(kk), ldpa = 4 * kpc;
    for (Int i0 = 0; i0 < mmain; i0 += mb) {
      const Int mm = std::min(mb, mmain - i0);
      // Alpha enters through this copy, because the kernel takes no alpha.
      copya(mm, kk, gemm23::at(a, lda, ta, i0, l0), lda, pa, ldpa, alpha);
      // bp is passed from its start and l0 tells the kernel where in the depth to begin. Every
      // chunk adds to the same rows of C, so their sum is the full product.
      ssse3_dgemm_kernel_at_depth(mm, n, kpc, pa, ldpa, bp, ldbp, l0, c + i0, ldc, work);
    }
  }
  // The leftover rows take the full depth k in one call. Inside the chunk loop this call would add
  // their product once per chunk.
  if (mrem > 0)
    qel_blas_ssse3_dgemm_small_entry2(transa, transb, mrem, n, k, alpha, gemm23::at(a, lda, ta, mmain, 0),
                                      lda, b, ldb, 1.0, c + mmain, ldc);
  qel_blas_ssse3_dgemm_freebufs(raw);
}

// Multiplies from A and B panels that are both packed by the caller. The kernel takes no alpha, so
// ap must already hold A times alpha, whereas the small multiply on the plain a and b applies
// alpha itself. Both panels must be padded to a depth that is a multiple of 4.
void qel_blas_dgemm_abcopy_tile_sse41(Op transa, Op transb, Int m, Int n, Int k, double alpha,
                                      const double* a, Int lda, const double* ap, Int ldap, const double* b,
                                      Int ldb, const double* bp, Int ldbp, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  if (beta != 1.0) qel_blas_dgemm_scalec_ssse3(m, n, beta, c, ldc);
  if (alpha == 0.0) return;
  if (m < 5 || n < 5 || k < 5) {
    qel_blas_ssse3_dgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  // The depth is not cut here: one kernel call covers all of it, so k = 257 becomes 260 steps and
  // the work area is requested for that depth.
  const Int kp = round_up4(k);
  void* raw = nullptr;
  double *pa_unused = nullptr, *pb_unused = nullptr, *work = nullptr;
  // Both panel sizes are zero because only the work area is wanted.
  qel_blas_sse41_dgemm_getbufs(0, 0, kp, raw, pa_unused, pb_unused, work);
  if (raw == nullptr) {
    // C already carries beta, hence 1.0 again.
    qel_blas_ssse3_dgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  const Int mmain = m - m % 4, mrem = m - mmain;
  // The aligned kernel is chosen only if c and ldc together pass the test, since the stride
  // decides where the later columns start.
  dgemm_kernel_fn* kernel =
      gemm23::c_aligned(c, ldc) ? &qel_blas_sse41_dgemm_kernel_aligned : &qel_blas_sse41_dgemm_kernel;
  // NoTrans describes the packed panel, not the caller's B: transb was dealt with when bp was
  // packed.
  kernel(Op::NoTrans, mmain, n, kp, ap, ldap, bp, ldbp, c, ldc, work);
  // ap is used for whole groups of 4 rows only, so the last one to three rows come from the plain
  // a, starting at row mmain of op(A).
  if (mrem > 0)
    qel_blas_ssse3_dgemm_small(transa, transb, mrem, n, k, alpha,
                               gemm23::at(a, lda, transa != Op::NoTrans, mmain, 0), lda, b, ldb, 1.0,
                               c + mmain, ldc);
  qel_blas_sse41_dgemm_freebufs(raw);
}

}  // namespace qel
