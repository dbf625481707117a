// CPU type 3 multiply: the single-thread blocked driver on packed panels, its entry, and the
// per-thread tile worker whose kernel packs B itself.
#include "blas/kernels/common/gemm/driver23.h"

namespace qel {
namespace {

// Runs the double-precision general multiply by handing one shared blocked driver,
// `gemm23::blocked`, one of two constant tables of routines and numbers. `drv_row` names copy
// routines for both A and B, while `tile_row` has none for B and names kernels that do that copy
// themselves. The plain entry reaches the first table through the driver function, and the tile
// entry uses the second. Both tables share the block-size rule, the buffer pair, the small
// multiply and the C scaling, so a change to one of those affects both paths.
constexpr gemm23::DriverRow drv_row{&qel_blas_dgemm_scalec_sse42,
                                    3,
                                    5,
                                    5,
                                    &qel_blas_sse42_dgemm_small,
                                    &qel_blas_sse42_dgemm_blksz,
                                    nullptr,
                                    &qel_blas_sse42_dgemm_getbufs,
                                    &qel_blas_sse42_dgemm_freebufs,
                                    &qel_blas_sse42_dgemm_copya_n,
                                    &qel_blas_dgemm_copyat_sse42,
                                    &qel_blas_sse42_dgemm_copyb_n,
                                    &qel_blas_sse42_dgemm_copyb_t,
                                    &qel_blas_sse42_dgemm_kernel_aligned,
                                    &qel_blas_sse42_dgemm_kernel,
                                    2,
                                    8};

// The two null slots and the two copyb kernels belong together: with no copy routine for B, a
// kernel that expects a packed B would have no panel to read. Entries are positional, so a slot
// has to stay in place even when it is null.
constexpr gemm23::DriverRow tile_row{&qel_blas_dgemm_scalec_sse42,
                                     2,
                                     4,
                                     4,
                                     &qel_blas_sse42_dgemm_small,
                                     &qel_blas_sse42_dgemm_blksz,
                                     nullptr,
                                     &qel_blas_sse42_dgemm_getbufs,
                                     &qel_blas_sse42_dgemm_freebufs,
                                     &qel_blas_sse42_dgemm_copya_n,
                                     &qel_blas_dgemm_copyat_sse42,
                                     nullptr,
                                     nullptr,
                                     &qel_blas_sse42_dgemm_kernel_copyb_aligned,
                                     &qel_blas_sse42_dgemm_kernel_copyb,
                                     2,
                                     0};

}  // namespace

void qel_blas_sse42_dgemm_drv(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                              Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::blocked(drv_row, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dgemm_sse42(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                          const double* b, Int ldb, double beta, double* c, Int ldc) {
  // Forwarding to the driver function keeps both names on the same table, so they cannot drift
  // apart.
  qel_blas_sse42_dgemm_drv(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dgemm_tile_sse42(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  // The type 3 triangular solve names this entry for its updates, whereas the triangular multiply
  // calls `qel_blas_dgemm_sse42`.
  gemm23::blocked(tile_row, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace qel
