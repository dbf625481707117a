// The preprocessing of the generalized SVD: the ranks it decides for pairs of prescribed rank,
// the exact block form it leaves, U^H*A*Q and V^H*B*Q against that form, orthogonality, and the
// argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gsvd.h"
#include "lapack/generalized/ggsvp.h"

namespace qel {
namespace {

template <class T>
class Ggsvp : public ::testing::Test {};
using Types = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Ggsvp, Types);

// Entries of the block form that must be exact zeros: A = [0 A12 A13; 0 0 A23; 0 0 0] with A12
// and A23 upper triangular, B = [0 0 B13; 0 0 0] with B13 upper triangular.
template <Scalar T>
void expect_block_form(const test::Preprocessed<T>& r) {
  const Int m = r.m, p = r.p, n = r.n, k = r.k, l = r.l, lda = std::max<Int>(1, m), ldb = std::max<Int>(1, p);
  for (Int j = 1; j <= n; ++j) {
    for (Int i = 1; i <= m; ++i) {
      bool nonzero_allowed;
      if (j <= n - k - l || i > k + l)
        nonzero_allowed = false;
      else if (j <= n - l)  // A12 columns
        nonzero_allowed = i <= k && i <= j - (n - k - l);
      else  // A13 and A23
        nonzero_allowed = i <= k || i - k <= j - (n - l);
      if (!nonzero_allowed) {
        EXPECT_TRUE(is_zero(r.a[(i - 1) + (j - 1) * lda])) << "A(" << i << "," << j << ")";
      }
    }
    for (Int i = 1; i <= p; ++i) {
      const bool nonzero_allowed = j > n - l && i <= l && i <= j - (n - l);
      if (!nonzero_allowed) {
        EXPECT_TRUE(is_zero(r.b[(i - 1) + (j - 1) * ldb])) << "B(" << i << "," << j << ")";
      }
    }
  }
}

template <Scalar T>
void expect_equivalence(const test::Preprocessed<T>& r) {
  const Int lda = std::max<Int>(1, r.m), ldb = std::max<Int>(1, r.p), ldq = std::max<Int>(1, r.n);
  EXPECT_TRUE(test::residual_ok(
      test::two_sided_residual(r.m, r.n, r.u.data(), lda, r.a0, r.q.data(), ldq, r.a.data(), lda), 30));
  EXPECT_TRUE(test::residual_ok(
      test::two_sided_residual(r.p, r.n, r.v.data(), ldb, r.b0, r.q.data(), ldq, r.b.data(), ldb), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality(r.m, r.u.data(), lda), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality(r.p, r.v.data(), ldb), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality(r.n, r.q.data(), ldq), 30));
}

TYPED_TEST(Ggsvp, DecidesTheRanksAndLeavesTheBlockForm) {
  using T = TypeParam;
  const std::vector<test::Shape> shapes = {
      {4, 3, 5, 4, 3, 2, 3, false},  // full ranks, k + l = n
      {4, 3, 5, 4, 1, 4, 1, false},  // B of rank 1
      {4, 3, 5, 2, 2, 0, 2, true},   // A inside B's row space: k = 0
      {6, 2, 4, 2, 2, 2, 2, false},  // m > k + l
      {2, 4, 5, 2, 4, 1, 4, false},  // m < k + l: A23 cut to m - k rows
      {3, 0, 4, 3, 0, 3, 0, false},  // p = 0
      {2, 2, 6, 2, 2, 2, 2, false},  // k + l < n
      {3, 3, 3, 1, 1, 1, 1, false},  // both deficient
  };
  unsigned seed = 40;
  for (const test::Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.m << "x" << s.n << ", p " << s.p);
    const test::Preprocessed<T> r = test::preprocess<T>(s, seed++);
    ASSERT_EQ(r.info, 0);
    EXPECT_EQ(r.k, s.k);
    EXPECT_EQ(r.l, s.l);
    expect_block_form(r);
    expect_equivalence(r);
  }
}

