// The single-thread complex triangular solve of CPU type 0: a blocked substitution with 32-wide
// diagonal blocks over the multiply of CPU type 0, alpha applied to each block after its
// update; the diagonal-block solvers (the right-side ones shared with CPU type 1).
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrsm/drivers.h"
#include "blas/kernels/common/ztrsm/left_def.h"
#include "blas/kernels/common/ztrsm/right.h"
#include "blas/kernels/def/ztrxm_def.h"

namespace qel {

// Solves complex triangular systems in place by a blocked sweep. qel_blas_ztrsm_def settles the
// trivial cases, then starts the sweep with alpha stored in the BlockSweep object; for each
// diagonal block DefSolvers::solve picks one of five solvers. None of these reads its alpha
// parameter, so the sweep has to apply alpha itself.
void qel_blas_def_ztrsm_rn(Side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex, const zcomplex* a,
                           Int lda, zcomplex* b, Int ldb) {
  ztrsm::right_solve<false>(uplo, transa, diag, m, n, a, lda, b, ldb);
}
void qel_blas_def_ztrsm_rtc(Side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex, const zcomplex* a,
                            Int lda, zcomplex* b, Int ldb) {
  ztrsm::right_solve<true>(uplo, transa, diag, m, n, a, lda, b, ldb);
}

// Triangle and operation are fixed by the template arguments and the matching parameters are
// ignored, so the caller must already have picked the right solver.
void qel_blas_def_ztrsm_lun(Side, Uplo, Op, Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                            zcomplex* b, Int ldb) {
  ztrsm::left_def<false, Op::NoTrans>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_def_ztrsm_lln(Side, Uplo, Op, Diag diag, Int m, Int n, zcomplex, const zcomplex* a, Int lda,
                            zcomplex* b, Int ldb) {
  ztrsm::left_def<true, Op::NoTrans>(diag, m, n, a, lda, b, ldb);
}
// Transposing swaps the triangle, so upper takes the flag true that the untransposed lower solver
// uses. For A with rows (2, 1) and (0, 4), the transpose has rows (2, 0) and (1, 4): with b = (2,
// 9), x1 = 2 / 2 = 1 comes first, then x2 = (9 - 1) / 4 = 2.
void qel_blas_def_ztrsm_ltc(Side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex, const zcomplex* a,
                            Int lda, zcomplex* b, Int ldb) {
  const bool upper = uplo == Uplo::Upper;
  if (transa == Op::ConjTrans) {
    upper ? ztrsm::left_def<true, Op::ConjTrans>(diag, m, n, a, lda, b, ldb)
          : ztrsm::left_def<false, Op::ConjTrans>(diag, m, n, a, lda, b, ldb);
  } else {
    upper ? ztrsm::left_def<true, Op::Trans>(diag, m, n, a, lda, b, ldb)
          : ztrsm::left_def<false, Op::Trans>(diag, m, n, a, lda, b, ldb);
  }
}

namespace {

/// The solvers of CPU type 0 by sweep case.
struct DefSolvers {
  static void solve(trsm::SweepCase sc, Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
    // The order of the tests matters: once LUN and LLN are ruled out, whatever is not kRight must
    // be a transposed left case. Only right-side cases reach the test of transa.
    ztrxm_fn* const solver = sc == trsm::kLUN        ? qel_blas_def_ztrsm_lun
                             : sc == trsm::kLLN      ? qel_blas_def_ztrsm_lln
                             : sc != trsm::kRight    ? qel_blas_def_ztrsm_ltc
                             : transa == Op::NoTrans ? qel_blas_def_ztrsm_rn
                                                     : qel_blas_def_ztrsm_rtc;
    // The zero alpha is a filler for a parameter the five solvers leave unnamed, not a scale
    // factor.
    solver(side, uplo, transa, diag, mb, nb, zcomplex{}, a, lda, b, ldb);
  }
};

}  // namespace

void qel_blas_ztrsm_def(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                        const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n == 0) return;
  // With alpha zero the solution is zero whatever A holds, so b is cleared without reading a. A
  // zero on the diagonal then cannot bring in a NaN through 0 / 0.
  if (is_zero(alpha)) {
    if (m > 0) ztrsm::zero_block(m, n, b, ldb);
    return;
  }
  if ((side == Side::Left && m < 1) || (side == Side::Right && n < 1)) return;
  trsm::solve_level(ztrsm::BlockSweep<qel_blas_zgemm_def, DefSolvers, trxm::ScalarZ>{alpha}, 0, side, uplo,
                    transa, diag, m, n, a, lda, b, ldb);
}

}  // namespace qel
