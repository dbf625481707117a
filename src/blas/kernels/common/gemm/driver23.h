// The one loop nest of every blocked multiply of CPU types 2 and 3: the single-thread drivers and
// the two-dimensional tile workers differ only in the members they are built from (a row of
// constants below) and in whether op(B) is packed by the driver (packed shape) or by the kernel
// (fused shape).
//
// Order: C scaled once by beta (when beta is not 1); nothing more for alpha 0; small products to
// the small multiply with beta 1; otherwise for each n block and k block (increasing), op(B)
// packed once (packed shape), then for each m block of the whole row groups op(A) packed times
// alpha and the kernel adds the panel product into C; the rows beyond the last whole group go to
// the small multiply with beta 1. Without its work block the product is done by the small
// multiply, after the same beta step.
#pragma once

#include <algorithm>
#include <cstdint>

#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/gemm/panels23.h"

namespace qel::gemm23 {

struct DriverRow {
  dgemm_scalec_fn* scalec;
  Int small_m, small_n, small_k;  // the small multiply takes products below any of these
  dgemm_small_fn* small;
  dgemm_blksz_fn* blksz;
  Int (*mb_override)();  // null: the query's mb
  dgemm_getbufs_fn* getbufs;
  dgemm_freebufs_fn* freebufs;
  dgemm_copya_fn *copya_n, *copya_t;
  dgemm_copyb_fn *copyb_n, *copyb_t;  // null for the fused shape
  dgemm_kernel_fn *kernel_aligned, *kernel_other;
  Int rows;   // height of an A group
  Int width;  // width of a whole B group (packed shape)
};

inline void blocked(const DriverRow& row, Op transa, Op transb, Int m, Int n, Int k, double alpha,
                    const double* a, Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  if (beta != 1.0) row.scalec(m, n, beta, c, ldc);
  if (alpha == 0.0) return;
  if (m < row.small_m || n < row.small_n || k < row.small_k) {
    row.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  Int mb = 0, nb = 0, kb = 0;
  row.blksz(m, n, k, mb, nb, kb);
  if (row.mb_override != nullptr) mb = row.mb_override();
  const bool packed = row.copyb_n != nullptr;
  void* raw = nullptr;
  double *pa = nullptr, *pb = nullptr, *work = nullptr;
  row.getbufs(mb, packed ? nb : 0, kb, raw, pa, pb, work);
  if (raw == nullptr) {
    row.small(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  const bool ta = transa != Op::NoTrans, tb = transb != Op::NoTrans;
  dgemm_copya_fn* copya = ta ? row.copya_t : row.copya_n;
  dgemm_copyb_fn* copyb = tb ? row.copyb_t : row.copyb_n;
  dgemm_kernel_fn* kernel = ((reinterpret_cast<std::uintptr_t>(c) & 15) == 0 && ldc % 2 == 0)
                                ? row.kernel_aligned
                                : row.kernel_other;
  const Int ldpb = row.width * std::min(kb, round_up4(k));
  const Int mmain = m - m % row.rows, mrem = m - mmain;
  for (Int j0 = 0; j0 < n; j0 += nb) {
    const Int nn = std::min(nb, n - j0);
    for (Int l0 = 0; l0 < k; l0 += kb) {
      const Int kk = std::min(kb, k - l0), kp = round_up4(kk), ldpa = row.rows * kp;
      const double* bsrc = at(b, ldb, tb, l0, j0);
      if (packed) copyb(kk, nn, bsrc, ldb, pb, ldpb);
      for (Int i0 = 0; i0 < mmain; i0 += mb) {
        const Int mm = std::min(mb, mmain - i0);
        double* cij = c + i0 + j0 * ldc;
        copya(mm, kk, at(a, lda, ta, i0, l0), lda, pa, ldpa, alpha);
        if (packed)
          kernel(Op::NoTrans, mm, nn, kp, pa, ldpa, pb, ldpb, cij, ldc, work);
        else
          kernel(transb, mm, nn, kk, pa, ldpa, bsrc, ldb, cij, ldc, work);
      }
      if (mrem > 0)
        row.small(transa, transb, mrem, nn, kk, alpha, at(a, lda, ta, mmain, l0), lda, bsrc, ldb, 1.0,
                  c + mmain + j0 * ldc, ldc);
    }
  }
  row.freebufs(raw);
}

}  // namespace qel::gemm23
