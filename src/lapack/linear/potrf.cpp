// The blocked Cholesky factorization: the sequential left-looking body and the threaded tile
// factorization that schedules tile updates, solves and diagonal factorizations over a team.
//
// The threaded routine cuts the triangle into nt x nt tiles of order nb and keeps their state in
// the tile table. Each thread takes a first task without the lock, then repeatedly applies its
// task and asks the table for the next one under the library's own critical section; the work
// of a task runs outside it. Update steps that are ready together merge into one multiply of a
// deeper inner dimension. info and the stop flag are atomics, stored before the status of the
// tile that sets them, so that whoever sees the tile complete sees them too.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/cholesky.h"
#include "lapack/linear/herk_call.h"
#include "lapack/linear/options.h"
#include "lapack/linear/potf2.h"
#include "lapack/linear/potrf_table.h"
#include "service/memory.h"
#include "service/progress.h"
#include "service/threads.h"

namespace qel {
namespace {

template <Scalar T>
constexpr std::string_view potrf_name = is_complex<T> ? "ZPOTRF" : "DPOTRF";

/// What every thread of one tile factorization shares.
template <Scalar T>
struct TileJob {
  bool upper;
  Int n, lda, nb, nt, mstep;
  T* a;
  Int* table;
  std::atomic<Int>* info;
  std::atomic<Int>* stop;

  Int offset(Int x) const { return (x - 1) * nb; }
  Int order(Int x) const { return std::min(nb, n - offset(x)); }
  /// First element of tile (x, y), x <= y: block row x, column y (upper) or row y, column x.
  T* tile(Int x, Int y) const {
    const MatrixView<T> m{a, lda};
    return upper ? m.at(offset(x) + 1, offset(y) + 1) : m.at(offset(y) + 1, offset(x) + 1);
  }

  bool leave() const {
    return qel_lapack_potrf_table_finished(table) || info->load(std::memory_order_acquire) != 0 ||
           (stop->load(std::memory_order_acquire) & 1) != 0;
  }

  /// Tile (x, y) receives the m update steps from s on, in one call of depth m*nb.
  void update(Int x, Int y, Int s, Int m) const {
    const Int bx = order(x), by = order(y), kk = std::min(offset(x) - offset(s), nb * m);
    const MatrixView<T> mat{a, lda};
    const Int os = offset(s), ox = offset(x), oy = offset(y);
    if (x == y) {
      if (upper) {
        lin::herk(Uplo::Upper, lin::op_c<T>, bx, kk, -1.0, mat.at(os + 1, ox + 1), lda, 1.0, tile(x, x), lda);
      } else {
        lin::herk(Uplo::Lower, Op::NoTrans, bx, kk, -1.0, mat.at(ox + 1, os + 1), lda, 1.0, tile(x, x), lda);
      }
    } else if (upper) {
      lin::gemm(lin::op_c<T>, Op::NoTrans, bx, by, kk, lin::minus_one<T>, mat.at(os + 1, ox + 1), lda,
                mat.at(os + 1, oy + 1), lda, lin::one<T>, tile(x, y), lda);
    } else {
      lin::gemm(Op::NoTrans, lin::op_c<T>, by, bx, kk, lin::minus_one<T>, mat.at(oy + 1, os + 1), lda,
                mat.at(ox + 1, os + 1), lda, lin::one<T>, tile(x, y), lda);
    }
  }

  void solve(Int x, Int y) const {
    if (upper) {
      lin::trsm(Side::Left, Uplo::Upper, lin::op_c<T>, Diag::NonUnit, order(x), order(y), lin::one<T>,
                tile(x, x), lda, tile(x, y), lda);
    } else {
      lin::trsm(Side::Right, Uplo::Lower, lin::op_c<T>, Diag::NonUnit, order(y), order(x), lin::one<T>,
                tile(x, x), lda, tile(x, y), lda);
    }
  }

  /// Applies what can be applied of task (x, y) from step s and publishes the tile's status.
  void run(Int x, Int y, Int s, Int t) const {
    const Int m = std::min(qel_lapack_potrf_table_merge(x, y, table), mstep);
    if (s < x) {
      update(x, y, s, m);
      s += m;
    }
    if (x != y) {
      if (s == x && qel_lapack_potrf_table_done(x, x, table)) {
        solve(x, y);
        s = x + 1;
      }
    } else if (s == x && info->load(std::memory_order_acquire) == 0) {
      Int local = 0;
      const Int stopped = potrf_seq_body<T>(upper ? Uplo::Upper : Uplo::Lower, order(x), tile(x, x), lda,
                                            local, t, offset(x));
      if (stopped == 1) stop->store(-1, std::memory_order_release);
      if (local != 0) info->store(offset(x) + local, std::memory_order_release);
      s = x + 1;
    }
    qel_lapack_potrf_table_set(x, y, s, table);
  }

