// The threaded real triangular solve and multiply: one slab front, two go/no-go rules.
#include "blas/drivers/trxm_omp.h"

#include "blas/dispatch/level3r.h"

namespace qel {
namespace {

/// The measures' rules of CPU types 2 and 3 (and of type 1's right side).
bool left_measures(const slab::Problem& p) { return (p.t >= 1.0 || p.u >= 6.0) && p.t + p.u > 6.0; }
// Stricter than the left rule: with t = 2 and u = 8 the sum is 10, which is not above 10, so the
// problem stays on one thread.
bool right_measures(const slab::Problem& p) { return p.t > 1.0 && p.u >= 4.0 && p.t + p.u > 10.0; }

}  // namespace

bool qel_blas_dtrsm_goes_parallel(const slab::Problem& p) {
  if (p.m <= 16 && p.n <= 16) return false;
  if (p.type == cpu_def) return true;
  if (!p.left) return right_measures(p);
  // CPU type 1 must pass the left measures and, once m exceeds 512, also needs c of at least 8; m
  // = 600 with c = 4 stays on one thread.
  if (p.type == cpu_sse3) return left_measures(p) && (p.m <= 512 || p.c >= 8);
  return left_measures(p);
}

bool qel_blas_dtrmm_goes_parallel(const slab::Problem& p) {
  // The size rule treats m and n differently: m = 0 with n = 100 gives false, while m = 17 passes
  // whatever n is.
  if (p.type == cpu_def || p.type == cpu_sse3) return p.m > 16 || (p.n > 16 && p.m != 0);
  return p.left ? left_measures(p) : right_measures(p);
}

void qel_blas_dtrsm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                    Int lda, double* b, Int ldb) {
  slab::trxm_front<double>(slab::measure, qel_blas_dtrsm_goes_parallel, qel_blas_xdtrsm, side, uplo, transa,
                           diag, m, n, alpha, a, lda, b, ldb);
}

void qel_blas_dtrmm(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                    Int lda, double* b, Int ldb) {
  slab::trxm_front<double>(slab::measure, qel_blas_dtrmm_goes_parallel, qel_blas_xdtrmm, side, uplo, transa,
                           diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel
