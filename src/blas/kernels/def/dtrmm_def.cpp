// The single-thread triangular multiply of CPU type 0: three levels of one blocked sweep over the
// multiply of CPU type 0, the left kernels in 2 x 2 tiles and the column-wise right kernel.
#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/trmm/left.h"
#include "blas/kernels/common/trmm/right.h"
#include "blas/kernels/common/trmm/sweep.h"
#include "blas/kernels/def/dtrxm_def.h"
#include "core/lanes.h"

namespace qel {

// Instantiates the shared triangular multiply for the `Sse2` lanes and for `qel_blas_dgemm_def`.
// The three functions at the end enter the blocked sweep at its entry or at level 1 or 2, and all
// pass it the `Multiply` policy. Its `leaf` sends a triangular block to the right kernel or to one
// of eight left kernels, picked by triangle and transpose case and by whether both block sizes are
// even. B is both input and result throughout.
void qel_blas_def_dtrmm_kernel_lun_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::UN, true>(d, m, n, al, a, lda, b, ldb);
}
// The `_2` kernels differ from their `_1` partners only in the last template argument, false here.
// They are the ones `leaf` picks when a block has an odd size, so they have to cope with any m and
// n.
void qel_blas_def_dtrmm_kernel_lun_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::UN, false>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrmm_kernel_lln_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::LN, true>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrmm_kernel_lln_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::LN, false>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrmm_kernel_lut_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::UT, true>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrmm_kernel_lut_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::UT, false>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrmm_kernel_llt_1(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::LT, true>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_def_dtrmm_kernel_llt_2(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm::left_kernel<Sse2, trmm::LeftCase::LT, false>(d, m, n, al, a, lda, b, ldb);
}

// The side goes unnamed because this kernel serves the right side alone; the parameter only keeps
// the argument list in step with the other triangular routines.
void qel_blas_def_dtrmm_kernel_right(Side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                     const double* a, Int lda, double* b, Int ldb) {
  trmm::right_kernel<Sse2>(uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

namespace {

// The sweep templates reach this policy at compile time, so `gemm` and `leaf` are direct calls
// that must keep these names and signatures.
struct Multiply : trmm::RealLevels {
  static constexpr auto& gemm = qel_blas_dgemm_def;
  static void leaf(Side side, Uplo uplo, Op transa, Diag diag, Int mb, Int nb, double alpha, const double* a,
                   Int lda, double* b, Int ldb) {
    // The right side has to leave here: the tables below hold left kernels only, four each, and a
    // right-side case has no entry in them.
    if (side == Side::Right) {
      qel_blas_def_dtrmm_kernel_right(Side::Right, uplo, transa, diag, mb, nb, alpha, a, lda, b, ldb);
      return;
    }
    const trmm::LeftCase lc = static_cast<trmm::LeftCase>(trmm::multiply_case(side, uplo, transa));
    // Indexed by the value of `LeftCase`, so both tables must list UN, LN, UT, LT in the order of
    // that enum; a swapped entry would still compile but multiply by the wrong triangle.
    static constexpr trxm_left_kernel_fn* even[4] = {
        qel_blas_def_dtrmm_kernel_lun_1, qel_blas_def_dtrmm_kernel_lln_1, qel_blas_def_dtrmm_kernel_lut_1,
        qel_blas_def_dtrmm_kernel_llt_1};
    static constexpr trxm_left_kernel_fn* any[4] = {
        qel_blas_def_dtrmm_kernel_lun_2, qel_blas_def_dtrmm_kernel_lln_2, qel_blas_def_dtrmm_kernel_lut_2,
        qel_blas_def_dtrmm_kernel_llt_2};
    // One odd size is enough to leave the even kernels: a 6 x 4 block runs from `even`, while 6 x
    // 5 and 5 x 4 both run from `any`.
    const auto c = static_cast<int>(lc);
    (mb % 2 == 0 && nb % 2 == 0 ? even[c] : any[c])(diag, mb, nb, alpha, a, lda, b, ldb);
  }
};

}  // namespace

// The literal 1 is the sweep level and is all that separates this function from
// `qel_blas_def_dtrmm_diag`, which passes 2.
void qel_blas_def_dtrmm_blk(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                            const double* a, Int lda, double* b, Int ldb) {
  trmm::multiply_level<Multiply>(1, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

void qel_blas_def_dtrmm_diag(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                             const double* a, Int lda, double* b, Int ldb) {
  trmm::multiply_level<Multiply>(2, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

void qel_blas_dtrmm_def(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                        const double* a, Int lda, double* b, Int ldb) {
  trmm::multiply_entry<Multiply>(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel
