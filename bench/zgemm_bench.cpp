// The complex multiply through its threaded front, in the nine operation pairs, and its
// single-thread drivers of each CPU type called by name.
#include <random>
#include <vector>

#include "blas/dispatch/zgemm.h"
#include "blas/drivers/zgemm_omp.h"
#include "registry.h"

namespace {

using qel::Int;
using qel::Op;
using qel::zcomplex;

struct Operands {
  // Sizing b and c from a.size() relies on a being declared first, because members are initialised
  // in declaration order.
  explicit Operands(Int n) : a(static_cast<std::size_t>(n * n)), b(a.size()), c(a.size()) {
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (std::size_t i = 0; i < a.size(); ++i)
      a[i] = {u(gen), u(gen)}, b[i] = {u(gen), u(gen)}, c[i] = {u(gen), u(gen)};
  }
  std::vector<zcomplex> a, b, c;
};

// All matrices are n x n, so n serves as every leading dimension whatever Ta and Tb are.
template <Op Ta, Op Tb>
double front(benchmark::State& state, Int n) {
  Operands o(n);
  for (auto _ : state) {
    // c carries over between rounds, but beta = 0.5 halves the old content each time: with a fixed
    // product P it tends towards P / (1 - 0.5) = 2P and cannot overflow.
    qel::qel_blas_zgemm(Ta, Tb, n, n, n, {1.0, 0.5}, o.a.data(), n, o.b.data(), n, {0.5, 0.0}, o.c.data(), n);
    benchmark::ClobberMemory();
  }
  // n^3 complex multiply-adds of 4 multiplications and 4 additions each: 8e9 for n = 1000.
  return 8.0 * static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n);
}

// The driver is a template argument, so every instantiation has the plain (state, n) signature
// that add receives.
template <qel::zgemm_fn* F>
double single(benchmark::State& state, Int n) {
  Operands o(n);
  for (auto _ : state) {
    // Same operands and scalars as the NN case of front, so the two rates can be compared
    // directly.
    F(Op::NoTrans, Op::NoTrans, n, n, n, {1.0, 0.5}, o.a.data(), n, o.b.data(), n, {0.5, 0.0}, o.c.data(), n);
    benchmark::ClobberMemory();
  }
  return 8.0 * static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n);
}

constexpr Op N = Op::NoTrans, T = Op::Trans, C = Op::ConjTrans;
using qel::bench::add;
using qel::bench::Measure;
// Initialising this constant runs the registrations; through && each add runs only if the ones
// before it returned true.
const bool registered = add("zgemm_NN", Measure::flops, {1000, 2000}, &front<N, N>) &&
                        add("zgemm_NT", Measure::flops, {1000}, &front<N, T>) &&
                        add("zgemm_NC", Measure::flops, {1000}, &front<N, C>) &&
                        add("zgemm_TN", Measure::flops, {1000}, &front<T, N>) &&
                        add("zgemm_CC", Measure::flops, {1000}, &front<C, C>) &&
                        add("zgemm_def NN", Measure::flops, {1000}, &single<&qel::qel_blas_zgemm_def>) &&
                        add("zgemm_sse3 NN", Measure::flops, {1000}, &single<&qel::qel_blas_zgemm_sse3>) &&
                        add("zgemm_ssse3 NN", Measure::flops, {1000}, &single<&qel::qel_blas_zgemm_ssse3>) &&
                        add("zgemm_sse41 NN", Measure::flops, {1000}, &single<&qel::qel_blas_sse41_zgemm>) &&
                        add("zgemm_sse42 NN", Measure::flops, {1000}, &single<&qel::qel_blas_zgemm_sse42>);

}  // namespace
