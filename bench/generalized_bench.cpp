// The generalized eigenvalue driver with right eigenvectors.
#include <random>
#include <vector>

#include "lapack/generalized/ggev.h"
#include "registry.h"

namespace {

using qel::Int;

// Times the generalized eigenproblem on two random matrices, both restored with the clock paused
// because the driver overwrites them. The returned 1.0 stands for one call, and the entry is
// reported as time per call, not as a rate.
double dggev_right(benchmark::State& state, Int n) {
  std::vector<double> a0(static_cast<std::size_t>(n * n)), b0(a0.size());
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < a0.size(); ++i) a0[i] = u(gen), b0[i] = u(gen);
  std::vector<double> a(a0.size()), b(a0.size()), vr(a0.size()), ar(n), ai(n), be(n), work(8 * n);
  double vl = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    b = b0;
    state.ResumeTiming();
    Int info = 0;
    // 'N' skips the left vectors, so one double stands in for them, but their leading dimension
    // must still be at least 1. The workspace minimum is 8n, or 4000 for n = 500.
    qel::qel_lapack_dggev('N', 'V', n, a.data(), n, b.data(), n, ar.data(), ai.data(), be.data(), &vl, 1,
                          vr.data(), n, work.data(), 8 * n, info);
    benchmark::ClobberMemory();
  }
  return 1.0;
}

using qel::bench::add;
using qel::bench::Measure;
const bool ggev = add("dggev_right", Measure::calls, {500}, &dggev_right);

}  // namespace
