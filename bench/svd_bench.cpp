// The SVD drivers: dgesdd and zgesdd with the thin vectors ("S") on an n x n matrix, counted as
// 28n^3/3 operations (a complex one as four real ones).
#include <random>
#include <vector>

#include "lapack/svd/gesdd.h"
#include "registry.h"

namespace {

using qel::Int;

// Times the real driver on one seeded matrix; the workspaces are allocated once, before the loop,
// so their allocation is not timed.
double gesdd_s(benchmark::State& state, Int n) {
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a0(static_cast<std::size_t>(n * n));
  for (double& x : a0) x = u(gen);
  std::vector<double> a, s(static_cast<std::size_t>(n)), uu(static_cast<std::size_t>(n * n)),
      vt(static_cast<std::size_t>(n * n));
  // The length comes from the sizes function rather than from a query call with length -1.
  std::vector<double> work(static_cast<std::size_t>(qel::qel_lapack_dgesdd_sizes('S', n, n).maxwrk));
  std::vector<Int> iwork(static_cast<std::size_t>(8 * n));
  Int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The driver destroys its input, so a is restored from a0 while the clock is stopped.
    a = a0;
    state.ResumeTiming();
    qel::qel_lapack_dgesdd('S', n, n, a.data(), n, s.data(), uu.data(), n, vt.data(), n, work.data(),
                           static_cast<Int>(work.size()), iwork.data(), info);
    benchmark::DoNotOptimize(s.data());
  }
  // For n = 1000 this is about 9.33e9 operations.
  return 28.0 / 3.0 * static_cast<double>(n) * n * n;
}

// The complex twin of gesdd_s, with random real and imaginary parts and an extra real workspace,
// rwork.
double zgesdd_s(benchmark::State& state, Int n) {
  std::mt19937_64 gen(12);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<qel::zcomplex> a0(static_cast<std::size_t>(n * n));
  for (qel::zcomplex& x : a0) x = {u(gen), u(gen)};
  std::vector<qel::zcomplex> a, uu(static_cast<std::size_t>(n * n)), vt(static_cast<std::size_t>(n * n));
  std::vector<qel::zcomplex> work(static_cast<std::size_t>(qel::qel_lapack_zgesdd_sizes('S', n, n).maxwrk));
  // The real workspace grows with the square of n: 5n^2 + 5n is 5,005,000 doubles for n = 1000.
  std::vector<double> s(static_cast<std::size_t>(n)), rwork(static_cast<std::size_t>(5 * n * n + 5 * n));
  std::vector<Int> iwork(static_cast<std::size_t>(8 * n));
  Int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    qel::qel_lapack_zgesdd('S', n, n, a.data(), n, s.data(), uu.data(), n, vt.data(), n, work.data(),
                           static_cast<Int>(work.size()), rwork.data(), iwork.data(), info);
    benchmark::DoNotOptimize(s.data());
  }
  // The factor 4 turns complex operations into real ones, so n = 1000 counts as about 3.73e10.
  return 4.0 * 28.0 / 3.0 * static_cast<double>(n) * n * n;
}

using qel::bench::add;
using qel::bench::Measure;

const bool registered = add("dgesdd", Measure::flops, {1000, 2000}, &gesdd_s);
// Initialized after registered, as variables of one file follow their order of definition, so
// dgesdd is listed before zgesdd.
const bool complex = add("zgesdd", Measure::flops, {1000}, &zgesdd_s);

}  // namespace
