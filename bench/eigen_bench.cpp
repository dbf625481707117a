// The symmetric and Hermitian eigensolvers with eigenvectors, counted as 14n^3/3 real (four times
// that for complex) operations.
#include <random>
#include <vector>

#include "lapack/symmetric/syevd.h"
#include "registry.h"

namespace {

using qel::Int;

// Times full eigendecompositions of random symmetric and Hermitian matrices. Both bodies build the
// matrix once from a fixed seed, then restore it with the clock paused before each call, because
// the solver overwrites its input with the eigenvectors. They return a nominal operation count for
// one call, which the runner turns into a rate.
double dsyevd(benchmark::State& state, Int n) {
  std::vector<double> a0(static_cast<std::size_t>(n * n)), a(a0.size()), w(static_cast<std::size_t>(n)),
      work(static_cast<std::size_t>(1 + 6 * n + 2 * n * n));
  // With eigenvectors, the solver needs at least 1 + 6n + 2n^2 doubles and 3 + 5n integers:
  // 4509001 and 7503 for n = 1500.
  std::vector<Int> iwork(static_cast<std::size_t>(3 + 5 * n));
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // One draw fills both mirrored entries, so the whole matrix is symmetric although 'L' has the
  // solver read just the lower triangle.
  for (Int j = 0; j < n; ++j)
    for (Int i = j; i < n; ++i) a0[i + j * n] = a0[j + i * n] = u(gen);
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    Int info = 0;
    qel::qel_lapack_dsyevd('V', 'L', n, a.data(), n, w.data(), work.data(), static_cast<Int>(work.size()),
                           iwork.data(), static_cast<Int>(iwork.size()), info);
    benchmark::ClobberMemory();
  }
  const double nd = static_cast<double>(n);
  return 14.0 * nd * nd * nd / 3.0;
}

double zheevd(benchmark::State& state, Int n) {
  std::vector<qel::zcomplex> a0(static_cast<std::size_t>(n * n)), a(a0.size()),
      work(static_cast<std::size_t>(2 * n + n * n));
  std::vector<double> w(static_cast<std::size_t>(n)), rwork(static_cast<std::size_t>(1 + 5 * n + 2 * n * n));
  std::vector<Int> iwork(static_cast<std::size_t>(3 + 5 * n));
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (Int j = 0; j < n; ++j) {
    for (Int i = j; i < n; ++i) {
      // A Hermitian diagonal is real, so no imaginary draw is made there; both stores below then
      // hit the same element, and the conjugate leaves its value unchanged. The braces also fix
      // the order of the two draws.
      const qel::zcomplex v{u(gen), i == j ? 0.0 : u(gen)};
      a0[i + j * n] = v;
      a0[j + i * n] = qel::conj(v);
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    Int info = 0;
    qel::qel_lapack_zheevd('V', 'L', n, a.data(), n, w.data(), work.data(), static_cast<Int>(work.size()),
                           rwork.data(), static_cast<Int>(rwork.size()), iwork.data(),
                           static_cast<Int>(iwork.size()), info);
    benchmark::ClobberMemory();
  }
  // The real count; a complex operation is about four real ones.
  const double nd = static_cast<double>(n);
  return 4.0 * 14.0 * nd * nd * nd / 3.0;
}

using qel::bench::add;
using qel::bench::Measure;
const bool real = add("dsyevd_V", Measure::flops, {1500, 3000}, &dsyevd);
const bool complex = add("zheevd_V", Measure::flops, {1500}, &zheevd);

}  // namespace
