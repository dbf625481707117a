// The threaded zgemv front: decides whether a call is worth a thread team and splits y.
//
// Only CPU types 2 and 3 thread. The split is along y, so every thread owns its outputs and no
// reduction is needed: slab t holds logical elements t*chunk onward of y and the matching rows
// (NoTrans) or columns of A, and reads all of x. The loop runs over slab numbers under the static
// schedule, so a team smaller than asked, or none, still computes every slab exactly once.
// A call with incy = 0 never threads, so no two slabs update the same element.
#include "blas/drivers/zgemv_omp.h"

#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/gemv_split.h"
#include "service/cpu.h"
#include "service/threads.h"

namespace qel {

namespace {

/// Both splits thread from 512 elements of A a slab, and from 1024 once the slab is 32 wide.
constexpr gemv::Limits limits{32, 512, 1024, 512, 1024};

}  // namespace

bool qel_blas_zgemv_threads(Op trans, Int m, Int n, qel_cpu_type cpu, Int nthr) {
  return gemv::threads(limits, trans, m, n, cpu, nthr);
}

void qel_blas_zgemv(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                    Int incx, zcomplex beta, zcomplex* y, Int incy) {
  if (m < 1 || n < 1) return;
  // With incy = 0 every slab would update the one element y(1) at once; no caller passes it, and
  // such a call runs on the calling thread.
  if ((m >= 64 || n >= 64) && incy != 0) {
    const qel_cpu_type cpu = qel_serv_cpu_detect();
    if (cpu == cpu_ssse3 || cpu == cpu_sse42) {
      const Int nthr = qel_serv_domain_get_max_threads(domain_blas);
      if (qel_blas_zgemv_threads(trans, m, n, cpu, nthr)) {
        qel_blas_zgemv_omp(nthr, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
        return;
      }
    }
  }
  qel_blas_xzgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void qel_blas_zgemv_omp(Int nthr, Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                        const zcomplex* x, Int incx, zcomplex beta, zcomplex* y, Int incy) {
  const bool rows = trans == Op::NoTrans;
  const Int len = rows ? m : n;
  const Int chunk = gemv::chunk(trans, m, n, nthr);
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static)
    for (Int t = 0; t < nthr; ++t) {
      const gemv::Slab s = gemv::slab(len, chunk, nthr, t, incy);
      const zcomplex* at = rows ? a + s.start : a + s.start * lda;
      zcomplex* yt = y + s.y_offset;
      if (rows) {
        qel_blas_xzgemv(trans, s.width, n, alpha, at, lda, x, incx, beta, yt, incy);
      } else {
        qel_blas_xzgemv(trans, m, s.width, alpha, at, lda, x, incx, beta, yt, incy);
      }
    }
  }
}

}  // namespace qel
