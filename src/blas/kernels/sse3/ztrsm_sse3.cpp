// The single-thread complex triangular solve of CPU type 1: the right side as on CPU type 0
// (32-wide blocks, alpha after each update) with the multiply of CPU type 1; the left side scales
// B once and runs one of six case drivers over blocks of 32 or 64 rows, solved 16 rows at a time
// by the 2 x 4 tile kernels.
#include <limits>

#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrsm/drivers.h"
#include "blas/kernels/common/ztrsm/left_sse3.h"
#include "blas/kernels/sse3/ztrxm_sse3.h"

namespace qel {

// Solves complex triangular systems in place, overwriting B with the solution. The entry at the
// end handles trivial input, sends the right side to a shared level sweep, and for the left side
// scales B and picks a case driver. A driver runs trsm::left_steps with the Sse3Left policy, which
// supplies the block shape, the gemm and the kernel for the small triangles. The _rec routines run
// the same steps with Sse3Rec, treating their triangle as a single block. Drivers, recursive
// routines and kernels take no alpha, so B must be scaled before any of them is called.
void qel_blas_sse3_ztrsm_kernel_lun(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_sse3_nt<false, true>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_kernel_lln(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  // The second flag is true when A is not transposed. The first is true for lower without
  // transpose and for upper with transpose, the two cases where the effective matrix is lower
  // triangular and rows are solved from the top down; it is false for the two that go from the
  // bottom up.
  ztrsm::left_sse3_nt<true, true>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_kernel_lut(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_sse3_nt<true, false>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_kernel_llt(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_sse3_nt<false, false>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_kernel_luc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  // The conjugate transpose has its own template with a single flag, true for an upper A.
  // Transposing an upper A makes it lower, so this flag too is true for the top-down order.
  ztrsm::left_sse3_c<true>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_kernel_llc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_sse3_c<false>(d, m, n, a, lda, b, ldb);
}

namespace {

/// The left cases of CPU type 1: their shapes (ztrsm/drivers.h), 16-row kernels, the multiply of
/// CPU type 1.
struct Sse3Left {
  static constexpr auto& gemm = qel_blas_zgemm_sse3;
  static trsm::LeftShape shape(trsm::LeftCase lc) { return ztrsm::sse3_left_shape(lc); }
  // A LeftCase doesn't tell a transpose from a conjugate transpose, so transa is needed to split
  // UT and LT into two kernels each. For UN and LN it has no effect. Any case other than UN, LN
  // and UT is handled as LT.
  static void kernel(trsm::LeftCase lc, Op transa, Diag diag, Int rows, Int cols, const zcomplex* a, Int lda,
                     zcomplex* b, Int ldb) {
    const bool c = transa == Op::ConjTrans;
    ztrsm_left_fn* const k = lc == trsm::LeftCase::UN   ? qel_blas_sse3_ztrsm_kernel_lun
                             : lc == trsm::LeftCase::LN ? qel_blas_sse3_ztrsm_kernel_lln
                             : lc == trsm::LeftCase::UT
                                 ? (c ? qel_blas_sse3_ztrsm_kernel_luc : qel_blas_sse3_ztrsm_kernel_lut)
                                 : (c ? qel_blas_sse3_ztrsm_kernel_llc : qel_blas_sse3_ztrsm_kernel_llt);
    k(diag, rows, cols, a, lda, b, ldb);
  }
};

/// The recursive halves: the whole triangle is one block, peeled 16 rows at a time.
struct Sse3Rec : Sse3Left {
  // Hides the shape of Sse3Left while gemm and kernel are inherited; the hiding is static, so the
  // steps must be given an Sse3Rec and not its base. Half the largest Int exceeds any real row
  // count, so the triangle is never split into blocks, and it leaves room to add to the value
  // without overflow. The last 0 means that columns are not cut into chunks.
  static trsm::LeftShape shape(trsm::LeftCase) { return {std::numeric_limits<Int>::max() / 2, 16, 0}; }
};

/// The right side's solvers, those of CPU type 0.
struct RightSolvers {
  // One solver serves no transpose and the other serves both transposed forms, which it tells
  // apart by transa. The zcomplex{} only fills the alpha slot with zero; the caller's alpha
  // travels in the BlockSweep that is built in qel_blas_ztrsm_sse3.
  static void solve(trsm::SweepCase, Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb,
                    const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
    (transa == Op::NoTrans ? qel_blas_def_ztrsm_rn : qel_blas_def_ztrsm_rtc)(side, uplo, transa, diag, mb, nb,
                                                                             zcomplex{}, a, lda, b, ldb);
  }
};

}  // namespace

void qel_blas_sse3_ztrsm_lun(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Left{}, trsm::LeftCase::UN, Op::NoTrans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_lln(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Left{}, trsm::LeftCase::LN, Op::NoTrans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_lut(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Left{}, trsm::LeftCase::UT, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_luc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  // Shares the case UT with the plain transpose driver, and so the same shape; only the Op
  // differs, and it makes Sse3Left::kernel pick luc in place of lut.
  trsm::left_steps(Sse3Left{}, trsm::LeftCase::UT, Op::ConjTrans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_llt(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Left{}, trsm::LeftCase::LT, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_llc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Left{}, trsm::LeftCase::LT, Op::ConjTrans, d, m, n, a, lda, b, ldb);
}

// This and the five routines after it must pair case and Op exactly as the driver of the same name
// does, because a mismatch would solve with the wrong form of A. With m = 40 the triangle is taken
// in three pieces of at most 16 rows.
void qel_blas_sse3_ztrsm_lun_rec(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Rec{}, trsm::LeftCase::UN, Op::NoTrans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_lln_rec(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Rec{}, trsm::LeftCase::LN, Op::NoTrans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_lut_rec(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Rec{}, trsm::LeftCase::UT, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_luc_rec(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Rec{}, trsm::LeftCase::UT, Op::ConjTrans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_llt_rec(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Rec{}, trsm::LeftCase::LT, Op::Trans, d, m, n, a, lda, b, ldb);
}
void qel_blas_sse3_ztrsm_llc_rec(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  trsm::left_steps(Sse3Rec{}, trsm::LeftCase::LT, Op::ConjTrans, d, m, n, a, lda, b, ldb);
}

// Solves op(A) * X = alpha * B, or X * op(A) = alpha * B on the right side, and leaves X in B.
void qel_blas_ztrsm_sse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                         const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n == 0) return;
  // With alpha zero the solution is zero whatever A holds, so B is cleared and A is not read. This
  // has to come before the solves, which would divide by the diagonal and could carry a NaN from A
  // or B into the result.
  if (is_zero(alpha)) {
    if (m > 0) ztrsm::zero_block(m, n, b, ldb);
    return;
  }
  // This branch must come before the scaling below: the sweep carries alpha itself, so a B scaled
  // here would get the factor twice.
  if (side == Side::Right) {
    trsm::solve_level(ztrsm::BlockSweep<qel_blas_zgemm_sse3, RightSolvers, trxm::Sse3Z>{alpha}, 0, side, uplo,
                      transa, diag, m, n, a, lda, b, ldb);
    return;
  }
  // The left drivers have no alpha parameter, so the whole of B is scaled once up front; an alpha
  // of exactly one skips that pass.
  if (!is_one(alpha)) ztrsm::scale_block<trxm::Sse3Z>(m, n, alpha, b, ldb);
  const bool upper = uplo == Uplo::Upper;
  // Picks by transpose form, then by triangle, and treats any form other than NoTrans and Trans as
  // the conjugate transpose. For example, Upper with ConjTrans gives the luc driver, which runs
  // the UT steps with Op::ConjTrans and so ends in the luc kernel.
  ztrsm_left_fn* const driver =
      transa == Op::NoTrans ? (upper ? qel_blas_sse3_ztrsm_lun : qel_blas_sse3_ztrsm_lln)
      : transa == Op::Trans ? (upper ? qel_blas_sse3_ztrsm_lut : qel_blas_sse3_ztrsm_llt)
                            : (upper ? qel_blas_sse3_ztrsm_luc : qel_blas_sse3_ztrsm_llc);
  driver(diag, m, n, a, lda, b, ldb);
}

}  // namespace qel
