// The single-thread complex triangular solve of CPU type 3: the driver with its three-level plan,
// the plan recursions (those of the real solve, over zcomplex), the two leaves and the twelve
// narrow kernels.
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/trsm/plan23.h"
#include "blas/kernels/common/ztrsm/kernels23.h"
#include "blas/kernels/common/ztrsm/solve23.h"

namespace qel {
namespace {

using ztrsm::Case;

// Solves op(A) * X = alpha * B or X * op(A) = alpha * B in place for a triangular A. The driver
// scales B once, builds a three-level plan and enters a recursion with alpha equal to one. The
// recursions are the shared templates of the real solve, and this struct gives them the complex
// types, the functions for the next level, the leaves and the multiply used for updates. Each leaf
// picks one of six kernels through an index built from the triangle and op flags, so its table
// must keep the order that pick expects.
struct Sse42Solve {
  using T = zcomplex;
  using Plan = trxm_plan_level;
  using Rec = ztrxm_rec_fn;
  static constexpr auto& rec_left = qel_blas_sse42_ztrsm_rec_left;
  static constexpr auto& rec_right = qel_blas_sse42_ztrsm_rec_right;
  static constexpr auto& leaf_left = qel_blas_sse42_ztrsm_leaf_left;
  static constexpr auto& leaf_right = qel_blas_sse42_ztrsm_leaf_right;
  // Both sides update with the same single-thread multiply, so a solve started here adds no
  // threads of its own through these updates.
  static zgemm_fn* right_update() { return &qel_blas_zgemm_sse42; }
  static zgemm_fn* left_update() { return &qel_blas_zgemm_sse42; }
};

/// The kernel of the case the flags give: upper first, then op(A) = A, then T rather than C.
ztrxm_kernel_fn* pick(bool upper, bool notrans, bool trans_t, ztrxm_kernel_fn* const (&k)[6]) {
  // Upper cases take slots 0 to 2 and lower ones 3 to 5, in the order N, T, C: lower with the
  // conjugate transpose gives 3 + 2 = 5. When notrans is set, trans_t is not looked at.
  return k[(upper ? 0 : 3) + (notrans ? 0 : trans_t ? 1 : 2)];
}

}  // namespace

// The right-side kernels take alpha and pass it on. Their template width of 8 equals the last
// column block in the driver's plan, so the two should change together.
void qel_blas_sse42_ztrsm_kernel_run(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<Case<true, Op::NoTrans>, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_rut(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<Case<true, Op::Trans>, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_ruc(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  // Same triangle as the T case, but with the entries of A conjugated.
  ztrsm::right_kernel<Case<true, Op::ConjTrans>, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_rln(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<Case<false, Op::NoTrans>, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_rlt(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<Case<false, Op::Trans>, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_rlc(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<Case<false, Op::ConjTrans>, 8>(d, m, n, al, a, lda, b, ldb);
}

// The left-side kernels leave alpha unnamed and do not apply it; the parameter is there to fit the
// pointer type shared with the right side. B must be scaled before they run.
void qel_blas_sse42_ztrsm_kernel_lun(Diag d, Int m, Int n, zcomplex, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrsm::left_kernel<Case<true, Op::NoTrans>>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_lut(Diag d, Int m, Int n, zcomplex, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrsm::left_kernel<Case<true, Op::Trans>>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_luc(Diag d, Int m, Int n, zcomplex, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrsm::left_kernel<Case<true, Op::ConjTrans>>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_lln(Diag d, Int m, Int n, zcomplex, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrsm::left_kernel<Case<false, Op::NoTrans>>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_llt(Diag d, Int m, Int n, zcomplex, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrsm::left_kernel<Case<false, Op::Trans>>(d, m, n, a, lda, b, ldb);
}
void qel_blas_sse42_ztrsm_kernel_llc(Diag d, Int m, Int n, zcomplex, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrsm::left_kernel<Case<false, Op::ConjTrans>>(d, m, n, a, lda, b, ldb);
}

void qel_blas_sse42_ztrsm_leaf_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                     zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int,
                                     Int, const trxm_plan_level*) {
  // The order is fixed by pick: N, T, C for upper, then for lower. The six share one type, so the
  // compiler would not notice a wrong order.
  static constexpr ztrxm_kernel_fn* kernels[6] = {
      qel_blas_sse42_ztrsm_kernel_run, qel_blas_sse42_ztrsm_kernel_rut, qel_blas_sse42_ztrsm_kernel_ruc,
      qel_blas_sse42_ztrsm_kernel_rln, qel_blas_sse42_ztrsm_kernel_rlt, qel_blas_sse42_ztrsm_kernel_rlc};
  pick(upper, notrans, trans_t, kernels)(diag, m, n, alpha, a, lda, b, ldb);
}

// Shares the recursion's signature, but drops alpha, the levels and the plan.
void qel_blas_sse42_ztrsm_leaf_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, zcomplex,
                                    const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int, Int,
                                    const trxm_plan_level*) {
  static constexpr ztrxm_kernel_fn* kernels[6] = {
      qel_blas_sse42_ztrsm_kernel_lun, qel_blas_sse42_ztrsm_kernel_lut, qel_blas_sse42_ztrsm_kernel_luc,
      qel_blas_sse42_ztrsm_kernel_lln, qel_blas_sse42_ztrsm_kernel_llt, qel_blas_sse42_ztrsm_kernel_llc};
  pick(upper, notrans, trans_t, kernels)(diag, m, n, zcomplex{1.0, 0.0}, a, lda, b, ldb);
}

// A named function rather than a direct template call, because Sse42Solve refers to it and the
// recursion can then come back here for deeper levels.
void qel_blas_sse42_ztrsm_rec_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                    zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                    Int level, Int last, const trxm_plan_level* plan) {
  trsm::rec_right<Sse42Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last, plan);
}
void qel_blas_sse42_ztrsm_rec_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n,
                                   zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                                   Int level, Int last, const trxm_plan_level* plan) {
  trsm::rec_left<Sse42Solve>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last, plan);
}

void qel_blas_ztrsm_sse42(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                          const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n < 1 || m < 1) return;
  // Exact tests: a NaN part makes alpha neither zero nor one.
  if (is_zero(alpha)) {
    // With a zero right-hand side the solution is zero, so A is not read and a singular A does no
    // harm.
    qel_blas_zgemm_scalec_sse42(m, n, alpha, b, ldb);
    return;
  }
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans, trans_t = transa == Op::Trans;
  // Scaling up front is valid because the solve is linear: for A = 4, B = 6 and alpha = 2, B
  // becomes 12 and X is 3. From here on the recursions are given one, so alpha is not applied
  // twice.
  if (!is_one(alpha)) qel_blas_zgemm_scalec_sse42(m, n, alpha, b, ldb);
  constexpr zcomplex one{1.0, 0.0};
  constexpr Int last = 2;
  trxm_plan_level plan[3];
  Int start = 0;
  if (side == Side::Left) {
    const Int order = notrans ? 0 : 1, rows[3] = {256, 64, 16};
    // The order flag follows the op: 0 for N and 1 for T/C, the reverse of the right side below.
    for (int k = 0; k < 3; ++k) plan[k] = {.row_block = rows[k], .col_block = 1000, .order = order};
    while (start < 3 && m < rows[start]) ++start;
    // Below 16 rows no level fits and start runs to 3, one past the plan. Level 0 then takes the
    // whole problem as one block. By contrast m = 100 starts at level 1, as 256 is too large and
    // 64 fits.
    if (start == 3) start = 0;
    qel_blas_sse42_ztrsm_rec_left(upper, notrans, trans_t, diag, m, n, one, a, lda, b, ldb, start, last,
                                  plan);
  } else {
    // The first level doubles its width from n = 2000 on; n = 1999 still uses 128.
    const Int order = notrans ? 1 : 0, cols[3] = {n >= 2000 ? 256 : 128, 32, 8};
    // The -1 is the plan's mark for no cut by rows, so the right side is divided by columns.
    for (int k = 0; k < 3; ++k) plan[k] = {.row_block = -1, .col_block = cols[k], .order = order};
    while (start < 3 && n <= cols[start]) ++start;
    // Reached for n <= 8, where every level was skipped. The test is <= here and < on the left: n
    // = 32 passes over the level of 32 and starts at 8, while m = 64 on the left starts at the
    // level of 64.
    if (start == 3) start = 0;
    qel_blas_sse42_ztrsm_rec_right(upper, notrans, trans_t, diag, m, n, one, a, lda, b, ldb, start, last,
                                   plan);
  }
}

}  // namespace qel
