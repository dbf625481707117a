// The single-thread triangular solve of CPU type 0: three levels of one blocked sweep over the
// multiply of CPU type 0, the left kernels in the inner-product form and the right kernel.
#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/trsm/left_def.h"
#include "blas/kernels/common/trsm/right.h"
#include "blas/kernels/common/trsm/sweep.h"
#include "blas/kernels/def/dtrxm_def.h"
#include "core/lanes.h"

namespace qel {

// Solves triangular systems with many right-hand sides, writing the solution over b.
// qel_blas_dtrsm_def hands alpha to trsm::solve_entry and starts the blocked sweep at level 0 from
// its callback, while qel_blas_def_dtrsm_blk and qel_blas_def_dtrsm_inner enter the same sweep at
// levels 1 and 2. All three pass a DefSolve, which supplies the multiply and a leaf that chooses
// the kernel for a diagonal block. Alpha does not travel down the sweep: the leaf passes 1.0 to
// its kernels.
void qel_blas_def_dtrsm_kernel_lun_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::UN, true>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrsm_kernel_lun_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::UN, false>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrsm_kernel_lln_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::LN, true>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrsm_kernel_lln_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::LN, false>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrsm_kernel_lut_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::UT, true>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrsm_kernel_lut_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::UT, false>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrsm_kernel_llt_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::LT, true>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrsm_kernel_llt_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trsm::left_def<trsm::LeftCase::LT, false>(d, m, n, al, a, lda, b, ldb);
}

// Side and alpha are unnamed because the kernel reads neither; they stay in the list so that it
// matches the other levels. A caller with an alpha other than 1 has to scale b first.
void qel_blas_def_dtrsm_kernel_right(Side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                     const double* a, Int lda, double* b, Int ldb) {
  trsm::right_kernel<Sse2>(uplo, transa, diag, m, n, a, lda, b, ldb);
}

namespace {

// Stateless policy for trsm::solve_level. Each entry passes a fresh object, and the members are
// static, so nothing is shared between calls.
struct DefSolve : trsm::RealLevels {
  static constexpr auto& gemm = qel_blas_dgemm_def;
  static void leaf(trsm::SweepCase sc, Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb,
                   const double* a, Int lda, double* b, Int ldb) {
    // The right side has to leave here, because the two tables below hold kernels for the four
    // left cases only.
    if (side == Side::Right) {
      qel_blas_def_dtrsm_kernel_right(Side::Right, uplo, transa, diag, mb, nb, 1.0, a, lda, b, ldb);
      return;
    }
    // Indexed by the integer value of the sweep case, so the order UN, LN, UT, LT must follow that
    // enumeration, and the second table must keep the same order. A swapped pair would still
    // compile, since the entries share one type.
    static constexpr trxm_left_kernel_fn* even[4] = {
        qel_blas_def_dtrsm_kernel_lun_1, qel_blas_def_dtrsm_kernel_lln_1, qel_blas_def_dtrsm_kernel_lut_1,
        qel_blas_def_dtrsm_kernel_llt_1};
    static constexpr trxm_left_kernel_fn* any[4] = {
        qel_blas_def_dtrsm_kernel_lun_2, qel_blas_def_dtrsm_kernel_lln_2, qel_blas_def_dtrsm_kernel_lut_2,
        qel_blas_def_dtrsm_kernel_llt_2};
    // With c equal to 1, an 8 x 6 block goes to lln_1 and an 8 x 5 block to lln_2: one odd size is
    // enough to rule out the even-only kernel.
    const auto c = static_cast<int>(sc);
    (mb % 2 == 0 && nb % 2 == 0 ? even[c] : any[c])(diag, mb, nb, 1.0, a, lda, b, ldb);
  }
};

}  // namespace

void qel_blas_def_dtrsm_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double, const double* a,
                            Int lda, double* b, Int ldb) {
  trsm::solve_level(DefSolve{}, 1, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_def_dtrsm_inner(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                              const double* a, Int lda, double* b, Int ldb) {
  trsm::solve_level(DefSolve{}, 2, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_dtrsm_def(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                        const double* a, Int lda, double* b, Int ldb) {
  // The callback captures by reference and gets no alpha, so any scaling of b belongs to
  // solve_entry and not to the sweep.
  trsm::solve_entry<Sse2>(m, n, alpha, b, ldb, [&] {
    trsm::solve_level(DefSolve{}, 0, side, uplo, transa, diag, m, n, a, lda, b, ldb);
  });
}

}  // namespace qel
