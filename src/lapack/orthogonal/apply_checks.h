// The argument checks that the unblocked and the blocked appliers of Q share, with the parsing of
// their side and trans letters.
#pragma once

#include <algorithm>

#include "core/types.h"
#include "lapack/base/arguments.h"
#include "lapack/orthogonal/apply_unblocked.h"

namespace qel::orth {

/// side "L" (-1), trans "N" or the transpose, "T" for real and "C" for complex data (-2), any
/// case; m (-3), n (-4), 0 <= k <= nq (-5), lda >= max(1, k) for reflectors in rows and max(1, nq)
/// for reflectors in columns (-7), ldc >= max(1, m) (-10); nq = m for side "L", n for "R". The
/// first failure as -position, or 0; side_op and trans_op receive the parsed letters.
template <Scalar T, ReflectorLayout L>
Int apply_error(char side, char trans, Int m, Int n, Int k, Int lda, Int ldc, Side& side_op, Op& trans_op) {
  if (!read_side(side, side_op)) return -1;
  if (!read_typed_trans<T>(trans, trans_op)) return -2;
  const Int nq = side_op == Side::Left ? m : n;
  const bool rows = L == ReflectorLayout::LQ || L == ReflectorLayout::RQ;
  if (m < 0) return -3;
  if (n < 0) return -4;
  if (k < 0 || k > nq) return -5;
  if (lda < std::max<Int>(1, rows ? k : nq)) return -7;
  if (ldc < std::max<Int>(1, m)) return -10;
  return 0;
}

}  // namespace qel::orth
