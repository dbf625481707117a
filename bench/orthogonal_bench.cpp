// The orthogonal factorizations: the QR (on one thread the blocked one-thread body, on more the
// task-scheduled one), the LQ, and the generation of Q from a QR, each counted as 4n^3/3
// operations on an n x n matrix.
#include <random>
#include <vector>

#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"
#include "registry.h"

namespace {

using qel::Int;

std::vector<double> random_square(Int n) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n * n));
  for (double& x : a) x = u(gen);
  return a;
}

double cubic(Int n) { return 4.0 / 3.0 * static_cast<double>(n) * n * n; }

double qr(benchmark::State& state, Int n) {
  const std::vector<double> a0 = random_square(n);
  std::vector<double> a, tau(static_cast<std::size_t>(n));
  double size = 0;
  Int info = 0;
  qel::qel_lapack_dgeqrf(n, n, nullptr, n, nullptr, &size, -1, info);
  std::vector<double> work(static_cast<std::size_t>(size));
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    qel::qel_lapack_dgeqrf(n, n, a.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()), info);
    benchmark::DoNotOptimize(a.data());
  }
  return cubic(n);
}

double lq(benchmark::State& state, Int n) {
  const std::vector<double> a0 = random_square(n);
  std::vector<double> a, tau(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(n * 32));
  Int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    qel::qel_lapack_dgelqf(n, n, a.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()), info);
    benchmark::DoNotOptimize(a.data());
  }
  return cubic(n);
}

double orgqr(benchmark::State& state, Int n) {
  std::vector<double> f = random_square(n), a, tau(static_cast<std::size_t>(n)),
                      work(static_cast<std::size_t>(n * 128));
  Int info = 0;
  qel::qel_lapack_dgeqrf_seq(n, n, f.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()), info);
  for (auto _ : state) {
    state.PauseTiming();
    a = f;
    state.ResumeTiming();
    qel::qel_lapack_dorgqr(n, n, n, a.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()),
                           info);
    benchmark::DoNotOptimize(a.data());
  }
  return cubic(n);
}

using qel::bench::add;
using qel::bench::Measure;

const bool registered = add("dgeqrf", Measure::flops, {2000, 4000}, &qr) &&
                        add("dgelqf", Measure::flops, {2000}, &lq) &&
                        add("dorgqr", Measure::flops, {2000}, &orgqr);

}  // namespace
