// The triangular multiply of CPU types 2 (ssse3) and 3 (sse42) below their single-thread drivers
// (`qel_blas_dtrmm_ssse3`, `qel_blas_dtrmm_sse42`, declared with the dispatched families), by name.
//
// Type 3 walks a three-level plan (trxm/plan.h) down to a left leaf of at most 64 rows or a right
// leaf of at most 16 columns. Type 2 peels 64- or 128-row blocks on the left through four case
// drivers, and on the right cuts 128-column blocks whose diagonal steps work in strips of 4
// columns. Both types share the left leaf's packed triangle, its two 4 x 4 kernels and the narrow
// right kernels; the small triangular multiplies differ (type 3 skips a zero B(k,j) without
// transpose, type 2 skips nothing).
#pragma once

#include "blas/kernels/common/trxm/plan.h"
#include "core/types.h"

namespace qel {

/// B := alpha*B*op(A) for a right-side block of n columns (n <= 8 on type 2, <= 16 on type 3).
using trmm_narrow_fn = void(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b,
                            Int ldb);
/// Packs the m x m triangle of op(A) at a (m a multiple of 4) as the left leaf's panel: one record
/// per group of 4 rows of the effective upper triangle U (mirrored for the effective lower shapes),
/// its 4 x 4 diagonal block in 12 places, then 4 values per further column.
using trmm_leaf_pack_fn = void(Uplo uplo, Op transa, Diag diag, Int m, const double* a, Int lda,
                               double* panel);
/// B := U*B on m rows (a multiple of 4, at most 64) and the first 4*floor(n/4) columns; b is the
/// first row of the block (effective upper) or its last row (effective lower); work holds 64*m bytes.
using trmm_leaf_kernel_fn = void(Int m, Int n, const double* panel, double* work, double* b, Int ldb,
                                 Diag diag);
/// The type 2 left case drivers: B := op(A)*B with B already scaled by alpha.
using trmm_case_fn = void(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb, double* abuf,
                          double* bbuf, double* work);
/// The type 2 right diagonal steps: B := alpha*B*op(T) on the m x w block, abuf the packed row block.
using trmm_step_fn = void(Diag diag, Int m, Int w, double alpha, const double* a, Int lda, double* b, Int ldb,
                          double* abuf);
/// C := beta*C + alpha*op(A)*op(B) with alpha*A already packed in row groups of 4 (`apacked`,
/// group stride `ldapacked`); the unpacked A serves the rows past the last whole group.
using dgemm_packed_a_fn = void(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* apacked, Int ldapacked, const double* b, Int ldb,
                               double beta, double* c, Int ldc);
/// The type 2 left leaf's small triangular multiply, B := op(A)*B without alpha.
using trmm_small_fn = void(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, const double* a, Int lda,
                           double* b, Int ldb);

// CPU type 3.
trxm_rec_fn qel_blas_sse42_dtrmm_rec_left, qel_blas_sse42_dtrmm_rec_right;
trxm_rec_fn qel_blas_sse42_dtrmm_leaf_left, qel_blas_sse42_dtrmm_leaf_right;
trmm_leaf_pack_fn qel_blas_sse42_dtrmm_copya;
trmm_leaf_kernel_fn qel_blas_sse42_dtrmm_kernel_upper, qel_blas_sse42_dtrmm_kernel_lower;
trmm_narrow_fn qel_blas_sse42_dtrmm_kernel_run, qel_blas_sse42_dtrmm_kernel_rln,
    qel_blas_sse42_dtrmm_kernel_rut, qel_blas_sse42_dtrmm_kernel_rlt;
/// B := alpha*op(A)*B, plain loops; a zero B(k,j) is skipped in the non-transposed cases.
void qel_blas_sse42_dtrmm_small(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                                const double* a, Int lda, double* b, Int ldb);

// CPU type 2.
trmm_case_fn qel_blas_ssse3_dtrmm_lun, qel_blas_ssse3_dtrmm_lln, qel_blas_ssse3_dtrmm_lut,
    qel_blas_ssse3_dtrmm_llt;
trmm_leaf_pack_fn qel_blas_ssse3_dtrmm_copya;
trmm_leaf_kernel_fn qel_blas_ssse3_dtrmm_kernel_1, qel_blas_ssse3_dtrmm_kernel_2;
trmm_small_fn qel_blas_ssse3_dtrmm_kernel_small;
trmm_narrow_fn qel_blas_ssse3_dtrmm_kernel_run, qel_blas_ssse3_dtrmm_kernel_rln,
    qel_blas_ssse3_dtrmm_kernel_rut, qel_blas_ssse3_dtrmm_kernel_rlt;
trmm_step_fn qel_blas_ssse3_dtrmm_step_run, qel_blas_ssse3_dtrmm_step_rln, qel_blas_ssse3_dtrmm_step_rut,
    qel_blas_ssse3_dtrmm_step_rlt;
dgemm_packed_a_fn qel_blas_ssse3_dgemm_packed_a;

}  // namespace qel
