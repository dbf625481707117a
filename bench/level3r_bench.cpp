// The real triangular solve and multiply, the symmetric multiply and the rank-k and rank-2k
// updates through their threaded fronts, on square problems, over sides, triangles and forms.
#include <random>
#include <vector>

#include "blas/drivers/sym_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "registry.h"

namespace {

using qel::Diag;
using qel::Int;
using qel::Op;
using qel::Side;
using qel::Uplo;

// Times the triangular, symmetric and rank-update routines on random square matrices. The side,
// triangle and form are template parameters, so each registered case is a separate function that
// builds its operands, loops over one call and returns that call's operation count. Fixed seeds
// give every run the same data, and different seeds keep the operands of one call distinct.
std::vector<double> random_square(Int n, std::uint64_t seed) {
  std::vector<double> x(static_cast<std::size_t>(n * n));
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (double& v : x) v = u(gen);
  return x;
}

// Each factor is converted before multiplying, so the product is formed in double: n = 3000 gives
// 2.7e10, beyond a 32-bit integer.
double cube(Int n) { return static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n); }

// B is restored before every call, outside the timing, so that repeated solves or products
// neither underflow nor overflow.
template <bool Solve, Side S, Uplo U, Op T>
double trxm(benchmark::State& state, Int n) {
  std::vector<double> a = random_square(n, 1);
  // The other n - 1 entries of a row or column are at most 1 in magnitude, so a diagonal of n
  // dominates them and the solves stay well conditioned in both triangles.
  for (Int i = 0; i < n; ++i) a[static_cast<std::size_t>(i + i * n)] = static_cast<double>(n);
  const std::vector<double> b0 = random_square(n, 2);
  std::vector<double> b = b0;
  for (auto _ : state) {
    state.PauseTiming();
    b = b0;
    state.ResumeTiming();
    (Solve ? qel::qel_blas_dtrsm : qel::qel_blas_dtrmm)(S, U, T, Diag::NonUnit, n, n, 1.0, a.data(), n,
                                                        b.data(), n);
    benchmark::ClobberMemory();
  }
  // Each of the n right-hand sides costs about n^2 operations, half of what a full multiply takes.
  return cube(n);
}

template <Side S, Uplo U>
double symm(benchmark::State& state, Int n) {
  const std::vector<double> a = random_square(n, 1), b = random_square(n, 2);
  std::vector<double> c = random_square(n, 3);
  for (auto _ : state) {
    // C carries over between passes; halving it each time keeps it bounded, so it needs no restore
    // as B does above.
    qel::qel_blas_dsymm(S, U, n, n, 1.0, a.data(), n, b.data(), n, 0.5, c.data(), n);
    benchmark::ClobberMemory();
  }
  // Symmetry saves storage, not arithmetic, so the count equals that of a general multiply.
  return 2.0 * cube(n);
}

template <Uplo U, Op T>
double syrk(benchmark::State& state, Int n) {
  const std::vector<double> a = random_square(n, 1);
  std::vector<double> c = random_square(n, 3);
  for (auto _ : state) {
    qel::qel_blas_dsyrk(U, T, n, n, 1.0, a.data(), n, 0.5, c.data(), n);
    benchmark::ClobberMemory();
  }
  // One triangle has n(n + 1)/2 entries, each taking n multiplies and n additions, which makes n^3
  // + n^2: 3377250000 for n = 1500.
  return cube(n) + static_cast<double>(n) * static_cast<double>(n);
}

template <Uplo U, Op T>
double syr2k(benchmark::State& state, Int n) {
  const std::vector<double> a = random_square(n, 1), b = random_square(n, 2);
  std::vector<double> c = random_square(n, 3);
  for (auto _ : state) {
    qel::qel_blas_dsyr2k(U, T, n, n, 1.0, a.data(), n, b.data(), n, 0.5, c.data(), n);
    benchmark::ClobberMemory();
  }
  // Two products go into each entry of the triangle, which doubles the cubic term of the rank-k
  // count.
  return 2.0 * cube(n) + static_cast<double>(n) * static_cast<double>(n);
}

constexpr Side L = Side::Left, R = Side::Right;
constexpr Uplo Up = Uplo::Upper, Lo = Uplo::Lower;
constexpr Op N = Op::NoTrans, T = Op::Trans;
using qel::bench::add;
using qel::bench::Measure;
// Every case of the solve and the multiply once (the transpose and the conjugate transpose are the
// same for real data), the commonest ones at a second size.
const bool trsm_lln = add("dtrsm_LLN", Measure::flops, {1500, 3000}, &trxm<true, L, Lo, N>);
// The suffix gives side, triangle and form in the order of the template arguments; keep the two in
// step, since nothing checks that they agree.
const bool trsm_lun = add("dtrsm_LUN", Measure::flops, {1500}, &trxm<true, L, Up, N>);
const bool trsm_lut = add("dtrsm_LUT", Measure::flops, {1500}, &trxm<true, L, Up, T>);
const bool trsm_llt = add("dtrsm_LLT", Measure::flops, {1500}, &trxm<true, L, Lo, T>);
const bool trsm_run = add("dtrsm_RUN", Measure::flops, {1500, 3000}, &trxm<true, R, Up, N>);
const bool trsm_rln = add("dtrsm_RLN", Measure::flops, {1500}, &trxm<true, R, Lo, N>);
const bool trsm_rut = add("dtrsm_RUT", Measure::flops, {1500}, &trxm<true, R, Up, T>);
const bool trsm_rlt = add("dtrsm_RLT", Measure::flops, {1500}, &trxm<true, R, Lo, T>);
// From here the first argument is false, which selects the multiply in the same body, with the
// same operands and count.
const bool trmm_lun = add("dtrmm_LUN", Measure::flops, {1500, 3000}, &trxm<false, L, Up, N>);
const bool trmm_lln = add("dtrmm_LLN", Measure::flops, {1500}, &trxm<false, L, Lo, N>);
const bool trmm_lut = add("dtrmm_LUT", Measure::flops, {1500}, &trxm<false, L, Up, T>);
const bool trmm_llt = add("dtrmm_LLT", Measure::flops, {1500}, &trxm<false, L, Lo, T>);
const bool trmm_run = add("dtrmm_RUN", Measure::flops, {1500}, &trxm<false, R, Up, N>);
const bool trmm_rln = add("dtrmm_RLN", Measure::flops, {1500, 3000}, &trxm<false, R, Lo, N>);
const bool trmm_rut = add("dtrmm_RUT", Measure::flops, {1500}, &trxm<false, R, Up, T>);
const bool trmm_rlt = add("dtrmm_RLT", Measure::flops, {1500}, &trxm<false, R, Lo, T>);
const bool symm_lu = add("dsymm_LU", Measure::flops, {1500, 3000}, &symm<L, Up>);
const bool symm_rl = add("dsymm_RL", Measure::flops, {1500, 3000}, &symm<R, Lo>);
// Form N multiplies A by its transpose and T the transpose by A; with square operands both have
// the same size and count.
const bool syrk_un = add("dsyrk_UN", Measure::flops, {1500, 3000}, &syrk<Up, N>);
const bool syrk_lt = add("dsyrk_LT", Measure::flops, {1500, 3000}, &syrk<Lo, T>);
const bool syr2k_un = add("dsyr2k_UN", Measure::flops, {1500, 3000}, &syr2k<Up, N>);
const bool syr2k_lt = add("dsyr2k_LT", Measure::flops, {1500, 3000}, &syr2k<Lo, T>);

}  // namespace
