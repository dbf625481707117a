// The look-ahead task scheduler of the threaded QR: the state the team shares, the record of a
// finished task, the search for the next one by priority and one thread's pass (record and
// search under the lock, then the task's levels). Tasks are handed out under the critical section
// of the library's own name shared by the task-scheduled LAPACK routines (a host holding its own
// unnamed one around the call cannot deadlock with it), from a status array S: S(c) = l means
// block c waits for panel l, -1 that a thread holds it, c that it has been factored as panel c. F
// (panels factored), L (the lowest level with work) and the stop flag are atomics, since threads
// read them outside the lock.
//
// The work of a task is the caller's: `update(l)` applies panel l to the task's blocks and
// `factor(p)` factors panel p, which the thread that brings block p up to date does at once.
#pragma once

#include <algorithm>
#include <atomic>

#include "core/types.h"

namespace qel::qr_sched {

/// What the team shares: sizes, buffers and the scheduler's state.
template <class T>
struct Schedule {
  Int m, n, k, nb, g0, P, Q, nthr;
  T* a;
  Int lda;
  T* tau;
  T* b;    // T factors (nb x k), then one scratch area per thread
  Int* s;  // S(1..P+1), 1-based through `status`
  std::atomic<Int> f{1}, l{1}, stop{0};
  Int g;  // group width, only under the lock

  Int& status(Int c) const { return s[c - 1]; }
};

/// A task: panel level l applied to the g blocks from j.
struct Task {
  Int l = 0, j = 0, g = 0;
  bool held = false;
};

/// One thread's state between its passes.
struct Thread {
  Task task;
  Int finished_level = 0, previous = 0;
  bool done = false;
};

/// Records a finished (or given back) task at level lp; lowers L and the group width.
template <class Sched>
void record(Sched& sc, const Task& task, Int lp) {
  for (Int c = task.j; c < task.j + task.g; ++c) sc.status(c) = lp;
  if (task.j == lp) sc.f.store(sc.f.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  const Int low = std::min(sc.l.load(std::memory_order_relaxed), lp);
  sc.l.store(low, std::memory_order_release);
  const Int remaining = sc.P - low + 1;
  if (sc.g * sc.nthr >= remaining) sc.g = std::max<Int>(1, remaining / sc.nthr);
}

/// The candidate block at level lev for thread t, by priority: the next panel, the thread's
/// previous block, the thread's own group starts (groups of g blocks dealt out cyclically), any
/// ready block; 0 when none.
template <class Sched>
Int candidate(const Sched& sc, Int lev, Int t, Int previous) {
  if (lev + 1 <= sc.P && sc.status(lev + 1) == lev) return lev + 1;
  if (previous > lev + 1 && sc.status(previous) == lev) return previous;
  const Int grp = sc.g;
  const Int c0 = ((lev + 1 + grp - 1) / grp) * grp;
  const Int d = ((t - (c0 / grp) % sc.nthr) % sc.nthr + sc.nthr) % sc.nthr;
  for (Int c = c0 + d * grp; c <= sc.P; c += sc.nthr * grp) {
    if (sc.status(c) == lev) return c;
  }
  for (Int c = lev + 1; c <= sc.P; ++c) {
    if (sc.status(c) == lev) return c;
  }
  return 0;
}

/// Searches from level L for a task (under the lock); sets done when nothing can come any more.
template <class Sched>
void search(Sched& sc, Int t, Task& task, Int previous, bool& done) {
  for (;;) {
    const Int lev = sc.l.load(std::memory_order_relaxed);
    if (lev > sc.f.load(std::memory_order_relaxed) || lev > sc.Q) {
      done = lev > sc.Q;
      return;
    }
    const Int c = candidate(sc, lev, t, previous);
    if (c == 0) {
      sc.l.store(lev + 1, std::memory_order_release);
      continue;
    }
    task = {sc.status(c), c, 1, true};
    sc.status(c) = -1;
    if (sc.g > 1 && c + 1 <= sc.P && sc.status(c + 1) == task.l && c != task.l + 1 && c % sc.g == 0 &&
        (c / sc.g) % sc.nthr == t) {
      while (task.g < sc.g && c + task.g <= sc.P && sc.status(c + task.g) == task.l) {
        sc.status(c + task.g) = -1;
        ++task.g;
      }
    }
    return;
  }
}

/// Applies panels l, l+1, ... to the task's blocks while they are ready; returns the first level
/// not applied. Factors the next panel when its block has received its last update.
template <class Sched, class Update, class Factor>
Int work_on(Sched& sc, const Task& task, Update&& update, Factor&& factor) {
  Int l = task.l;
  do {
    update(l);
    if (task.j == l + 1 && l < sc.Q) factor(l + 1);
    ++l;
  } while (l <= sc.f.load(std::memory_order_acquire) && l <= task.j && l <= sc.Q &&
           l <= sc.l.load(std::memory_order_acquire));
  return l;
}

/// One pass of thread t: under the lock, records its finished task and searches for the next;
/// then works on that task, or gives it back unchanged when the shared state read again shows it
/// stale. Returns whether the thread had a task; `th.done` says when nothing can come any more.
template <class Sched, class Update, class Factor>
bool pass(Sched& sc, Int t, Thread& th, Update&& update, Factor&& factor) {
  bool have = false;
#pragma omp critical(qel_lapack_task_table)
  {
    if (th.task.held) {
      record(sc, th.task, th.finished_level);
      th.previous = th.task.j;
      th.task.held = false;
    }
    search(sc, t, th.task, th.previous, th.done);
    have = th.task.held;
  }
  if (have) {
    const Task& task = th.task;
    const bool stale = task.l > sc.f.load(std::memory_order_acquire) || task.l > task.j || task.l > sc.Q ||
                       task.l > sc.l.load(std::memory_order_acquire);
    th.finished_level = stale ? task.l : work_on(sc, task, update, factor);
  }
  return have;
}

}  // namespace qel::qr_sched
