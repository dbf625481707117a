// The real and complex Cholesky factorizations through their threaded front, on the lower
// triangle.
#include <vector>

#include "lapack/linear/cholesky.h"
#include "registry.h"

namespace {

using qel::Int;

double dpotrf(benchmark::State& state, Int n) {
  // A diagonally dominant matrix: every pivot stays positive, so each run factors it all.
  std::vector<double> a(static_cast<std::size_t>(n * n)), f(a.size());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
      a[i + j * n] = i == j ? static_cast<double>(n) : 1.0 / static_cast<double>(1 + i + j);
  for (auto _ : state) {
    state.PauseTiming();
    f = a;
    state.ResumeTiming();
    Int info = 0;
    qel::qel_lapack_dpotrf('L', n, f.data(), n, info);
    benchmark::DoNotOptimize(info);
    benchmark::ClobberMemory();
  }
  const double nd = static_cast<double>(n);
  return nd * nd * nd / 3.0;
}

double zpotrf(benchmark::State& state, Int n) {
  // Hermitian and diagonally dominant, as above.
  std::vector<qel::zcomplex> a(static_cast<std::size_t>(n * n)), f(a.size());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      const double v = 1.0 / static_cast<double>(1 + i + j);
      a[i + j * n] = i == j ? qel::zcomplex{static_cast<double>(n), 0.0} : qel::zcomplex{v, i < j ? v : -v};
    }
  for (auto _ : state) {
    state.PauseTiming();
    f = a;
    state.ResumeTiming();
    Int info = 0;
    qel::qel_lapack_zpotrf('L', n, f.data(), n, info);
    benchmark::DoNotOptimize(info);
    benchmark::ClobberMemory();
  }
  const double nd = static_cast<double>(n);
  return 4.0 * nd * nd * nd / 3.0;
}

const bool registered =
    qel::bench::add("dpotrf", qel::bench::Measure::flops, {1000, 2000, 2500, 4000}, &dpotrf) &&
    qel::bench::add("zpotrf", qel::bench::Measure::flops, {1000, 1500}, &zpotrf);

}  // namespace
