// Tridiagonal LU and solve: residuals, the pivoting rule, zero pivots, both kernel paths and the
// threaded split of the right-hand sides.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack/band/tridiagonal.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

struct Tridiagonal {
  std::vector<double> dl, d, du;
  explicit Tridiagonal(Int n, std::uint64_t seed) : dl(n > 1 ? n - 1 : 0), d(n), du(n > 1 ? n - 1 : 0) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (auto* v : {&dl, &d, &du})
      for (double& x : *v) x = u(gen);
  }
  /// (op(A) x)(i), 0-based, in long double.
  long double apply(bool trans, const double* x, Int n, Int i) const {
    long double s = static_cast<long double>(d[i]) * x[i];
    const auto& lower = trans ? du : dl;  // A(i, i-1)
    const auto& upper = trans ? dl : du;  // A(i, i+1)
    if (i > 0) s += static_cast<long double>(lower[i - 1]) * x[i - 1];
    if (i + 1 < n) s += static_cast<long double>(upper[i]) * x[i + 1];
    return s;
  }
};

struct Factored {
  std::vector<double> dl, d, du, du2;
  std::vector<Int> ipiv;
  Int info = -99;
  explicit Factored(const Tridiagonal& a)
      : dl(a.dl), d(a.d), du(a.du), du2(a.d.size() > 2 ? a.d.size() - 2 : 0), ipiv(a.d.size()) {
    qel_lapack_dgttrf(static_cast<Int>(a.d.size()), dl.data(), d.data(), du.data(), du2.data(), ipiv.data(),
                      info);
  }
};

/// Max over columns of |op(A) x - b| / (|A| |x| n eps).
double residual(const Tridiagonal& a, bool trans, const test::GuardedMatrix<double>& x,
                const std::vector<double>& b) {
  const Int n = x.rows();
  double worst = 0.0;
  for (Int j = 0; j < x.cols(); ++j) {
    long double err = 0, size = 0;
    for (Int i = 0; i < n; ++i) {
      err = std::max(err, std::fabs(a.apply(trans, &x(0, j), n, i) - b[i + j * x.ld()]));
      size = std::max(size, std::fabs(static_cast<long double>(x(i, j))));
    }
    worst = std::max(worst, static_cast<double>(err / (size * 3 * n * test::eps)));
  }
  return worst;
}

TEST(Gttrs, SolvesBothOperationsOnBothKernelPaths) {
  for (Int n : {1, 2, 3, 17, 200})
    for (Int nrhs : {1, 3, 4, 5, 9})
      for (char trans : {'N', 't', 'C'}) {
        const Tridiagonal a(n, 7 + n);
        const Factored f(a);
        ASSERT_EQ(f.info, 0);
        test::GuardedMatrix<double> x(n, nrhs, n + 1);
        x.fill_random(static_cast<std::uint64_t>(n * nrhs));
        const std::vector<double> b = x.copy();
        Int info = -99;
        qel_lapack_dgttrs(trans, n, nrhs, f.dl.data(), f.d.data(), f.du.data(), f.du2.data(), f.ipiv.data(),
                          x.data(), x.ld(), info);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(test::residual_ok(residual(a, trans != 'N', x, b), 30))
            << n << " " << nrhs << " " << trans;
        EXPECT_TRUE(x.padding_intact());
      }
}

TEST(Gttrs, WithoutItsReciprocalsTheColumnPathSolves) {
  const Int n = 50, nrhs = 6;
  const Tridiagonal a(n, 3);
  const Factored f(a);
  test::GuardedMatrix<double> x(n, nrhs, n), y(n, nrhs, n);
  x.fill_random(5);
  y.fill_random(5);
  const std::vector<double> b = x.copy();
  Int info;
  qel_lapack_dgtts2(0, n, nrhs, f.dl.data(), f.d.data(), f.du.data(), f.du2.data(), f.ipiv.data(), x.data(),
                    n);
  {
    test::HeapFailure fail(0);
    qel_lapack_dgttrs('N', n, nrhs, f.dl.data(), f.d.data(), f.du.data(), f.du2.data(), f.ipiv.data(),
                      y.data(), n, info);
  }
  EXPECT_TRUE(test::residual_ok(residual(a, false, x, b), 30));
  EXPECT_TRUE(test::residual_ok(residual(a, false, y, b), 30));
  // The column path divides: for one column it equals the reciprocal-free model bit for bit.
  test::GuardedMatrix<double> one(n, 1, n);
  one.fill_random(5);
  std::vector<double> model(b.begin(), b.begin() + n);
  for (Int i = 0; i + 1 < n; ++i) {
    if (f.ipiv[i] == i + 1) {
      model[i + 1] -= f.dl[i] * model[i];
    } else {
      const double t = model[i] - f.dl[i] * model[i + 1];
      model[i] = model[i + 1];
      model[i + 1] = t;
    }
  }
  model[n - 1] /= f.d[n - 1];
  model[n - 2] = (model[n - 2] - f.du[n - 2] * model[n - 1]) / f.d[n - 2];
  for (Int i = n - 3; i >= 0; --i)
    model[i] = (model[i] - f.du[i] * model[i + 1] - f.du2[i] * model[i + 2]) / f.d[i];
  qel_lapack_dgtts2(0, n, 1, f.dl.data(), f.d.data(), f.du.data(), f.du2.data(), f.ipiv.data(), one.data(),
                    n);
  for (Int i = 0; i < n; ++i) EXPECT_EQ(one(i, 0), model[i]) << i;
}

