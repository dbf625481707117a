// The task table of the threaded LU factorization.
//
// Status of block column c, S(c): its level (panels applied) while unfactored and idle; c once a
// panel task factored it; minus the level it will have while a task works on it. The words are
// read and written through atomic references: the table's lock orders them, and the atomics keep
// a reader outside it (a test, a sanitizer) well defined.
#include "lapack/linear/getrf_table.h"

#include <algorithm>
#include <atomic>

namespace qel {
namespace {

enum Word : Int { w_n = 0, w_nbc, w_k, w_r, w_q, w_d, w_p, w_status0 = 6 };

class Table {
 public:
  explicit Table(Int* words) : w_(words) {}
  Int get(Int i) const { return std::atomic_ref<Int>(w_[i]).load(std::memory_order_relaxed); }
  void set(Int i, Int v) const { std::atomic_ref<Int>(w_[i]).store(v, std::memory_order_relaxed); }
  Int status(Int c) const { return get(w_status0 + c); }
  void set_status(Int c, Int v) const { set(w_status0 + c, v); }

  Int threads() const { return get(w_n); }
  Int nbc() const { return get(w_nbc); }
  Int k() const { return get(w_k); }
  Int run() const { return get(w_r); }
  Int owned() const { return std::max<Int>(nbc() - get(w_q), 0); }

 private:
  Int* w_;
};

Int hand_out(GetrfTask& task, Int kind, Int f, Int l, Int c1, Int c2) {
  task = {kind, f, l, c1, c2};
  return kind;
}

/// The owned phase: the next task from thread t's runs, 0 when they yield none. `incomplete`
/// tells whether some owned column of t right of P is still short of level K.
Int next_owned(const Table& tb, Int t, GetrfTask& task, bool& incomplete) {
  const Int n = tb.threads(), r = tb.run(), l_owned = tb.owned(), k = tb.k(), p = tb.get(w_p);
  for (Int start = t * r + 1, end = (t + 1) * r; start <= l_owned; start += r * n, end += r * n) {
    const Int e = std::min(end, l_owned);
    if (e <= p) continue;
    const Int s0 = std::max(start, p + 1);
    if (s0 == p + 1 && p < k) {
      // The run holds the next panel column: it yields the panel task or nothing.
      const Int s = tb.status(p + 1);
      if (s >= 0 && s < p) {
        tb.set_status(p + 1, -(p + 1));
        return hand_out(task, 2, s + 1, p, p + 1, p + 1);
      }
    } else {
      for (Int c = s0; c <= e; ++c) {
        const Int s = tb.status(c);
        if (s < 0 || s >= p) continue;
        Int c2 = c;
        while (c2 + 1 <= e && tb.status(c2 + 1) == s) ++c2;
        for (Int j = c; j <= c2; ++j) tb.set_status(j, -p);
        return hand_out(task, 1, s + 1, p, c, c2);
      }
    }
    for (Int c = s0; c <= e; ++c)
      if (tb.status(c) != k) incomplete = true;
  }
  return hand_out(task, 0, task.f, task.l, task.c1, task.c2);
}

}  // namespace

void qel_lapack_getrf_table_init(Int nthreads, Int nbc, Int k, Int r, Int q, Int* table) {
  const Table tb(table);
  const Int head[] = {nthreads, nbc, k, r, q, 0, 1};
  for (Int i = 0; i < w_status0 + 1; ++i) tb.set(i, head[i]);
  for (Int c = 1; c <= nbc; ++c) tb.set_status(c, 0);
}

Int qel_lapack_getrf_table_first(Int t, const Int* table, GetrfTask& task) {
  const Table tb(const_cast<Int*>(table));
  const Int r = tb.run(), l_owned = tb.owned();
  task.f = task.l = 0;
  Int first, end;
  if (t >= 1) {
    first = t * r + 1;
    end = (t + 1) * r;
  } else if (r > 1) {
    first = 2;  // block column 1 is the panel factored before the loop
    end = r;
  } else {
    first = end = tb.threads() + 1;
  }
  if (first <= l_owned) {
    task.kind = 0;
    task.c1 = first;
    task.c2 = std::min(l_owned, end);
    return 0;
  }
  if (tb.get(w_q) <= 0) {
    task.kind = -1;
    return -1;
  }
  task.kind = 0;
  task.c1 = task.c2 = l_owned + 1;
  return 0;
}

Int qel_lapack_getrf_table_next(Int t, Int* table, GetrfTask& task) {
  const Table tb(table);
  // The previous task is done.
  if (task.kind == 1) {
    for (Int c = task.c1; c <= task.c2; ++c) tb.set_status(c, task.l);
  } else if (task.kind == 2) {
    tb.set_status(task.c1, task.c1);
    tb.set(w_p, task.c1);
  }
  const Int k = tb.k(), nbc = tb.nbc(), l_owned = tb.owned(), p = tb.get(w_p);
  bool incomplete = false;
  if (p < l_owned && t * tb.run() + 1 <= l_owned) {
    const Int kind = next_owned(tb, t, task, incomplete);
    if (kind != 0) return kind;
  }
  // On demand: the leftmost column of the lowest level present.
  const Int c0 = std::max(l_owned + 1, p + 1);
  bool inprogress = false;
  for (Int d = tb.get(w_d); d <= k - 1; ++d) {
    for (Int c = c0; c <= nbc; ++c) {
      const Int s = tb.status(c);
      if (s == -d) inprogress = true;
      if (s != d) continue;
      if (d >= p) return hand_out(task, 0, task.f, task.l, task.c1, task.c2);
      if (c == p + 1 && p < k) {
        tb.set_status(c, -c);
        return hand_out(task, 2, d + 1, p, c, c);
      }
      tb.set_status(c, -(d + 1));
      return hand_out(task, 1, d + 1, d + 1, c, c);
    }
    if (!inprogress) tb.set(w_d, d + 1);
  }
  if (!incomplete && tb.get(w_d) == k) return hand_out(task, -1, task.f, task.l, task.c1, task.c2);
  return hand_out(task, 0, task.f, task.l, task.c1, task.c2);
}

void qel_lapack_getrf_table_read(const GetrfTask& task, Int& f, Int& l, Int& c1, Int& c2) {
  f = task.f;
  l = task.l;
  c1 = task.c1;
  c2 = task.c2;
}

}  // namespace qel
