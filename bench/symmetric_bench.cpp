// The tridiagonal reduction through its threaded entry, counted as 4n^3/3 operations.
#include <random>
#include <vector>

#include "lapack/symmetric/reduce.h"
#include "registry.h"

namespace {

using qel::Int;

template <char Uplo>
double dsytrd(benchmark::State& state, Int n) {
  // The work array holds 32 doubles per row, 96000 for n = 3000, and its length is passed to the
  // routine below. Sizing e and tau like d gives each one entry more than the n - 1 a reduction
  // fills.
  std::vector<double> a0(static_cast<std::size_t>(n * n)), a(a0.size()), d(static_cast<std::size_t>(n)),
      e(d.size()), tau(d.size()), work(static_cast<std::size_t>(n) * 32);
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // Each draw goes to both mirror positions, so the 'L' and 'U' cases see the same full symmetric
  // matrix.
  for (Int j = 0; j < n; ++j)
    for (Int i = j; i < n; ++i) a0[i + j * n] = a0[j + i * n] = u(gen);
  for (auto _ : state) {
    state.PauseTiming();
    // The reduction overwrites a, so each round must start again from a0.
    a = a0;
    state.ResumeTiming();
    Int info = 0;
    qel::qel_lapack_dsytrd(Uplo, n, a.data(), n, d.data(), e.data(), tau.data(), work.data(),
                           static_cast<Int>(work.size()), info);
    benchmark::ClobberMemory();
  }
  const double nd = static_cast<double>(n);
  return 4.0 * nd * nd * nd / 3.0;
}

using qel::bench::add;
using qel::bench::Measure;
const bool lower = add("dsytrd_L", Measure::flops, {1500, 3000}, &dsytrd<'L'>);
const bool upper = add("dsytrd_U", Measure::flops, {1500}, &dsytrd<'U'>);

}  // namespace
