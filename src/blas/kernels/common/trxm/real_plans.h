// The blocking plans that the real triangular solve and multiply of CPU types 2 and 3 hand their
// recursions, and the level each recursion starts at. Each builder fills the levels and returns
// the starting level; a small problem that starts at level 0 reaches the leaf at once.
#pragma once

#include "blas/kernels/common/trxm/plan.h"
#include "core/types.h"

namespace qel::trxm {

/// Type 3 solve, two levels: on the left 128 then 32 rows by 1000 columns; on the right all of
/// 512 rows by 128 columns (256 from n = 2000) then 32, staged 1024 doubles apart.
inline Int dtrsm_plan_sse42(Side side, bool notrans, Int m, Int n, double* a_area, double* b_area,
                            trxm_plan_level (&plan)[2]) {
  if (side == Side::Left) {
    const Int order = notrans ? 0 : 1;
    plan[0] = {.row_block = 128, .col_block = 1000, .order = order, .a_work = a_area, .b_work = b_area};
    plan[1] = {.row_block = 32, .col_block = 1000, .order = order, .a_work = a_area, .b_work = b_area};
    return m >= 128 ? 0 : m >= 32 ? 1 : 0;
  }
  const Int order = notrans ? 1 : 0, cols = n < 2000 ? 128 : 256;
  plan[0] = {.row_block = 512,
             .col_block = cols,
             .order = order,
             .a_work = a_area,
             .b_work = b_area,
             .b_work_ld = 1024};
  plan[1] = {.row_block = 512,
             .col_block = 32,
             .order = order,
             .a_work = a_area,
             .b_work = b_area,
             .b_work_ld = 1024};
  return n > cols ? 0 : n > 32 ? 1 : 0;
}

/// Type 2 solve, two levels: on the left 128 then 32 rows by 512 columns (1000 from m = 500); on
/// the right rows by 1000 with SSE4.1 (else 512) and columns as on type 3.
inline Int dtrsm_plan_ssse3(Side side, bool notrans, bool sse41, Int m, Int n, double* tri, double* stage,
                            trxm_plan_level (&plan)[2]) {
  if (side == Side::Right) {
    const Int rb = sse41 ? 1000 : 512;
    const Int order = notrans ? 1 : 0, cols = n >= 2000 ? 256 : 128;
    plan[0] = {.row_block = rb,
               .col_block = cols,
               .order = order,
               .a_work = tri,
               .b_work = stage,
               .b_work_ld = 1024};
    plan[1] = {
        .row_block = rb, .col_block = 32, .order = order, .a_work = tri, .b_work = stage, .b_work_ld = 1024};
    return n > cols ? 0 : n > 32 ? 1 : 0;
  }
  const Int order = notrans ? 0 : 1, cb = m < 500 ? 512 : 1000;
  plan[0] = {.row_block = 128, .col_block = cb, .order = order, .a_work = tri, .b_work = stage};
  plan[1] = {.row_block = 32, .col_block = cb, .order = order, .a_work = tri, .b_work = stage};
  return m >= 128 ? 0 : m >= 32 ? 1 : 0;
}

/// Type 3 multiply, three levels: on the left 256, 128 and 64 rows by 1000 columns; on the right
/// all rows by 256, 64 and 16 columns.
inline Int dtrmm_plan_sse42(Side side, bool notrans, Int m, Int n, double* a_work, double* aux_work,
                            trxm_plan_level (&plan)[3]) {
  if (side == Side::Left) {
    const Int rows[3] = {256, 128, 64};
    for (int l = 0; l < 3; ++l)
      plan[l] = {.row_block = rows[l],
                 .col_block = 1000,
                 .order = notrans ? 0 : 1,
                 .a_work = a_work,
                 .aux_work = aux_work};
    return m >= 256 ? 0 : m >= 128 ? 1 : m >= 64 ? 2 : 0;
  }
  const Int cols[3] = {256, 64, 16};
  for (int l = 0; l < 3; ++l) plan[l] = {.row_block = -1, .col_block = cols[l], .order = notrans ? 1 : 0};
  return n > 256 ? 0 : n > 64 ? 1 : n > 16 ? 2 : 0;
}

}  // namespace qel::trxm
