// The tile table of the threaded Cholesky factorization.
//
// The referenced triangle is cut into nt x nt tiles of order nb; tile (x, y), 1 <= x <= y <= nt,
// goes through steps 1..x: updates by the factor tiles (k, x) and (k, y) for k < x, then its
// final step (the factorization of a diagonal tile, the triangular solve of another). A status
// word per tile says: waiting at step v (v > 0), taken at step -v, or complete (0). Searches run
// under the factorization's lock; an owner publishes its tile without it, by a release store
// after its writes to the tile, and every status load is an acquire load, so whoever finds a
// tile complete sees its contents.
#pragma once

#include "core/types.h"

namespace qel {

/// A tile and the step to apply to it; step -1 means no task.
struct PotrfTask {
  Int x = 0, y = 0, step = -1;
};

/// nt(nt+1)/2 + 3: nt, the finished flag, the complete-row mark, then one status per tile.
constexpr Int qel_lapack_potrf_table_words(Int nt) { return nt * (nt + 1) / 2 + 3; }

void qel_lapack_potrf_table_init(Int nt, Int* table);
/// Thread t's first task, taken without the lock: tile (1, t + 2) at step 1 once (1, 1) is
/// complete; none when t + 2 > nt.
PotrfTask qel_lapack_potrf_table_first(Int* table, Int t);
/// The first ready tile from the complete-row mark on, lowest block row first. Under the lock.
PotrfTask qel_lapack_potrf_table_next(Int* table);
/// How many steps the owner of the taken tile (x, y) may apply now, from the one it took.
Int qel_lapack_potrf_table_merge(Int x, Int y, const Int* table);
bool qel_lapack_potrf_table_done(Int x, Int y, const Int* table);
/// Status of (x, y) := v when v <= x (waiting at step v), else complete.
void qel_lapack_potrf_table_set(Int x, Int y, Int v, Int* table);
bool qel_lapack_potrf_table_finished(const Int* table);

}  // namespace qel
