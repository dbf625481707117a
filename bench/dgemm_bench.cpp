// The real multiply. Until the tables of every CPU type are built, the benchmark calls the CPU type
// 0 single-thread multiply directly, on one thread whatever the run's thread count: compare it with
// the limit of a one-thread run.
#include <random>
#include <vector>

#include "blas/dispatch/dgemm.h"
#include "registry.h"

namespace {

using qel::Int;
using qel::Op;

template <Op Ta, Op Tb>
double dgemm_def_one_thread(benchmark::State& state, Int n) {
  std::vector<double> a(static_cast<std::size_t>(n * n)), b(a.size()), c(a.size());
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = u(gen), b[i] = u(gen), c[i] = u(gen);
  for (auto _ : state) {
    qel::qel_blas_dgemm_def(Ta, Tb, n, n, n, 1.0, a.data(), n, b.data(), n, 0.5, c.data(), n);
    benchmark::ClobberMemory();
  }
  return 2.0 * static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n);
}

constexpr Op N = Op::NoTrans, T = Op::Trans;
const bool nn = qel::bench::add("dgemm_def_1thread_NN", qel::bench::Measure::flops, {1000, 1500},
                                &dgemm_def_one_thread<N, N>);
const bool nt = qel::bench::add("dgemm_def_1thread_NT", qel::bench::Measure::flops, {1000, 1500},
                                &dgemm_def_one_thread<N, T>);
const bool tn = qel::bench::add("dgemm_def_1thread_TN", qel::bench::Measure::flops, {1000, 1500},
                                &dgemm_def_one_thread<T, N>);
const bool tt = qel::bench::add("dgemm_def_1thread_TT", qel::bench::Measure::flops, {1000, 1500},
                                &dgemm_def_one_thread<T, T>);

}  // namespace
