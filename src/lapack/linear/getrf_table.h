// The task table of the threaded LU factorization.
//
// The n columns are cut into NBC block columns of nb columns; panels 1 to K are factored while
// the table is in use, panel 1 before the threads start. A panel task brings block column P + 1
// up to date and factors it; an update task applies factored panels f..l to block columns c1..c2.
// Block columns 1..L (L = NBC - Q) are owned, dealt to the threads in runs of R; the others are
// taken on demand, lowest level first. `next` must run under the factorization's lock; the tasks
// run outside it, their dependencies carried by the status words alone.
#pragma once

#include "core/types.h"

namespace qel {

/// Words of the table for `nbc` block columns: N, NBC, K, R, Q, D, P, then one status each.
constexpr Int getrf_table_words(Int nbc) { return nbc + 7; }

/// A thread's task: kind 2 panel, 1 update, 0 nothing ready, -1 finished; panels f..l applied to
/// block columns c1..c2.
struct GetrfTask {
  Int kind = 0, f = 0, l = 0, c1 = 0, c2 = 0;
};

/// Builds the table for `nthreads` threads (D = 0, P = 1, every status 0).
void qel_lapack_getrf_table_init(Int nthreads, Int nbc, Int k, Int r, Int q, Int* table);
/// 0 when thread t takes part, -1 when it will never get work. Needs no lock.
Int qel_lapack_getrf_table_first(Int t, const Int* table, GetrfTask& task);
/// Records t's previous task as done and hands out its next one; returns its kind. Under the lock.
Int qel_lapack_getrf_table_next(Int t, Int* table, GetrfTask& task);
void qel_lapack_getrf_table_read(const GetrfTask& task, Int& f, Int& l, Int& c1, Int& c2);

}  // namespace qel
