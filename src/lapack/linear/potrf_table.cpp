// The tile table of the threaded Cholesky factorization.
#include "lapack/linear/potrf_table.h"

#include <atomic>

namespace qel {
namespace {

constexpr Int w_nt = 0, w_finished = 1, w_mark = 2;

// Statuses follow the three header words, packed by block column: (1, 1) is word 3, (1, 2) word 4,
// (2, 2) word 5.
constexpr Int index(Int x, Int y) { return y * (y - 1) / 2 + x + 2; }

Int load(const Int* table, Int i) {
  return std::atomic_ref<Int>(const_cast<Int&>(table[i])).load(std::memory_order_acquire);
}
void store(Int* table, Int i, Int v) { std::atomic_ref<Int>(table[i]).store(v, std::memory_order_release); }

bool complete(const Int* table, Int x, Int y) { return load(table, index(x, y)) == 0; }

/// Tile (x, y) waiting at step v can take it now.
bool ready(const Int* table, Int x, Int y, Int v) {
  if (x == y) return v < x && complete(table, v, x);  // the final step follows the last update
  // Tile (2, 3) needs (1, 2) and (1, 3) at step 1, but only the diagonal tile (2, 2) for its solve
  // at step 2.
  return complete(table, v, x) && (v == x || complete(table, v, y));
}

}  // namespace

void qel_lapack_potrf_table_init(Int nt, Int* table) {
  store(table, w_nt, nt);
  store(table, w_finished, 0);
  store(table, w_mark, 0);
  for (Int y = 1; y <= nt; ++y)
    for (Int x = 1; x <= y; ++x) store(table, index(x, y), 1);
}

PotrfTask qel_lapack_potrf_table_first(Int* table, Int t) {
  const Int nt = load(table, w_nt);
  if (t + 2 > nt || !complete(table, 1, 1)) return {};
  // No lock is needed because distinct thread numbers claim distinct tiles, and the caller's
  // barrier keeps searches out until all have claimed.
  store(table, index(1, t + 2), -1);
  return {1, t + 2, 1};
}

PotrfTask qel_lapack_potrf_table_next(Int* table) {
  const Int nt = load(table, w_nt);
  const Int r = load(table, w_mark) + 1;
  if (r > nt) {
    store(table, w_finished, 1);
    return {};
  }
  bool seen = false;
  for (Int x = r; x <= nt; ++x) {
    bool row_incomplete = false;
    for (Int y = x; y <= nt; ++y) {
      const Int v = load(table, index(x, y));
      if (v != 0) seen = row_incomplete = true;
      if (v > 0 && ready(table, x, y, v)) {
        // The negative status hides the tile from later searches until its owner publishes a new
        // one.
        store(table, index(x, y), -v);
        return {x, y, v};
      }
    }
    // A complete row implies complete rows above it, since tile (x, y) needed (x - 1, y), so the
    // mark can safely skip a row seen incomplete earlier.
    if (!row_incomplete) store(table, w_mark, x);
  }
  if (!seen) store(table, w_finished, 1);
  return {};
}

Int qel_lapack_potrf_table_merge(Int x, Int y, const Int* table) {
  const Int s = -load(table, index(x, y));
  Int count = 1;
  // Stops at the first gap and before the final step: (4, 5) taken at step 1 with (2, 4) and (2,
  // 5) complete but (3, 4) not gives 2.
  for (Int k = s + 1; k < x; ++k) {
    if (!complete(table, k, x) || (x != y && !complete(table, k, y))) break;
    ++count;
  }
  return count;
}

bool qel_lapack_potrf_table_done(Int x, Int y, const Int* table) { return complete(table, x, y); }

void qel_lapack_potrf_table_set(Int x, Int y, Int v, Int* table) {
  store(table, index(x, y), v <= x ? v : 0);
}

bool qel_lapack_potrf_table_finished(const Int* table) { return load(table, w_finished) == 1; }

}  // namespace qel
