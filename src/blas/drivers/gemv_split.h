// How the threaded matrix-vector fronts, real and complex, decide on a team and cut y into slabs.
//
// Both split along y: by rows of A for no transpose, in multiples of 8, or by columns of A for
// any other op, one slab per thread, the last slab taking the remainder. Only CPU types 2 and 3
// form teams, and only when one slab's share of A reaches a limit that depends on the slab's
// width; the two fronts differ in those limits alone. Pure functions of the call's shape, so that
// a table can hold every decision.
#pragma once

#include <algorithm>

#include "core/types.h"
#include "service/cpu.h"

namespace qel::gemv {

/// A front's work limits: a slab narrower than `wide` threads from `narrow` elements of A on, a
/// wider one from `broad`, with one pair for the row split and one for the column split.
struct Limits {
  Int wide;
  Int rows_narrow, rows_broad;
  Int cols_narrow, cols_broad;
};

/// The width of every slab but the last: m / nthr with its low 3 bits cleared for the row split,
/// n / nthr for the column split.
inline Int chunk(Op trans, Int m, Int n, Int nthr) {
  return trans == Op::NoTrans ? (m / nthr) & ~Int{7} : n / nthr;
}

/// True when a call of this shape (m, n >= 1) runs on a team of nthr threads on CPU type cpu.
inline bool threads(const Limits& limits, Op trans, Int m, Int n, qel_cpu_type cpu, Int nthr) {
  if (m < 64 && n < 64) return false;
  if (cpu != cpu_ssse3 && cpu != cpu_sse42) return false;
  if (nthr <= 1) return false;
  const bool rows = trans == Op::NoTrans;
  const Int width = chunk(trans, m, n, nthr);
  const Int work = width * (rows ? n : m);
  const bool narrow = width < limits.wide;
  return work >= (rows ? (narrow ? limits.rows_narrow : limits.rows_broad)
                       : (narrow ? limits.cols_narrow : limits.cols_broad));
}

/// One slab: its first logical element of y (and row or column of A), its width, and where its
/// part of y starts, in elements from y.
struct Slab {
  Int start, width, y_offset;
};

/// Slab t of nthr cutting len elements of y in chunks of `chunk`. With a negative increment the
/// slab's logical element 0 is the vector's element `start` under the far-end rule. The start is
/// kept below len, and a last slab never has a negative width, so the pointers stay in the arrays.
inline Slab slab(Int len, Int chunk, Int nthr, Int t, Int incy) {
  const Int width = t == nthr - 1 ? std::max<Int>(len - (nthr - 1) * chunk, 0) : chunk;
  const Int start = std::min(t * chunk, len - 1);
  return {start, width, incy >= 0 ? start * incy : (start + width - len) * incy};
}

}  // namespace qel::gemv
