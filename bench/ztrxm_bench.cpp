// The complex triangular solve and multiply through their threaded fronts, on square problems,
// over sides, triangles and forms.
#include <random>
#include <vector>

#include "blas/drivers/ztrxm_omp.h"
#include "registry.h"

namespace {

using qel::Diag;
using qel::Int;
using qel::Op;
using qel::Side;
using qel::Uplo;
using qel::zcomplex;

// The unnamed namespace keeps this apart from the function of the same name in
// bench/zsym_bench.cpp. Equal seeds give equal matrices, so all cases of one size work on the same
// data.
std::vector<zcomplex> random_square(Int n, std::uint64_t seed) {
  std::vector<zcomplex> x(static_cast<std::size_t>(n * n));
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (zcomplex& v : x) v = {u(gen), u(gen)};
  return x;
}

// B is restored before every call, outside the timing, so that repeated solves or products
// neither underflow nor overflow. One call is n^3/2 complex multiply-adds: 4 n^3 flops.
template <bool Solve, Side S, Uplo U, Op T>
double ztrxm(benchmark::State& state, Int n) {
  std::vector<zcomplex> a = random_square(n, 1);
  // The diagonal becomes n + i, 1000 + i for n = 1000, while the other entries have modulus at
  // most sqrt(2). A solve divides by these elements; with a purely random diagonal some divisors
  // would be tiny and the solution could grow enormously from row to row.
  for (Int i = 0; i < n; ++i) a[static_cast<std::size_t>(i + i * n)] = {static_cast<double>(n), 1.0};
  const std::vector<zcomplex> b0 = random_square(n, 2);
  // Starting as a copy gives b its full size, so the assignment in the loop only copies elements
  // and needs no new storage.
  std::vector<zcomplex> b = b0;
  for (auto _ : state) {
    // The copy touches n^2 elements against n^3/2 multiply-adds in the call; it is small but is
    // still kept out of the measured time.
    state.PauseTiming();
    b = b0;
    state.ResumeTiming();
    (Solve ? qel::qel_blas_ztrsm : qel::qel_blas_ztrmm)(S, U, T, Diag::NonUnit, n, n, {1.0, 0.5}, a.data(), n,
                                                        b.data(), n);
    // Makes the compiler treat memory as read and written here, so the stores into b count as used
    // although nothing in the benchmark looks at the result.
    benchmark::ClobberMemory();
  }
  // The triangle has about n^2/2 elements and each meets n columns or rows of B, so left and right
  // cost the same on square problems: 4e9 flops for n = 1000 and 3.2e10 for n = 2000.
  return 4.0 * static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n);
}

// The three letters of a label are side, triangle and operation, so ztrsm_RLC is Right, Lower,
// ConjTrans.
constexpr Side L = Side::Left, R = Side::Right;
// The triangles have two-letter names because L already stands for the left side.
constexpr Uplo Up = Uplo::Upper, Lo = Uplo::Lower;
constexpr Op N = Op::NoTrans, T = Op::Trans, C = Op::ConjTrans;
using qel::bench::add;
using qel::bench::Measure;
// Every case of the solve and the multiply once, the commonest ones at a second size.
const bool registered = add("ztrsm_LUN", Measure::flops, {1000}, &ztrxm<true, L, Up, N>) &&
                        add("ztrsm_LUT", Measure::flops, {1000}, &ztrxm<true, L, Up, T>) &&
                        add("ztrsm_LUC", Measure::flops, {1000}, &ztrxm<true, L, Up, C>) &&
                        add("ztrsm_LLN", Measure::flops, {1000, 2000}, &ztrxm<true, L, Lo, N>) &&
                        add("ztrsm_LLT", Measure::flops, {1000}, &ztrxm<true, L, Lo, T>) &&
                        add("ztrsm_LLC", Measure::flops, {1000}, &ztrxm<true, L, Lo, C>) &&
                        add("ztrsm_RUN", Measure::flops, {1000, 2000}, &ztrxm<true, R, Up, N>) &&
                        add("ztrsm_RUT", Measure::flops, {1000}, &ztrxm<true, R, Up, T>) &&
                        add("ztrsm_RUC", Measure::flops, {1000}, &ztrxm<true, R, Up, C>) &&
                        add("ztrsm_RLN", Measure::flops, {1000}, &ztrxm<true, R, Lo, N>) &&
                        add("ztrsm_RLT", Measure::flops, {1000}, &ztrxm<true, R, Lo, T>) &&
                        add("ztrsm_RLC", Measure::flops, {1000}, &ztrxm<true, R, Lo, C>) &&
                        add("ztrmm_LUN", Measure::flops, {1000, 2000}, &ztrxm<false, L, Up, N>) &&
                        add("ztrmm_LUT", Measure::flops, {1000}, &ztrxm<false, L, Up, T>) &&
                        add("ztrmm_LUC", Measure::flops, {1000}, &ztrxm<false, L, Up, C>) &&
                        add("ztrmm_LLN", Measure::flops, {1000}, &ztrxm<false, L, Lo, N>) &&
                        add("ztrmm_LLT", Measure::flops, {1000}, &ztrxm<false, L, Lo, T>) &&
                        add("ztrmm_LLC", Measure::flops, {1000}, &ztrxm<false, L, Lo, C>) &&
                        add("ztrmm_RUN", Measure::flops, {1000}, &ztrxm<false, R, Up, N>) &&
                        add("ztrmm_RUT", Measure::flops, {1000}, &ztrxm<false, R, Up, T>) &&
                        add("ztrmm_RUC", Measure::flops, {1000}, &ztrxm<false, R, Up, C>) &&
                        add("ztrmm_RLN", Measure::flops, {1000, 2000}, &ztrxm<false, R, Lo, N>) &&
                        add("ztrmm_RLT", Measure::flops, {1000}, &ztrxm<false, R, Lo, T>) &&
                        add("ztrmm_RLC", Measure::flops, {1000}, &ztrxm<false, R, Lo, C>);

}  // namespace
