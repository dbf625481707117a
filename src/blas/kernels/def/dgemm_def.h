// The CPU type 0 real multiply: its single-thread driver's helpers and the family 10h path.
//
// `qel_blas_dgemm_def` (declared with the dispatched families) blocks the product, packs alpha*op(A)
// in row pairs and op(B) in 12-column groups and runs the 2 x 12 kernels below; the odd last row and
// the products too small to block go to the plain small multiply. On a family 10h processor it
// hands everything to `qel_blas_def_dgemm_amd`, which packs 4-row groups and runs a 4 x 4 kernel
// (SSE3 duplicating loads). Everything here reads and writes only its arguments.
#pragma once

#include "core/types.h"

namespace qel {

/// The plain multiply: C := alpha*op(A)*op(B) + beta*C with no packing and no work memory, in
/// the fixed order of sums of each transpose case. k < 1 does only the beta step.
void qel_blas_def_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                              Int lda, const double* b, Int ldb, double beta, double* c, Int ldc);
/// The family 10h path's small multiply: the same routine under its own name.
inline constexpr auto& qel_blas_def_dgemm_amd_small_case = qel_blas_def_dgemm_small;

/// 1 on an AMD family 10h processor (vendor "AuthenticAMD", base family 0xF, extended family 1),
/// else 0; decided on the first call.
int qel_blas_def_dgemm_is_amd_fam10h();

/// C := beta*C on the m x n block at c; beta 0 stores zeros without reading C.
void qel_blas_def_dgemm_scalec(Int m, Int n, double beta, double* c, Int ldc);

/// Packs alpha times the m x k block of op(A) at a in row pairs: pair q holds kpad 16-byte units
/// (rows 2q and 2q+1 of one depth step), kpad = k rounded up to 4, the padded units zero; pairs
/// start `ldd` doubles apart (2*kpad when packed back to back). An odd last row is not copied.
void qel_blas_def_dgemm_copya_n(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha);
void qel_blas_dgemm_copyat_def(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha);

/// Packs the k x n block of op(B) at b (n a multiple of 4) in groups of 12 columns, then one tail
/// group of 8 or 4; each group holds kpad units of its width, the padded units zero.
void qel_blas_def_dgemm_copyb_n(Int k, Int n, const double* b, Int ldb, double* dst);
void qel_blas_def_dgemm_copyb_t(Int k, Int n, const double* b, Int ldb, double* dst);

/// C += PA*PB on an m x n block (m even, n a multiple of 4) from the two packed panels of depth
/// kpad (a multiple of 4, 4 to 128); `work` holds kpad*192 bytes, 16-byte aligned. The sum of each
/// element runs from zero in increasing depth and is added to C once.
using dgemm_kernel_def_fn = void(Int m, Int n, Int kpad, const double* pa, const double* pb, double* c,
                                 Int ldc, double* work);
dgemm_kernel_def_fn qel_blas_def_dgemm_kernel, qel_blas_def_dgemm_kernel_kb128;

// The family 10h path.

/// Chooses between the driver that packs B and the one that reads it in place.
void qel_blas_def_dgemm_amd(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                            const double* b, Int ldb, double beta, double* c, Int ldc);
void qel_blas_def_dgemm_amd_large(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                  Int lda, const double* b, Int ldb, double beta, double* c, Int ldc);
void qel_blas_def_dgemm_amd_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                  Int lda, const double* b, Int ldb, double beta, double* c, Int ldc);
/// Block sizes of the family 10h path; always writes all three.
void qel_blas_def_dgemm_amd_blksz(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb);

/// The family 10h work buffer: one block from the allocator with the packed A panel, the kernels'
/// work area and (when nb is not 0) the packed B panel. `raw` is null when the heap refused.
struct AmdBuffers {
  void* raw = nullptr;
  double* pa = nullptr;
  double* pb = nullptr;
  double* work = nullptr;
};
AmdBuffers qel_blas_def_dgemm_amd_getbufs(Int mb, Int nb, Int kb);
void qel_blas_def_dgemm_amd_freebufs(void* raw);
void qel_blas_def_dgemm_amd_scalec(Int m, Int n, double beta, double* c, Int ldc);

/// Packs alpha*op(A) (m rows, a multiple of 4) in 4-row groups `ld` doubles apart, 4 doubles per
/// depth step, zero steps up to kpad. The N copy needs dst 16-byte aligned and ld even.
void qel_blas_def_dgemm_amd_copya_n(Int m, Int k, const double* a, Int lda, double* dst, Int ld,
                                    double alpha);
void qel_blas_def_dgemm_amd_copya_t(Int m, Int k, const double* a, Int lda, double* dst, Int ld,
                                    double alpha);
/// Packs op(B) in 4-column groups `ld` doubles apart; the n mod 4 last columns form a narrower
/// group of their own width.
void qel_blas_def_dgemm_amd_copyb_n(Int k, Int n, const double* b, Int ldb, double* dst, Int ld);
void qel_blas_def_dgemm_amd_copyb_t(Int k, Int n, const double* b, Int ldb, double* dst, Int ld);

/// C += PA*op(B) on m x n (m a multiple of 4). packb: B packed (group stride ldb), k the padded
/// depth. bnt: op(B) read in place at b with the caller's ldb, k the real depth.
void qel_blas_def_dgemm_amd_kernel_packb(Int m, Int n, Int kpad, const double* pa, Int ldpa, const double* pb,
                                         Int ldpb, double* c, Int ldc, double* work);
void qel_blas_def_dgemm_amd_kernel_bnt(Op transb, Int m, Int n, Int kk, const double* pa, Int ldpa,
                                       const double* b, Int ldb, double* c, Int ldc, double* work);

}  // namespace qel
