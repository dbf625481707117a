// The single-thread complex triangular solve of CPU type 2: the driver, the six left case drivers
// and their kernels, the six right diagonal steps and the six right narrow kernels.
#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrsm/kernels23.h"
#include "blas/kernels/common/ztrsm/solve23.h"
#include "blas/kernels/common/ztrsm/steps23.h"

namespace qel {

using ztrsm::Case;
using UN = Case<true, Op::NoTrans>;
using UT = Case<true, Op::Trans>;
using UC = Case<true, Op::ConjTrans>;
using LN = Case<false, Op::NoTrans>;
using LT = Case<false, Op::Trans>;
using LC = Case<false, Op::ConjTrans>;

// The narrow kernels. Those of the conjugate transposes write out widths 1 to 4; the others are
// the routines of CPU type 3.
void qel_blas_ssse3_ztrsm_kernel_run(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  // The right kernels take alpha themselves, unlike the left kernels further down, so a caller
  // hands them B unscaled.
  ztrsm::right_kernel<UN, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_rut(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<UT, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_ruc(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  // Although the template argument is 4 here, this kernel must also accept n from 5 to 8, because
  // the driver's direct path tests n <= 8 for the six cases alike.
  ztrsm::right_kernel<UC, 4>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_rln(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<LN, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_rlt(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<LT, 8>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_rlc(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrsm::right_kernel<LC, 4>(d, m, n, al, a, lda, b, ldb);
}

// The left kernels have no alpha parameter: B must already carry the factor when they run, which
// the driver sees to before it enters a left case.
void qel_blas_ssse3_ztrsm_kernel_lun(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_kernel<UN>(d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_lut(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_kernel<UT>(d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_luc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_kernel<UC>(d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_lln(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_kernel<LN>(d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_llt(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_kernel<LT>(d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_kernel_llc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::left_kernel<LC>(d, m, n, a, lda, b, ldb);
}

// The kernel travels as a function pointer beside the case type. The six left kernels share one
// signature, so the compiler cannot notice a mismatch: the case type and the kernel name must be
// kept in step by hand, here UN with lun.
void qel_blas_ssse3_ztrsm_lun(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::case_driver<UN>(qel_blas_ssse3_ztrsm_kernel_lun, d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_lut(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::case_driver<UT>(qel_blas_ssse3_ztrsm_kernel_lut, d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_luc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::case_driver<UC>(qel_blas_ssse3_ztrsm_kernel_luc, d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_lln(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::case_driver<LN>(qel_blas_ssse3_ztrsm_kernel_lln, d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_llt(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::case_driver<LT>(qel_blas_ssse3_ztrsm_kernel_llt, d, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrsm_llc(Diag d, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  ztrsm::case_driver<LC>(qel_blas_ssse3_ztrsm_kernel_llc, d, m, n, a, lda, b, ldb);
}

// A right step pairs its case type with the matching narrow kernel and passes alpha through
// unapplied. The scratch area abuf belongs to the caller; it is neither obtained nor released
// here.
void qel_blas_ssse3_ztrsm_step_run(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, zcomplex* abuf) {
  ztrsm::right_step<UN>(qel_blas_ssse3_ztrsm_kernel_run, d, m, n, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_ztrsm_step_rut(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, zcomplex* abuf) {
  ztrsm::right_step<UT>(qel_blas_ssse3_ztrsm_kernel_rut, d, m, n, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_ztrsm_step_ruc(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, zcomplex* abuf) {
  ztrsm::right_step<UC>(qel_blas_ssse3_ztrsm_kernel_ruc, d, m, n, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_ztrsm_step_rln(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, zcomplex* abuf) {
  ztrsm::right_step<LN>(qel_blas_ssse3_ztrsm_kernel_rln, d, m, n, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_ztrsm_step_rlt(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, zcomplex* abuf) {
  ztrsm::right_step<LT>(qel_blas_ssse3_ztrsm_kernel_rlt, d, m, n, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_ztrsm_step_rlc(Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, zcomplex* b,
                                   Int ldb, zcomplex* abuf) {
  ztrsm::right_step<LC>(qel_blas_ssse3_ztrsm_kernel_rlc, d, m, n, al, a, lda, b, ldb, abuf);
}

namespace {

/// The routines of one case, by (uplo, transa).
struct CaseRoutines {
  // Solves a whole left-side problem. It has no alpha parameter, so B is scaled before the call.
  ztrxm_case_fn* left;
  // Solves a right-side problem directly, without a packing area; the driver uses it for n up to
  // 8.
  ztrxm_kernel_fn* kernel;
  // Not called by the driver itself but handed to panels as its first argument.
  ztrxm_step_fn* step;
  // Runs a right-side problem with n above 8, given the step of the same row and a packing area as
  // the last argument.
  void (*panels)(ztrxm_step_fn*, Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int, zcomplex*);
};

// Picks the row of one case. The row order of the table and the index formula below depend on each
// other: the upper cases come first, and within each half the order is NoTrans, Trans, ConjTrans.
const CaseRoutines& routines(Uplo uplo, Op transa) {
  // Static storage keeps the returned reference valid after the call, and constexpr means that no
  // initialisation happens at run time.
  static constexpr CaseRoutines table[6] = {
      {qel_blas_ssse3_ztrsm_lun, qel_blas_ssse3_ztrsm_kernel_run, qel_blas_ssse3_ztrsm_step_run,
       ztrsm::right_panels<UN, ztrxm_step_fn>},
      {qel_blas_ssse3_ztrsm_lut, qel_blas_ssse3_ztrsm_kernel_rut, qel_blas_ssse3_ztrsm_step_rut,
       ztrsm::right_panels<UT, ztrxm_step_fn>},
      {qel_blas_ssse3_ztrsm_luc, qel_blas_ssse3_ztrsm_kernel_ruc, qel_blas_ssse3_ztrsm_step_ruc,
       ztrsm::right_panels<UC, ztrxm_step_fn>},
      {qel_blas_ssse3_ztrsm_lln, qel_blas_ssse3_ztrsm_kernel_rln, qel_blas_ssse3_ztrsm_step_rln,
       ztrsm::right_panels<LN, ztrxm_step_fn>},
      {qel_blas_ssse3_ztrsm_llt, qel_blas_ssse3_ztrsm_kernel_rlt, qel_blas_ssse3_ztrsm_step_rlt,
       ztrsm::right_panels<LT, ztrxm_step_fn>},
      {qel_blas_ssse3_ztrsm_llc, qel_blas_ssse3_ztrsm_kernel_rlc, qel_blas_ssse3_ztrsm_step_rlc,
       ztrsm::right_panels<LC, ztrxm_step_fn>},
  };
  // Lower with ConjTrans gives 3 + 2 = 5, the llc row; Upper with Trans gives 0 + 1 = 1, the lut
  // row.
  return table[(uplo == Uplo::Upper ? 0 : 3) + (transa == Op::NoTrans ? 0 : transa == Op::Trans ? 1 : 2)];
}

}  // namespace

// Solves op(A) X = alpha B or X op(A) = alpha B and leaves X in B. Trivial inputs return first,
// then left solves go to their case driver, narrow right solves to a kernel, and wide right solves
// to the panel loop with a packing buffer. Arguments are expected to be checked already; only
// empty sizes are handled here.
void qel_blas_ztrsm_ssse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, zcomplex alpha,
                          const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  // An empty B returns before either array is touched.
  if (n < 1 || m < 1) return;
  // Exact tests: a NaN part makes alpha neither zero nor one.
  if (is_zero(alpha)) {
    // With alpha zero the solution is zero whatever A holds, so A is not read and no division by
    // its diagonal takes place.
    qel_blas_zgemm_scalec_ssse3(m, n, alpha, b, ldb);
    return;
  }
  const CaseRoutines& r = routines(uplo, transa);
  if (side == Side::Left) {
    // This is the only place where alpha enters a left solve. An alpha of (1, -0.0) also counts as
    // one and skips the scaling.
    if (!is_one(alpha)) qel_blas_zgemm_scalec_ssse3(m, n, alpha, b, ldb);
    r.left(diag, m, n, a, lda, b, ldb);
    return;
  }
  // On the right side A has order n, so this path sees a triangle of at most 8 by 8, while m may
  // be of any size. It returns before a buffer is requested.
  if (n <= 8) {
    r.kernel(diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  // raw is the handle that is tested for failure and later freed. Of the other three pointers only
  // apanel is used afterwards; unused and work just fill the parameter list.
  void* raw = nullptr;
  zcomplex *apanel = nullptr, *unused = nullptr, *work = nullptr;
  qel_blas_ssse3_zgemm_getbufs(192, 0, 128, raw, apanel, unused, work);
  // Alpha has not been applied to B on this path, so the fallback receives it whole. Scaling B
  // before this test would make alpha count twice.
  if (raw == nullptr) {
    // Without the packing area the CPU type 1 driver, which needs none, solves the unchanged B.
    qel_blas_ztrsm_sse3(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  // The step must come from the same row as panels, which taking both from r guarantees.
  r.panels(r.step, diag, m, n, alpha, a, lda, b, ldb, apanel);
  // The buffer is released only after the panel loop has finished, since apanel was obtained
  // together with raw.
  qel_blas_ssse3_zgemm_freebufs(raw);
}

}  // namespace qel
