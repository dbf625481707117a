// The machine's references: the limit of one core's multiplies and adds, and the streaming rate.
//
// The limit is a loop of independent mulpd and addpd on registers only: seven chains of each, so
// that neither the latency of one chain nor a load bounds it, only the processor's issue rate of
// the two operations. The streaming rate is y += a*x over arrays far larger than the last cache.
#include <emmintrin.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "registry.h"

namespace qel::bench {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

volatile double g_one = 1.0;

/// 28 flops per step on 14 accumulators and 2 constants: the 16 SSE registers, no memory.
constexpr double flops_per_step = 28.0;

[[gnu::noinline]] double limit_loop(std::int64_t steps) {
  const __m128d f = _mm_set1_pd(g_one), d = _mm_set1_pd(g_one);
  __m128d m0 = f, m1 = f, m2 = f, m3 = f, m4 = f, m5 = f, m6 = f;
  __m128d a0 = d, a1 = d, a2 = d, a3 = d, a4 = d, a5 = d, a6 = d;
  for (std::int64_t i = 0; i < steps; ++i) {
    // Seven multiplies and seven adds, each on its own accumulator; in assembly, so that the
    // compiler neither merges the equal chains nor moves them through memory.
    asm volatile(
        "mulpd %14, %0\n\tmulpd %14, %1\n\tmulpd %14, %2\n\tmulpd %14, %3\n\t"
        "mulpd %14, %4\n\tmulpd %14, %5\n\tmulpd %14, %6\n\t"
        "addpd %15, %7\n\taddpd %15, %8\n\taddpd %15, %9\n\taddpd %15, %10\n\t"
        "addpd %15, %11\n\taddpd %15, %12\n\taddpd %15, %13"
        : "+x"(m0), "+x"(m1), "+x"(m2), "+x"(m3), "+x"(m4), "+x"(m5), "+x"(m6), "+x"(a0), "+x"(a1), "+x"(a2),
          "+x"(a3), "+x"(a4), "+x"(a5), "+x"(a6)
        : "x"(f), "x"(d));
  }
  const __m128d m =
      _mm_add_pd(_mm_add_pd(_mm_add_pd(m0, m1), _mm_add_pd(m2, m3)), _mm_add_pd(_mm_add_pd(m4, m5), m6));
  const __m128d a =
      _mm_add_pd(_mm_add_pd(_mm_add_pd(a0, a1), _mm_add_pd(a2, a3)), _mm_add_pd(_mm_add_pd(a4, a5), a6));
  return _mm_cvtsd_f64(_mm_add_pd(m, a));
}

/// Best of `runs` timings of `work`, which runs the loop on `threads` threads and returns the
/// amount done; each run lasts about `seconds`.
template <class Work>
double best_rate(int runs, Work work) {
  double best = 0.0;
  for (int r = 0; r < runs; ++r) {
    const Clock::time_point t0 = Clock::now();
    const double done = work();
    best = std::max(best, done / seconds_since(t0));
  }
  return best;
}

}  // namespace

double limit_flops(int threads, int runs, double seconds) {
  // Calibrate the step count on one thread so that a run lasts about `seconds`.
  std::int64_t steps = 1 << 16;
  for (;;) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(limit_loop(steps));
    const double t = seconds_since(t0);
    if (t > seconds / 8) {
      steps = static_cast<std::int64_t>(static_cast<double>(steps) * seconds / t);
      break;
    }
    steps *= 2;
  }
  return best_rate(runs, [&] {
    int team = 1;
#pragma omp parallel num_threads(threads)
    {
      benchmark::DoNotOptimize(limit_loop(steps));
#pragma omp single nowait
      team = omp_get_num_threads();
    }
    return flops_per_step * static_cast<double>(steps) * team;
  });
}

double stream_bytes(int threads, int runs, double seconds) {
  // 2 x 64 MiB, beyond the last cache of any machine we run on.
  const std::int64_t n = std::int64_t{8} << 20;
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
#pragma omp parallel for schedule(static) num_threads(threads)
  for (std::int64_t i = 0; i < n; ++i) x[i] = 1.0, y[i] = 0.0;  // first touch by the thread that streams it
  const Clock::time_point t0 = Clock::now();
  int sweeps = 0;
  while (seconds_since(t0) < seconds / 4 || sweeps == 0) {
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::int64_t i = 0; i < n; ++i) y[i] += 1e-9 * x[i];
    ++sweeps;
  }
  const int per_run = std::max(1, static_cast<int>(4 * sweeps));
  return best_rate(runs, [&] {
    for (int s = 0; s < per_run; ++s) {
#pragma omp parallel for schedule(static) num_threads(threads)
      for (std::int64_t i = 0; i < n; ++i) y[i] += 1e-9 * x[i];
      benchmark::ClobberMemory();
    }
    return 24.0 * static_cast<double>(n) * per_run;  // read x and y, write y
  });
}

}  // namespace qel::bench
