// The real matrix-vector operations: dgemv (both directions), dsymv and dger out of cache, by the
// bytes they move; dgemv at 200 x 200 in cache, by its flops.
#include <vector>

#include "blas/dispatch/level2.h"
#include "registry.h"

namespace {

using qel::Int;

std::vector<double> filled(Int n, double v) { return std::vector<double>(static_cast<std::size_t>(n), v); }

template <qel::Op Trans>
double gemv_body(benchmark::State& state, Int n) {
  const std::vector<double> a = filled(n * n, 0.5), x = filled(n, 1.0);
  std::vector<double> y = filled(n, 0.0);
  for (auto _ : state) {
    qel::qel_blas_dgemv(Trans, n, n, 1e-3, a.data(), n, x.data(), 1, 1.0, y.data(), 1);
    benchmark::ClobberMemory();
  }
  return 8.0 * static_cast<double>(n * n + 3 * n);  // A, x, and y read and written
}

const bool gemv_n =
    qel::bench::add("dgemv N", qel::bench::Measure::bytes, {4000}, gemv_body<qel::Op::NoTrans>);
const bool gemv_t = qel::bench::add("dgemv T", qel::bench::Measure::bytes, {4000}, gemv_body<qel::Op::Trans>);

template <qel::Op Trans>
double gemv_flops(benchmark::State& state, Int n) {
  gemv_body<Trans>(state, n);
  return 2.0 * static_cast<double>(n) * static_cast<double>(n);
}
const bool gemv_n_small =
    qel::bench::add("dgemv N flops", qel::bench::Measure::flops, {200}, gemv_flops<qel::Op::NoTrans>);
const bool gemv_t_small =
    qel::bench::add("dgemv T flops", qel::bench::Measure::flops, {200}, gemv_flops<qel::Op::Trans>);

const bool symv =
    qel::bench::add("dsymv", qel::bench::Measure::bytes, {4000}, [](benchmark::State& state, Int n) {
      const std::vector<double> a = filled(n * n, 0.5), x = filled(n, 1.0);
      std::vector<double> y = filled(n, 0.0);
      for (auto _ : state) {
        qel::qel_blas_xdsymv(qel::Uplo::Lower, n, 1e-3, a.data(), n, x.data(), 1, 1.0, y.data(), 1);
        benchmark::ClobberMemory();
      }
      return 8.0 * static_cast<double>(n * (n + 1) / 2 + 3 * n);  // one triangle of A, x, y
    });

const bool ger =
    qel::bench::add("dger", qel::bench::Measure::bytes, {4000}, [](benchmark::State& state, Int n) {
      std::vector<double> a = filled(n * n, 0.5);
      const std::vector<double> x = filled(n, 1e-9), y = filled(n, 1.0);
      for (auto _ : state) {
        qel::qel_blas_xdger(n, n, 1.0, x.data(), 1, y.data(), 1, a.data(), n);
        benchmark::ClobberMemory();
      }
      return 8.0 * static_cast<double>(2 * n * n + 2 * n);  // A read and written, x and y read
    });

}  // namespace
