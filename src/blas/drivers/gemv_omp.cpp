// The threaded dgemv front: decides between the calling thread and a team, and splits the team's
// work into slabs of rows (no transpose) or columns (transposed) over the single-thread dispatcher.
//
// Only CPU types 2 and 3 form a team. Each slab applies beta to its own part of y and adds its part
// of the product; slabs write disjoint parts of y, so nothing is combined after the join.
#include "blas/dispatch/level2.h"
#include "service/cpu.h"
#include "service/threads.h"

namespace qel {

void qel_blas_dgemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                    double beta, double* y, Int incy) {
  if (m < 1 || n < 1) return;
  auto serial = [&] { qel_blas_xdgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy); };
  if (m < 64 && n < 64) return serial();
  const qel_cpu_type type = qel_serv_cpu_detect();
  if (type != cpu_ssse3 && type != cpu_sse42) return serial();
  const Int nthr = qel_serv_domain_get_max_threads(domain_blas);
  if (nthr <= 1) return serial();
  if (trans == Op::NoTrans) {
    const Int r = (m / nthr) & ~Int{7};
    if ((r < 64 && r * n < 1536) || (r >= 64 && r * n < 3072)) return serial();
  } else {
    const Int c = n / nthr;
    if ((c < 64 && m * c < 2048) || (c >= 64 && m * c < 4096)) return serial();
  }
  qel_blas_dgemv_omp(nthr, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void qel_blas_dgemv_omp(Int nthr, Op trans, Int m, Int n, double alpha, const double* a, Int lda,
                        const double* x, Int incx, double beta, double* y, Int incy) {
  const bool rows = trans == Op::NoTrans;
  const Int len = rows ? m : n;
  const Int chunk = rows ? ((m / nthr) & ~Int{7}) : n / nthr;
  // The loop runs over slab numbers, so a team smaller than nthr (down to one thread) still does
  // every slab.
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static)
    for (Int i = 0; i < nthr; ++i) {
      const Int s = i * chunk;
      const Int w = i == nthr - 1 ? len - (nthr - 1) * chunk : chunk;
      double* ys = incy >= 0 ? y + s * incy : y + (s + w - len) * incy;
      if (rows) {
        qel_blas_xdgemv(trans, w, n, alpha, a + s, lda, x, incx, beta, ys, incy);
      } else {
        qel_blas_xdgemv(trans, m, w, alpha, a + s * lda, lda, x, incx, beta, ys, incy);
      }
    }
  }
}

}  // namespace qel
