// The generalized SVD driver: U^H*A*Q = D1*[0 R] and V^H*B*Q = D2*[0 R] with orthogonal factors
// over shapes that reach every case of the block form (m < k + l, a rank-deficient B, p = 0,
// k + l < n), in guarded arrays; the sorting record; a pair whose ratio overflows; the checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gsvd.h"
#include "lapack/generalized/ggsvd.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedMatrix;

template <class T>
class Ggsvd : public ::testing::Test {};
using Types = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Ggsvd, Types);

template <Scalar T>
struct Result {
  Int k = -1, l = -1, info = -9;
  std::vector<double> alpha, beta;
  std::vector<Int> iwork;
};

template <Scalar T>
Result<T> run(char jobu, char jobv, char jobq, Int m, Int n, Int p, GuardedMatrix<T>& a, GuardedMatrix<T>& b,
              GuardedMatrix<T>& u, GuardedMatrix<T>& v, GuardedMatrix<T>& q) {
  Result<T> r;
  const std::size_t nn = static_cast<std::size_t>(std::max<Int>(1, n));
  r.alpha.assign(nn, -3.0);
  r.beta = r.alpha;
  r.iwork.assign(nn, -7);
  std::vector<T> work(static_cast<std::size_t>(std::max({3 * n, m, p, Int{1}}) + n));
  std::vector<double> rwork(2 * nn);
  if constexpr (is_complex<T>)
    qel_lapack_zggsvd(jobu, jobv, jobq, m, n, p, r.k, r.l, a.data(), a.ld(), b.data(), b.ld(), r.alpha.data(),
                      r.beta.data(), u.data(), u.ld(), v.data(), v.ld(), q.data(), q.ld(), work.data(),
                      rwork.data(), r.iwork.data(), r.info);
  else
    qel_lapack_dggsvd(jobu, jobv, jobq, m, n, p, r.k, r.l, a.data(), a.ld(), b.data(), b.ld(), r.alpha.data(),
                      r.beta.data(), u.data(), u.ld(), v.data(), v.ld(), q.data(), q.ld(), work.data(),
                      r.iwork.data(), r.info);
  return r;
}

template <Scalar T>
void fill(GuardedMatrix<T>& g, const std::vector<T>& x) {
  for (Int j = 0; j < g.cols(); ++j)
    for (Int i = 0; i < g.rows(); ++i) g(i, j) = x[i + j * g.rows()];
}

struct Shape {
  Int m, n, p, rank_a, rank_b, k, l;
};

TYPED_TEST(Ggsvd, DecomposesThePair) {
  using T = TypeParam;
  const std::vector<Shape> shapes = {
      {5, 4, 3, 4, 3, 1, 3},  // m >= k + l = n
      {3, 4, 5, 3, 4, 0, 4},  // m < k + l
      {2, 5, 4, 2, 4, 1, 4},  // m < k + l with k > 0
      {4, 4, 5, 4, 2, 2, 2},  // rank-deficient B
      {4, 3, 0, 3, 0, 3, 0},  // p = 0
      {2, 6, 2, 2, 2, 2, 2},  // k + l < n
      {3, 3, 3, 1, 1, 1, 1},  // both deficient
      {1, 1, 1, 1, 1, 0, 1},  // scalars
      {9, 8, 7, 8, 7, 1, 7},  // more sweeps
      {0, 3, 2, 0, 2, 0, 2},  // m = 0: no sorting record
      {3, 0, 2, 0, 0, 0, 0},  // n = 0
  };
  unsigned seed = 300;
  for (const Shape& s : shapes) {
    for (int phase : {0, 8}) {
      SCOPED_TRACE(::testing::Message() << s.m << "x" << s.n << ", p " << s.p << ", phase " << phase);
      const std::vector<T> a0 = test::matrix_of_rank<T>(s.m, s.n, s.rank_a, seed),
                           b0 = test::matrix_of_rank<T>(s.p, s.n, s.rank_b, seed + 1);
      seed += 2;
      GuardedMatrix<T> a(s.m, s.n, s.m + 1, phase), b(s.p, s.n, s.p + 2, phase), u(s.m, s.m, s.m + 1, phase),
          v(s.p, s.p, s.p + 1, phase), q(s.n, s.n, s.n + 1, phase);
      fill(a, a0);
      fill(b, b0);
      const Result<T> r = run<T>('U', 'V', 'Q', s.m, s.n, s.p, a, b, u, v, q);
      ASSERT_EQ(r.info, 0);
      EXPECT_EQ(r.k, s.k);
      EXPECT_EQ(r.l, s.l);
      EXPECT_TRUE(a.padding_intact() && b.padding_intact() && u.padding_intact() && v.padding_intact() &&
                  q.padding_intact());
      for (Int i = 0; i < r.k; ++i) EXPECT_TRUE(r.alpha[i] == 1.0 && r.beta[i] == 0.0);
      for (Int i = r.k; i < r.k + r.l; ++i) {
        EXPECT_GE(r.beta[i], 0.0);
        EXPECT_NEAR(r.alpha[i] * r.alpha[i] + r.beta[i] * r.beta[i], 1.0, 8 * test::eps);
      }
      for (Int i = s.m; i < r.k + r.l; ++i) EXPECT_TRUE(r.alpha[i] == 0.0 && r.beta[i] == 1.0);
      for (Int i = r.k + r.l; i < s.n; ++i) EXPECT_TRUE(r.alpha[i] == 0.0 && r.beta[i] == 0.0);
      std::vector<T> d1r, d2r;
      test::gsvd_products(s.m, s.p, s.n, r.k, r.l, a.data(), a.ld(), b.data(), b.ld(), r.alpha.data(),
                          r.beta.data(), d1r, d2r);
      EXPECT_TRUE(test::residual_ok(
          test::two_sided_residual(s.m, s.n, u.data(), u.ld(), a0, q.data(), q.ld(), d1r.data(), s.m), 30));
      EXPECT_TRUE(test::residual_ok(
          test::two_sided_residual(s.p, s.n, v.data(), v.ld(), b0, q.data(), q.ld(), d2r.data(), s.p), 30));
      EXPECT_TRUE(test::residual_ok(test::orthogonality(s.m, u.data(), u.ld()), 30));
      EXPECT_TRUE(test::residual_ok(test::orthogonality(s.p, v.data(), v.ld()), 30));
      EXPECT_TRUE(test::residual_ok(test::orthogonality(s.n, q.data(), q.ld()), 30));
      // R is nonsingular.
      for (Int i = 1; i <= r.k + r.l; ++i) {
        const Int c = s.n - r.k - r.l + i;
        const T rii = i <= s.m ? a(i - 1, c - 1) : b(i - r.k - 1, c - 1);
        EXPECT_NE(test::abs_of(rii), 0.0);
      }
    }
  }
}

