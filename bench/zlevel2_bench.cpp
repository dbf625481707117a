// The complex matrix-vector operations: zgemv (N and C), zgerc, zhemv, ztrmv and ztrsv out of
// cache, by the bytes they move; zhemv also by its flops; zgemv also by its flops, in cache at 128 x 128
// and out of cache.
#include <vector>

#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/zgemv_omp.h"
#include "registry.h"

namespace {

using qel::Int;
using qel::zcomplex;

std::vector<zcomplex> filled(Int n, zcomplex v) {
  return std::vector<zcomplex>(static_cast<std::size_t>(n), v);
}

template <qel::Op Trans>
double zgemv_body(benchmark::State& state, Int n) {
  const std::vector<zcomplex> a = filled(n * n, {0.5, -0.25}), x = filled(n, {1.0, 0.5});
  std::vector<zcomplex> y = filled(n, {0.0, 0.0});
  for (auto _ : state) {
    qel::qel_blas_zgemv(Trans, n, n, {1e-3, 1e-4}, a.data(), n, x.data(), 1, {1.0, 0.0}, y.data(), 1);
    benchmark::ClobberMemory();
  }
  return 16.0 * static_cast<double>(n * n + 3 * n);  // A, x, and y read and written
}

const bool zgemv_n =
    qel::bench::add("zgemv N", qel::bench::Measure::bytes, {3000}, zgemv_body<qel::Op::NoTrans>);
const bool zgemv_c =
    qel::bench::add("zgemv C", qel::bench::Measure::bytes, {3000}, zgemv_body<qel::Op::ConjTrans>);

template <qel::Op Trans>
double zgemv_flops(benchmark::State& state, Int n) {
  zgemv_body<Trans>(state, n);
  return 8.0 * static_cast<double>(n) * static_cast<double>(n);
}
const bool zgemv_n_small =
    qel::bench::add("zgemv N flops", qel::bench::Measure::flops, {128, 3000}, zgemv_flops<qel::Op::NoTrans>);
const bool zgemv_c_small = qel::bench::add("zgemv C flops", qel::bench::Measure::flops, {128, 3000},
                                           zgemv_flops<qel::Op::ConjTrans>);

const bool zgerc =
    qel::bench::add("zgerc", qel::bench::Measure::bytes, {3000}, [](benchmark::State& state, Int n) {
      std::vector<zcomplex> a = filled(n * n, {0.5, 0.5});
      const std::vector<zcomplex> x = filled(n, {1e-9, 0.0}), y = filled(n, {1.0, -1.0});
      for (auto _ : state) {
        qel::qel_blas_xzgerc(n, n, {1.0, 0.0}, x.data(), 1, y.data(), 1, a.data(), n);
        benchmark::ClobberMemory();
      }
      return 16.0 * static_cast<double>(2 * n * n + 2 * n);  // A read and written, x and y read
    });

double zhemv_body(benchmark::State& state, Int n) {
  const std::vector<zcomplex> a = filled(n * n, {0.5, 0.25}), x = filled(n, {1.0, 0.5});
  std::vector<zcomplex> y = filled(n, {0.0, 0.0});
  for (auto _ : state) {
    qel::qel_blas_xzhemv(qel::Uplo::Lower, n, {1e-3, 0.0}, a.data(), n, x.data(), 1, {1.0, 0.0}, y.data(), 1);
    benchmark::ClobberMemory();
  }
  return 16.0 * static_cast<double>(n * (n + 1) / 2 + 3 * n);  // one triangle of A, x, y
}

const bool zhemv = qel::bench::add("zhemv", qel::bench::Measure::bytes, {3000}, zhemv_body);
// Each stored element takes part in two complex multiply-adds (its own and its mirror's).
const bool zhemv_flops =
    qel::bench::add("zhemv flops", qel::bench::Measure::flops, {3000}, [](benchmark::State& state, Int n) {
      zhemv_body(state, n);
      return 8.0 * static_cast<double>(n) * static_cast<double>(n);
    });

/// The triangular operations on a unit-diagonal-dominant triangle; x is reset on every round (a
/// copy of n elements beside the n^2/2 of A), so that repeated calls neither overflow nor reach
/// subnormal numbers.
template <bool Solve>
double triangular_body(benchmark::State& state, Int n) {
  std::vector<zcomplex> a = filled(n * n, {1e-4, -1e-4});
  for (Int j = 0; j < n; ++j) a[static_cast<std::size_t>(j + j * n)] = {1.0, 0.0};
  const std::vector<zcomplex> b = filled(n, {1.0, 0.5});
  std::vector<zcomplex> x = b;
  for (auto _ : state) {
    x = b;
    if constexpr (Solve) {
      qel::qel_blas_xztrsv(qel::Uplo::Lower, qel::Op::NoTrans, qel::Diag::NonUnit, n, a.data(), n, x.data(),
                           1);
    } else {
      qel::qel_blas_xztrmv(qel::Uplo::Upper, qel::Op::ConjTrans, qel::Diag::NonUnit, n, a.data(), n, x.data(),
                           1);
    }
    benchmark::ClobberMemory();
  }
  return 16.0 * static_cast<double>(n * (n + 1) / 2 + 2 * n);  // one triangle of A, x read and written
}
const bool ztrmv = qel::bench::add("ztrmv", qel::bench::Measure::bytes, {3000}, triangular_body<false>);
const bool ztrsv = qel::bench::add("ztrsv", qel::bench::Measure::bytes, {3000}, triangular_body<true>);

}  // namespace
