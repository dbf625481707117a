// The vector operations out of cache: bytes that each call must move (8 per double read or
// written), compared with the streaming rate.
#include <vector>

#include "qel/cblas.h"
#include "registry.h"

namespace {

using qel::Int;

/// Two vectors of n doubles, first touched here.
struct Pair {
  std::vector<double> x, y;
  explicit Pair(Int n) : x(static_cast<std::size_t>(n), 1.0), y(static_cast<std::size_t>(n), 0.5) {}
};

const bool registered_daxpy =
    qel::bench::add("daxpy", qel::bench::Measure::bytes, {1 << 23}, [](benchmark::State& state, Int n) {
      Pair v(n);
      for (auto _ : state) {
        cblas_daxpy(static_cast<int>(n), 1e-9, v.x.data(), 1, v.y.data(), 1);
        benchmark::ClobberMemory();
      }
      return 24.0 * static_cast<double>(n);  // read x and y, write y
    });

const bool registered_ddot =
    qel::bench::add("ddot", qel::bench::Measure::bytes, {1 << 23}, [](benchmark::State& state, Int n) {
      Pair v(n);
      for (auto _ : state)
        benchmark::DoNotOptimize(cblas_ddot(static_cast<int>(n), v.x.data(), 1, v.y.data(), 1));
      return 16.0 * static_cast<double>(n);  // read x and y
    });

const bool registered_dcopy =
    qel::bench::add("dcopy", qel::bench::Measure::bytes, {1 << 23}, [](benchmark::State& state, Int n) {
      Pair v(n);
      for (auto _ : state) {
        cblas_dcopy(static_cast<int>(n), v.x.data(), 1, v.y.data(), 1);
        benchmark::ClobberMemory();
      }
      return 16.0 * static_cast<double>(n);  // read x, write y
    });

const bool registered_dscal =
    qel::bench::add("dscal", qel::bench::Measure::bytes, {1 << 23}, [](benchmark::State& state, Int n) {
      Pair v(n);
      for (auto _ : state) {
        cblas_dscal(static_cast<int>(n), 1.0000001, v.x.data(), 1);
        benchmark::ClobberMemory();
      }
      return 16.0 * static_cast<double>(n);  // read and write x
    });

const bool registered_zaxpy =
    qel::bench::add("zaxpy", qel::bench::Measure::bytes, {1 << 22}, [](benchmark::State& state, Int n) {
      Pair v(2 * n);
      const double alpha[2] = {1e-9, 1e-9};
      for (auto _ : state) {
        cblas_zaxpy(static_cast<int>(n), alpha, v.x.data(), 1, v.y.data(), 1);
        benchmark::ClobberMemory();
      }
      return 48.0 * static_cast<double>(n);
    });

}  // namespace

namespace {

// zaxpy with y 8 bytes past a 16-byte boundary: types 2 and 3 take their pair walk.
const bool registered_zaxpy_offset = qel::bench::add(
    "zaxpy(y offset)", qel::bench::Measure::bytes, {1 << 22}, [](benchmark::State& state, qel::Int n) {
      std::vector<double> x(static_cast<std::size_t>(2 * n), 1.0),
          y(static_cast<std::size_t>(2 * n + 1), 0.5);
      const double alpha[2] = {1e-9, 1e-9};
      for (auto _ : state) {
        cblas_zaxpy(static_cast<int>(n), alpha, x.data(), 1, y.data() + 1, 1);
        benchmark::ClobberMemory();
      }
      return 48.0 * static_cast<double>(n);
    });

}  // namespace
