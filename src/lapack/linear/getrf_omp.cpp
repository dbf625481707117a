// The threaded LU front and its task-scheduled scheme, one template for real and complex.
//
// Small problems or one thread go to the sequential body, mid-sized ones (by the crossover that
// depends on the thread count) to the recursive threaded LU. Otherwise the caller's thread factors
// the first panel, a team then factors panels 2..K and updates the block columns by drawing tasks
// from the LU task table, the caller's thread factors the bottom-right rest, and a second team
// applies the late interchanges to the block columns on the left.
//
// The table is built inside the region, for the threads the runtime actually granted: the owned
// block columns are dealt to thread numbers, and a thread number that does not run would leave its
// columns for ever unfinished. Block width and the table's run lengths still follow the requested
// count. The table is searched under the critical section of the library's own name that every
// task-scheduled routine shares, so a host that holds its own unnamed one around the call cannot
// deadlock with it.
//
// A thread told that nothing is ready asks again only once the table has changed: a search of an
// unchanged table gives the same answer, and a stream of idle searches keeps the lock contended,
// which runtimes whose contended locks sleep in the system (the Windows runtime does) pay for on
// every hand-over, the finishing thread's included.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/getrf.h"
#include "lapack/linear/getrf_table.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {
namespace {

/// The routines that the real and the complex factorization call in the same places.
template <Scalar T>
struct LuOps;

template <>
struct LuOps<double> {
  static constexpr std::string_view name = "DGETRF";
  static Int seq(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info) {
    return qel_lapack_dgetrf_seq(m, n, a, lda, ipiv, info);
  }
  static Int seq_body(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset) {
    return qel_lapack_dgetrf_seq_body(m, n, a, lda, ipiv, info, thread, offset);
  }
  static void ib(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info) {
    qel_lapack_dgetrf_ib(m, n, a, lda, ipiv, info, 0, 0);
  }
  static void laswp(Int n, double* a, Int lda, Int k1, Int k2, const Int* ipiv) {
    qel_lapack_dlaswp(n, a, lda, k1, k2, ipiv, 1);
  }
  /// B := inv(L)*B with the unit lower triangle of l.
  static void solve(Int m, Int n, const double* l, Int ldl, double* b, Int ldb) {
    qel_blas_dtrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, m, n, 1.0, l, ldl, b, ldb);
  }
  /// C := C - A*B.
  static void update(Int m, Int n, Int k, const double* a, Int lda, const double* b, Int ldb, double* c,
                     Int ldc) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, m, n, k, -1.0, a, lda, b, ldb, 1.0, c, ldc);
  }
};

template <>
struct LuOps<zcomplex> {
  static constexpr std::string_view name = "ZGETRF";
  static Int seq(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info) {
    return qel_lapack_zgetrf_seq(m, n, a, lda, ipiv, info);
  }
  static Int seq_body(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset) {
    return qel_lapack_zgetrf_seq_body(m, n, a, lda, ipiv, info, thread, offset);
  }
  static void ib(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info) {
    qel_lapack_zgetrf_ib(m, n, a, lda, ipiv, info, 0, 0);
  }
  static void laswp(Int n, zcomplex* a, Int lda, Int k1, Int k2, const Int* ipiv) {
    qel_lapack_zlaswp(n, a, lda, k1, k2, ipiv, 1);
  }
  static void solve(Int m, Int n, const zcomplex* l, Int ldl, zcomplex* b, Int ldb) {
    qel_blas_ztrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, m, n, {1.0, 0.0}, l, ldl, b, ldb);
  }
  static void update(Int m, Int n, Int k, const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c,
                     Int ldc) {
    qel_blas_zgemm(Op::NoTrans, Op::NoTrans, m, n, k, {-1.0, 0.0}, a, lda, b, ldb, {1.0, 0.0}, c, ldc);
  }
};

