// The orthogonal factorizations: the QR (on one thread the blocked one-thread body, on more the
// task-scheduled one), the LQ, and the generation of Q from a QR, each counted as 4n^3/3
// operations on an n x n matrix (complex: 16n^3/3 real operations), in real and complex.
#include <random>
#include <vector>

#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"
#include "registry.h"

namespace {

using qel::Int;
using qel::Scalar;
using qel::zcomplex;

template <Scalar T>
std::vector<T> random_square(Int n) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<T> a(static_cast<std::size_t>(n * n));
  for (T& x : a) {
    if constexpr (qel::is_complex<T>) {
      x = {u(gen), u(gen)};
    } else {
      x = u(gen);
    }
  }
  return a;
}

template <Scalar T>
double cubic(Int n) {
  return (qel::is_complex<T> ? 16.0 : 4.0) / 3.0 * static_cast<double>(n) * n * n;
}

template <Scalar T>
double qr(benchmark::State& state, Int n) {
  const std::vector<T> a0 = random_square<T>(n);
  std::vector<T> a, tau(static_cast<std::size_t>(n));
  T size{};
  Int info = 0;
  qel::geqrf<T>(n, n, nullptr, n, nullptr, &size, -1, info);
  std::vector<T> work(static_cast<std::size_t>(qel::real(size)));
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    qel::geqrf<T>(n, n, a.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()), info);
    benchmark::DoNotOptimize(a.data());
  }
  return cubic<T>(n);
}

template <Scalar T>
double lq(benchmark::State& state, Int n) {
  const std::vector<T> a0 = random_square<T>(n);
  std::vector<T> a, tau(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(n * 32));
  Int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    qel::gelqf<T>(n, n, a.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()), info);
    benchmark::DoNotOptimize(a.data());
  }
  return cubic<T>(n);
}

template <Scalar T>
double orgqr(benchmark::State& state, Int n) {
  std::vector<T> f = random_square<T>(n), a, tau(static_cast<std::size_t>(n)),
                 work(static_cast<std::size_t>(n * 128));
  Int info = 0;
  qel::geqrf_seq<T>(n, n, f.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()), info);
  for (auto _ : state) {
    state.PauseTiming();
    a = f;
    state.ResumeTiming();
    qel::orgqr<T>(n, n, n, a.data(), n, tau.data(), work.data(), static_cast<Int>(work.size()), info);
    benchmark::DoNotOptimize(a.data());
  }
  return cubic<T>(n);
}

using qel::bench::add;
using qel::bench::Measure;

const bool registered = add("dgeqrf", Measure::flops, {2000, 4000}, &qr<double>) &&
                        add("dgelqf", Measure::flops, {2000}, &lq<double>) &&
                        add("dorgqr", Measure::flops, {2000}, &orgqr<double>) &&
                        add("zgeqrf", Measure::flops, {1000, 2000}, &qr<zcomplex>) &&
                        add("zgelqf", Measure::flops, {1000}, &lq<zcomplex>) &&
                        add("zungqr", Measure::flops, {1000}, &orgqr<zcomplex>);

}  // namespace
