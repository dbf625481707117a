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

struct Sse3Solve : trsm::RealLevels {
  static constexpr auto& gemm = qel_blas_dgemm_sse3;
  // The left side never reaches the sweep on this CPU type: it goes through `left_steps`.
  static void leaf(trsm::SweepCase, Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb,
                   const double* a, Int lda, double* b, Int ldb) {
    if (side == Side::Right)
      qel_blas_sse3_dtrsm_kernel_right(Side::Right, uplo, transa, diag, mb, nb, 1.0, a, lda, b, ldb);
  }
  /// 64-row blocks in steps of 16 rows (no transpose, over 1024-column chunks) or 32 rows.
  static trsm::LeftShape shape(trsm::LeftCase lc) {
    const bool notrans = lc == trsm::LeftCase::UN || lc == trsm::LeftCase::LN;
    return notrans ? trsm::LeftShape{64, 16, 1024} : trsm::LeftShape{64, 32, 0};
  }
  static void kernel(trsm::LeftCase lc, Op, Diag diag, Int rows, Int cols, const double* a, Int lda,
                     double* b, Int ldb) {
    switch (lc) {
      case trsm::LeftCase::UN:
        trsm::left_sse3_update<Sse3, true>(diag, rows, cols, a, lda, b, ldb);
        break;
      case trsm::LeftCase::LN:
        trsm::left_sse3_update<Sse3, false>(diag, rows, cols, a, lda, b, ldb);
        break;
      case trsm::LeftCase::UT:
        trsm::left_sse3_dot<Sse3, true>(diag, rows, cols, a, lda, b, ldb);
        break;
      case trsm::LeftCase::LT:
        trsm::left_sse3_dot<Sse3, false>(diag, rows, cols, a, lda, b, ldb);
        break;
    }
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
  trsm::left_steps(Sse3Solve{}, trsm::LeftCase::UN, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_lln(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_steps(Sse3Solve{}, trsm::LeftCase::LN, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_lut(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_steps(Sse3Solve{}, trsm::LeftCase::UT, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_llt(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_steps(Sse3Solve{}, trsm::LeftCase::LT, Op::Trans, d, m, n, a, lda, b, ldb);
}

void qel_blas_sse3_dtrsm_kernel_right(Side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                      const double* a, Int lda, double* b, Int ldb) {
  trsm::right_kernel<Sse3>(uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_sse3_dtrsm_right_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                   const double* a, Int lda, double* b, Int ldb) {
  if (side == Side::Left) return;
  trsm::solve_level(Sse3Solve{}, 1, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_sse3_dtrsm_right_inner(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                     const double* a, Int lda, double* b, Int ldb) {
  if (side == Side::Left) return;
  trsm::solve_level(Sse3Solve{}, 2, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_dtrsm_sse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                         const double* a, Int lda, double* b, Int ldb) {
  trsm::solve_entry<Sse3>(m, n, alpha, b, ldb, [&] {
    if (side == Side::Right) {
      trsm::solve_level(Sse3Solve{}, 0, side, uplo, transa, diag, m, n, a, lda, b, ldb);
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
