// The unblocked Cholesky kernels of the CPU type in use and their checking front: residuals on
// both sides of the inline thresholds, pivots that fail (a NaN included), the untouched triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack/linear/potf2.h"
#include "spd.h"
#include "support/guarded.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::GuardedMatrix;

/// The `upper` triangle of a into g, NaN in the other strict triangle.
void load(GuardedMatrix<double>& g, bool upper, Int n, const std::vector<double>& a) {
  // The NaNs serve twice: a kernel that reads the wrong triangle carries them into its factor, and
  // opposite_untouched finds where one was overwritten.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) g(i, j) = (upper ? i <= j : i >= j) ? a[i + j * n] : test::quiet_nan();
}

// Relies on load having put NaN in the opposite strict triangle: an ordinary number there means
// the kernel wrote to it. The padding around the matrix is checked in the same call.
bool opposite_untouched(bool upper, const GuardedMatrix<double>& g) {
  for (Int j = 0; j < g.cols(); ++j)
    for (Int i = 0; i < g.rows(); ++i)
      if ((upper ? i > j : i < j) && !std::isnan(g(i, j))) return false;
  return g.padding_intact();
}

TEST(Potf2, FactorsAcrossTheInlineThresholds) {
  for (bool upper : {true, false})
    for (Int n : {1, 2, 8, 9, 17, 39, 40, 41, 49, 50, 51, 70})
      for (int phase : {0, 8}) {
        const std::vector<double> a = test::spd(n, 100 + n);
        // The leading dimension comes out odd in both cases (8 gives 9, 9 gives 11), so successive
        // columns of doubles shift by 8 bytes modulo 16, and at least one padding row follows each
        // column.
        const Int ld = n + (n % 2 == 0 ? 1 : 2);
        GuardedMatrix<double> g(n, n, ld, phase);
        load(g, upper, n, a);
        Int info = -7;
        qel_lapack_dpotf2(upper ? 'U' : 'l', n, g.data(), ld, info);
        SCOPED_TRACE(testing::Message() << "upper " << upper << " n " << n << " phase " << phase);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, n, a, g.data(), ld), 30.0));
        EXPECT_TRUE(opposite_untouched(upper, g));
      }
}

TEST(Potf2, StopsAtTheFirstPivotThatIsNotPositive) {
  // The leading 4 x 4 block is positive definite, the 5 x 5 one is not (or has a NaN pivot).
  for (bool upper : {true, false})
    for (Int n : {12, 60})
      for (double bad : {0.0, -3.0, test::quiet_nan()}) {
        std::vector<double> a = test::spd(n, 7);
        // The entry (4, 4) counted from 0 first matters at the fifth pivot, so four columns factor
        // normally and info must be 5. For 0 and -3 the earlier columns subtract squares from it,
        // so it cannot become positive.
        a[4 + 4 * n] = bad;
        GuardedMatrix<double> g(n, n, n);
        load(g, upper, n, a);
        // The last diagonal entry is saved to show later that the kernel stopped without updating
        // the trailing matrix.
        const double later = g(n - 1, n - 1);
        Int info = 0;
        qel_lapack_dpotf2(upper ? 'u' : 'L', n, g.data(), n, info);
        SCOPED_TRACE(testing::Message() << "upper " << upper << " n " << n << " pivot " << bad);
        EXPECT_EQ(info, 5);
        // The finished part is the factor of the leading block; what failed is kept.
        std::vector<double> lead(16);
        // The 4 x 4 corner of a is copied into its own array with leading dimension 4. Its factor
        // is read in place from g, where the leading dimension is still n.
        for (Int j = 0; j < 4; ++j)
          for (Int i = 0; i < 4; ++i) lead[i + j * 4] = a[i + j * n];
        EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, 4, lead, g.data(), n), 30.0));
        // The failed pivot stays as reduced, the entry minus the squares above or beside it, so -3
        // may end at -3 or below but not above. With a NaN the comparison would be false, so that
        // case is left out.
        if (!std::isnan(bad)) {
          EXPECT_LE(g(4, 4), bad);
        }
        EXPECT_EQ(g(n - 1, n - 1), later);
        EXPECT_TRUE(opposite_untouched(upper, g));
      }
}

TEST(Potf2, ChecksItsArguments) {
  struct Case {
    char uplo;
    Int n, lda, info;
  };
  // lda is the fourth argument and must be at least max(1, n), so 0 is refused even for n = 0,
  // while n = 0 with lda = 1 is a valid empty call that prints nothing.
  for (const Case& c : {Case{'X', 2, 2, -1}, Case{'U', -1, 1, -2}, Case{'L', 3, 2, -4}, Case{'U', 0, 0, -4},
                        Case{'u', 0, 1, 0}}) {
    double a[4] = {4, 0, 0, 4};
    Int info = 9;
    testing::internal::CaptureStdout();
    qel_lapack_dpotf2(c.uplo, c.n, a, c.lda, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.info) << c.uplo << " " << c.n << " " << c.lda;
    EXPECT_EQ(out.find("DPOTF2") != std::string::npos, c.info != 0) << out;
    // Neither a refused nor an empty call may touch the matrix; a factored one would hold 2 here,
    // the root of 4.
    EXPECT_EQ(a[0], 4.0);
  }
}

TEST(Potf2, KernelsLeaveInfoAloneOnSuccessAndEmptyOrders) {
  double a[1] = {9.0};
  Int info = 42;
  // The kernels are called directly, without the checking front. An order of zero or less must
  // return before the first entry is read.
  qel_lapack_xdpotf2_upper(0, a, 1, info);
  qel_lapack_xdpotf2_lower(-1, a, 1, info);
  EXPECT_EQ(a[0], 9.0);
  qel_lapack_xdpotf2_lower(1, a, 1, info);
  EXPECT_EQ(a[0], 3.0);
  // The kernels write info just when a pivot fails, so whoever calls them has to set it to 0
  // beforehand.
  EXPECT_EQ(info, 42);
}

/// A Hermitian positive definite matrix M^H*M/n + I, full storage, with junk imaginary parts on
/// the diagonal that the kernels must ignore.
std::vector<zcomplex> hpd(Int n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<zcomplex> m(static_cast<std::size_t>(n * n)), a(m.size());
  for (zcomplex& x : m) x = {u(gen), u(gen)};
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      // Entry (i, j) of M^H*M is the sum of conj(m(k,i))*m(k,j). That product has no negative
      // eigenvalues, and the added identity lifts them to about 1 or more, so the factorization
      // should not meet a failing pivot.
      test::lcomplex s;
      for (Int k = 0; k < n; ++k) s = s + test::widen(conj(m[k + i * n])) * test::widen(m[k + j * n]);
      a[i + j * n] = {static_cast<double>(s.re / n) + (i == j ? 1.0 : 0.0),
                      i == j ? 0.25 : static_cast<double>(s.im / n)};
    }
  return a;
}

/// ||A - U^H*U|| / (n*eps*||A||), the diagonal of A taken as real.
double zfactor_residual(bool upper, Int n, const std::vector<zcomplex>& a, const zcomplex* f, Int ld) {
  // Reads the factor as a true triangle: the other one holds NaN in the storage, so zero is
  // returned there instead of the stored entry.
  const auto factor = [&](Int i, Int j) -> test::lcomplex {
    if (upper ? i > j : i < j) return {};
    return test::widen(f[i + j * ld]);
  };
  long double worst = 0, size = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      test::lcomplex s;
      for (Int k = 0; k < n; ++k) {
        const test::lcomplex p = upper ? factor(k, i) : factor(j, k), q = upper ? factor(k, j) : factor(i, k);
        s = s + test::lcomplex{p.re, -p.im} * q;  // conj(U(k,i))*U(k,j), or L(i,k)*conj(L(j,k))
      }
      // hpd puts 0.25 in the imaginary part of the diagonal, which the kernels ignore, so it must
      // not count as an error here.
      const zcomplex aij = i == j ? zcomplex{a[i + j * n].re, 0.0} : a[i + j * n];
      worst = std::max(worst, test::abs_diff(aij, s));
      size = std::max(size, test::abs_wide(test::widen(aij)));
    }
  return static_cast<double>(worst / (n * test::eps * size));
}

TEST(Zpotf2, FactorsAcrossTheInlineThresholds) {
  for (bool upper : {true, false})
    for (Int n : {1, 2, 9, 39, 40, 41, 60}) {
      const std::vector<zcomplex> a = hpd(n, 50 + n);
      GuardedMatrix<zcomplex> g(n, n, n + 1);
      // The same loading as for the real matrices, written out because load takes doubles.
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < n; ++i)
          g(i, j) = (upper ? i <= j : i >= j) ? a[i + j * n] : zcomplex{test::quiet_nan(), test::quiet_nan()};
      Int info = -7;
      qel_lapack_zpotf2(upper ? 'U' : 'L', n, g.data(), g.ld(), info);
      SCOPED_TRACE(testing::Message() << "upper " << upper << " n " << n);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(test::residual_ok(zfactor_residual(upper, n, a, g.data(), g.ld()), 30.0));
      for (Int j = 0; j < n; ++j) {
        // The factor has a real diagonal: the junk 0.25 of the input must be replaced by an exact
        // zero.
        EXPECT_EQ(g(j, j).im, 0.0);
        for (Int i = 0; i < n; ++i)
          if (upper ? i > j : i < j) {
            EXPECT_TRUE(std::isnan(g(i, j).re));
          }
      }
      EXPECT_TRUE(g.padding_intact());
    }
}

TEST(Zpotf2, StopsAtAPivotThatIsNotPositive) {
  for (bool upper : {true, false})
    for (Int n : {12, 50})
      for (double bad : {-2.0, test::quiet_nan()}) {
        std::vector<zcomplex> a = hpd(n, 3);
        // The imaginary part 1.0 makes it visible that the kernel also clears it on the pivot
        // where it stops.
        a[4 + 4 * n] = {bad, 1.0};
        std::vector<zcomplex> g = a;
        Int info = 0;
        qel_lapack_zpotf2(upper ? 'u' : 'l', n, g.data(), n, info);
        EXPECT_EQ(info, 5) << upper << " " << n << " " << bad;
        EXPECT_EQ(g[4 + 4 * n].im, 0.0);
        // Only the right-looking lower form of types 2 and 3 has updated the trailing triangle.
        if (upper || n < 40 || test::current_cpu_type() < 2) {
          // (n-1)*(n+1) is the position of the last diagonal entry, for n = 12 it is 143, the end
          // of the array. It keeps its input value where the trailing matrix has not been updated.
          EXPECT_EQ(g[(n - 1) * (n + 1)].re, a[(n - 1) * (n + 1)].re);
        }
      }
  Int info = 0;
  testing::internal::CaptureStdout();
  // The null matrix is acceptable since the bad uplo is refused before the matrix is used.
  qel_lapack_zpotf2('Q', 1, nullptr, 1, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ZPOTF2"), std::string::npos);
  EXPECT_EQ(info, -1);
}

}  // namespace
}  // namespace qel
