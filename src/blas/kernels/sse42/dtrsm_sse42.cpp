// The single-thread triangular solve of CPU type 3: the driver with its two-level plan, the plan
// recursions, the leaves, the triangle packing, the block kernels and the small solver.
#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/trsm/block23.h"
#include "blas/kernels/common/trsm/pack23.h"
#include "blas/kernels/common/trsm/plan23.h"
#include "blas/kernels/common/trsm/small23.h"
#include "blas/kernels/common/trsm/solve23.h"
#include "blas/kernels/common/trxm/real_plans.h"
#include "blas/kernels/def/dtrxm_def.h"
#include "core/lanes.h"

namespace qel {
namespace {

// Solves a triangular system with many right-hand sides, overwriting B with the solution. This
// struct is the list of type 3 routines given to the shared solve templates; the wrappers below
// instantiate those templates with it, and it names the same wrappers, so the recursion, leaves
// and kernels are tied together here. The driver deals with empty sizes and a zero alpha, takes
// the work block, scales B, builds the plan and enters the recursion for its side. From there on B
// is taken as already scaled.
struct Sse42Solve {
  using T = double;
  using Plan = trxm_plan_level;
  using Rec = trxm_rec_fn;
  static constexpr auto& rec_left = qel_blas_sse42_dtrsm_rec_left;
  static constexpr auto& rec_right = qel_blas_sse42_dtrsm_rec_right;
  static constexpr auto& leaf_left = qel_blas_sse42_dtrsm_leaf_left;
  static constexpr auto& leaf_right = qel_blas_sse42_dtrsm_leaf_right;
  static constexpr auto& pack = qel_blas_sse42_dtrsm_pack_diag;
  static constexpr auto& small = qel_blas_sse42_dtrsm_kernel_small;
  static constexpr auto& small_gemm = qel_blas_sse42_dgemm_small;
  // The kernel's direction follows the triangle: a right solve with an upper triangle finds the
  // first column first, and one with a lower triangle the last column first.
  static constexpr auto& right_upper = qel_blas_sse42_dtrsm_kernel_right_fwd;
  static constexpr auto& right_lower = qel_blas_sse42_dtrsm_kernel_right_lower;
  // On the left the directions are reversed: an upper triangle is solved from the last row up, a
  // lower one from the first row down.
  static constexpr auto& left_upper = qel_blas_sse42_dtrsm_kernel_left_upper;
  static constexpr auto& left_lower = qel_blas_sse42_dtrsm_kernel_left_lower;
  // Both sides update with the tile multiply, whose kernel packs B itself. They are separate
  // functions, so one side can be given another multiply without touching the other.
  static dgemm_fn* right_update() { return &qel_blas_dgemm_tile_sse42; }
  static dgemm_fn* left_update() { return &qel_blas_dgemm_tile_sse42; }
};

}  // namespace

void qel_blas_sse42_dtrsm_rec_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                    double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                    Int last, const trxm_plan_level* plan) {
  // The template finds the type 3 routines through `Sse42Solve`, which in turn names this function
  // as its right recursion, so the signature has to stay that of `trxm_rec_fn`.
  trsm::rec_right<Sse42Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last, plan);
}
void qel_blas_sse42_dtrsm_rec_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                   double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                   Int last, const trxm_plan_level* plan) {
  trsm::rec_left<Sse42Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last, plan);
}
void qel_blas_sse42_dtrsm_leaf_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                     double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                     Int last, const trxm_plan_level* plan) {
  trsm::leaf_right<Sse42Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last, plan);
}
void qel_blas_sse42_dtrsm_leaf_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                    double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                    Int last, const trxm_plan_level* plan) {
  trsm::leaf_left<Sse42Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last, plan);
}

void qel_blas_sse42_dtrsm_pack_diag(Side side, Uplo uplo, Op transa, Diag diag, Int n, const double* a,
                                    Int lda, double* packed) {
  trsm::pack_diag(side, uplo, transa, diag, n, a, lda, packed);
}

void qel_blas_sse42_dtrsm_kernel_small(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                       const double* a, Int lda, double* b, Int ldb) {
  // The alpha argument is unnamed and dropped: B must already be scaled, which the driver does
  // before the recursion starts.
  trsm::small_solve<Sse3>(side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_sse42_dtrsm_kernel_right_fwd(Int m, Int n, const double* tri, double* stage, Int stride,
                                           double* b, Int ldb, Diag diag) {
  // Known columns are eliminated from later ones, so this order is valid only for a triangle that
  // is upper in the packed sense.
  trsm::right_forward(m, n, tri, stage, stride, b, ldb, diag);
}
void qel_blas_sse42_dtrsm_kernel_right_lower(Int m, Int n, const double* tri, double* stage, Int stride,
                                             double* b, Int ldb, Diag diag) {
  trsm::right_backward(m, n, tri, stage, stride, b, ldb, diag);
}
void qel_blas_sse42_dtrsm_kernel_left_upper(Int m, Int n, const double* tri, double* stage, Int stride,
                                            double* b, Int ldb, Diag diag) {
  // Runs from the last unknown back to the first, since in an upper system the last row holds a
  // single unknown.
  trsm::left_backward(m, n, tri, stage, stride, b, ldb, diag);
}
void qel_blas_sse42_dtrsm_kernel_left_lower(Int m, Int n, const double* tri, double* stage, Int stride,
                                            double* b, Int ldb, Diag diag) {
  trsm::left_forward(m, n, tri, stage, stride, b, ldb, diag);
}

void qel_blas_dtrsm_sse42(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                          const double* a, Int lda, double* b, Int ldb) {
  if (n < 1 || m < 1) return;
  // With a zero right-hand side the solution is zero, so B goes to the scaling routine and A is
  // not read, not even its diagonal.
  if (alpha == 0.0) {
    qel_blas_dgemm_scalec_sse42(m, n, alpha, b, ldb);
    return;
  }
  const bool notrans = transa == Op::NoTrans, trans_t = transa == Op::Trans, left = side == Side::Left;
  const bool upper = uplo == Uplo::Upper;
  void* raw = nullptr;
  double *a_area = nullptr, *b_area = nullptr, *small_area = nullptr;
  // One block backs all three areas; only `raw` is checked and later freed.
  qel_blas_sse42_dgemm_getbufs(512, 1000, 256, raw, a_area, b_area, small_area);
  if (raw == nullptr) {
    // Without the work block the CPU type 0 driver, which needs none, solves the unchanged B.
    qel_blas_dtrsm_def(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  // B is scaled only after the fallback has been ruled out, because that driver receives alpha and
  // would apply it a second time.
  if (alpha != 1.0) qel_blas_dgemm_scalec_sse42(m, n, alpha, b, ldb);
  // The index of the last plan entry, not a count: the two levels are 0 and 1, and `start` tells
  // the recursion which one to begin with.
  const Int last = 1;
  trxm_plan_level plan[2];
  const Int start = trxm::dtrsm_plan_sse42(side, notrans, m, n, a_area, b_area, plan);
  if (left) {
    // alpha is passed as 1.0 because B already carries it; passing the caller's value here would
    // scale the solution twice.
    qel_blas_sse42_dtrsm_rec_left(upper, notrans, trans_t, diag, m, n, 1.0, a, lda, b, ldb, start, last,
                                  plan);
  } else {
    qel_blas_sse42_dtrsm_rec_right(upper, notrans, trans_t, diag, m, n, 1.0, a, lda, b, ldb, start, last,
                                   plan);
  }
  // The plan was given areas inside this block, so it must stay allocated until the recursion is
  // done.
  qel_blas_sse42_dgemm_freebufs(raw);
}

}  // namespace qel
