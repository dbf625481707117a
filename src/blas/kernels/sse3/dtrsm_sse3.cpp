// The single-thread triangular solve of CPU type 1: the left side through four case drivers of
// 64-row blocks, each solved by a recursive step in steps of 16 or 32 rows by dividing kernels;
// the right side through the three-level sweep of CPU type 0 with the multiply and right kernel of
// CPU type 1.
#include <limits>

#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/trsm/left_sse3.h"
#include "blas/kernels/common/trsm/right.h"
#include "blas/kernels/common/trsm/sweep.h"
#include "blas/kernels/sse3/dtrxm_sse3.h"
#include "core/lanes.h"

namespace qel {
namespace {

/// The left kernels of CPU type 1 by case.
void left_kernel(trsm::LeftCase lc, Diag diag, Int rows, Int cols, const double* a, Int lda, double* b,
                 Int ldb) {
  trsm_left_fn* const k = lc == trsm::LeftCase::UN   ? qel_blas_sse3_dtrsm_kernel_lun
                          : lc == trsm::LeftCase::LN ? qel_blas_sse3_dtrsm_kernel_lln
                          : lc == trsm::LeftCase::UT ? qel_blas_sse3_dtrsm_kernel_lut
                                                     : qel_blas_sse3_dtrsm_kernel_llt;
  k(diag, rows, cols, a, lda, b, ldb);
}

/// Steps of 16 rows (no transpose) or 32 rows taken from the end the case's sweep starts at.
Int left_step(trsm::LeftCase lc) { return lc == trsm::LeftCase::UN || lc == trsm::LeftCase::LN ? 16 : 32; }

/// The recursive step on one row block: the whole block is one block of `left_steps`, peeled a
/// step at a time.
struct Sse3Step {
  static constexpr auto& gemm = qel_blas_dgemm_sse3;
  static trsm::LeftShape shape(trsm::LeftCase lc) {
    return {std::numeric_limits<Int>::max() / 2, left_step(lc), 0};
  }
  static void kernel(trsm::LeftCase lc, Op, Diag diag, Int rows, Int cols, const double* a, Int lda,
                     double* b, Int ldb) {
    left_kernel(lc, diag, rows, cols, a, lda, b, ldb);
  }
};

struct Sse3Solve : trsm::RealLevels {
  static constexpr auto& gemm = qel_blas_dgemm_sse3;
  // The left side never reaches the sweep on this CPU type: it goes through `left_steps`.
  static void leaf(trsm::SweepCase, Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb,
                   const double* a, Int lda, double* b, Int ldb) {
    if (side == Side::Right)
      qel_blas_sse3_dtrsm_kernel_right(Side::Right, uplo, transa, diag, mb, nb, 1.0, a, lda, b, ldb);
  }
  /// 64-row blocks in steps of 16 rows (no transpose, over 1024-column chunks) or 32 rows, each
  /// solved by the case's named recursive step.
  static trsm::LeftShape shape(trsm::LeftCase lc) {
    const bool notrans = lc == trsm::LeftCase::UN || lc == trsm::LeftCase::LN;
    return notrans ? trsm::LeftShape{64, 16, 1024} : trsm::LeftShape{64, 32, 0};
  }
  static void kernel(trsm::LeftCase lc, Op, Diag diag, Int rows, Int cols, const double* a, Int lda,
                     double* b, Int ldb) {
    left_kernel(lc, diag, rows, cols, a, lda, b, ldb);
  }
  static void step(trsm::LeftCase lc, Diag diag, Int rows, Int cols, const double* a, Int lda, double* b,
                   Int ldb) {
    trsm_left_fn* const s = lc == trsm::LeftCase::UN   ? qel_blas_sse3_dtrsm_lun_rec
                            : lc == trsm::LeftCase::LN ? qel_blas_sse3_dtrsm_lln_rec
                            : lc == trsm::LeftCase::UT ? qel_blas_sse3_dtrsm_lut_rec
                                                       : qel_blas_sse3_dtrsm_llt_rec;
    s(diag, rows, cols, a, lda, b, ldb);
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

void qel_blas_sse3_dtrsm_lun_rec(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_steps(Sse3Step{}, trsm::LeftCase::UN, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_lln_rec(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_steps(Sse3Step{}, trsm::LeftCase::LN, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_lut_rec(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_steps(Sse3Step{}, trsm::LeftCase::UT, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_dtrsm_llt_rec(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb) {
  trsm::left_steps(Sse3Step{}, trsm::LeftCase::LT, Op::Trans, d, m, n, a, lda, b, ldb);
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
