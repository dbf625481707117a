// The real multiply through its threaded front, in the four transpose cases.
#include <random>
#include <vector>

#include "blas/drivers/dgemm_omp.h"
#include "registry.h"

namespace {

using qel::Int;
using qel::Op;

// Fills three square matrices from one fixed-seed generator, times repeated multiplies on them and
// returns the operations of a single call, which the runner scales by the iteration count. Each
// transpose case is its own instantiation, registered during static initialization.
template <Op Ta, Op Tb>
double dgemm(benchmark::State& state, Int n) {
  std::vector<double> a(static_cast<std::size_t>(n * n)), b(a.size()), c(a.size());
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = u(gen), b[i] = u(gen), c[i] = u(gen);
  for (auto _ : state) {
    // C is never reset: the factor 0.5 halves its old contents before the product is added, so its
    // entries stay bounded however many passes run.
    qel::qel_blas_dgemm(Ta, Tb, n, n, n, 1.0, a.data(), n, b.data(), n, 0.5, c.data(), n);
    benchmark::ClobberMemory();
  }
  return 2.0 * static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n);
}

constexpr Op N = Op::NoTrans, T = Op::Trans;
using qel::bench::add;
using qel::bench::Measure;
const bool nn = add("dgemm_NN", Measure::flops, {500, 1000, 1500, 3000}, &dgemm<N, N>);
const bool nt = add("dgemm_NT", Measure::flops, {1000, 1500}, &dgemm<N, T>);
const bool tn = add("dgemm_TN", Measure::flops, {1000, 1500}, &dgemm<T, N>);
const bool tt = add("dgemm_TT", Measure::flops, {1000, 1500}, &dgemm<T, T>);

}  // namespace
