// The real QZ iteration: generalized Schur residuals and orthogonality in long double, the
// shape of the Schur pair and its agreement with the returned eigenvalues, zeros of T at the
// top, inside and at the bottom, a cyclic pencil that only the exceptional shift breaks, and the
// argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "pair.h"

namespace qel {
namespace {

struct Result {
  Int info = -99;
  std::vector<double> s, p, q, z, alphar, alphai, beta;
};

// Reduces (a, b) (b triangular) with dgghrd and runs dhgeqz with the given job.
Result schur(Int n, const std::vector<double>& a, const std::vector<double>& b, char job,
             bool reduce = true) {
  Result r;
  r.s = a;
  r.p = b;
  r.q.assign(static_cast<std::size_t>(n * n), 0.0);
  r.z = r.q;
  r.alphar.assign(static_cast<std::size_t>(n), -7.0);
  r.alphai = r.alphar;
  r.beta = r.alphar;
  Int info = -1;
  if (reduce) {
    gghrd<double>('I', 'I', n, 1, n, r.s.data(), n, r.p.data(), n, r.q.data(), n, r.z.data(), n, info);
    EXPECT_EQ(info, 0);
  } else {
    for (Int i = 0; i < n; ++i) r.q[i + i * n] = r.z[i + i * n] = 1.0;
  }
  std::vector<double> work(static_cast<std::size_t>(n));
  qel_lapack_dhgeqz(job, 'V', 'V', n, 1, n, r.s.data(), n, r.p.data(), n, r.alphar.data(), r.alphai.data(),
                    r.beta.data(), r.q.data(), n, r.z.data(), n, work.data(), n, r.info);
  return r;
}

// The Schur pair's shape and its agreement with alphar, alphai, beta.
void expect_schur_shape(Int n, const Result& r) {
  const auto S = [&](Int i, Int j) { return r.s[(i - 1) + (j - 1) * n]; };
  const auto P = [&](Int i, Int j) { return r.p[(i - 1) + (j - 1) * n]; };
  for (Int j = 1; j <= n; ++j) {
    EXPECT_GE(r.beta[j - 1], 0.0);
    for (Int i = j + 1; i <= n; ++i) EXPECT_EQ(P(i, j), 0.0) << i << "," << j;
    for (Int i = j + 2; i <= n; ++i) EXPECT_EQ(S(i, j), 0.0) << i << "," << j;
  }
  for (Int j = 1; j <= n;) {
    if (r.alphai[j - 1] == 0.0) {
      EXPECT_EQ(r.alphar[j - 1], S(j, j));
      EXPECT_EQ(r.beta[j - 1], P(j, j));
      if (j < n) {
        EXPECT_EQ(S(j + 1, j), 0.0);
      }
      ++j;
      continue;
    }
    ASSERT_LT(j, n);
    EXPECT_GT(r.alphai[j - 1], 0.0);
    EXPECT_LT(r.alphai[j], 0.0);
    EXPECT_NE(S(j + 1, j), 0.0);
    EXPECT_EQ(P(j, j + 1), 0.0);
    EXPECT_GE(P(j, j), 0.0);
    EXPECT_GE(P(j + 1, j + 1), 0.0);
    // Each eigenvalue of the block makes beta*S - alpha*P singular.
    for (Int k = j; k <= j + 1; ++k) {
      using lc = std::complex<long double>;
      const lc alpha(r.alphar[k - 1], r.alphai[k - 1]);
      const long double be = r.beta[k - 1];
      const lc m11 = be * (long double)S(j, j) - alpha * (long double)P(j, j);
      const lc m12 = be * (long double)S(j, j + 1);
      const lc m21 = be * (long double)S(j + 1, j);
      const lc m22 = be * (long double)S(j + 1, j + 1) - alpha * (long double)P(j + 1, j + 1);
      const long double size =
          std::fabs(be) * (std::fabs((long double)S(j, j)) + std::fabs((long double)S(j, j + 1)) +
                           std::fabs((long double)S(j + 1, j)) + std::fabs((long double)S(j + 1, j + 1))) +
          std::abs(alpha) * ((long double)P(j, j) + (long double)P(j + 1, j + 1));
      EXPECT_LT(std::abs(m11 * m22 - m12 * m21) / (size * size), 100 * test::eps) << "block at " << j;
    }
    j += 2;
  }
}

void expect_factorization(Int n, const std::vector<double>& a, const std::vector<double>& b,
                          const Result& r) {
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(n, r.q.data(), a.data(), r.z.data(), r.s.data()), 30));
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(n, r.q.data(), b.data(), r.z.data(), r.p.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<double>(n, r.q.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<double>(n, r.z.data()), 30));
}

std::vector<double> upper_part(Int n, std::vector<double> b) {
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) b[i + j * n] = 0.0;
  return b;
}

