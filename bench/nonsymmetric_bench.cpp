// The non-symmetric eigenproblem: the Hessenberg reduction of an n x n matrix, counted as
// 10n^3/3 operations, and the eigenvalues with right eigenvectors, timed per call.
#include <random>
#include <vector>

#include "lapack/nonsymmetric/hessenberg.h"
#include "lapack/nonsymmetric/real_drivers.h"
#include "registry.h"

namespace {

using qel::Int;

// The fixed seed gives the same entries in [-1, 1) for a given n on each call, so repeated runs
// time the same problem.
std::vector<double> random_square(Int n) {
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n * n));
  for (double& x : a) x = u(gen);
  return a;
}

double gehrd(benchmark::State& state, Int n) {
  const std::vector<double> a0 = random_square(n);
  std::vector<double> a, tau(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(n * 32));
  Int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The reduction overwrites a, so each iteration starts again from a0, with the copy kept out
    // of the timed part.
    a = a0;
    state.ResumeTiming();
    qel::qel_lapack_dgehrd(n, 1, n, a.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()),
                           info);
    benchmark::DoNotOptimize(a.data());
  }
  // The cast comes first so that the whole product is formed in double: n = 1000 gives about
  // 3.33e9, more than a 32-bit integer holds.
  return 10.0 / 3.0 * static_cast<double>(n) * n * n;
}

double geev(benchmark::State& state, Int n) {
  const std::vector<double> a0 = random_square(n);
  std::vector<double> a, wr(static_cast<std::size_t>(n)), wi(static_cast<std::size_t>(n)),
      vr(static_cast<std::size_t>(n * n));
  double size = 0;
  Int info = 0;
  a = a0;
  // A workspace query: length -1 makes the driver store the wanted length in size, which must
  // happen before work is allocated. Left vectors are not requested ('N'), hence the null pointer
  // with leading dimension 1.
  qel::qel_lapack_dgeev('N', 'V', n, a.data(), n, wr.data(), wi.data(), nullptr, 1, vr.data(), n, &size, -1,
                        info);
  std::vector<double> work(static_cast<std::size_t>(size));
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    qel::qel_lapack_dgeev('N', 'V', n, a.data(), n, wr.data(), wi.data(), nullptr, 1, vr.data(), n,
                          work.data(), static_cast<Int>(work.size()), info);
    benchmark::DoNotOptimize(vr.data());
  }
  return 1.0;
}

using qel::bench::add;
using qel::bench::Measure;

// Each add returns true, so the && chain goes on to the next registration.
const bool registered =
    add("dgehrd", Measure::flops, {1000}, &gehrd) && add("dgeev", Measure::calls, {1000}, &geev);

}  // namespace
