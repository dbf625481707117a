// The real multiply of CPU type 1: its panel copies, its inner kernels and its small-case code.
//
// `qel_blas_dgemm_sse3` (declared with the other variants in blas/dispatch/dgemm.h) cuts the
// product into k, m and n blocks, packs alpha*op(A) into the type-1 A panel and, unless it reads B
// where it lies, op(B) into the packed B panel, and hands each block to one of the kernels below.
// Its other routines here serve it alone (and its tests).
//
// Type-1 A panel (m rows, depth k, kpad = k rounded up to a multiple of 4): m/4 units of 4 rows,
// each kpad steps of 32 bytes (rows 0-1, then rows 2-3); then, for m mod 4 = 3, one more 4-row unit
// whose fourth row is 0.0*alpha; for m mod 4 = 1 or 2, one unit of 16 bytes per step (rows 0-1, the
// second 0.0*alpha for one row). Steps k..kpad-1 hold +0.0. 16-byte aligned.
//
// Packed B panel (depth k, n columns): n/4 groups of 4 columns, each kpad steps of 32 bytes; then
// the last n mod 4 columns as one group of 8*(n mod 4) bytes per step; steps k..kpad-1 hold +0.0.
#pragma once

#include "core/types.h"

namespace qel {

/// The type-1 kernel contract: adds, stores or scales into the m x n block of C at c the product of
/// the A panel pa (times alpha already) and the B block over `depth` steps. For the packed-B members
/// b is the packed B panel, `depth` its padded depth and ldb is not read; for the in-place members b
/// is op(B)(0, 0) of the block in the caller's B with leading dimension ldb and `depth` the true
/// depth (1 to 112). beta_pair, 16-byte aligned, holds beta twice and is read by the scaled members
/// only.
using dgemm_kernel_sse3_fn = void(Int m, Int n, Int depth, const double* pa, const double* b, Int ldb,
                                  double* c, Int ldc, const double* beta_pair);

// Packed B. The k112 members take depth 112 only; the m4n4 member also m and n multiples of 4.
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_packb_beta1_k112_m4n4;  // C += P
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_packb_beta1_k112;       // C += P
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_packb_beta1;            // C += P
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_packb_beta0;            // C := P, C not read
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_packb_betax;            // C := P + beta*C

// A non-transposed B read where it lies. The k112 member takes depth 112 only.
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_bn_beta1_k112;
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_bn_beta1;
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_bn_beta0;
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_bn_betax;

// A transposed B read where it lies (op(B)(l, j) at b[j + l*ldb]). The driver selects none of them.
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_bt_beta1;
/// The same routine as `qel_blas_sse3_dgemm_kernel_bt_beta1`, under the name for 112-step blocks.
inline constexpr auto& qel_blas_sse3_dgemm_kernel_bt_beta1_k112 = qel_blas_sse3_dgemm_kernel_bt_beta1;
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_bt_beta0;
dgemm_kernel_sse3_fn qel_blas_sse3_dgemm_kernel_bt_betax;

/// The kernels of one blocked product: `first` for the depth block processed first (the last r
/// steps, which applies beta), `steady` for every later full block of the depth k.
struct DgemmSse3Members {
  dgemm_kernel_sse3_fn* first = nullptr;
  dgemm_kernel_sse3_fn* steady = nullptr;
};
/// Chooses them for B packed or read in place (transb N), whole 4 x 4 tiles or not, and beta.
DgemmSse3Members qel_blas_dgemm_sse3_members(bool packed, bool whole_tiles, Int k, Int r, double beta);

/// Packs alpha*A of the m x k block at a (element (i, l) at a[i + l*lda]) into the A panel pa.
void qel_blas_sse3_dgemm_copya_n(Int m, Int k, const double* a, Int lda, double* pa, double alpha);
/// Packs alpha*op(A) for a transposed A (element (i, l) at a[l + i*lda]) into the A panel pa: the
/// same panel as `qel_blas_sse3_dgemm_copya_n` gives for the stored transpose. The member of the
/// dispatched family `qel_blas_xdgemm_copyat` (blas/dispatch/dgemm.h) has a destination stride
/// besides, which the type-1 panel has no use for; it calls this one.
void qel_blas_dgemm_copyat_sse3(Int m, Int k, const double* a, Int lda, double* pa, double alpha);
/// Packs the k x n block of B (element (l, j) at b[l + j*ldb]) into the packed B panel pb.
void qel_blas_sse3_dgemm_copyb_n(Int k, Int n, const double* b, Int ldb, double* pb);
/// Packs the k x n block of op(B) = B' (element (l, j) at b[j + l*ldb]) into the packed B panel pb.
void qel_blas_sse3_dgemm_copyb_t(Int k, Int n, const double* b, Int ldb, double* pb);

/// C := alpha*op(A)*op(B) + beta*C by plain loops, any sizes; k < 1 does only the beta step.
void qel_blas_sse3_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* b, Int ldb, double beta, double* c, Int ldc);
/// C := beta*C on the m x n block, whatever beta is.
void qel_blas_sse3_dgemm_scalec(Int m, Int n, double beta, double* c, Int ldc);
/// C := +0.0 on the m x n block, C not read.
void qel_blas_sse3_dgemm_zeroc(Int m, Int n, double* c, Int ldc);

}  // namespace qel
