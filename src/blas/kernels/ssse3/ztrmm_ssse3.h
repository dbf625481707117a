// The pieces of the complex triangular multiply of CPU type 2 below its driver: the six left case
// drivers with their kernels (B := op(A)*B, B already times alpha), and the six right diagonal
// steps (B := alpha*B*op(A) on one panel of at most 128 columns). The narrow right kernels are
// declared with their template (common/ztrmm/right23.h).
#pragma once

#include "blas/kernels/common/ztrmm/left23.h"
#include "core/types.h"

namespace qel {

namespace ztrmm {

/// The list of the right diagonal steps: the panel's triangle at a, the panel at b, and a work
/// area of at least floor(min(m, 192)/2) * 2*(n rounded up to even) elements, 16-byte aligned.
using ztrmm_step_fn = void(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b,
                           Int ldb, zcomplex* buf);

}  // namespace ztrmm

ztrmm::ztrmm_left_fn qel_blas_ssse3_ztrmm_lun, qel_blas_ssse3_ztrmm_lln, qel_blas_ssse3_ztrmm_lut,
    qel_blas_ssse3_ztrmm_llt, qel_blas_ssse3_ztrmm_luc, qel_blas_ssse3_ztrmm_llc;
ztrmm::ztrmm_left_fn qel_blas_ssse3_ztrmm_kernel_lun, qel_blas_ssse3_ztrmm_kernel_lln,
    qel_blas_ssse3_ztrmm_kernel_lut, qel_blas_ssse3_ztrmm_kernel_llt, qel_blas_ssse3_ztrmm_kernel_luc,
    qel_blas_ssse3_ztrmm_kernel_llc;
ztrmm::ztrmm_step_fn qel_blas_ssse3_ztrmm_step_run, qel_blas_ssse3_ztrmm_step_rln,
    qel_blas_ssse3_ztrmm_step_rut, qel_blas_ssse3_ztrmm_step_rlt, qel_blas_ssse3_ztrmm_step_ruc,
    qel_blas_ssse3_ztrmm_step_rlc;

}  // namespace qel