  void work() const {
    const Int t = omp_get_thread_num();
    PotrfTask task = qel_lapack_potrf_table_first(table, t);
#pragma omp barrier
    if (leave()) return;
    for (;;) {
      if (task.step > 0) run(task.x, task.y, task.step, t);
#pragma omp critical(qel_lapack_task_table)
      task = qel_lapack_potrf_table_next(table);
      if (leave()) return;
      // Nothing ready: let the owners of the tasks in flight run, outside the lock.
      if (task.step < 0) std::this_thread::yield();
    }
  }
};

}  // namespace

template <Scalar T>
Int potrf_seq_body(Uplo uplo, Int n, T* ap, Int lda, Int& info, Int thread, Int offset) {
  info = 0;
  const bool upper = uplo == Uplo::Upper;
  const char opt = lin::option_letter(uplo);
  const Int nb = qel_lapack_ilaenv(1, potrf_name<T>, std::string_view(&opt, 1), n, -1, -1, -1);
  if (nb < 2 || nb >= n) {
    potf2_kernel(uplo, n, ap, lda, info);
    const std::int32_t r = qel_serv_progress(static_cast<std::int32_t>(thread),
                                             static_cast<std::int32_t>(n + offset), potrf_name<T>);
    return (r & 1) != 0 ? 1 : 0;
  }
  const MatrixView<T> a{ap, lda};
  for (Int j = 1; j <= n; j += nb) {
    const Int jb = std::min(nb, n - j + 1), rest = n - j - jb + 1;
    if (upper) {
      lin::herk(Uplo::Upper, lin::op_c<T>, jb, j - 1, -1.0, a.at(1, j), lda, 1.0, a.at(j, j), lda);
    } else {
      lin::herk(Uplo::Lower, Op::NoTrans, jb, j - 1, -1.0, a.at(j, 1), lda, 1.0, a.at(j, j), lda);
    }
    if (potrf_seq_body<T>(uplo, jb, a.at(j, j), lda, info, thread, offset + j - 1) == 1) return 1;
    if (info != 0) {
      info += j - 1;
      return 0;
    }
    if (rest < 1) continue;
    if (upper) {
      lin::gemm(lin::op_c<T>, Op::NoTrans, jb, rest, j - 1, lin::minus_one<T>, a.at(1, j), lda,
                a.at(1, j + jb), lda, lin::one<T>, a.at(j, j + jb), lda);
      lin::trsm(Side::Left, Uplo::Upper, lin::op_c<T>, Diag::NonUnit, jb, rest, lin::one<T>, a.at(j, j), lda,
                a.at(j, j + jb), lda);
    } else {
      lin::gemm(Op::NoTrans, lin::op_c<T>, rest, jb, j - 1, lin::minus_one<T>, a.at(j + jb, 1), lda,
                a.at(j, 1), lda, lin::one<T>, a.at(j + jb, j), lda);
      lin::trsm(Side::Right, Uplo::Lower, lin::op_c<T>, Diag::NonUnit, rest, jb, lin::one<T>, a.at(j, j), lda,
                a.at(j + jb, j), lda);
    }
  }
  return 0;
}

template <Scalar T>
Int potrf_seq(Uplo uplo, Int n, T* a, Int lda, Int& info) {
  return potrf_seq_body<T>(uplo, n, a, lda, info, 0, 0);
}

template <Scalar T>
void potrf_factor(Uplo uplo, Int n, T* a, Int lda, Int& info) {
  const bool upper = uplo == Uplo::Upper;
  const char letter = lin::option_letter(uplo);
  const std::string_view opt(&letter, 1);
  if (n < qel_lapack_ilaenv(3, potrf_name<T>, opt, n, -1, -1, -1)) {
    potf2_kernel(uplo, n, a, lda, info);
    return;
  }
  const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  if (nthr == 1) {
    potrf_seq<T>(uplo, n, a, lda, info);
    return;
  }
  const Int nb = qel_lapack_ilaenv(1, potrf_name<T>, opt, n, nthr, -1, -1);
  const Int mstep = std::max<Int>(1, qel_lapack_ilaenv(1, potrf_name<T>, opt, n, nthr, -2, -1));
  if (nb <= 1 || nb >= n) {
    potrf_seq<T>(uplo, n, a, lda, info);
    return;
  }
  const Int nt = n / nb + (n % nb > 0 ? 1 : 0);
  const WorkBlock table(static_cast<std::size_t>(8 * qel_lapack_potrf_table_words(nt)), 128);
  if (!table) {
    potrf_seq<T>(uplo, n, a, lda, info);
    return;
  }
  // The first diagonal tile before the team starts, so that every thread has a solve to begin with.
  potrf_factor<T>(uplo, std::min(n, nb), a, lda, info);
  if (info != 0) return;
  Int* words = table.as<Int>();
  qel_lapack_potrf_table_init(nt, words);
  qel_lapack_potrf_table_set(1, 1, 0, words);
  std::atomic<Int> shared_info{0}, stop{0};
  const TileJob<T> job{upper, n, lda, nb, nt, mstep, a, words, &shared_info, &stop};
#pragma omp parallel num_threads(static_cast <int>(nthr))
  job.work();
  info = shared_info.load(std::memory_order_acquire);
}

template <Scalar T>
void potrf(char uplo, Int n, T* a, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  if (lin::triangle_args_ok(potrf_name<T>, uplo, n, lda, ul, info) && n > 0)
    potrf_factor<T>(ul, n, a, lda, info);
}

template Int potrf_seq_body<double>(Uplo, Int, double*, Int, Int&, Int, Int);
template Int potrf_seq<double>(Uplo, Int, double*, Int, Int&);
template void potrf_factor<double>(Uplo, Int, double*, Int, Int&);
template void potrf<double>(char, Int, double*, Int, Int&);
template Int potrf_seq_body<zcomplex>(Uplo, Int, zcomplex*, Int, Int&, Int, Int);
template Int potrf_seq<zcomplex>(Uplo, Int, zcomplex*, Int, Int&);
template void potrf_factor<zcomplex>(Uplo, Int, zcomplex*, Int, Int&);
template void potrf<zcomplex>(char, Int, zcomplex*, Int, Int&);

}  // namespace qel
