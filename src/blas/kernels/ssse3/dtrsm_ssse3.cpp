// The single-thread triangular solve of CPU type 2: the driver, the plan driver with its two plan
// recursions and leaves, the triangle packing, the block kernels and the small solver. The
// left-side case drivers that run without SSE4.1 are in dtrsm_ssse3_cases.cpp.
#include "blas/kernels/ssse3/dtrsm_ssse3.h"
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
#include "service/cpu.h"
#include "service/memory.h"

namespace qel {
namespace {

/// Bytes of the plan driver's two work areas: the packed triangle of order 32, and the staging
/// area of the widest right-side row block (1000 rows staged 1024 doubles a group apart).
constexpr std::uint64_t kTriangleBytes = 8448, kStagingBytes = 8'000'000;

}  // namespace

// Fixes the shared right-side recursion to Ssse3Solve. That struct's rec_right and leaf_right
// refer back to this function and to the right leaf below, so the signatures here and the
// references in the struct must change together.
void qel_blas_ssse3_dtrsm_rec_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                    double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                    Int last, const trxm_plan_level* plan) {
  trsm::rec_right<trsm::Ssse3Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last,
                                    plan);
}
void qel_blas_ssse3_dtrsm_rec_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                   double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                   Int last, const trxm_plan_level* plan) {
  trsm::rec_left<trsm::Ssse3Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last,
                                   plan);
}
void qel_blas_ssse3_dtrsm_leaf_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                     double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                     Int last, const trxm_plan_level* plan) {
  trsm::leaf_right<trsm::Ssse3Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last,
                                     plan);
}
void qel_blas_ssse3_dtrsm_leaf_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                    double alpha, const double* a, Int lda, double* b, Int ldb, Int level,
                                    Int last, const trxm_plan_level* plan) {
  trsm::leaf_left<trsm::Ssse3Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last,
                                    plan);
}

// The packed triangle holds reciprocals of the diagonal, so a tiny pivot can become infinite here.
// The forward sweep in the case drivers tests for that before packing and uses the small solver
// instead.
void qel_blas_ssse3_dtrsm_pack_diag(Side side, Uplo uplo, Op transa, Diag diag, Int n, const double* a,
                                    Int lda, double* packed) {
  trsm::pack_diag(side, uplo, transa, diag, n, a, lda, packed);
}

