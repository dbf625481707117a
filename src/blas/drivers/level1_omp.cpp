// The threaded fronts of `daxpy` and `ddot` and their slab drivers.
//
// Only CPU types 2 and 3 form teams, for long vectors with non-zero increments; the rules cap the
// team by size, type and second-level cache. A slab's start follows the far-end rule, so that
// with a negative increment slab t still holds logical elements t*chunk onward. The `ddot` slab
// sums are added in slab order after the join, so the result depends only on the slab count.
#include "blas/drivers/level1_omp.h"

#include <omp.h>

#include <algorithm>
#include <optional>

#include "blas/dispatch/level1.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {
namespace {

/// The settings, asked only once a call could run threaded: n large, type 2 or 3, no zero increment.
Level1Setting current_setting(qel_cpu_type cpu) {
  return {cpu, qel_serv_domain_get_max_threads(domain_blas), qel_serv_get_dynamic() == 1,
          qel_serv_l2_at_most_3mib()};
}

bool may_thread(Int n, Int min_n, Int incx, Int incy, qel_cpu_type cpu) {
  return n > min_n && (cpu == cpu_ssse3 || cpu == cpu_sse42) && incx != 0 && incy != 0;
}

/// Start of the slab [s, s + w) of an n-element vector with increment inc.
Int slab_start(Int s, Int w, Int n, Int inc) { return inc >= 0 ? s * inc : (s + w - n) * inc; }

}  // namespace

Int qel_blas_daxpy_team(Int n, Int incx, Int incy, const Level1Setting& s) {
  if (n <= 2000) return 1;
  if (s.cpu == cpu_ssse3) {
    if (n <= 2500) return 1;
  } else if (s.cpu != cpu_sse42) {
    return 1;
  }
  if (incx == 0 || incy == 0) return 1;
  const Int nthr = s.nthr;
  if (nthr <= 1) return 1;
  if (!s.dynamic) return nthr;
  if (s.cpu == cpu_sse42) {
    if (n < 15000 && nthr > 4) return 4;
    if (nthr == 2 && n < 4000) return 1;
    return nthr;
  }
  if (s.l2_small) {
    if (n < 25000) {
      if (nthr > 4) return 4;
      if (nthr == 2 && n < 3000) return 1;
      return nthr;
    }
    if (nthr > 16 && n < 35000) return 16;
    return nthr;
  }
  if (n < 2900) return std::min<Int>(nthr, 2);
  if (n < 15000) return std::min<Int>(nthr, 4);
  return nthr;
}

Int qel_blas_ddot_team(Int n, Int incx, Int incy, const Level1Setting& s) {
  if (n <= 2500) return 1;
  if (s.cpu != cpu_ssse3 && s.cpu != cpu_sse42) return 1;
  if (incx == 0 || incy == 0) return 1;
  const Int nthr = s.nthr;
  if (nthr <= 1) return 1;
  if (!s.dynamic) return nthr;
  if (s.cpu == cpu_sse42) return n >= 20000 ? nthr : std::min<Int>(nthr, 4);
  if (s.l2_small) {
    if (n < 15000) {
      if (nthr > 4) return 4;
      if (nthr == 2 && n < 3000) return 1;
      return nthr;
    }
    if (nthr > 16 && n < 40000) return 16;
    return nthr;
  }
  if (n < 5000) return std::min<Int>(nthr, 2);
  if (n < 10000) return std::min<Int>(nthr, 4);
  return nthr;
}

void qel_blas_daxpy_omp(Int nthr, Int n, double alpha, const double* x, Int incx, double* y, Int incy) {
  const Int chunk = (n / nthr) & ~Int{7};
  // The loop runs over slab numbers, so a team smaller than nthr still does every slab once.
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(nthr))
  for (Int t = 0; t < nthr; ++t) {
    const Int s = t * chunk, w = t < nthr - 1 ? chunk : n - (nthr - 1) * chunk;
    qel_blas_xdaxpy(w, alpha, x + slab_start(s, w, n, incx), incx, y + slab_start(s, w, n, incy), incy);
  }
}

double qel_blas_ddot_omp(Int nthr, Int n, const double* x, Int incx, const double* y, Int incy) {
  constexpr Int kOnStack = 128;
  double on_stack[kOnStack];
  std::optional<WorkBlock> heap;
  if (nthr > kOnStack) heap.emplace(static_cast<std::size_t>(nthr) * sizeof(double), 0);
  double* part = heap ? heap->as<double>() : on_stack;
  // Without room for the slab sums the call runs on the calling thread.
  if (part == nullptr) return qel_blas_xddot(n, x, incx, y, incy);
  const Int chunk = (n / nthr) & ~Int{7};
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(nthr))
  for (Int t = 0; t < nthr; ++t) {
    const Int s = t * chunk, w = t < nthr - 1 ? chunk : n - (nthr - 1) * chunk;
    part[t] = qel_blas_xddot(w, x + slab_start(s, w, n, incx), incx, y + slab_start(s, w, n, incy), incy);
  }
  double sum = 0.0;
  for (Int t = 0; t < nthr; ++t) sum = sum + part[t];
  return sum;
}

void qel_blas_daxpy(Int n, double alpha, const double* x, Int incx, double* y, Int incy) {
  const qel_cpu_type cpu = n > 2000 ? qel_serv_cpu_detect() : cpu_def;
  const Int team =
      may_thread(n, 2000, incx, incy, cpu) ? qel_blas_daxpy_team(n, incx, incy, current_setting(cpu)) : 1;
  if (team <= 1) {
    qel_blas_xdaxpy(n, alpha, x, incx, y, incy);
  } else {
    qel_blas_daxpy_omp(team, n, alpha, x, incx, y, incy);
  }
}

double qel_blas_ddot(Int n, const double* x, Int incx, const double* y, Int incy) {
  const qel_cpu_type cpu = n > 2500 ? qel_serv_cpu_detect() : cpu_def;
  const Int team =
      may_thread(n, 2500, incx, incy, cpu) ? qel_blas_ddot_team(n, incx, incy, current_setting(cpu)) : 1;
  if (team <= 1) return qel_blas_xddot(n, x, incx, y, incy);
  return qel_blas_ddot_omp(team, n, x, incx, y, incy);
}

void qel_blas_zaxpy(Int n, zcomplex alpha, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  qel_blas_xzaxpy(n, alpha, x, incx, y, incy);
}

zcomplex* qel_blas_zdotc(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y, Int incy) {
  return qel_blas_xzdotc(result, n, x, incx, y, incy);
}

}  // namespace qel