TYPED_TEST(Ggsvd, RecordsTheOrderOfTheCorePairs) {
  using T = TypeParam;
  // Rows of A graded against B so that alpha is far from sorted; the record must sort a copy.
  const Int m = 6, n = 5, p = 5;
  std::vector<T> a0 = test::random_matrix<T>(m, n, 11), b0 = test::random_matrix<T>(p, n, 12);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) a0[i + j * m] = a0[i + j * m] * (i % 2 == 0 ? 1e-3 : 10.0);
  GuardedMatrix<T> a(m, n, m, 0), b(p, n, p, 0), u(m, m, m, 0), v(p, p, p, 0), q(n, n, n, 0);
  fill(a, a0);
  fill(b, b0);
  const Result<T> r = run<T>('N', 'N', 'N', m, n, p, a, b, u, v, q);
  ASSERT_EQ(r.info, 0);
  ASSERT_EQ(r.k, 0);
  ASSERT_EQ(r.l, 5);
  std::vector<double> sorted = r.alpha;
  for (Int i = r.k + 1; i <= r.k + r.l; ++i) {
    const Int j = r.iwork[i - 1];
    ASSERT_TRUE(j >= i && j <= r.k + r.l);
    std::swap(sorted[i - 1], sorted[j - 1]);
  }
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), std::greater<>()));
  std::vector<double> expected = r.alpha;
  std::sort(expected.begin(), expected.end(), std::greater<>());
  EXPECT_EQ(sorted, expected);
  // Untouched by jobs "N".
  for (Int j = 0; j < m; ++j) EXPECT_TRUE(test::is_canary(u(0, j)));
}

TYPED_TEST(Ggsvd, EqualLargestValuesKeepTheFirst) {
  using T = TypeParam;
  // A = B = I (2 x 2): both pairs are (1/sqrt 2, 1/sqrt 2).
  GuardedMatrix<T> a(2, 2, 2), b(2, 2, 2), u(2, 2, 2), v(2, 2, 2), q(2, 2, 2);
  for (Int j = 0; j < 2; ++j)
    for (Int i = 0; i < 2; ++i) a(i, j) = b(i, j) = T{i == j ? 1.0 : 0.0};
  const Result<T> r = run<T>('U', 'V', 'Q', 2, 2, 2, a, b, u, v, q);
  ASSERT_EQ(r.info, 0);
  ASSERT_EQ(r.k + r.l, 2);
  EXPECT_NEAR(r.alpha[r.k], std::sqrt(0.5), 4 * test::eps);
  EXPECT_EQ(r.iwork[r.k], r.k + 1);
}

