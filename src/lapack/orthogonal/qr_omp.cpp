// The threaded QR: the calling thread factors the first panel, then a team runs the look-ahead
// task scheduler of qr_schedule.h. A task applies one panel's block reflector to one column block
// (or a small group of adjacent blocks); the thread that brings the next panel's block up to date
// factors it at once.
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
#include "lapack/orthogonal/qr_schedule.h"
#include "service/memory.h"
#include "service/progress.h"
#include "service/threads.h"

namespace qel {

namespace {

using qr_sched::Schedule;

/// One thread's share: take tasks until every panel of the parallel phase is applied.
template <Scalar T>
void task_loop(Schedule<T>& sc, Int t) {
  constexpr std::string_view stage = is_complex<T> ? "ZGEQRF" : "DGEQRF";
  if (sc.stop.load(std::memory_order_acquire) != 0) return;
  const MatrixView<T> A{sc.a, sc.lda};
  T* const scratch = sc.b + sc.k * sc.nb + t * sc.g0 * sc.nb * sc.nb;
  qr_sched::Thread th;
  // Panel l applied to the blocks of the thread's task, and the panel p factored.
  const auto update = [&](Int l) {
    const Int ic = (l - 1) * sc.nb + 1, kb = std::min(sc.k - ic + 1, sc.nb);
    const Int col = (th.task.j - 1) * sc.nb + 1;
    larfb<T>(Side::Left, orth::op_c<T>, Direct::Forward, Storev::Columnwise, sc.m - ic + 1,
             std::min(sc.n - col + 1, th.task.g * sc.nb), kb, A.at(ic, ic), sc.lda, sc.b + (ic - 1) * sc.nb,
             sc.nb, A.at(ic, col), sc.lda, scratch, sc.g0 * sc.nb);
  };
  const auto factor = [&](Int p) {
    const Int c1 = (p - 1) * sc.nb + 1, w = std::min(sc.n - c1 + 1, sc.nb);
    laqrf<T>(sc.m - c1 + 1, w, A.at(c1, c1), sc.lda, sc.tau + (c1 - 1), sc.b + (c1 - 1) * sc.nb, sc.nb);
    if (qel_serv_progress(static_cast<std::int32_t>(t), static_cast<std::int32_t>(c1 + w - 1), stage) & 1) {
      sc.stop.store(1, std::memory_order_release);
    }
  };
  for (;;) {
    const bool have = qr_sched::pass(sc, t, th, update, factor);
    if (th.done || sc.stop.load(std::memory_order_acquire) != 0) return;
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
