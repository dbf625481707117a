// The two splits of the threaded symmetric and Hermitian updates, real and complex.
//
// `diagonal_blocks`: p diagonal blocks of C in one region (block b starts at b*c, c = n/p, the
// last takes the rest), then, on the calling thread, the panel beside each block but the last.
// `triangle_grid` (CPU types 2 and 3): the triangle cut into 2p x 2p blocks of a multiple of 4
// (the last block row and column take the rest) and dealt out as p tasks of two diagonal and
// 2p - 1 off-diagonal blocks; a task's consecutive blocks of one column form one run. Both
// regions loop over slab or task numbers, so a smaller team than p still covers everything.
#pragma once

#include <omp.h>

#include "core/types.h"

namespace qel::symgrid {

/// The thread slot (1 to p) that owns block (i, j) of the grid over the `uplo` triangle; task t
/// runs on thread t mod p, so the task of the widest diagonal block runs on the first thread.
inline Int owner(Uplo uplo, Int p, Int i, Int j) {
  Int task;
  if (i == j) {
    task = j / 2 + 1;
  } else if (uplo == Uplo::Upper) {
    task = (j * (j - 1) + 2 * i) / (4 * p - 2) + 1;
  } else {
    task = ((4 * p - 3) * j - j * j + 2 * i - 2) / (4 * p - 2) + 1;
  }
  return task % p + 1;
}

/// `diag(start, width)` in a region for every non-empty block, then `panel(start, c, rest)` for
/// every block but the last whose panel is not empty.
template <class Diag, class Panel>
void diagonal_blocks(Int n, Int p, const Diag& diag, const Panel& panel) {
  const Int c = n / p;
#pragma omp parallel num_threads(static_cast <int>(p))
#pragma omp for schedule(static)
  for (Int b = 0; b < p; ++b) {
    const Int start = b * c, width = b < p - 1 ? c : n - start;
    if (width > 0) diag(start, width);
  }
  for (Int b = 0; b + 1 < p; ++b) {
    const Int rest = n - (b + 1) * c;
    if (c > 0 && rest > 0) panel(b * c, c, rest);
  }
}

/// The grid over the `uplo` triangle of order n >= 8p: `diag(offset, order)` on each diagonal
/// block and `run(row, rows, col, cols)` on each run of off-diagonal blocks, offsets in elements.
template <class Diag, class Run>
void triangle_grid(Int p, Uplo uplo, Int n, const Diag& diag, const Run& run) {
  const Int g = 2 * p, w = n / g / 4 * 4, last = n - (g - 1) * w;
  const bool upper = uplo == Uplo::Upper;
  const auto size = [&](Int x) { return x < g - 1 ? w : last; };
  const auto in_triangle = [&](Int i, Int j) { return upper ? i <= j : i >= j; };
#pragma omp parallel num_threads(static_cast <int>(p))
#pragma omp for schedule(static)
  for (Int q = 1; q <= p; ++q) {
    const auto owned = [&](Int i, Int j) { return owner(uplo, p, i, j) == q; };
    for (Int j = 0; j < g; ++j) {
      for (Int i = 0; i < g; ++i) {
        if (!in_triangle(i, j) || !owned(i, j)) continue;
        if (i == j) {
          diag(i * w, size(i));
          continue;
        }
        Int r = i;
        while (r + 1 < g && r + 1 != j && in_triangle(r + 1, j) && owned(r + 1, j)) ++r;
        Int rows = 0;
        for (Int x = i; x <= r; ++x) rows += size(x);
        run(i * w, rows, j * w, size(j));
        i = r;
      }
    }
  }
}

}  // namespace qel::symgrid