// From four right-hand sides on the kernel multiplies by reciprocal pivots, but where a reciprocal
// overflows (0 < |d| <= 2^-1024) it divides; below the safe minimum 2^-1022 with a finite
// reciprocal it still multiplies, and so does every other row. One equation of either sign, eight
// subnormal right-hand sides, both operations; then two equations, one pivot of each kind.
TEST(Gttrs, TheReciprocalPathDividesOnlyByPivotsTooSmallToInvert) {
  std::mt19937_64 gen(3);
  std::uniform_int_distribution<std::int64_t> part(-(std::int64_t{1} << 49), std::int64_t{1} << 49);
  const double tiny = 0x1p-1024, small = 0x1.2345p-1024;
  for (double d : {tiny, small, -tiny, -small})
    for (Int itrans : {0, 1}) {
      std::vector<double> b(8), x(8);
      for (double& v : b) v = std::ldexp(static_cast<double>(part(gen)), -1074);
      x = b;
      const Int ipiv = 1;
      qel_lapack_dgtts2(itrans, 1, 8, nullptr, &d, nullptr, nullptr, &ipiv, x.data(), 1);
      int differ = 0;
      for (std::size_t c = 0; c < b.size(); ++c) {
        const double divided = b[c] / d, multiplied = b[c] * (1.0 / d);
        differ += divided != multiplied;
        EXPECT_EQ(x[c], std::fabs(d) == tiny ? divided : multiplied) << d << " column " << c;
      }
      EXPECT_GT(differ, 0);  // the two ways are told apart
    }
  // Two decoupled equations, the first pivot too small to invert and the second ordinary: only the
  // first row divides, the second keeps its reciprocal (5/3 and 5 * (1/3) differ in the last bit).
  const double d2[2] = {tiny, 3.0}, zero[2] = {0.0, 0.0};
  const Int ipiv2[2] = {1, 2};
  ASSERT_NE(5.0 / 3.0, 5.0 * (1.0 / 3.0));
  for (Int itrans : {0, 1}) {
    std::vector<double> x(8);
    for (std::size_t c = 0; c < 4; ++c) {
      x[2 * c] = 0x1p-1030;
      x[2 * c + 1] = 5.0;
    }
    qel_lapack_dgtts2(itrans, 2, 4, zero, d2, zero, zero, ipiv2, x.data(), 2);
    for (std::size_t c = 0; c < 4; ++c) {
      EXPECT_EQ(x[2 * c], 0x1p-6) << itrans << " column " << c;
      EXPECT_EQ(x[2 * c + 1], 5.0 * (1.0 / 3.0)) << itrans << " column " << c;
    }
  }
}