TEST(Dhgeqz, RandomPairsReachTheGeneralizedSchurForm) {
  for (Int n = 6; n <= 12; ++n) {
    const std::vector<double> a = test::random_matrix<double>(n, n, 100 + static_cast<unsigned>(n));
    const std::vector<double> b =
        upper_part(n, test::random_matrix<double>(n, n, 200 + static_cast<unsigned>(n)));
    const Result r = schur(n, a, b, 'S');
    ASSERT_EQ(r.info, 0) << n;
    expect_factorization(n, a, b, r);
    expect_schur_shape(n, r);
    // Eigenvalues only: the same values and outcome.
    const Result e = schur(n, a, b, 'E');
    EXPECT_EQ(e.info, 0);
    EXPECT_EQ(e.alphar, r.alphar);
    EXPECT_EQ(e.alphai, r.alphai);
    EXPECT_EQ(e.beta, r.beta);
  }
}

TEST(Dhgeqz, ZerosOfTGiveInfiniteEigenvalues) {
  // A zero on T's diagonal at the top, inside and at the bottom, and two at once.
  const Int n = 8;
  for (const std::vector<Int>& zeros :
       {std::vector<Int>{0}, std::vector<Int>{4}, std::vector<Int>{7}, std::vector<Int>{2, 3}}) {
    std::vector<double> a = test::random_matrix<double>(n, n, 7);
    for (Int j = 0; j < n; ++j)
      for (Int i = j + 2; i < n; ++i) a[i + j * n] = 0.0;  // Hessenberg already
    std::vector<double> b = upper_part(n, test::random_matrix<double>(n, n, 8));
    for (Int k : zeros) b[k + k * n] = 0.0;
    // Two adjacent zeros with the entry between them zero too: B loses two ranks, so two
    // eigenvalues are infinite (with that entry nonzero only one would be).
    if (zeros.size() == 2) b[zeros[0] + zeros[1] * n] = 0.0;
    const Result r = schur(n, a, b, 'S', false);
    ASSERT_EQ(r.info, 0);
    expect_factorization(n, a, b, r);
    expect_schur_shape(n, r);
    Int exact = 0, infinite = 0;
    for (double be : r.beta) {
      exact += be == 0.0 ? 1 : 0;
      infinite += be < 1e-6 ? 1 : 0;
    }
    EXPECT_GE(exact, 1);
    const Result e = schur(n, a, b, 'E', false);
    EXPECT_EQ(e.info, 0);
    EXPECT_EQ(e.alphar, r.alphar);
    EXPECT_EQ(e.beta, r.beta);
    EXPECT_EQ(infinite, static_cast<Int>(zeros.size()));
  }
}

TEST(Dhgeqz, CyclicPencilConvergesThroughTheExceptionalShift) {
  // H the cyclic shift, T = I: the eigenvalues are the n-th roots of unity and the ordinary
  // shifts make no progress.
  for (Int n : {6, 7}) {
    std::vector<double> a(static_cast<std::size_t>(n * n), 0.0), b(a.size(), 0.0);
    for (Int i = 1; i < n; ++i) a[i + (i - 1) * n] = 1.0;
    a[(n - 1) * n] = 1.0;
    for (Int i = 0; i < n; ++i) b[i + i * n] = 1.0;
    const Result r = schur(n, a, b, 'S', false);
    ASSERT_EQ(r.info, 0) << n;
    expect_factorization(n, a, b, r);
    expect_schur_shape(n, r);
    for (Int j = 0; j < n; ++j) EXPECT_NEAR(std::hypot(r.alphar[j], r.alphai[j]) / r.beta[j], 1.0, 1e-12);
  }
}

TEST(Dhgeqz, DiagonalEntryOfTEqualToItsToleranceIsZeroOnlyAtTheBottom) {
  // ||T||_F = 3 exactly, so btol = 3 ulp; one diagonal entry of T is set to exactly that. At the
  // bottom it counts as zero and deflates an infinite eigenvalue (beta exactly 0); at the top or
  // inside it does not, and no beta comes out exactly 0.
  const double btol = 3 * std::ldexp(1.0, -52);
  const Int n = 3;
  for (Int where = 0; where < n; ++where) {
    std::vector<double> h = {1, 1, 0, 2, 1, 1, 1, -1, 3}, t = {1, 0, 0, 0, 2, 0, 2, 0, 2};
    if (where == 0) t[4] = 1;  // keeps the norm at 3
    t[where * (n + 1)] = btol;
    std::vector<double> q(1), z(1), ar(n), ai(n), beta(n), work(n);
    Int info = -1;
    qel_lapack_dhgeqz('E', 'N', 'N', n, 1, n, h.data(), n, t.data(), n, ar.data(), ai.data(), beta.data(),
                      q.data(), 1, z.data(), 1, work.data(), n, info);
    ASSERT_EQ(info, 0);
    for (Int j = 0; j < n; ++j)
      EXPECT_EQ(beta[j] == 0.0, where == n - 1 && j == n - 1) << where << " " << j << " " << beta[j];
  }
}

