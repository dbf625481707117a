// The single-thread triangular solve of CPU type 1: the left side through four case drivers of
// 64-row blocks and dividing kernels, the right side through the three-level sweep of CPU type 0
// with the multiply and right kernel of CPU type 1.
#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/trsm/left_sse3.h"
#include "blas/kernels/common/trsm/right.h"
#include "blas/kernels/common/trsm/sweep.h"
#include "blas/kernels/sse3/dtrxm_sse3.h"
#include "core/lanes.h"

namespace qel {
namespace {

struct Sse3Solve {
  static constexpr auto& gemm = qel_blas_dgemm_sse3;
  // The left side never reaches the sweep on this CPU type.
  static void left(trsm::LeftCase, Diag, Int, Int, const double*, Int, double*, Int) {}
  static void right(Uplo uplo, Op transa, Diag diag, Int mb, Int nb, const double* a, Int lda, double* b,
                    Int ldb) {
    qel_blas_sse3_dtrsm_kernel_right(Side::Right, uplo, transa, diag, mb, nb, 1.0, a, lda, b, ldb);
  }
};

}  // namespace

void qel_blas_sse3_dtrsm_kernel_lun(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3_update<Sse3, true>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_kernel_lln(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3_update<Sse3, false>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_kernel_lut(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3_dot<Sse3, true>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_kernel_llt(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3_dot<Sse3, false>(d, m, n, a, lda, b, ldb);
}

void qel_blas_sse3_dtrsm_lun(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3<Sse3Solve, Sse3>(trsm::LeftCase::UN, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_lln(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3<Sse3Solve, Sse3>(trsm::LeftCase::LN, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_lut(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3<Sse3Solve, Sse3>(trsm::LeftCase::UT, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_llt(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_sse3<Sse3Solve, Sse3>(trsm::LeftCase::LT, d, m, n, a, lda, b, ldb);
}

void qel_blas_sse3_dtrsm_kernel_right(Side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                      const double* a, Int lda, double* b, Int ldb) {
  trsm::right_kernel<Sse3>(uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_sse3_dtrsm_right_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                   const double* a, Int lda, double* b, Int ldb) {
  if (side == Side::Left) return;
  trsm::solve_level<Sse3Solve>(1, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_sse3_dtrsm_right_inner(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                     const double* a, Int lda, double* b, Int ldb) {
  if (side == Side::Left) return;
  trsm::solve_level<Sse3Solve>(2, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_dtrsm_sse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                         const double* a, Int lda, double* b, Int ldb) {
  trsm::solve_entry<Sse3>(m, n, alpha, b, ldb, [&] {
    if (side == Side::Right) {
      trsm::solve_level<Sse3Solve>(0, side, uplo, transa, diag, m, n, a, lda, b, ldb);
      return;
    }
    static constexpr trsm_left_fn* drivers[4] = {qel_blas_sse3_dtrsm_lun, qel_blas_sse3_dtrsm_lln,
                                                 qel_blas_sse3_dtrsm_lut, qel_blas_sse3_dtrsm_llt};
    const bool upper = uplo == Uplo::Upper;
    const int c = transa == Op::NoTrans ? (upper ? 0 : 1) : (upper ? 2 : 3);
    drivers[c](diag, m, n, a, lda, b, ldb);
  });
}

}  // namespace qel
