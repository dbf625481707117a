// The triangular solve of CPU types 2 (ssse3) and 3 (sse42): the routines below the single-thread
// drivers, by name, as the drivers, recursions and leaves call them.
//
// A driver scales B by alpha once and walks a two-level plan (`trxm_plan_level`) with one
// recursion per side; every diagonal block of order at most 32 reaches a leaf, which packs the
// triangle in solve order with reciprocal diagonal, solves the whole groups of four with a 4 x 4
// block kernel and the at most three rows or columns left with the small solver (after one small
// multiply on the left side). CPU type 2 without SSE4.1 solves the left side through four case
// drivers of its own instead. The drivers `qel_blas_dtrsm_ssse3` and `qel_blas_dtrsm_sse42` are
// declared with the dispatched families (blas/dispatch/level3r.h).
#pragma once

#include "blas/kernels/common/trxm/plan.h"
#include "core/types.h"

namespace qel {

namespace trsm {

/// Packs the order-n triangle at a into the packed-triangle stream (solve order, every value twice
/// in a 16-byte unit, reciprocal diagonal; the block kernels read it from a 16-byte boundary).
using pack_diag_fn = void(Side side, Uplo uplo, Op transa, Diag diag, Int n, const double* a, Int lda,
                          double* packed);

/// A 4 x 4 block kernel: solves the whole groups of four right-hand sides of the block against the
/// packed triangle `tri`, keeping each group's solved values at stage + g*stride (16-byte aligned)
/// in solve order; b is where the solve order starts (see each kernel).
using block_kernel_fn = void(Int m, Int n, const double* tri, double* stage, Int stride, double* b, Int ldb,
                             Diag diag);

/// The type 2 left-side case drivers: (diag, m, n, a, lda, b, ldb, packed-triangle area, staging
/// area); B already holds alpha*B.
using case_driver_fn = void(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                            double* tri, double* stage);

}  // namespace trsm

// CPU type 3.
trxm_rec_fn qel_blas_sse42_dtrsm_rec_left, qel_blas_sse42_dtrsm_rec_right;
trxm_rec_fn qel_blas_sse42_dtrsm_leaf_left, qel_blas_sse42_dtrsm_leaf_right;
trsm::pack_diag_fn qel_blas_sse42_dtrsm_pack_diag;
/// The complete unblocked solve in all eight cases (the trxm list; alpha is not read).
void qel_blas_sse42_dtrsm_kernel_small(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                       const double* a, Int lda, double* b, Int ldb);
/// Right side: fwd from B(0,0) forward over the columns; lower from B(m-2, n-1) backward.
trsm::block_kernel_fn qel_blas_sse42_dtrsm_kernel_right_fwd, qel_blas_sse42_dtrsm_kernel_right_lower;
/// Left side: upper from the last row upward; lower from the first row downward.
trsm::block_kernel_fn qel_blas_sse42_dtrsm_kernel_left_upper, qel_blas_sse42_dtrsm_kernel_left_lower;

// CPU type 2.
/// The plan driver: the whole solve with the caller's alpha through the type 2 plan.
void qel_blas_ssse3_dtrsm_plan(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                               const double* a, Int lda, double* b, Int ldb);
trxm_rec_fn qel_blas_ssse3_dtrsm_rec_left, qel_blas_ssse3_dtrsm_rec_right;
trxm_rec_fn qel_blas_ssse3_dtrsm_leaf_left, qel_blas_ssse3_dtrsm_leaf_right;
trsm::pack_diag_fn qel_blas_ssse3_dtrsm_pack_diag;
void qel_blas_ssse3_dtrsm_kernel_small(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                       const double* a, Int lda, double* b, Int ldb);
trsm::block_kernel_fn qel_blas_ssse3_dtrsm_kernel_right_upper, qel_blas_ssse3_dtrsm_kernel_right_lower;
/// Left side: bwd from the last row upward; fwd from the first row downward.
trsm::block_kernel_fn qel_blas_ssse3_dtrsm_kernel_left_bwd, qel_blas_ssse3_dtrsm_kernel_left_fwd;
trsm::case_driver_fn qel_blas_ssse3_dtrsm_lun, qel_blas_ssse3_dtrsm_lln, qel_blas_ssse3_dtrsm_lut,
    qel_blas_ssse3_dtrsm_llt;

}  // namespace qel
