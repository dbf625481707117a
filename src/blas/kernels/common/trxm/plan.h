// One level of the recursive blocking plan of the triangular solve and multiply of CPU types 2
// and 3.
//
// A plan is an array of levels, level 0 the coarsest, with the index of the deepest level kept
// beside it. The single-thread drivers fill the fields their recursions and leaves read and leave
// the others zero; the plan is only read below the driver.
#pragma once

#include "core/types.h"

namespace qel {

struct trxm_plan_level {
  /// Rows of B per block at this level; -1 means all rows of the current problem.
  Int row_block = 0;
  /// Columns of B per block at this level.
  Int col_block = 0;
  /// Which of the recursion's two loop orders this level runs (0 or 1).
  Int order = 0;
  /// Area for packed copies of A (the leaves of the solve, the left leaf of the multiply).
  double* a_work = nullptr;
  /// Area for packed copies of B (the leaves of the solve).
  double* b_work = nullptr;
  /// Leading dimension inside `b_work` (the right leaf of the solve).
  Int b_work_ld = 0;
  /// Small auxiliary area (the left leaf of the multiply).
  double* aux_work = nullptr;
};

/// The list shared by every plan recursion and leaf of the solve and the multiply: the option
/// flags read once by the driver (A upper; op(A) = A; the transpose asked for as T rather than C,
/// which only names the letter handed to the multiply), the caller's diagonal, the current block,
/// the plan level to run, the index of the deepest level and the plan. `alpha` is 1.0 where the
/// driver has scaled B beforehand (the solve, the left-side multiply).
using trxm_rec_fn = void(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, double alpha,
                         const double* a, Int lda, double* b, Int ldb, Int level, Int last_level,
                         const trxm_plan_level* plan);

/// The same list for the complex solve and multiply.
using ztrxm_rec_fn = void(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, zcomplex alpha,
                          const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int level, Int last_level,
                          const trxm_plan_level* plan);

}  // namespace qel
