// The routines of the CPU type 2 solve as the shared recursion and leaf templates (plan23.h)
// take them.
#pragma once

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/trsm/solve23.h"
#include "service/cpu.h"

namespace qel::trsm {

struct Ssse3Solve {
  using T = double;
  using Plan = trxm_plan_level;
  using Rec = trxm_rec_fn;
  static constexpr auto& rec_left = qel_blas_ssse3_dtrsm_rec_left;
  static constexpr auto& rec_right = qel_blas_ssse3_dtrsm_rec_right;
  static constexpr auto& leaf_left = qel_blas_ssse3_dtrsm_leaf_left;
  static constexpr auto& leaf_right = qel_blas_ssse3_dtrsm_leaf_right;
  static constexpr auto& pack = qel_blas_ssse3_dtrsm_pack_diag;
  static constexpr auto& small = qel_blas_ssse3_dtrsm_kernel_small;
  static constexpr auto& small_gemm = qel_blas_ssse3_dgemm_small;
  static constexpr auto& right_upper = qel_blas_ssse3_dtrsm_kernel_right_upper;
  static constexpr auto& right_lower = qel_blas_ssse3_dtrsm_kernel_right_lower;
  static constexpr auto& left_upper = qel_blas_ssse3_dtrsm_kernel_left_bwd;
  static constexpr auto& left_lower = qel_blas_ssse3_dtrsm_kernel_left_fwd;
  // The right walk asks on every entry; the left walk runs only where SSE4.1 is present.
  static dgemm_fn* right_update() {
    return qel_serv_has_sse41() != 0 ? &qel_blas_sse41_dgemm_drv_fused : &qel_blas_dgemm_tile_ssse3;
  }
  static dgemm_fn* left_update() { return &qel_blas_sse41_dgemm_drv_fused; }
};

}  // namespace qel::trsm