TYPED_TEST(Ggsvp, TolerancesAboveEveryEntryGiveZeroRanks) {
  using T = TypeParam;
  // tolb above every |B(i,i)|: l = 0, B cleared, V the factor of B's pivoted QR.
  const test::Preprocessed<T> r = test::preprocess<T>({4, 3, 5, 4, 3, 4, 0, false}, 61, 1e20);
  ASSERT_EQ(r.info, 0);
  EXPECT_EQ(r.l, 0);
  EXPECT_EQ(r.k, 4);
  for (const T& x : r.b) EXPECT_TRUE(is_zero(x));
  EXPECT_TRUE(test::residual_ok(test::orthogonality(r.p, r.v.data(), r.p), 30));
  expect_block_form(r);
}

TYPED_TEST(Ggsvp, NoColumnsGiveIdentities) {
  using T = TypeParam;
  const test::Preprocessed<T> r = test::preprocess<T>({3, 2, 0, 0, 0, 0, 0, false}, 62);
  ASSERT_EQ(r.info, 0);
  EXPECT_EQ(r.k, 0);
  EXPECT_EQ(r.l, 0);
  for (Int j = 0; j < 3; ++j)
    for (Int i = 0; i < 3; ++i) EXPECT_EQ(r.u[i + 3 * j], T{i == j ? 1.0 : 0.0});
  for (Int j = 0; j < 2; ++j)
    for (Int i = 0; i < 2; ++i) EXPECT_EQ(r.v[i + 2 * j], T{i == j ? 1.0 : 0.0});
}

TYPED_TEST(Ggsvp, ReportsTheFirstBadArgument) {
  using T = TypeParam;
  struct Bad {
    char jobu, jobv, jobq;
    Int m, p, n, lda, ldb, ldu, ldv, ldq, info;
  };
  const std::vector<Bad> bad = {
      {'X', 'V', 'Q', 2, 2, 2, 2, 2, 2, 2, 2, -1},  {'U', 'U', 'Q', 2, 2, 2, 2, 2, 2, 2, 2, -2},
      {'U', 'V', 'V', 2, 2, 2, 2, 2, 2, 2, 2, -3},  {'U', 'V', 'Q', -1, 2, 2, 2, 2, 2, 2, 2, -4},
      {'U', 'V', 'Q', 2, -1, 2, 2, 2, 2, 2, 2, -5}, {'U', 'V', 'Q', 2, 2, -1, 2, 2, 2, 2, 2, -6},
      {'U', 'V', 'Q', 2, 2, 2, 1, 2, 2, 2, 2, -8},  {'U', 'V', 'Q', 2, 2, 2, 2, 1, 2, 2, 2, -10},
      {'U', 'V', 'Q', 2, 2, 2, 2, 2, 1, 2, 2, -16}, {'N', 'V', 'Q', 2, 2, 2, 2, 2, 0, 2, 2, -16},
      {'U', 'V', 'Q', 2, 2, 2, 2, 2, 2, 1, 2, -18}, {'U', 'n', 'Q', 2, 2, 2, 2, 2, 2, 0, 2, -18},
      {'U', 'V', 'Q', 2, 2, 2, 2, 2, 2, 2, 1, -20}, {'u', 'v', 'n', 2, 2, 2, 2, 2, 2, 2, 0, -20},
  };
  std::vector<T> x(16, T{7.0}), work(16);
  std::vector<double> rwork(16);
  std::vector<Int> iwork(8);
  for (const Bad& c : bad) {
    Int k = -5, l = -5, info = 0;
    ggsvp<T>(c.jobu, c.jobv, c.jobq, c.m, c.p, c.n, x.data(), c.lda, x.data(), c.ldb, 0.0, 0.0, k, l,
             x.data(), c.ldu, x.data(), c.ldv, x.data(), c.ldq, iwork.data(), rwork.data(), work.data(),
             work.data(), info);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(k, -5);
    EXPECT_EQ(l, -5);
    for (const T& e : x) EXPECT_EQ(e, T{7.0});
  }
}

}  // namespace
}  // namespace qel
