// The real and complex LU factorizations through their threaded front, on a fresh copy of the matrix each
// call.
#include <random>
#include <vector>

#include "lapack/linear/getrf.h"
#include "registry.h"

namespace {

using qel::Int;

double dgetrf(benchmark::State& state, Int n) {
  std::vector<double> a0(static_cast<std::size_t>(n * n)), a(a0.size());
  std::vector<Int> ipiv(static_cast<std::size_t>(n));
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (double& v : a0) v = u(gen);
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    Int info = 0;
    qel::qel_lapack_dgetrf(n, n, a.data(), n, ipiv.data(), info);
    benchmark::ClobberMemory();
  }
  const double d = static_cast<double>(n);
  return 2.0 * d * d * d / 3.0;
}

double zgetrf(benchmark::State& state, Int n) {
  std::vector<qel::zcomplex> a0(static_cast<std::size_t>(n * n)), a(a0.size());
  std::vector<Int> ipiv(static_cast<std::size_t>(n));
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (qel::zcomplex& v : a0) v = {u(gen), u(gen)};
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    Int info = 0;
    qel::qel_lapack_zgetrf(n, n, a.data(), n, ipiv.data(), info);
    benchmark::ClobberMemory();
  }
  // Four real multiplies and four additions for each complex multiply-add.
  const double d = static_cast<double>(n);
  return 8.0 * d * d * d / 3.0;
}

// On 8 threads the front hands n = 2801 to 4000 to the recursive threaded LU; the host's OpenMP
// default stays at the run's count, as on a machine with more or fewer cores than the host asks for.
const bool registered =
    qel::bench::add("dgetrf", qel::bench::Measure::flops, {1000, 2000, 2500, 4000}, &dgetrf) &&
    qel::bench::add_on_threads("dgetrf_8threads", qel::bench::Measure::flops, 8, {3000, 4000}, &dgetrf) &&
    qel::bench::add("zgetrf", qel::bench::Measure::flops, {1000, 1500}, &zgetrf);

}  // namespace