TEST(Dhgeqz, NanEntryEndsAtTheIterationLimit) {
  const Int n = 6;
  std::vector<double> a = test::random_matrix<double>(n, n, 3);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) a[i + j * n] = 0.0;
  std::vector<double> b = upper_part(n, test::random_matrix<double>(n, n, 4));
  a[3 + 2 * n] = std::nan("");
  const Result r = schur(n, a, b, 'S', false);
  ASSERT_GE(r.info, 1);
  EXPECT_LE(r.info, n);
  // Only the eigenvalues below the row where it stopped are written.
  for (Int j = 0; j < r.info; ++j) {
    EXPECT_EQ(r.alphar[j], -7.0) << j;
    EXPECT_EQ(r.alphai[j], -7.0) << j;
    EXPECT_EQ(r.beta[j], -7.0) << j;
  }
}

TEST(Dhgeqz, EmptyRangeOnlyMakesTheDiagonalOfTNonNegative) {
  const Int n = 3;
  std::vector<double> h = {1, 0, 0, 2, -3, 0, 4, 5, 6}, t = {-1, 0, 0, 7, 2, 0, 8, 9, -4};
  std::vector<double> q(9), z(9, 0.0), ar(3), ai(3), be(3), work(3);
  for (Int i = 0; i < 3; ++i) z[i + 3 * i] = 1.0;
  Int info = -1;
  qel_lapack_dhgeqz('S', 'N', 'V', n, 2, 1, h.data(), n, t.data(), n, ar.data(), ai.data(), be.data(),
                    q.data(), 1, z.data(), n, work.data(), 3, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(be, (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(ar, (std::vector<double>{-1, -3, -6}));
  EXPECT_EQ(ai, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(h[6], -4.0);  // column 3 negated from row 1 down
  EXPECT_EQ(t[6], -8.0);
  EXPECT_EQ(z[8], -1.0);
  EXPECT_EQ(work[0], 3.0);
}

TEST(Dhgeqz, ReportsArgumentsAndAnswersQueries) {
  std::vector<double> m(16), v(4), work(4);
  struct Case {
    char job, compq, compz;
    Int n, ilo, ihi, ldh, ldt, ldq, ldz, lwork, info;
  };
  const Case cases[] = {
      {'X', 'N', 'N', -1, 1, 0, 4, 4, 1, 1, 4, -1}, {'S', 'X', 'N', 4, 1, 4, 4, 4, 1, 1, 4, -2},
      {'S', 'N', 'X', 4, 1, 4, 4, 4, 1, 1, 4, -3},  {'S', 'N', 'N', -1, 1, 0, 4, 4, 1, 1, 4, -4},
      {'S', 'N', 'N', 4, 0, 4, 4, 4, 1, 1, 4, -5},  {'S', 'N', 'N', 4, 2, 0, 4, 4, 1, 1, 4, -6},
      {'S', 'N', 'N', 4, 1, 4, 3, 4, 1, 1, 4, -8},  {'S', 'N', 'N', 4, 1, 4, 4, 3, 1, 1, 4, -10},
      {'S', 'N', 'N', 4, 1, 4, 4, 4, 0, 1, 4, -15}, {'S', 'I', 'N', 4, 1, 4, 4, 4, 3, 1, 4, -15},
      {'S', 'N', 'V', 4, 1, 4, 4, 4, 1, 3, 4, -17}, {'S', 'N', 'N', 4, 1, 4, 4, 4, 1, 1, 3, -19},
      {'S', 'N', 'N', 4, 1, 4, 4, 4, 1, 1, 0, -19}, {'E', 'N', 'N', 4, 1, 4, 4, 4, 1, 1, -1, 0},
  };
  for (const Case& c : cases) {
    Int info = 99;
    work[0] = -5.0;
    qel_lapack_dhgeqz(c.job, c.compq, c.compz, c.n, c.ilo, c.ihi, m.data(), c.ldh, m.data(), c.ldt, v.data(),
                      v.data(), v.data(), m.data(), c.ldq, m.data(), c.ldz, work.data(), c.lwork, info);
    EXPECT_EQ(info, c.info) << c.info;
    EXPECT_EQ(work[0], c.n > 0 ? static_cast<double>(c.n) : 1.0);
  }
  Int info = 99;
  qel_lapack_dhgeqz('S', 'N', 'N', 0, 1, 0, m.data(), 0, m.data(), 0, v.data(), v.data(), v.data(), m.data(),
                    1, m.data(), 1, work.data(), 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 1.0);
}

}  // namespace
}  // namespace qel
