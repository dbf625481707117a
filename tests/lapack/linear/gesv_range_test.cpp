// dgesv and zgesv on systems whose matrix lies near the bottom of the double range: a pivot
// whose reciprocal overflows must not turn a solution that fits in double into infinities or
// NaN. Run once per processor profile, since every CPU type solves with its own kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lapack/linear/getrs.h"
#include "support/oracle.h"

namespace qel {
namespace {

using test::lcomplex;
using test::Wide;

lcomplex operator-(lcomplex a, lcomplex b) { return {a.re - b.re, a.im - b.im}; }
lcomplex operator/(lcomplex a, lcomplex b) {
  const long double s = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / s, (a.im * b.re - a.re * b.im) / s};
}

/// X = A^-1 * B by Gaussian elimination with partial pivoting in long double, whose exponent
/// range holds every quotient of these systems; A is n x n (ld n), B n x nrhs (ld n).
template <Scalar T>
std::vector<Wide<T>> wide_solve(Int n, Int nrhs, const std::vector<T>& a, const std::vector<T>& b) {
  using W = Wide<T>;
  std::vector<W> m(a.size()), x(b.size());
  std::transform(a.begin(), a.end(), m.begin(), [](T v) { return test::widen(v); });
  std::transform(b.begin(), b.end(), x.begin(), [](T v) { return test::widen(v); });
  const auto M = [&](Int i, Int j) -> W& { return m[i + j * n]; };
  const auto X = [&](Int i, Int j) -> W& { return x[i + j * n]; };
  for (Int k = 0; k < n; ++k) {
    Int p = k;
    for (Int i = k + 1; i < n; ++i)
      if (test::abs_wide(M(i, k)) > test::abs_wide(M(p, k))) p = i;
    for (Int j = 0; j < n; ++j) std::swap(M(k, j), M(p, j));
    for (Int j = 0; j < nrhs; ++j) std::swap(X(k, j), X(p, j));
    for (Int i = k + 1; i < n; ++i) {
      const W l = M(i, k) / M(k, k);
      for (Int j = k + 1; j < n; ++j) M(i, j) = M(i, j) - l * M(k, j);
      for (Int j = 0; j < nrhs; ++j) X(i, j) = X(i, j) - l * X(k, j);
    }
  }
  for (Int j = 0; j < nrhs; ++j)
    for (Int i = n - 1; i >= 0; --i) {
      W t = X(i, j);
      for (Int k = i + 1; k < n; ++k) t = t - M(i, k) * X(k, j);
      X(i, j) = t / M(i, i);
    }
  return x;
}

template <class T>
class GesvRange : public ::testing::Test {};
using Scalars = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(GesvRange, Scalars);

// A = diag(1e-310, 1, 1, 1), B = A * ones: x is all ones, exactly, since each entry is a
// quotient of equal numbers. 1e-310 has no finite reciprocal. One, two and eight right-hand
// sides reach the level-2 solve (real), the level-3 kernels' narrow and wide paths.
TYPED_TEST(GesvRange, DiagonalWithAnEntryBelowTheReciprocalRange) {
  using T = TypeParam;
  const Int n = 4;
  for (const Int nrhs : {Int{1}, Int{2}, Int{8}}) {
    SCOPED_TRACE("nrhs " + std::to_string(nrhs));
    std::vector<T> a(n * n, test::from_parts<T>(0.0, 0.0)), b(n * nrhs);
    for (Int i = 0; i < n; ++i) a[i + i * n] = test::from_parts<T>(i == 0 ? 1e-310 : 1.0, 0.0);
    for (Int j = 0; j < nrhs; ++j)
      for (Int i = 0; i < n; ++i) b[i + j * n] = a[i + i * n];
    std::vector<Int> ipiv(n);
    Int info = -1;
    gesv<T>(n, nrhs, a.data(), n, ipiv.data(), b.data(), n, info);
    ASSERT_EQ(info, 0);
    for (Int k = 0; k < n * nrhs; ++k)
      ASSERT_LE(test::abs_diff(b[k], test::widen(test::from_parts<T>(1.0, 0.0))), 4 * test::eps)
          << "entry " << k;
  }
}

/// 2^-1000 * Q*T*Q^T (n x n, ld n): Q a product of n random reflectors, T upper triangular with
/// diagonal +-(0.5 + 0.5 j/n), alternating in sign, and entries uniform in [-1, 1] above it.
/// At the seed below its LU has pivots under 2^-1024, whose reciprocals overflow, although the
/// solutions fit.
std::vector<double> scaled_similar_triangle(Int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<long double> q(n * n, 0.0L), t(n * n, 0.0L), v(n);
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0L;
  for (Int r = 0; r < n; ++r) {
    long double vv = 0;
    for (Int i = 0; i < n; ++i) vv += (v[i] = u(gen)) * v[i];
    for (Int i = 0; i < n; ++i) {  // row i of Q := row i of Q * (I - 2 v v^T / v^T v)
      long double d = 0;
      for (Int k = 0; k < n; ++k) d += q[i + k * n] * v[k];
      for (Int k = 0; k < n; ++k) q[i + k * n] -= 2 * d / vv * v[k];
    }
  }
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < j; ++i) t[i + j * n] = u(gen);
    t[j + j * n] = (j % 2 == 0 ? 1 : -1) * (0.5L + 0.5L * (j + 1) / n);
  }
  std::vector<long double> qt(n * n, 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int k = 0; k <= j; ++k)
      for (Int i = 0; i < n; ++i) qt[i + j * n] += q[i + k * n] * t[k + j * n];
  std::vector<double> a(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      long double s = 0;
      for (Int k = 0; k < n; ++k) s += qt[i + k * n] * q[j + k * n];
      a[i + j * n] = std::ldexp(static_cast<double>(s), -1000);
    }
  return a;
}