// The unnamed parameter is alpha and has no effect: B must already be scaled, and callers pass
// 1.0. This solver works on A directly and divides by the diagonal, so it needs no packed
// triangle.
void qel_blas_ssse3_dtrsm_kernel_small(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double,
                                       const double* a, Int lda, double* b, Int ldb) {
  trsm::small_solve<Sse3>(side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

// The block kernels take neither uplo nor transa. The caller has to pick the one whose direction
// fits the triangle as pack_diag laid it out; the wrong choice would use unknowns before they are
// solved.
void qel_blas_ssse3_dtrsm_kernel_right_upper(Int m, Int n, const double* tri, double* stage, Int stride,
                                             double* b, Int ldb, Diag diag) {
  trsm::right_forward_type2(m, n, tri, stage, stride, b, ldb, diag);
}
void qel_blas_ssse3_dtrsm_kernel_right_lower(Int m, Int n, const double* tri, double* stage, Int stride,
                                             double* b, Int ldb, Diag diag) {
  trsm::right_backward_type2(m, n, tri, stage, stride, b, ldb, diag);
}
void qel_blas_ssse3_dtrsm_kernel_left_bwd(Int m, Int n, const double* tri, double* stage, Int stride,
                                          double* b, Int ldb, Diag diag) {
  trsm::left_backward(m, n, tri, stage, stride, b, ldb, diag);
}
// Besides solving B in place, this leaves the solved rows in stage for the multiply that follows.
// With a stride of 512 and four doubles a row, one group of four columns has room for 128 rows,
// and the sub-block starting at row 32 begins at stage + 128.
void qel_blas_ssse3_dtrsm_kernel_left_fwd(Int m, Int n, const double* tri, double* stage, Int stride,
                                          double* b, Int ldb, Diag diag) {
  trsm::left_forward(m, n, tri, stage, stride, b, ldb, diag);
}

// A left-side call needs SSE4.1, because Ssse3Solve::left_update returns the SSE4.1 multiply
// without asking the processor. The driver below keeps to this by sending left-side work elsewhere
// when SSE4.1 is absent.
void qel_blas_ssse3_dtrsm_plan(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                               const double* a, Int lda, double* b, Int ldb) {
  if (m < 1 || n < 1) return;
  // The solution is proportional to alpha, so at zero the scaling call alone gives the result. A
  // is not read and no work area is requested.
  if (alpha == 0.0) {
    qel_blas_dgemm_scalec_ssse3(m, n, alpha, b, ldb);
    return;
  }
  // A transa that is neither NoTrans nor Trans leaves both flags false, which keeps it distinct
  // from the other two in the recursion.
  const bool notrans = transa == Op::NoTrans, trans_t = transa == Op::Trans, upper = uplo == Uplo::Upper;
  const WorkBlock tri_block(kTriangleBytes), stage_block(kStagingBytes);
  double* const tri = tri_block.as<double>();
  double* const stage = stage_block.as<double>();
  if (tri == nullptr || stage == nullptr) {
    // Without its areas the CPU type 0 driver, which needs none, solves the unchanged B.
    qel_blas_dtrsm_def(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  // Scaling waits until both areas are known to exist, because the fallback above applies alpha
  // itself. Scaling earlier with alpha 2 would make that path return four times the unscaled
  // solution instead of twice. From here on the recursion gets 1.0.
  if (alpha != 1.0) qel_blas_dgemm_scalec_ssse3(m, n, alpha, b, ldb);
  // This is the index of the final entry of the two-entry plan; the recursion enters at start. The
  // plan is given tri and stage, so the work blocks must outlive the recursive call.
  const Int last = 1;
  trxm_plan_level plan[2];
  const Int start = trxm::dtrsm_plan_ssse3(side, notrans, qel_serv_has_sse41() != 0, m, n, tri, stage, plan);
  if (side == Side::Right) {
    qel_blas_ssse3_dtrsm_rec_right(upper, notrans, trans_t, diag, m, n, 1.0, a, lda, b, ldb, start, last,
                                   plan);
  } else {
    qel_blas_ssse3_dtrsm_rec_left(upper, notrans, trans_t, diag, m, n, 1.0, a, lda, b, ldb, start, last,
                                  plan);
  }
}

void qel_blas_dtrsm_ssse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                          const double* a, Int lda, double* b, Int ldb) {
  if (n < 1 || m < 1) return;
  if (alpha == 0.0) {
    qel_blas_dgemm_scalec_ssse3(m, n, alpha, b, ldb);
    return;
  }
  // The right side can take the plan driver on any processor of this type, since right_update
  // picks its multiply by asking for SSE4.1. Only left-side solves without SSE4.1 continue below.
  if (qel_serv_has_sse41() != 0 || side == Side::Right) {
    qel_blas_ssse3_dtrsm_plan(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  void* raw = nullptr;
  double *a_area = nullptr, *b_area = nullptr, *small_area = nullptr;
  // The case drivers use a_area for the packed triangle and b_area for staging. The forward sweep
  // stages up to 1000 columns, which is 250 groups 512 doubles apart, or 128000 doubles.
  qel_blas_ssse3_dgemm_getbufs(512, 1000, 128, raw, a_area, b_area, small_area);
  if (raw == nullptr) {
    // Without the work block the CPU type 0 driver, which needs none, solves the unchanged B.
    qel_blas_dtrsm_def(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  if (alpha != 1.0) qel_blas_dgemm_scalec_ssse3(m, n, alpha, b, ldb);
  const bool notrans = transa == Op::NoTrans, upper = uplo == Uplo::Upper;
  // The case drivers have no alpha parameter, so B must be scaled by now. Any transa other than
  // NoTrans takes a transposed driver, which is right for real data because conjugation changes
  // nothing.
  trsm::case_driver_fn* drv = notrans ? (upper ? &qel_blas_ssse3_dtrsm_lun : &qel_blas_ssse3_dtrsm_lln)
                                      : (upper ? &qel_blas_ssse3_dtrsm_lut : &qel_blas_ssse3_dtrsm_llt);
  drv(diag, m, n, a, lda, b, ldb, a_area, b_area);
  // Both areas belong to raw, which is released by hand, so an early return added after the
  // allocation check must free it too.
  qel_blas_ssse3_dgemm_freebufs(raw);
}

}  // namespace qel
