// The recursive blocking plan of the triangular solve and multiply of CPU types 2 and 3, and the
// argument list that its recursions and leaves share.
//
// A single-thread driver builds an array of levels (level 0 the coarsest) on its frame, sets the
// fields its readers use and leaves the others zero, and hands the array, the index of its deepest
// level and a starting level to the recursion of its side. Recursions and leaves only read it.
#pragma once

#include "core/types.h"

namespace qel {

/// One level of a blocking plan.
struct trxm_plan_level {
  Int row_block = 0;           // rows of B per block; -1: all rows of the current problem
  Int col_block = 0;           // columns of B per block
  Int order = 0;               // which of the recursion's two loop orders this level uses
  double* a_work = nullptr;    // packed copies of A (the solve's leaves, the multiply's left leaf)
  double* b_work = nullptr;    // packed copies of B (the solve's leaves)
  Int b_work_ld = 0;           // leading dimension inside b_work (the right-side solve leaf)
  double* aux_work = nullptr;  // small scratch area (the multiply's left leaf)
};

/// The list of every plan recursion and leaf: the option flags read once by the driver (upper
/// triangle; op(A) = A; the transpose asked for as T rather than C), the diagonal, the current
/// sub-problem, the level to run, the deepest level and the plan.
using trxm_rec_fn = void(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, double alpha,
                         const double* a, Int lda, double* b, Int ldb, Int level, Int last_level,
                         const trxm_plan_level* plan);

}  // namespace qel