/// The number of searches that changed the task table: the ones that recorded a finished task or
/// handed one out. A search that does neither leaves the table as its answer found it (its one
/// write, the lowest level with work left, is the same that any later search of that table
/// makes), so it may be repeated only after the count has moved. Written under the table's lock.
class TableChanges {
 public:
  /// Under the lock, after a search: counts it when it changed the table; returns the count.
  Int note(bool changed) {
    Int n = count_.load(std::memory_order_relaxed);
    if (changed) count_.store(++n, std::memory_order_release);
    return n;
  }
  /// Outside the lock: spins until the count differs from `seen` or `stopped()` holds, giving up
  /// the time slice now and then for the threads that hold tasks on a full machine.
  template <class Stopped>
  void wait(Int seen, const Stopped& stopped) const {
    for (int tries = 1; count_.load(std::memory_order_acquire) == seen && !stopped(); ++tries) {
      if (tries % 64 == 0) {
        std::this_thread::yield();
      } else {
        __builtin_ia32_pause();
      }
    }
  }

 private:
  std::atomic<Int> count_{0};
};

/// What the threads of the task loop share.
template <Scalar T>
struct TaskLoop {
  Int m, n, nb, nbc, k, r, q;
  MatrixView<T> a;
  Int* ipiv;
  Int* table;
  std::atomic<Int>& info;
  std::atomic<Int>& stop;
  TableChanges& changes;
};

/// Applies panels f..l to the w columns from j0: interchanges, triangular solve, multiply.
template <Scalar T>
void apply_panels(const TaskLoop<T>& s, Int f, Int l, Int j0, Int w) {
  const auto& A = s.a;
  for (Int p = f; p <= l; ++p) {
    const Int jp = (p - 1) * s.nb + 1;
    LuOps<T>::laswp(w, A.at(1, j0), A.ld, jp, jp + s.nb - 1, s.ipiv);
    LuOps<T>::solve(s.nb, w, A.at(jp, jp), A.ld, A.at(jp, j0), A.ld);
    if (s.m >= jp + s.nb)
      LuOps<T>::update(s.m - jp - s.nb + 1, w, s.nb, A.at(jp + s.nb, jp), A.ld, A.at(jp, j0), A.ld,
                       A.at(jp + s.nb, j0), A.ld);
  }
}

/// Factors the block column from j0 once it is up to date; info before the status that the next
/// search records.
template <Scalar T>
void factor_panel(const TaskLoop<T>& s, Int t, Int j0, Int w) {
  const auto& A = s.a;
  Int iinfo = 0;
  if (LuOps<T>::seq_body(s.m - j0 + 1, w, A.at(j0, j0), A.ld, s.ipiv + (j0 - 1), iinfo, t, j0 - 1) != 0)
    s.stop.store(-1, std::memory_order_release);
  Int expected = 0;
  if (iinfo > 0) s.info.compare_exchange_strong(expected, j0 + iinfo - 1, std::memory_order_release);
  for (Int i = j0; i <= j0 + w - 1; ++i) s.ipiv[i - 1] += j0 - 1;
}

template <Scalar T>
void run_tasks(const TaskLoop<T>& s) {
#pragma omp single
  qel_lapack_getrf_table_init(omp_get_num_threads(), s.nbc, s.k, s.r, s.q, s.table);
  const Int t = omp_get_thread_num();
  GetrfTask task;
  const Int first = qel_lapack_getrf_table_first(t, s.table, task);
#pragma omp barrier
  const auto stopped = [&s] { return (s.stop.load(std::memory_order_acquire) & 1) != 0; };
  if (first < 0 || stopped()) return;
  Int idle_at = -1;  // the change count when the last search found nothing ready; -1 after a task
  for (;;) {
    if (idle_at >= 0) {
      s.changes.wait(idle_at, stopped);
      if (stopped()) return;
    }
    Int kind;
#pragma omp critical(qel_lapack_task_table)
    {
      const bool finished = task.kind > 0;
      kind = qel_lapack_getrf_table_next(t, s.table, task);
      const Int count = s.changes.note(finished || kind != 0);
      idle_at = kind == 0 ? count : -1;
    }
    if (kind < 0) return;
    if (kind > 0) {
      Int f, l, c1, c2;
      qel_lapack_getrf_table_read(task, f, l, c1, c2);
      const Int j0 = (c1 - 1) * s.nb + 1;
      const Int w = std::min(s.n, (kind == 1 ? c2 : c1) * s.nb) - j0 + 1;
      apply_panels(s, f, l, j0, w);
      if (kind == 2) factor_panel(s, t, j0, w);
    }
    if (stopped()) return;
  }
}

}  // namespace