// The long double solve is finite and below 1e300; the library's must be finite and agree with
// it as closely as the system's condition allows: the bound is the spread between the long
// double solve and the library's solve of the same matrix scaled by 2^1000, where no pivot is
// near the end of the range.
TYPED_TEST(GesvRange, ScaledSimilarTriangle) {
  using T = TypeParam;
  for (const Int n : {Int{97}, Int{129}}) {
    SCOPED_TRACE("n " + std::to_string(n));
    const Int nrhs = 2;
    const auto ra = scaled_similar_triangle(n, 5);
    std::mt19937_64 gen(7 + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<T> a(n * n), b(n * nrhs), unscaled_a(n * n), unscaled_b(n * nrhs);
    for (Int k = 0; k < n * n; ++k) {
      a[k] = test::from_parts<T>(ra[k], 0.0);
      unscaled_a[k] = test::from_parts<T>(std::ldexp(ra[k], 1000), 0.0);
    }
    for (Int k = 0; k < n * nrhs; ++k) {
      const double re = u(gen), im = is_complex<T> ? u(gen) : 0.0;
      b[k] = test::from_parts<T>(std::ldexp(re, -1000), std::ldexp(im, -1000));
      unscaled_b[k] = test::from_parts<T>(re, im);
    }
    const auto exact = wide_solve<T>(n, nrhs, a, b);
    long double largest = 0;
    for (const auto& v : exact) largest = std::max(largest, test::abs_wide(v));
    ASSERT_TRUE(std::isfinite(largest) && largest < 1e300L);

    std::vector<Int> ipiv(n);
    Int info = -1;
    gesv<T>(n, nrhs, unscaled_a.data(), n, ipiv.data(), unscaled_b.data(), n, info);
    ASSERT_EQ(info, 0);
    long double spread = 0;
    for (Int k = 0; k < n * nrhs; ++k) spread = std::max(spread, test::abs_diff(unscaled_b[k], exact[k]));

    gesv<T>(n, nrhs, a.data(), n, ipiv.data(), b.data(), n, info);
    ASSERT_EQ(info, 0);
    double smallest_pivot = INFINITY;
    for (Int i = 0; i < n; ++i) smallest_pivot = std::min(smallest_pivot, test::magnitude(a[i + i * n]));
    ASSERT_LE(smallest_pivot, 0x1p-1024) << "the system no longer has a pivot without a reciprocal";
    long double error = 0;
    for (Int k = 0; k < n * nrhs; ++k) {
      ASSERT_TRUE(std::isfinite(test::magnitude(b[k]))) << "entry " << k;
      error = std::max(error, test::abs_diff(b[k], exact[k]));
    }
    EXPECT_LE(error, 4 * spread + 64 * test::eps * largest) << "largest " << static_cast<double>(largest);
  }
}

}  // namespace
}  // namespace qel
