// The plan recursions of the complex triangular multiply of CPU type 3 and their leaves. Right:
// B := alpha*B*op(A) for B of n > 8 columns, cut into column blocks by one plan level.
//
// Each block passes its old values to the columns that need them (or gathers those it needs)
// with the type 3 multiply, and hands its diagonal block one level down, or at the deepest level
// (or once n fits its block) to the leaf, which calls the narrow kernel of the case. op(A) upper
// walks from the right, op(A) lower from the left, so every column read still holds its old
// value. alpha goes unchanged to every kernel and multiply, so each term carries it once.
#pragma once

#include "blas/kernels/common/trxm/plan.h"
#include "core/types.h"

namespace qel {

ztrxm_rec_fn qel_blas_sse42_ztrmm_rec_right, qel_blas_sse42_ztrmm_leaf_right;

}  // namespace qel

namespace qel {

/// The left-side plan recursion (B := op(A)*B, alpha applied by the driver beforehand) and its
/// leaf, and the six left kernels it calls (alpha not read).
ztrxm_rec_fn qel_blas_sse42_ztrmm_rec_left, qel_blas_sse42_ztrmm_leaf_left;
void qel_blas_sse42_ztrmm_kernel_lun(Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int);
void qel_blas_sse42_ztrmm_kernel_lln(Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int);
void qel_blas_sse42_ztrmm_kernel_lut(Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int);
void qel_blas_sse42_ztrmm_kernel_llt(Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int);
void qel_blas_sse42_ztrmm_kernel_luc(Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int);
void qel_blas_sse42_ztrmm_kernel_llc(Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int);

}  // namespace qel