template <Scalar T>
void getrf(Int m, Int n, T* a, Int lda, Int* ipiv, Int& info) {
  using Ops = LuOps<T>;
  if (!shape_args_ok(Ops::name, m, n, lda, info)) return;
  if (m == 0 || n == 0) return;
  if (qel_lapack_ilaenv(3, Ops::name, " ", m, n, -1, -1) >= n) {
    Ops::seq(m, n, a, lda, ipiv, info);
    return;
  }
  const Int nthr = qel_serv_get_max_threads();
  if (nthr <= 1) {
    Ops::seq(m, n, a, lda, ipiv, info);
    return;
  }
  if (qel_lapack_ilaenv(3, Ops::name, " ", m, n, nthr, -1) >= n) {
    Ops::ib(m, n, a, lda, ipiv, info);
    return;
  }
  const Int nb = qel_lapack_ilaenv(1, Ops::name, " ", m, n, nthr, -1);
  const Int mn = std::min(m, n);
  if (nb <= 1 || nb >= mn) {
    getf2<T>(m, n, a, lda, ipiv, info);
    return;
  }
  const Int nbc = (n - 1) / nb + 1, k = (mn - 1) / nb;
  WorkBlock table(static_cast<std::size_t>(getrf_table_words(nbc)) * sizeof(Int));
  if (!table) {
    Ops::ib(m, n, a, lda, ipiv, info);
    return;
  }
  const Int r = qel_lapack_ilaenv(17, Ops::name, " ", m, n, nthr, -1);
  const Int q = qel_lapack_ilaenv(18, Ops::name, " ", m, n, nthr, -1);

  const MatrixView<T> A{a, lda};
  if (Ops::seq_body(m, nb, a, lda, ipiv, info, 0, 0) != 0) return;

  std::atomic<Int> shared_info{info}, stop{0};
  TableChanges changes;
  const TaskLoop<T> loop{m, n, nb, nbc, k, r, q, A, ipiv, table.as<Int>(), shared_info, stop, changes};
#pragma omp parallel num_threads(static_cast <int>(nthr))
  run_tasks(loop);
  info = shared_info.load(std::memory_order_acquire);
  if ((stop.load(std::memory_order_acquire) & 1) != 0) return;

  // The rest, from the first column that no loop panel covers.
  const Int off = k * nb;
  Int iinfo = 0;
  if (Ops::seq_body(m - off, n - off, A.at(off + 1, off + 1), lda, ipiv + off, iinfo, 0, off) != 0) return;
  if (info == 0 && iinfo > 0) info = iinfo + off;
  for (Int i = off + 1; i <= mn; ++i) ipiv[i - 1] += off;

    // The late interchanges, leftmost block first.
#pragma omp parallel for schedule(dynamic, 1) num_threads(static_cast <int>(nthr))
  for (Int i = k; i >= 1; --i) {
    const Int b = k - i;
    Ops::laswp(nb, A.at(1, b * nb + 1), lda, (b + 1) * nb + 1, mn, ipiv);
  }
}

template void getrf<double>(Int, Int, double*, Int, Int*, Int&);
template void getrf<zcomplex>(Int, Int, zcomplex*, Int, Int*, Int&);

}  // namespace qel
