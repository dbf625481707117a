// The threaded dgemv front: decides between the calling thread and a team, and splits the team's
// work into slabs of rows (no transpose) or columns (transposed) over the single-thread dispatcher.
//
// Only CPU types 2 and 3 form a team. Each slab applies beta to its own part of y and adds its part
// of the product; slabs write disjoint parts of y, so nothing is combined after the join.
#include "blas/dispatch/level2.h"
#include "blas/drivers/gemv_split.h"
#include "service/cpu.h"
#include "service/threads.h"

namespace qel {
namespace {

/// Rows thread from 1536 elements of A a slab (3072 from 64 rows wide), columns from 2048 (4096).
constexpr gemv::Limits limits{64, 1536, 3072, 2048, 4096};

}  // namespace

bool qel_blas_dgemv_threads(Op trans, Int m, Int n, qel_cpu_type cpu, Int nthr) {
  return gemv::threads(limits, trans, m, n, cpu, nthr);
}

void qel_blas_dgemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
                    double beta, double* y, Int incy) {
  if (m < 1 || n < 1) return;
  // The CPU type and the thread count are asked only for a call that could thread.
  if (m >= 64 || n >= 64) {
    const qel_cpu_type type = qel_serv_cpu_detect();
    if (type == cpu_ssse3 || type == cpu_sse42) {
      const Int nthr = qel_serv_domain_get_max_threads(domain_blas);
      if (qel_blas_dgemv_threads(trans, m, n, type, nthr)) {
        qel_blas_dgemv_omp(nthr, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
        return;
      }
    }
  }
  qel_blas_xdgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void qel_blas_dgemv_omp(Int nthr, Op trans, Int m, Int n, double alpha, const double* a, Int lda,
                        const double* x, Int incx, double beta, double* y, Int incy) {
  const bool rows = trans == Op::NoTrans;
  const Int len = rows ? m : n;
  const Int chunk = gemv::chunk(trans, m, n, nthr);
  // The loop runs over slab numbers, so a team smaller than nthr (down to one thread) still does
  // every slab.
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static)
    for (Int i = 0; i < nthr; ++i) {
      const gemv::Slab s = gemv::slab(len, chunk, nthr, i, incy);
      double* ys = y + s.y_offset;
      if (rows) {
        qel_blas_xdgemv(trans, s.width, n, alpha, a + s.start, lda, x, incx, beta, ys, incy);
      } else {
        qel_blas_xdgemv(trans, m, s.width, alpha, a + s.start * lda, lda, x, incx, beta, ys, incy);
      }
    }
  }
}

}  // namespace qel
