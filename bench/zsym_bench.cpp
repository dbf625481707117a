// The complex Hermitian and symmetric multiplies and rank-k and rank-2k updates through their
// threaded fronts, on square problems.
#include <random>
#include <vector>

#include "blas/drivers/zsym_omp.h"
#include "registry.h"

namespace {

using qel::Int;
using qel::Op;
using qel::Side;
using qel::Uplo;
using qel::zcomplex;

// The seed fixes the content, so a run is repeatable, and different seeds give a, b and c
// unrelated values.
std::vector<zcomplex> random_square(Int n, std::uint64_t seed) {
  std::vector<zcomplex> x(static_cast<std::size_t>(n * n));
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (zcomplex& v : x) v = {u(gen), u(gen)};
  return x;
}

// Each factor is converted before multiplying, so the product is formed in double: 2000^3 = 8e9
// would not fit a 32-bit integer.
double cube(Int n) { return static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n); }

template <bool Herm, Side S, Uplo U>
double multiply(benchmark::State& state, Int n) {
  // a is a general random matrix and is not made symmetric or Hermitian; the routines read just
  // the triangle U and take the other half as its mirror.
  const std::vector<zcomplex> a = random_square(n, 1), b = random_square(n, 2);
  std::vector<zcomplex> c = random_square(n, 3);
  // The conditional picks one of two functions, which works because both take the same arguments,
  // complex alpha and beta included.
  for (auto _ : state) {
    (Herm ? qel::qel_blas_zhemm : qel::qel_blas_zsymm)(S, U, n, n, {1.0, 0.5}, a.data(), n, b.data(), n,
                                                       {0.5, 0.0}, c.data(), n);
    benchmark::ClobberMemory();
  }
  // The matrix is square, so either side costs n^3 complex multiply-adds of 8 flops.
  return 8.0 * cube(n);
}

// T has to suit Herm: the Hermitian update takes NoTrans or ConjTrans, the symmetric one NoTrans
// or Trans.
template <bool Herm, Uplo U, Op T>
double rank_k(benchmark::State& state, Int n) {
  const std::vector<zcomplex> a = random_square(n, 1);
  std::vector<zcomplex> c = random_square(n, 3);
  for (auto _ : state) {
    // The scalars differ in type, real for zherk and complex for zsyrk, so the branch is chosen at
    // compile time instead of by a conditional on the function.
    if constexpr (Herm) {
      qel::qel_blas_zherk(U, T, n, n, 1.0, a.data(), n, 0.5, c.data(), n);
    } else {
      qel::qel_blas_zsyrk(U, T, n, n, {1.0, 0.5}, a.data(), n, {0.5, 0.0}, c.data(), n);
    }
    benchmark::ClobberMemory();
  }
  // One triangle has about n^2/2 elements, each a sum of n complex multiply-adds of 8 flops: 4e9
  // for n = 1000.
  return 4.0 * cube(n);
}

template <bool Herm, Uplo U, Op T>
double rank_2k(benchmark::State& state, Int n) {
  const std::vector<zcomplex> a = random_square(n, 1), b = random_square(n, 2);
  std::vector<zcomplex> c = random_square(n, 3);
  for (auto _ : state) {
    if constexpr (Herm) {
      // In the Hermitian form alpha is complex but beta is real, since a complex beta would spoil
      // the real diagonal.
      qel::qel_blas_zher2k(U, T, n, n, {1.0, 0.5}, a.data(), n, b.data(), n, 0.5, c.data(), n);
    } else {
      qel::qel_blas_zsyr2k(U, T, n, n, {1.0, 0.5}, a.data(), n, b.data(), n, {0.5, 0.0}, c.data(), n);
    }
    benchmark::ClobberMemory();
  }
  // Two products over one triangle: twice the count of rank_k.
  return 8.0 * cube(n);
}

constexpr Side L = Side::Left, R = Side::Right;
constexpr Uplo Up = Uplo::Upper, Lo = Uplo::Lower;
constexpr Op N = Op::NoTrans, T = Op::Trans, C = Op::ConjTrans;
using qel::bench::add;
using qel::bench::Measure;
// In the multiply labels the letters give side, then triangle; in the rank-k and rank-2k labels
// triangle, then operation. Label and template arguments are written separately and must be kept
// in step.
const bool registered = add("zhemm_LU", Measure::flops, {1000, 2000}, &multiply<true, L, Up>) &&
                        add("zhemm_RL", Measure::flops, {1000}, &multiply<true, R, Lo>) &&
                        add("zsymm_LU", Measure::flops, {1000, 2000}, &multiply<false, L, Up>) &&
                        add("zsymm_RL", Measure::flops, {1000}, &multiply<false, R, Lo>) &&
                        add("zherk_LN", Measure::flops, {1000, 2000}, &rank_k<true, Lo, N>) &&
                        add("zherk_UC", Measure::flops, {1000}, &rank_k<true, Up, C>) &&
                        add("zsyrk_UN", Measure::flops, {1000, 2000}, &rank_k<false, Up, N>) &&
                        add("zsyrk_LT", Measure::flops, {1000}, &rank_k<false, Lo, T>) &&
                        add("zher2k_UN", Measure::flops, {1000, 2000}, &rank_2k<true, Up, N>) &&
                        add("zher2k_LC", Measure::flops, {1000}, &rank_2k<true, Lo, C>) &&
                        add("zsyr2k_LN", Measure::flops, {1000, 2000}, &rank_2k<false, Lo, N>) &&
                        add("zsyr2k_UT", Measure::flops, {1000}, &rank_2k<false, Up, T>);

}  // namespace
