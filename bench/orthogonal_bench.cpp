// The orthogonal factorizations: the QR (on one thread the blocked one-thread body, on more the
// task-scheduled one), the LQ, the generation of Q from a QR and the QR with column pivoting,
// each counted as 4n^3/3 operations on an n x n matrix (complex: 16n^3/3 real operations), in
// real and complex. The pivoted QR runs on a random matrix and on one whose rows are graded from 1
// to 1e-16, where the column norms must be recomputed now and then.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/pivoted_qr.h"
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

/// D*G with G random and D falling geometrically from 1 to 1e-16: graded rows.
template <Scalar T>
std::vector<T> graded_square(Int n) {
  std::vector<T> a = random_square<T>(n);
  for (Int i = 0; i < n; ++i) {
    const double d = std::pow(1e-16, static_cast<double>(i) / static_cast<double>(n > 1 ? n - 1 : 1));
    for (Int j = 0; j < n; ++j) a[i + j * n] = a[i + j * n] * d;
  }
  return a;
}

template <Scalar T, bool Graded>
double qp3(benchmark::State& state, Int n) {
  const std::vector<T> a0 = Graded ? graded_square<T>(n) : random_square<T>(n);
  std::vector<T> a, tau(static_cast<std::size_t>(n)), work(static_cast<std::size_t>((n + 1) * 32 + 2 * n));
  std::vector<double> rwork(static_cast<std::size_t>(2 * n));
  std::vector<Int> jpvt(static_cast<std::size_t>(n));
  const Int lwork = static_cast<Int>(work.size());
  Int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    std::fill(jpvt.begin(), jpvt.end(), Int{0});
    state.ResumeTiming();
    if constexpr (qel::is_complex<T>) {
      qel::qel_lapack_zgeqp3(n, n, a.data(), n, jpvt.data(), tau.data(), work.data(), lwork, rwork.data(),
                             info);
    } else {
      qel::qel_lapack_dgeqp3(n, n, a.data(), n, jpvt.data(), tau.data(), work.data(), lwork, info);
    }
    benchmark::DoNotOptimize(a.data());
  }
  return cubic<T>(n);
}

using qel::bench::add;
using qel::bench::Measure;

const bool registered = add("dgeqrf", Measure::flops, {2000, 4000}, &qr<double>) &&
                        add("dgelqf", Measure::flops, {2000}, &lq<double>) &&
                        add("dorgqr", Measure::flops, {2000}, &orgqr<double>) &&
                        add("dgeqp3", Measure::flops, {1000}, &qp3<double, false>) &&
                        add("dgeqp3_graded", Measure::flops, {1000}, &qp3<double, true>) &&
                        add("zgeqrf", Measure::flops, {1000, 2000}, &qr<zcomplex>) &&
                        add("zgelqf", Measure::flops, {1000}, &lq<zcomplex>) &&
                        add("zungqr", Measure::flops, {1000}, &orgqr<zcomplex>) &&
                        add("zgeqp3", Measure::flops, {500}, &qp3<zcomplex, false>) &&
                        add("zgeqp3_graded", Measure::flops, {500}, &qp3<zcomplex, true>);

}  // namespace
