// The threaded QR: the calling thread factors the first panel, then a team runs a look-ahead
// task scheduler. A task applies one panel's block reflector to one column block (or a small
// group of adjacent blocks); the thread that brings the next panel's block up to date factors
// it at once. Tasks are handed out under the critical section of the library's own name shared by
// the task-scheduled LAPACK routines (a host holding its own unnamed one around the call cannot
// deadlock with it), from a status array S: S(c) = l means block c waits for panel l, -1 that a
// thread holds it, c that it has been factored as panel c. F (panels factored), L (the lowest
// level with work) and the stop flag are atomics, since threads read them outside the lock.
#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/factor_checks.h"
#include "lapack/orthogonal/qr.h"
#include "service/memory.h"
#include "service/progress.h"
#include "service/threads.h"

namespace qel {

namespace {

/// What the team shares: sizes, buffers and the scheduler's state.
template <Scalar T>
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

struct Task {
  Int l = 0, j = 0, g = 0;
  bool held = false;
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

/// The candidate block at level lev for thread t, by priority; 0 when none.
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

/// Applies panels l, l+1, ... to the task's blocks while they are ready; returns the first
/// level not applied. Factors the next panel when its block has received its last update.
template <Scalar T>
Int work_on(Schedule<T>& sc, Int t, const Task& task) {
  constexpr std::string_view stage = is_complex<T> ? "ZGEQRF" : "DGEQRF";
  const MatrixView<T> A{sc.a, sc.lda};
  T* scratch = sc.b + sc.k * sc.nb + t * sc.g0 * sc.nb * sc.nb;
  Int l = task.l;
  do {
    const Int ic = (l - 1) * sc.nb + 1, kb = std::min(sc.k - ic + 1, sc.nb);
    const Int col = (task.j - 1) * sc.nb + 1;
    larfb<T>(Side::Left, orth::op_c<T>, Direct::Forward, Storev::Columnwise, sc.m - ic + 1,
             std::min(sc.n - col + 1, task.g * sc.nb), kb, A.at(ic, ic), sc.lda, sc.b + (ic - 1) * sc.nb,
             sc.nb, A.at(ic, col), sc.lda, scratch, sc.g0 * sc.nb);
    if (task.j == l + 1 && l < sc.Q) {
      const Int c1 = l * sc.nb + 1, w = std::min(sc.n - c1 + 1, sc.nb);
      laqrf<T>(sc.m - c1 + 1, w, A.at(c1, c1), sc.lda, sc.tau + (c1 - 1), sc.b + (c1 - 1) * sc.nb, sc.nb);
      if (qel_serv_progress(static_cast<std::int32_t>(t), static_cast<std::int32_t>(c1 + w - 1), stage) & 1) {
        sc.stop.store(1, std::memory_order_release);
      }
    }
    ++l;
  } while (l <= sc.f.load(std::memory_order_acquire) && l <= task.j && l <= sc.Q &&
           l <= sc.l.load(std::memory_order_acquire));
  return l;
}

/// One thread's share: take tasks until every panel of the parallel phase is applied.
template <Scalar T>
void task_loop(Schedule<T>& sc, Int t) {
  if (sc.stop.load(std::memory_order_acquire) != 0) return;
  Task task;
  Int finished_level = 0, previous = 0;
  bool done = false;
  for (;;) {
    bool have = false;
#pragma omp critical(qel_lapack_task_table)
    {
      if (task.held) {
        record(sc, task, finished_level);
        previous = task.j;
        task.held = false;
      }
      search(sc, t, task, previous, done);
      have = task.held;
    }
    if (have) {
      const bool stale = task.l > sc.f.load(std::memory_order_acquire) || task.l > task.j || task.l > sc.Q ||
                         task.l > sc.l.load(std::memory_order_acquire);
      finished_level = stale ? task.l : work_on(sc, t, task);
    }
    if (done || sc.stop.load(std::memory_order_acquire) != 0) return;
    if (!have) std::this_thread::yield();
  }
}

}  // namespace

template <Scalar T>
void geqrf(Int m, Int n, T* a, Int lda, T* tau, T* work, Int lwork, Int& info) {
  constexpr std::string_view name = is_complex<T> ? "ZGEQRF" : "DGEQRF";
  const Int k = std::min(m, n);
  Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  const Int nx = qel_lapack_ilaenv(3, name, " ", m, n, nthr, -1);
  const Int nb = std::max<Int>(1, qel_lapack_ilaenv(1, name, " ", m, n, nthr, -1));
  const Int nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, name, " ", m, n, nthr, -1));
  const Int g0 = std::max<Int>(1, qel_lapack_ilaenv(1, name, "B", m, n, nthr, -1));
  const Int lwkopt = g0 * nb * nthr * nb + k * nb;
  if (!orth::blocked_args_ok(name, m, n, lda, lwork, n, lwkopt, work, info)) return;
  if (lwork == -1) {
    work[0] = orth::size_value<T>(lwkopt);
    return;
  }
  if (k == 0) {
    work[0] = orth::one<T>;
    return;
  }
  work[0] = orth::size_value<T>(lwkopt);
  if (nthr == 1 || nx >= k) {
    geqrf_seq<T>(m, n, a, lda, tau, work, lwork, info);
    return;
  }

  Int i = 1;
  if (nb >= nbmin && nb <= k) {
    const Int P = (n + nb - 1) / nb;
    WorkBlock own(lwork >= lwkopt ? 0 : static_cast<std::size_t>(lwkopt) * sizeof(T));
    T* b = lwork >= lwkopt ? work : own.as<T>();
    WorkBlock status(static_cast<std::size_t>(P + 1) * sizeof(Int));
    if (b != nullptr && status) {
      Schedule<T> sc{};
      sc.m = m, sc.n = n, sc.k = k, sc.nb = nb, sc.g0 = g0, sc.P = P, sc.Q = (k - nx + nb - 1) / nb;
      sc.a = a, sc.lda = lda, sc.tau = tau, sc.b = b, sc.s = status.as<Int>(), sc.g = g0;
      std::fill(sc.s, sc.s + P, Int{1});
      sc.s[P] = 0;
      if (P <= nthr) nthr = P - 1;
      sc.nthr = nthr;
      const Int jb = std::min(nb, k);
      laqrf<T>(m, jb, a, lda, tau, b, nb);
      if (qel_serv_progress(0, static_cast<std::int32_t>(jb), name) & 1) return;
      // A single column block leaves the team nothing to do: no region then.
      if (nthr >= 1) {
#pragma omp parallel num_threads(static_cast <int>(nthr))
        {
#pragma omp for schedule(static)
          for (Int t = 0; t < nthr; ++t) task_loop(sc, t);
        }
      }
      if (sc.stop.load() != 0) return;
      i = sc.Q * nb + 1;
    }
  }
  if (i <= k) {
    Int iinfo = 0;
    const MatrixView<T> A{a, lda};
    geqrf_seq<T>(m - i + 1, n - i + 1, A.at(i, i), lda, tau + (i - 1), work, lwork, iinfo);
  }
  if (qel_serv_progress(0, static_cast<std::int32_t>(k), name) & 1) return;
  work[0] = orth::size_value<T>(lwkopt);
}

template void geqrf<double>(Int, Int, double*, Int, double*, double*, Int, Int&);
template void geqrf<zcomplex>(Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