// Row and column k hold entries of about 1e-311 around a diagonal of 1e-310, whose reciprocal
// overflows; with A * ones as right-hand sides every path gives finite solutions, x(k) = 1 to the
// precision that subnormal entries keep (about 2^-1074 / 1e-310, near 5e-14 a step).
TEST(Gttrs, SolvesWithARowAndColumnBelowTheRange) {
  const Int n = 40, k = 17;
  Tridiagonal a(n, 23);
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> u(-0.3, 0.3);
  a.d[k] = 1e-310;
  for (double* v : {&a.dl[k - 1], &a.du[k], &a.du[k - 1], &a.dl[k]}) *v = 1e-310 * u(gen);
  const Factored f(a);
  ASSERT_EQ(f.info, 0);
  const std::vector<double> ones(n, 1.0);
  for (Int nrhs : {3, 4, 5, 9})
    for (char trans : {'N', 'T'}) {
      test::GuardedMatrix<double> x(n, nrhs, n);
      for (Int c = 0; c < nrhs; ++c)
        for (Int i = 0; i < n; ++i) x(i, c) = static_cast<double>(a.apply(trans == 'T', ones.data(), n, i));
      const std::vector<double> b = x.copy();
      Int info = -1;
      qel_lapack_dgttrs(trans, n, nrhs, f.dl.data(), f.d.data(), f.du.data(), f.du2.data(), f.ipiv.data(),
                        x.data(), n, info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(test::residual_ok(residual(a, trans == 'T', x, b), 30)) << nrhs << " " << trans;
      for (Int c = 0; c < nrhs; ++c) EXPECT_NEAR(x(k, c), 1.0, 1e-11) << nrhs << " " << trans << " " << c;
    }
}

TEST(Gttrs, ThreadedSplitCoversEveryColumn) {
  const Int n = 40, nrhs = 200;
  const Tridiagonal a(n, 11);
  const Factored f(a);
  for (int limit : {1, 2, 8}) {
    omp_set_num_threads(limit);
    test::GuardedMatrix<double> x(n, nrhs, n, 8);
    x.fill_random(9);
    const std::vector<double> b = x.copy();
    Int info = -1;
    qel_lapack_dgttrs('T', n, nrhs, f.dl.data(), f.d.data(), f.du.data(), f.du2.data(), f.ipiv.data(),
                      x.data(), n, info);
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(residual(a, true, x, b), 30)) << limit;
  }
}

TEST(Gttrf, PivotingRuleZeroPivotsAndNan) {
  {  // A tie keeps the row; a larger subdiagonal swaps.
    std::vector<double> dl{2, 3}, d{2, 1, 1}, du{1, 1}, du2(1);
    std::vector<Int> ipiv(3);
    Int info;
    qel_lapack_dgttrf(3, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), info);
    EXPECT_EQ(ipiv[0], 1);
    EXPECT_EQ(ipiv[1], 3);
    EXPECT_EQ(info, 0);
  }
  {  // n = 2 interchanges without touching du2.
    std::vector<double> dl{5}, d{1, 2}, du{3};
    double du2 = 42;
    Int ipiv[2], info;
    qel_lapack_dgttrf(2, dl.data(), d.data(), du.data(), &du2, ipiv, info);
    EXPECT_EQ(ipiv[0], 2);
    EXPECT_EQ(du2, 42.0);
    EXPECT_EQ(d[0], 5.0);
  }
  {  // d(1) = dl(1) = 0: the step changes nothing, later steps run, info reports column 1.
    std::vector<double> dl{0, 1}, d{0, 4, 2}, du{1, 1}, du2(1);
    std::vector<Int> ipiv(3);
    Int info;
    qel_lapack_dgttrf(3, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), info);
    EXPECT_EQ(info, 1);
    EXPECT_DOUBLE_EQ(d[2], 2.0 - 0.25);
  }
  {  // A NaN on the diagonal of U is reported like a zero.
    std::vector<double> dl{0}, d{1, std::nan("")}, du{0};
    Int ipiv[2], info;
    qel_lapack_dgttrf(2, dl.data(), d.data(), du.data(), nullptr, ipiv, info);
    EXPECT_EQ(info, 2);
  }
  {
    double d = 0;
    Int ipiv, info;
    qel_lapack_dgttrf(1, nullptr, &d, nullptr, nullptr, &ipiv, info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipiv, 1);
  }
}

TEST(Gttrs, ArgumentErrors) {
  struct Case {
    char trans;
    Int n, nrhs, ldb, info;
  };
  for (const Case& c : {Case{'X', 1, 1, 1, -1}, Case{'N', -1, 1, 1, -2}, Case{'N', 1, -1, 1, -3},
                        Case{'N', 0, 0, 0, -10}, Case{'N', 3, 1, 2, -10}}) {
    Int info = 0;
    double b = 1;
    testing::internal::CaptureStdout();
    qel_lapack_dgttrs(c.trans, c.n, c.nrhs, nullptr, nullptr, nullptr, nullptr, nullptr, &b, c.ldb, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.info);
    EXPECT_NE(out.find("Parameter " + std::to_string(-c.info) + " was incorrect on entry to DGTTRS"),
              std::string::npos);
  }
  Int info = 0;
  testing::internal::CaptureStdout();
  qel_lapack_dgttrf(-1, nullptr, nullptr, nullptr, nullptr, nullptr, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 1 was incorrect on entry to DGTTRF"),
            std::string::npos);
  EXPECT_EQ(info, -1);
}

}  // namespace
}  // namespace qel
