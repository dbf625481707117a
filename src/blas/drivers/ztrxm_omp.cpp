// The threaded complex triangular solve and multiply: the slab front of the real routines with
// the plain slab width, and two go/no-go rules.
#include "blas/drivers/ztrxm_omp.h"

#include "blas/dispatch/ztrxm.h"

namespace qel {
namespace {

/// CPU types 2 and 3: the left side splits when the triangle has (m+1)*m >= 128 or one column
/// slab m*c >= 128 elements; the right side when row slabs have more than 2 rows and c*n >= 192.
bool measures(const slab::Problem& p) {
  const double m = static_cast<double>(p.m), n = static_cast<double>(p.n), c = static_cast<double>(p.c);
  if (p.left) return (m + 1.0) * m * 0.0078125 >= 1.0 || m * c * 0.015625 >= 2.0;
  return p.c > 2 && c * n * 0.015625 >= 3.0;
}

bool small_types(const slab::Problem& p) { return p.type == cpu_def || p.type == cpu_sse3; }

}  // namespace

bool qel_blas_ztrsm_goes_parallel(const slab::Problem& p) {
  if (small_types(p)) return p.m > 16 || p.n > 16;
  return measures(p);
}

bool qel_blas_ztrmm_goes_parallel(const slab::Problem& p) {
  if (small_types(p)) return p.m > 16 || (p.n > 16 && p.m != 0);
  return measures(p);
}

void qel_blas_ztrsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  slab::trxm_front<zcomplex>(slab::measure_plain, qel_blas_ztrsm_goes_parallel, qel_blas_xztrsm, side, uplo,
                             transa, diag, m, n, alpha, a, lda, b, ldb);
}

void qel_blas_ztrmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  slab::trxm_front<zcomplex>(slab::measure_plain, qel_blas_ztrmm_goes_parallel, qel_blas_xztrmm, side, uplo,
                             transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel
