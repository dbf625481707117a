// The Jacobi-type iteration of the generalized SVD: convergence from preprocessed pairs to the
// claimed decomposition, the sweep counts of the smallest cases, non-convergence, the argument
// checks, and the smallest singular value of an n x 2 matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gsvd.h"
#include "lapack/generalized/tgsja.h"

namespace qel {
namespace {

// The fixture holds no state. Each test body runs once for double and once for zcomplex, so its
// bounds and expected counts must hold for both.
template <class T>
class Tgsja : public ::testing::Test {};
using Types = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Tgsja, Types);

// What one call returns besides the arrays it updates in place. The -9 start values cannot be
// mistaken for success or a sweep count, so an output left unwritten shows up.
template <Scalar T>
struct Iterated {
  Int info = -9, ncycle = -9;
  std::vector<double> alpha, beta;
};

// Runs tgsja in place: a, b, u, v and q of r are overwritten, so a caller that needs the input
// pair must copy it first. The single job letter sets all three jobs: 'U' becomes U, V, Q, and any
// other letter, such as 'I', is passed three times.
template <Scalar T>
Iterated<T> iterate(test::Preprocessed<T>& r, double tola, double tolb, char job = 'U') {
  Iterated<T> it;
  // No cosine or sine equals -3.0, so entries the routine leaves alone stay recognizable.
  // ReportsNonConvergence depends on this value.
  it.alpha.assign(static_cast<std::size_t>(std::max<Int>(1, r.n)), -3.0);
  it.beta = it.alpha;
  std::vector<T> work(static_cast<std::size_t>(2 * std::max<Int>(1, r.l)));
  // A leading dimension must be at least 1 even for an empty matrix. U has as many rows as A, and
  // V as many as B, so each pair shares one value.
  const Int lda = std::max<Int>(1, r.m), ldb = std::max<Int>(1, r.p), ldq = std::max<Int>(1, r.n);
  tgsja<T>(job, job == 'U' ? 'V' : job, job == 'U' ? 'Q' : job, r.m, r.p, r.n, r.k, r.l, r.a.data(), lda,
           r.b.data(), ldb, tola, tolb, it.alpha.data(), it.beta.data(), r.u.data(), lda, r.v.data(), ldb,
           r.q.data(), ldq, work.data(), it.ncycle, it.info);
  return it;
}

TYPED_TEST(Tgsja, ConvergesToTheDecomposition) {
  using T = TypeParam;
  const std::vector<test::Shape> shapes = {
      {4, 3, 5, 4, 3, 2, 3, false}, {6, 2, 4, 2, 2, 2, 2, false}, {2, 4, 5, 2, 4, 1, 4, false},
      {3, 3, 3, 1, 1, 1, 1, false}, {5, 6, 6, 5, 6, 0, 6, false}, {8, 7, 7, 7, 7, 0, 7, false},
  };
  unsigned seed = 90;
  for (const test::Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.m << "x" << s.n << ", p " << s.p);
    test::Preprocessed<T> r = test::preprocess<T>(s, seed++);
    ASSERT_EQ(r.info, 0);
    ASSERT_EQ(r.l, s.l);
    // From here r.a and r.b hold the reduced factors. The residuals below need the untouched
    // copies r.a0 and r.b0.
    const Iterated<T> it = iterate(r, r.tola, r.tolb);
    ASSERT_EQ(it.info, 0);
    // The test runs after every second sweep only.
    EXPECT_GE(it.ncycle, 2);
    // The limit is 40 sweeps, so a converged call cannot report more.
    EXPECT_LE(it.ncycle, 40);
    EXPECT_EQ(it.ncycle % 2, 0);
    // The first k pairs are set rather than computed, hence the exact comparison.
    for (Int i = 0; i < r.k; ++i) {
      EXPECT_EQ(it.alpha[i], 1.0);
      EXPECT_EQ(it.beta[i], 0.0);
    }
    // The other l pairs are a cosine and a sine found by rotation, so their squares sum to 1 only
    // up to rounding.
    for (Int i = r.k; i < r.k + r.l; ++i) {
      EXPECT_GE(it.beta[i], 0.0);
      EXPECT_NEAR(it.alpha[i] * it.alpha[i] + it.beta[i] * it.beta[i], 1.0, 8 * test::eps);
    }
    // Entries past k + l belong to no pair and must be cleared. Leftover start values would sum to
    // -6.0 and fail.
    for (Int i = r.k + r.l; i < r.n; ++i) EXPECT_EQ(it.alpha[i] + it.beta[i], 0.0);
    std::vector<T> d1r, d2r;
    const Int lda = std::max<Int>(1, r.m), ldb = std::max<Int>(1, r.p), ldq = std::max<Int>(1, r.n);
    // Both arrays go in because, in the standard layout, the last rows of R stay in B when m < k +
    // l.
    test::gsvd_products(r.m, r.p, r.n, r.k, r.l, r.a.data(), lda, r.b.data(), ldb, it.alpha.data(),
                        it.beta.data(), d1r, d2r);
    // Job 'U' multiplies the rotations onto the matrices that preprocessing left in r, so this
    // residual against a0 covers both stages at once.
    EXPECT_TRUE(test::residual_ok(
        test::two_sided_residual(r.m, r.n, r.u.data(), lda, r.a0, r.q.data(), ldq, d1r.data(), lda), 30));
    EXPECT_TRUE(test::residual_ok(
        test::two_sided_residual(r.p, r.n, r.v.data(), ldb, r.b0, r.q.data(), ldq, d2r.data(), ldb), 30));
    EXPECT_TRUE(test::residual_ok(test::orthogonality(r.m, r.u.data(), lda), 30));
    EXPECT_TRUE(test::residual_ok(test::orthogonality(r.p, r.v.data(), ldb), 30));
    EXPECT_TRUE(test::residual_ok(test::orthogonality(r.n, r.q.data(), ldq), 30));
  }
}

TYPED_TEST(Tgsja, SmallestCasesConvergeInTheSecondSweep) {
  using T = TypeParam;
  // l = 1 has no rotation and one row pair, parallel by construction; l = 0 has nothing to test.
  for (const test::Shape& s :
       {test::Shape{3, 1, 3, 3, 1, 2, 1, false}, test::Shape{3, 0, 3, 3, 0, 3, 0, false}}) {
    // With l = 0 the guards in iterate matter: work still gets 2 * max(1, 0) = 2 entries.
    test::Preprocessed<T> r = test::preprocess<T>(s, 7);
    ASSERT_EQ(r.l, s.l);
    const Iterated<T> it = iterate(r, r.tola, r.tolb);
    EXPECT_EQ(it.info, 0);
    EXPECT_EQ(it.ncycle, 2);
  }
}

TYPED_TEST(Tgsja, StartsFromIdentitiesOnRequest) {
  using T = TypeParam;
  // Jobs "I": U, V, Q are the iteration's own rotations, so they take the preprocessed pair to
  // the decomposition. The arrays start as garbage.
  test::Preprocessed<T> r = test::preprocess<T>({5, 4, 4, 4, 4, 1, 4, false}, 17);
  ASSERT_EQ(r.info, 0);
  // The comparison needs the preprocessed pair, not a0 and b0, because the U, V and Q formed here
  // leave out the preprocessing. The copies must precede the call.
  const std::vector<T> a1 = r.a, b1 = r.b;
  std::fill(r.u.begin(), r.u.end(), T{9.0});
  std::fill(r.v.begin(), r.v.end(), T{9.0});
  std::fill(r.q.begin(), r.q.end(), T{9.0});
  const Iterated<T> it = iterate(r, r.tola, r.tolb, 'I');
  ASSERT_EQ(it.info, 0);
  std::vector<T> d1r, d2r;
  test::gsvd_products(r.m, r.p, r.n, r.k, r.l, r.a.data(), r.m, r.b.data(), r.p, it.alpha.data(),
                      it.beta.data(), d1r, d2r);
  EXPECT_TRUE(test::residual_ok(
      test::two_sided_residual(r.m, r.n, r.u.data(), r.m, a1, r.q.data(), r.n, d1r.data(), r.m), 30));
  EXPECT_TRUE(test::residual_ok(
      test::two_sided_residual(r.p, r.n, r.v.data(), r.p, b1, r.q.data(), r.n, d2r.data(), r.p), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality(r.n, r.q.data(), r.n), 30));
}

TYPED_TEST(Tgsja, ReportsNonConvergence) {
  using T = TypeParam;
  // A NaN tolerance accepts no sweep: 40 sweeps, info 1, ncycle 41, alpha and beta untouched.
  test::Preprocessed<T> r = test::preprocess<T>({4, 3, 5, 4, 3, 2, 3, false}, 8);
  // Comparisons with NaN are false, so even an error of exactly zero does not pass, as it could
  // with a tolerance of 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Iterated<T> it = iterate(r, nan, nan);
  EXPECT_EQ(it.info, 1);
  // One past the limit, which tells failure apart from success in sweep 40.
  EXPECT_EQ(it.ncycle, 41);
  for (double x : it.alpha) EXPECT_EQ(x, -3.0);
  for (double x : it.beta) EXPECT_EQ(x, -3.0);
}

TYPED_TEST(Tgsja, ReportsTheFirstBadArgument) {
  using T = TypeParam;
  // The expected info is minus the argument's position in the call: jobu is 1, m is 4, lda is 10,
  // ldq is 22.
  struct Bad {
    char jobu, jobv, jobq;
    Int m, p, n, lda, ldb, ldu, ldv, ldq, info;
  };
  // Each row breaks one argument. The ldu rows show two rules: 1 is too small for m = 2 when U is
  // wanted, while 0 is refused even with job 'N'. Lower-case job letters count as valid.
  const std::vector<Bad> bad = {
      {'V', 'V', 'Q', 2, 2, 2, 2, 2, 2, 2, 2, -1},  {'I', 'U', 'Q', 2, 2, 2, 2, 2, 2, 2, 2, -2},
      {'I', 'I', 'U', 2, 2, 2, 2, 2, 2, 2, 2, -3},  {'N', 'N', 'N', -1, 2, 2, 2, 2, 2, 2, 2, -4},
      {'N', 'N', 'N', 2, -1, 2, 2, 2, 2, 2, 2, -5}, {'N', 'N', 'N', 2, 2, -1, 2, 2, 2, 2, 2, -6},
      {'N', 'N', 'N', 2, 2, 2, 1, 2, 2, 2, 2, -10}, {'N', 'N', 'N', 2, 2, 2, 2, 1, 2, 2, 2, -12},
      {'i', 'N', 'N', 2, 2, 2, 2, 2, 1, 2, 2, -18}, {'N', 'N', 'N', 2, 2, 2, 2, 2, 0, 2, 2, -18},
      {'N', 'v', 'N', 2, 2, 2, 2, 2, 2, 1, 2, -20}, {'N', 'N', 'q', 2, 2, 2, 2, 2, 2, 2, 1, -22},
  };
  // One array stands in for all five matrices, and ab for both alpha and beta. This works only
  // because a rejected call returns before it touches them, which the 7.0 check confirms.
  std::vector<T> x(16, T{7.0}), work(16);
  std::vector<double> ab(8, 5.0);
  for (const Bad& c : bad) {
    Int ncycle = -5, info = 0;
    tgsja<T>(c.jobu, c.jobv, c.jobq, c.m, c.p, c.n, 1, 1, x.data(), c.lda, x.data(), c.ldb, 0.0, 0.0,
             ab.data(), ab.data(), x.data(), c.ldu, x.data(), c.ldv, x.data(), c.ldq, work.data(), ncycle,
             info);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(ncycle, -5);
    for (const T& e : x) EXPECT_EQ(e, T{7.0});
  }
}

TYPED_TEST(Tgsja, LapllGivesTheSmallerSingularValue) {
  using T = TypeParam;
  // Drops the imaginary part for double, so one table serves both types.
  const auto t = [](double re, double im) {
    if constexpr (is_complex<T>)
      return T{re, im};
    else
      return T{re};
  };
  struct Case {
    std::vector<T> x, y;
    double ssmin;
  };
  // In the second case y = -2x. In the third the columns are orthogonal with equal norms, so both
  // singular values are sqrt(2). One row has rank at most 1, which makes the last answer 0.
  const std::vector<Case> cases = {
      {{t(3, 0), t(0, 0), t(0, 0)}, {t(0, 0), t(4, 0), t(0, 0)}, 3.0},     // orthogonal columns 3 and 4
      {{t(1, 0), t(2, 0), t(-2, 0)}, {t(-2, 0), t(-4, 0), t(4, 0)}, 0.0},  // parallel
      {{t(1, 0), t(1, 0)}, {t(1, 0), t(-1, 0)}, std::sqrt(2.0)},
      {{t(5, 0)}, {t(7, 0)}, 0.0},  // n = 1
  };
  for (const Case& c : cases) {
    std::vector<T> x = c.x, y = c.y;
    double ssmin = -1;
    lapll<T>(static_cast<Int>(x.size()), x.data(), 1, y.data(), 1, ssmin);
    EXPECT_NEAR(ssmin, c.ssmin, 8 * test::eps);
  }
  // For the first entry, i * (1 + 2i) = -2 + i. With real and imaginary parts taken as separate
  // real coordinates, the columns would be orthogonal with norm sqrt(15.25), and the answer about
  // 3.9 instead of 0.
  if constexpr (is_complex<T>) {
    // y = i*x is parallel over the complex numbers only.
    std::vector<T> x = {t(1, 2), t(-1, 0.5), t(0, 3)}, y = {t(-2, 1), t(-0.5, -1), t(-3, 0)};
    double ssmin = -1;
    lapll<T>(3, x.data(), 1, y.data(), 1, ssmin);
    EXPECT_NEAR(ssmin, 0.0, 16 * test::eps);
  }
}

}  // namespace
}  // namespace qel