TYPED_TEST(Ggsvd, OverflowingRatioIsARowOfB) {
  using T = TypeParam;
  // beta/alpha = 1e400 overflows: the pair is taken as (0, 1), with R = B's row, instead of
  // hanging or returning NaN.
  GuardedMatrix<T> a(1, 1, 1), b(1, 1, 1), u(1, 1, 1), v(1, 1, 1), q(1, 1, 1);
  a(0, 0) = T{1e-200};
  b(0, 0) = T{1e200};
  const Result<T> r = run<T>('U', 'V', 'Q', 1, 1, 1, a, b, u, v, q);
  ASSERT_EQ(r.info, 0);
  EXPECT_EQ(r.k, 0);
  EXPECT_EQ(r.l, 1);
  EXPECT_EQ(r.alpha[0], 0.0);
  EXPECT_EQ(r.beta[0], 1.0);
  EXPECT_EQ(r.iwork[0], 1);
  // V^H*B*Q = beta*R with R in A.
  const double vbq = test::abs_of(v(0, 0)) * 1e200 * test::abs_of(q(0, 0));
  EXPECT_NEAR(test::abs_of(a(0, 0)) / vbq, 1.0, 4 * test::eps);
}

TYPED_TEST(Ggsvd, NormNearOverflowKeepsTheRanks) {
  using T = TypeParam;
  // |A|_1 is finite but max(m, n)*|A|_1 is not: the tolerance must stay finite, or every entry
  // of A would be negligible and k would drop to 0 with info 0.
  const Int m = 3, n = 4, p = 1;
  std::vector<T> a0 = test::random_matrix<T>(m, n, 31);
  const std::vector<T> b0 = test::random_matrix<T>(p, n, 32);
  for (T& x : a0) x = x * 5e307;
  GuardedMatrix<T> a(m, n, m), b(p, n, p), u(m, m, m), v(p, p, p), q(n, n, n);
  fill(a, a0);
  fill(b, b0);
  const Result<T> r = run<T>('U', 'V', 'Q', m, n, p, a, b, u, v, q);
  ASSERT_EQ(r.info, 0);
  EXPECT_EQ(r.k, 3);
  EXPECT_EQ(r.l, 1);
  std::vector<T> d1r, d2r;
  test::gsvd_products(m, p, n, r.k, r.l, a.data(), a.ld(), b.data(), b.ld(), r.alpha.data(), r.beta.data(),
                      d1r, d2r);
  EXPECT_TRUE(test::residual_ok(
      test::two_sided_residual(m, n, u.data(), u.ld(), a0, q.data(), q.ld(), d1r.data(), m), 30));
  EXPECT_TRUE(test::residual_ok(
      test::two_sided_residual(p, n, v.data(), v.ld(), b0, q.data(), q.ld(), d2r.data(), p), 30));
}

TYPED_TEST(Ggsvd, ReadsThePairsOffTheConvergedRows) {
  using T = TypeParam;
  // 1 x 1 pairs reach each way of reading a pair off: a negative ratio flips B's row and V's
  // column, the larger of alpha and beta decides which row is divided into R (B's row is then
  // left divided too), and a zero a takes B's row as R.
  struct Case {
    double a, b, alpha, beta, r, b_after, v;
  };
  const double s5 = std::sqrt(5.0);
  const std::vector<Case> cases = {
      {1.0, -2.0, 1 / s5, 2 / s5, s5, s5, -1.0},     // gamma < 0, beta > alpha: R from B's row
      {-2.0, 1.0, 2 / s5, 1 / s5, -s5, -1.0, -1.0},  // gamma < 0, alpha > beta: R from A's row
      {3.0, 4.0, 0.6, 0.8, 5.0, 5.0, 1.0},           // gamma > 0
      {0.0, 3.0, 0.0, 1.0, 3.0, 3.0, 1.0},           // a = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a " << c.a << ", b " << c.b);
    GuardedMatrix<T> a(1, 1, 1), b(1, 1, 1), u(1, 1, 1), v(1, 1, 1), q(1, 1, 1);
    a(0, 0) = T{c.a};
    b(0, 0) = T{c.b};
    const Result<T> r = run<T>('U', 'V', 'Q', 1, 1, 1, a, b, u, v, q);
    ASSERT_EQ(r.info, 0);
    ASSERT_EQ(r.l, 1);
    EXPECT_NEAR(r.alpha[0], c.alpha, 2 * test::eps);
    EXPECT_NEAR(r.beta[0], c.beta, 2 * test::eps);
    EXPECT_NEAR(test::abs_of(a(0, 0) - T{c.r}), 0.0, 4 * test::eps * std::fabs(c.r));
    EXPECT_NEAR(test::abs_of(b(0, 0) - T{c.b_after}), 0.0, 4 * test::eps * std::fabs(c.b_after));
    EXPECT_EQ(v(0, 0), T{c.v});
    EXPECT_EQ(u(0, 0), T{1.0});
    EXPECT_EQ(q(0, 0), T{1.0});
  }
}

