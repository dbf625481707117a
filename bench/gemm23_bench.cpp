// The single-thread real multiply of CPU types 2 and 3, called by name: the type 3 entry and the
// type 2 entry (which takes its SSE4.1 drivers on the profiles that report it), in the four
// transpose cases.
#include <vector>

#include "blas/dispatch/dgemm.h"
#include "registry.h"

namespace {

using qel::Int;
using qel::Op;

template <qel::dgemm_fn* F, Op TA, Op TB>
double multiply(benchmark::State& state, Int n) {
  std::vector<double> a(static_cast<std::size_t>(n * n), 0.5), b(a.size(), 0.25), c(a.size(), 1.0);
  for (auto _ : state) {
    F(TA, TB, n, n, n, 1.0, a.data(), n, b.data(), n, 1.0, c.data(), n);
    benchmark::DoNotOptimize(c.data());
  }
  return 2.0 * static_cast<double>(n) * n * n;
}

constexpr Op N = Op::NoTrans, T = Op::Trans;
using qel::bench::add;
using qel::bench::Measure;

const bool registered =
    add("dgemm_sse42 NN", Measure::flops, {1000, 1500}, &multiply<&qel::qel_blas_dgemm_sse42, N, N>) &&
    add("dgemm_sse42 NT", Measure::flops, {1500}, &multiply<&qel::qel_blas_dgemm_sse42, N, T>) &&
    add("dgemm_sse42 TN", Measure::flops, {1500}, &multiply<&qel::qel_blas_dgemm_sse42, T, N>) &&
    add("dgemm_sse42 TT", Measure::flops, {1500}, &multiply<&qel::qel_blas_dgemm_sse42, T, T>) &&
    add("dgemm_ssse3 NN", Measure::flops, {1000, 1500}, &multiply<&qel::qel_blas_dgemm_ssse3, N, N>) &&
    add("dgemm_ssse3 NT", Measure::flops, {1500}, &multiply<&qel::qel_blas_dgemm_ssse3, N, T>) &&
    add("dgemm_ssse3 TN", Measure::flops, {1500}, &multiply<&qel::qel_blas_dgemm_ssse3, T, N>) &&
    add("dgemm_ssse3 TT", Measure::flops, {1500}, &multiply<&qel::qel_blas_dgemm_ssse3, T, T>);

}  // namespace
