// The column-block split of the threaded tridiagonal reductions.
//
// A trailing matrix of order m is cut into 2T column blocks: blocks 0 .. 2T-2 of width
// b = m/(2T) rounded down to an even number (0 allowed), block 2T-1 taking the rest. Thread t owns
// blocks 2T-1-t and t, one long and one short. The region loops over the thread numbers, so that
// a team smaller than T (or one thread alone) still does every block, each number's partial
// vector included, once.
#pragma once

#include <omp.h>

#include "core/types.h"

namespace qel::trd {

struct BlockSplit {
  Int m, nthr, b;

  BlockSplit(Int order, Int threads) : m(order), nthr(threads), b(order / (2 * threads) / 2 * 2) {}
  Int width(Int j) const { return j < 2 * nthr - 1 ? b : m - (2 * nthr - 1) * b; }
  Int offset(Int j) const { return j * b; }
};

/// Runs work(t) for t = 0 .. nthr-1 in one parallel region of nthr threads.
template <class Work>
void for_each_thread_number(Int nthr, const Work& work) {
#pragma omp parallel num_threads(static_cast <int>(nthr))
#pragma omp for schedule(static)
  for (Int t = 0; t < nthr; ++t) work(t);
}

}  // namespace qel::trd