TYPED_TEST(Ggsvd, ReportsAnEntryThatIsNotFinite) {
  using T = TypeParam;
  // Rank tolerances from a norm that is not finite judge nothing: a NaN in B gave l = 0 and an
  // infinity in A NaN factors, both with info 0. Such an entry is reported as a bad A (9) or B
  // (11), A first, before anything is changed.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    bool in_a, in_b;
    double value;
    Int info;
  };
  const std::vector<Case> cases = {
      {true, false, nan, -9},   {true, false, inf, -9}, {false, true, nan, -11},
      {false, true, -inf, -11}, {true, true, nan, -9},
  };
  const Int m = 3, n = 3, p = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "in A " << c.in_a << ", in B " << c.in_b << ", " << c.value);
    std::vector<T> a0 = test::random_matrix<T>(m, n, 41), b0 = test::random_matrix<T>(p, n, 42);
    if (c.in_a) a0[4] = T{c.value};
    if (c.in_b) b0[3] = T{c.value};
    GuardedMatrix<T> a(m, n, m + 1), b(p, n, p), u(m, m, m), v(p, p, p), q(n, n, n);
    fill(a, a0);
    fill(b, b0);
    const Result<T> r = run<T>('U', 'V', 'Q', m, n, p, a, b, u, v, q);
    EXPECT_EQ(r.info, c.info);
    EXPECT_TRUE(r.k == -1 && r.l == -1);
    for (Int j = 0; j < n; ++j) {
      for (Int i = 0; i < m; ++i) EXPECT_EQ(std::memcmp(&a(i, j), &a0[i + j * m], sizeof(T)), 0);
      for (Int i = 0; i < p; ++i) EXPECT_EQ(std::memcmp(&b(i, j), &b0[i + j * p], sizeof(T)), 0);
    }
    EXPECT_TRUE(a.padding_intact() && b.padding_intact());
  }
}

TYPED_TEST(Ggsvd, ReportsTheFirstBadArgument) {
  using T = TypeParam;
  struct Bad {
    char jobu, jobv, jobq;
    Int m, n, p, lda, ldb, ldu, ldv, ldq, info;
  };
  const std::vector<Bad> bad = {
      {'V', 'V', 'Q', 2, 2, 2, 2, 2, 2, 2, 2, -1},  {'U', 'Q', 'Q', 2, 2, 2, 2, 2, 2, 2, 2, -2},
      {'U', 'V', 'I', 2, 2, 2, 2, 2, 2, 2, 2, -3},  {'U', 'V', 'Q', -1, 2, 2, 2, 2, 2, 2, 2, -4},
      {'U', 'V', 'Q', 2, -1, 2, 2, 2, 2, 2, 2, -5}, {'U', 'V', 'Q', 2, 2, -1, 2, 2, 2, 2, 2, -6},
      {'U', 'V', 'Q', 2, 2, 2, 1, 2, 2, 2, 2, -10}, {'U', 'V', 'Q', 2, 2, 2, 2, 1, 2, 2, 2, -12},
      {'U', 'V', 'Q', 2, 2, 2, 2, 2, 1, 2, 2, -16}, {'U', 'V', 'Q', 2, 2, 2, 2, 2, 2, 1, 2, -18},
      {'U', 'V', 'Q', 2, 2, 2, 2, 2, 2, 2, 1, -20}, {'u', 'v', 'N', 2, 2, 2, 2, 2, 2, 2, 0, -20},
  };
  std::vector<T> x(16, T{7.0}), work(16);
  std::vector<double> ab(8, 5.0), rwork(8);
  std::vector<Int> iwork(8, 9);
  for (const Bad& c : bad) {
    Int k = -5, l = -5, info = 0;
    ggsvd<T>(c.jobu, c.jobv, c.jobq, c.m, c.n, c.p, k, l, x.data(), c.lda, x.data(), c.ldb, ab.data(),
             ab.data(), x.data(), c.ldu, x.data(), c.ldv, x.data(), c.ldq, work.data(), rwork.data(),
             iwork.data(), info);
    EXPECT_EQ(info, c.info);
    EXPECT_TRUE(k == -5 && l == -5);
    for (const T& e : x) EXPECT_EQ(e, T{7.0});
    for (Int e : iwork) EXPECT_EQ(e, 9);
  }
}

}  // namespace
}  // namespace qel
