// Hessenberg-triangular reduction: the equivalence, the zero pattern and the argument checks,
// for real and complex pairs.
#include <gtest/gtest.h>

#include <vector>

#include "lapack/generalized/gghrd.h"
#include "pair.h"

namespace qel {
namespace {

// Runs gghrd on random real and complex pairs and judges it from its outputs: scaled residuals
// against saved inputs, exact zeros, agreement between job options, and info codes. Matrices are
// column-major with 0-based subscripts, while ilo and ihi are 1-based, hence the -1 where they
// meet.
template <class T>
class Gghrd : public ::testing::Test {};
using Types = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Gghrd, Types);

TYPED_TEST(Gghrd, ReducesThePairByAnEquivalence) {
  using T = TypeParam;
  struct Case {
    Int n, ilo, ihi;
  };
  // The whole range, an inner range of a block-triangular pair, and ranges too short to rotate.
  for (const Case c : {Case{9, 1, 9}, Case{10, 3, 8}, Case{6, 2, 3}, Case{2, 1, 2}, Case{7, 4, 3}}) {
    const Int n = c.n;
    std::vector<T> a = test::random_matrix<T>(n, n, 11 + static_cast<unsigned>(n));
    std::vector<T> b = test::random_matrix<T>(n, n, 23 + static_cast<unsigned>(n));
    // Triangular outside ilo..ihi in A, and B upper triangular but for garbage below the
    // diagonal that the reduction must clear.
    for (Int j = 0; j < n; ++j)
      for (Int i = j + 1; i < n; ++i)
        if (j < c.ilo - 1 || i > c.ihi - 1) a[i + j * n] = T{};
    const std::vector<T> a0 = a;
    // B's residual is taken against this cleaned copy, because the garbage below the diagonal is
    // not part of the pair; b itself keeps it for the call.
    std::vector<T> b0 = b;
    for (Int j = 0; j < n; ++j)
      for (Int i = j + 1; i < n; ++i) b0[i + j * n] = T{};
    // Both factors start as zeros, so 'I' has to build them from nothing; the lowercase 'i' also
    // checks that case is ignored.
    std::vector<T> q(static_cast<std::size_t>(n * n)), z(q.size());
    Int info = -99;
    gghrd<T>('I', 'i', n, c.ilo, c.ihi, a.data(), n, b.data(), n, q.data(), n, z.data(), n, info);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(
        test::residual_ok(test::equivalence_residual<T>(n, q.data(), a0.data(), z.data(), a.data()), 30));
    EXPECT_TRUE(
        test::residual_ok(test::equivalence_residual<T>(n, q.data(), b0.data(), z.data(), b.data()), 30));
    EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<T>(n, q.data()), 30));
    EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<T>(n, z.data()), 30));
    // These zeros are compared exactly, since rounding residue left below B's diagonal or A's
    // first subdiagonal would still pass the residual checks.
    for (Int j = 0; j < n; ++j)
      for (Int i = j + 1; i < n; ++i) {
        EXPECT_EQ(b[i + j * n], T{}) << i << "," << j;
        if (i > j + 1) {
          EXPECT_EQ(a[i + j * n], T{}) << i << "," << j;
        }
      }
  }
}

TYPED_TEST(Gghrd, UpdatesGivenFactorsAsTheIdentityWould) {
  using T = TypeParam;
  const Int n = 8;
  const std::vector<T> a0 = test::random_matrix<T>(n, n, 5), b0 = test::random_matrix<T>(n, n, 6);
  std::vector<T> a1 = a0, b1 = b0, a2 = a0, b2 = b0, q1(n * n), z1(n * n), q2(n * n), z2(n * n);
  Int info = -1;
  gghrd<T>('I', 'I', n, 1, n, a1.data(), n, b1.data(), n, q1.data(), n, z1.data(), n, info);
  // The vectors are already zero, so setting the diagonal completes the identities that 'V'
  // updates.
  for (Int i = 0; i < n; ++i) q2[i + i * n] = z2[i + i * n] = T{1.0};
  gghrd<T>('V', 'V', n, 1, n, a2.data(), n, b2.data(), n, q2.data(), n, z2.data(), n, info);
  ASSERT_EQ(info, 0);
  // Equality is exact, without a tolerance: the job options may change which factors are
  // accumulated, but not the arithmetic on the pair.
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
  EXPECT_EQ(q1, q2);
  EXPECT_EQ(z1, z2);
  // Without factors the pair is reduced the same way.
  std::vector<T> a3 = a0, b3 = b0;
  T dummy{};
  gghrd<T>('N', 'N', n, 1, n, a3.data(), n, b3.data(), n, &dummy, 1, &dummy, 1, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(a1, a3);
  EXPECT_EQ(b1, b3);
}

TYPED_TEST(Gghrd, SmallOrders) {
  using T = TypeParam;
  // The 7.0 is a marker: 'I' must overwrite it in q with 1, and 'N' must leave it in z.
  T a{2.0}, b{3.0}, q{7.0}, z{7.0};
  Int info = -1;
  gghrd<T>('I', 'N', 1, 1, 1, &a, 1, &b, 1, &q, 1, &z, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(q, T{1.0});
  EXPECT_EQ(z, T{7.0});
  EXPECT_EQ(a, T{2.0});
  // With n = 0 the valid empty range is ilo = 1, ihi = 0.
  gghrd<T>('N', 'N', 0, 1, 0, &a, 1, &b, 1, &q, 1, &z, 1, info);
  EXPECT_EQ(info, 0);
}

TYPED_TEST(Gghrd, ReportsTheFirstBadArgument) {
  using T = TypeParam;
  std::vector<T> m(16);
  struct Case {
    char compq, compz;
    Int n, ilo, ihi, lda, ldb, ldq, ldz, info;
  };
  // The expected info is minus the argument's position. The first row has compq, compz and n all
  // wrong and expects -1, which fixes the order of the checks. An ihi of ilo - 1 is legal, so {3,
  // 1} fails because 1 < 2. A leading dimension of 1 is enough for a factor under 'N', but 'V' or
  // 'I' needs n, so 3 fails for n = 4.
  const Case cases[] = {
      {'X', 'Y', -1, 1, 1, 4, 4, 4, 4, -1}, {'N', 'Y', 4, 1, 4, 4, 4, 4, 4, -2},
      {'N', 'N', -1, 1, 0, 4, 4, 4, 4, -3}, {'N', 'N', 4, 0, 4, 4, 4, 4, 4, -4},
      {'N', 'N', 4, 1, 5, 4, 4, 4, 4, -5},  {'N', 'N', 4, 3, 1, 4, 4, 4, 4, -5},
      {'N', 'N', 4, 1, 4, 3, 4, 4, 4, -7},  {'N', 'N', 4, 1, 4, 4, 3, 4, 4, -9},
      {'N', 'N', 4, 1, 4, 4, 4, 0, 4, -11}, {'V', 'N', 4, 1, 4, 4, 4, 3, 4, -11},
      {'N', 'N', 4, 1, 4, 4, 4, 1, 0, -13}, {'N', 'I', 4, 1, 4, 4, 4, 1, 3, -13},
  };
  for (const Case& c : cases) {
    // Starting from 0, a call that reports nothing fails the comparison.
    Int info = 0;
    gghrd<T>(c.compq, c.compz, c.n, c.ilo, c.ihi, m.data(), c.lda, m.data(), c.ldb, m.data(), c.ldq, m.data(),
             c.ldz, info);
    EXPECT_EQ(info, c.info);
  }
}

}  // namespace
}  // namespace qel
