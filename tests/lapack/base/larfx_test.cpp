// The unrolled reflector application: every order from 1 to 10 on both sides against a scalar
// model bit for bit, on all four CPU types' variants, both 16-byte phases and odd and even
// leading dimensions; the general path for other orders; tau = 0; untouched padding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "lapack/base/larfx.h"
#include "support/guarded.h"
#include "support/oracle.h"

namespace qel {
namespace {

/// The written-out arithmetic, one column (left) or row (right) at a time.
void model(bool left, Int m, Int n, const double* v, double tau, double* c, Int ldc) {
  // k is the order of the reflector, which equals the length of v, and other counts the columns or
  // rows it is applied to.
  const Int k = left ? m : n, other = left ? n : m;
  // Index r runs along the reflector and j across it. Swapping the roles of row and column here
  // lets one set of loops serve both sides.
  const auto at = [&](Int r, Int j) -> double& { return left ? c[r + j * ldc] : c[j + r * ldc]; };
  for (Int j = 0; j < other; ++j) {
    // Order 1 reduces to a single factor 1 - tau * v0^2. It is rounded differently from the
    // general loop, so the model needs its own branch to match bit for bit.
    if (k == 1) {
      at(0, j) *= 1.0 - (tau * v[0]) * v[0];
      continue;
    }
    double s = v[0] * at(0, j);
    // The sum runs strictly from the first element to the last. Another order could round
    // differently and break the bitwise comparison.
    for (Int i = 1; i < k; ++i) s = s + v[i] * at(i, j);
    // tau * v[i] is formed first and then multiplied by s. The grouping is part of what is being
    // compared.
    for (Int i = 0; i < k; ++i) at(i, j) = at(i, j) - (tau * v[i]) * s;
  }
}

// The same seed gives the same values again, so each CPU variant is tested on equal input.
std::vector<double> random_vector(Int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = u(gen);
  return v;
}

TEST(Dlarfx, WrittenOutOrdersMatchTheModelOnEveryVariant) {
  for (qel_cpu_type type : {cpu_def, cpu_sse3, cpu_ssse3, cpu_sse42}) {
    auto* fn = qel_lapack_xdlarfx.variant(type);
    for (bool left : {true, false}) {
      for (Int k = 1; k <= 10; ++k) {
        // The counts include an empty matrix, a single line, and odd and even numbers, so both
        // paired elements and a leftover one occur.
        for (Int other : {0, 1, 2, 3, 8, 9, 17}) {
          for (int phase : {0, 8}) {
            for (Int extra : {0, 1}) {
              // The leading dimension must be at least 1 even when m is 0. The extra row makes it
              // change between odd and even.
              const Int m = left ? k : other, n = left ? other : k, ld = std::max<Int>(1, m) + extra;
              test::GuardedMatrix<double> c(m, n, ld, phase);
              c.fill_random(static_cast<std::uint64_t>(k * 100 + other));
              std::vector<double> expect(static_cast<std::size_t>(ld * std::max<Int>(1, n)));
              for (Int j = 0; j < n; ++j)
                for (Int i = 0; i < m; ++i) expect[i + j * ld] = c(i, j);
              const auto v = random_vector(k, static_cast<unsigned>(k));
              const double tau = 1.3;
              model(left, m, n, v.data(), tau, expect.data(), ld);
              const Side side = left ? Side::Left : Side::Right;
              fn(side, m, n, v.data(), tau, c.data(), ld, nullptr);  // work is not touched
              for (Int j = 0; j < n; ++j)
                for (Int i = 0; i < m; ++i) {
                  // Comparing bytes is stricter than ==, since it also tells +0.0 from -0.0.
                  ASSERT_EQ(std::memcmp(&c(i, j), &expect[i + j * ld], sizeof(double)), 0)
                      << "type " << type << " left " << left << " k " << k << " other " << other << " phase "
                      << phase << " ld " << ld;
                }
              // Catches writes outside the m x n block, which a comparison of the elements alone
              // would miss.
              ASSERT_TRUE(c.padding_intact());
            }
          }
        }
      }
    }
  }
}

TEST(Dlarfx, GeneralPathAppliesTheReflector) {
  for (qel_cpu_type type : {cpu_def, cpu_sse3, cpu_ssse3, cpu_sse42}) {
    for (bool left : {true, false}) {
      // 11 is the first order above the written-out ones, so this call needs a real work array.
      const Int k = 11, other = 5, m = left ? k : other, n = left ? other : k;
      auto c = random_vector(m * n, 4);
      auto expect = c;
      const auto v = random_vector(k, 6);
      model(left, m, n, v.data(), 0.7, expect.data(), m);
      // One work element for each column (left) or row (right) of C. The value 123 makes it
      // visible that the general path wrote there.
      std::vector<double> work(static_cast<std::size_t>(other), 123.0);
      qel_lapack_xdlarfx.variant(type)(left ? Side::Left : Side::Right, m, n, v.data(), 0.7, c.data(), m,
                                       work.data());
      // A tolerance replaces the bitwise check, because this path need not add its terms in the
      // model's order.
      for (Int i = 0; i < m * n; ++i) EXPECT_NEAR(c[i], expect[i], 32 * test::eps);
      EXPECT_NE(work[0], 123.0);  // the product C^T v or C v went there
    }
  }
}

TEST(Dlarfx, ZeroTauAndEmptySizesChangeNothing) {
  const auto v = random_vector(11, 2);
  // -0.0 equals 0.0 in a comparison, so both must count as "nothing to apply".
  for (double tau : {0.0, -0.0}) {
    // Order 3 has written-out code and 11 takes the general path, so the early exit is tested on
    // both.
    for (Int k : {3, 11}) {
      auto c = random_vector(k * 4, 3);
      const auto c0 = c;
      std::vector<double> work(k, 9.0);
      qel_lapack_xdlarfx(Side::Left, k, 4, v.data(), tau, c.data(), k, work.data());
      // The same 4 * k elements are now read as a 4 x k matrix, with leading dimension 4.
      qel_lapack_xdlarfx(Side::Right, 4, k, v.data(), tau, c.data(), 4, work.data());
      EXPECT_EQ(c, c0);
      EXPECT_EQ(work, std::vector<double>(k, 9.0));
    }
  }
  double c[4] = {1, 2, 3, 4}, work[4] = {5, 5, 5, 5};
  qel_lapack_xdlarfx(Side::Left, 3, 0, v.data(), 1.0, c, 3, work);
  qel_lapack_xdlarfx(Side::Right, 0, 3, v.data(), 1.0, c, 1, work);
  qel_lapack_xdlarfx(Side::Left, 0, 2, v.data(), 1.0, c, 1, work);  // the general path on nothing
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[3], 4.0);
}

TEST(Dlarfx, ANaNTauIsAppliedAndEmptyGeneralPathsLeaveWorkAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto v = random_vector(11, 8);
  for (qel_cpu_type type : {cpu_def, cpu_sse3, cpu_ssse3, cpu_sse42}) {
    auto* fn = qel_lapack_xdlarfx.variant(type);
    // The orders 1, 3 and 10 use written-out code and 11 the general path.
    for (Int k : {1, 3, 10, 11}) {
      auto c = random_vector(k * 2, 9);
      std::vector<double> work(k, 0.0);
      // A NaN is not equal to zero, so the shortcut for tau = 0 must not catch it. Applying it
      // turns each element of C into NaN, as NaN spreads through the products and differences.
      fn(Side::Left, k, 2, v.data(), nan, c.data(), k, work.data());
      for (double x : c) EXPECT_TRUE(std::isnan(x)) << "type " << type << " order " << k;
    }
    double c[2] = {1, 2}, work[2] = {5, 5};
    fn(Side::Left, 0, 2, v.data(), 1.0, c, 1, work);  // order 0 takes the general path
    // The right-side case has two rows but order 0, so the 5s in work must survive here too.
    fn(Side::Right, 2, 0, v.data(), 1.0, c, 2, work);
    EXPECT_EQ(c[0], 1.0);
    EXPECT_EQ(c[1], 2.0);
    EXPECT_EQ(work[0], 5.0);
    EXPECT_EQ(work[1], 5.0);
  }
}

}  // namespace
}  // namespace qel
