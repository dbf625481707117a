// The complex QZ iteration: generalized Schur residuals and unitarity in long double, a real
// non-negative diagonal of P matching the returned eigenvalues, zeros of T at the top, inside
// and at the bottom of the active block, the cyclic pencil that only the exceptional shift
// breaks, the entries outside ilo..ihi, the iteration limit and the argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lapack/base/machine.h"
#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "pair.h"

namespace qel {
namespace {

using Mat = std::vector<zcomplex>;

struct Result {
  Int info = -99;
  Mat s, p, q, z, alpha, beta;
};

Mat upper_part(Int n, Mat b) {
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) b[i + j * n] = {};
  return b;
}

Mat hessenberg_part(Int n, Mat a) {
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) a[i + j * n] = {};
  return a;
}

// Runs zhgeqz on (a, b), reduced first by zgghrd unless they are Hessenberg-triangular already.
Result schur(Int n, const Mat& a, const Mat& b, char job, bool reduce) {
  Result r;
  r.s = a;
  r.p = b;
  r.q.assign(n * n, zcomplex{});
  r.z = r.q;
  r.alpha.assign(n, zcomplex{-7.0, -7.0});
  r.beta = r.alpha;
  Int info = -1;
  if (reduce) {
    gghrd<zcomplex>('I', 'I', n, 1, n, r.s.data(), n, r.p.data(), n, r.q.data(), n, r.z.data(), n, info);
    EXPECT_EQ(info, 0);
  }
  Mat work(n);
  std::vector<double> rwork(n);
  const char comp = reduce ? 'V' : 'I';
  qel_lapack_zhgeqz(job, comp, comp, n, 1, n, r.s.data(), n, r.p.data(), n, r.alpha.data(), r.beta.data(),
                    r.q.data(), n, r.z.data(), n, work.data(), n, rwork.data(), r.info);
  return r;
}

void expect_schur_pair(Int n, const Mat& a, const Mat& b, const Result& r) {
  ASSERT_EQ(r.info, 0);
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<zcomplex>(n, r.q.data(), a.data(), r.z.data(), r.s.data()), 30));
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<zcomplex>(n, r.q.data(), b.data(), r.z.data(), r.p.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<zcomplex>(n, r.q.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<zcomplex>(n, r.z.data()), 30));
  for (Int j = 0; j < n; ++j) {
    for (Int i = j + 1; i < n; ++i) {
      EXPECT_EQ(r.s[i + j * n], zcomplex{}) << i << "," << j;
      EXPECT_EQ(r.p[i + j * n], zcomplex{}) << i << "," << j;
    }
    EXPECT_EQ(r.alpha[j], r.s[j + j * n]);
    EXPECT_EQ(r.beta[j], r.p[j + j * n]);
    EXPECT_EQ(r.beta[j].im, 0.0);
    EXPECT_GE(r.beta[j].re, 0.0);
  }
}

TEST(Zhgeqz, RandomPairsReachTheGeneralizedSchurForm) {
  for (Int n = 6; n <= 12; ++n) {
    const Mat a = test::random_matrix<zcomplex>(n, n, 500 + static_cast<unsigned>(n));
    const Mat b = upper_part(n, test::random_matrix<zcomplex>(n, n, 600 + static_cast<unsigned>(n)));
    const Result r = schur(n, a, b, 'S', true);
    expect_schur_pair(n, a, b, r);
    // Eigenvalues only: the same values, bit for bit.
    const Result e = schur(n, a, b, 'E', true);
    EXPECT_EQ(e.info, 0);
    EXPECT_EQ(e.alpha, r.alpha);
    EXPECT_EQ(e.beta, r.beta);
  }
}

TEST(Zhgeqz, ZerosOfTGiveInfiniteEigenvalues) {
  // A zero on T's diagonal at the top (split off by left rotations), inside (chased to the
  // bottom, where a wrong row range of its column rotations would break the equivalence) and
  // at the bottom, and two at once.
  for (Int n : {7, 10}) {
    for (const std::vector<Int>& zeros :
         {std::vector<Int>{0}, std::vector<Int>{n / 2}, std::vector<Int>{n - 1}, std::vector<Int>{2, 3}}) {
      const Mat a = hessenberg_part(n, test::random_matrix<zcomplex>(n, n, 17));
      Mat b = upper_part(n, test::random_matrix<zcomplex>(n, n, 18));
      for (Int k : zeros) b[k + k * n] = {};
      if (zeros.size() == 2) b[zeros[0] + zeros[1] * n] = {};  // B loses two ranks
      const Result r = schur(n, a, b, 'S', false);
      expect_schur_pair(n, a, b, r);
      Int exact = 0, infinite = 0;
      for (const zcomplex& be : r.beta) {
        exact += be.re == 0.0 ? 1 : 0;
        infinite += be.re < 1e-6 ? 1 : 0;
      }
      EXPECT_GE(exact, 1);
      EXPECT_EQ(infinite, static_cast<Int>(zeros.size()));
      const Result e = schur(n, a, b, 'E', false);
      EXPECT_EQ(e.info, 0);
      EXPECT_EQ(e.alpha, r.alpha);
      EXPECT_EQ(e.beta, r.beta);
    }
  }
}

TEST(Zhgeqz, CyclicPencilConvergesThroughTheExceptionalShift) {
  // H the cyclic shift, T = I: the shifts of the bottom block are 0 and make no progress until
  // the fixed shift 1 of the tenth step.
  for (Int n : {6, 7}) {
    Mat a(n * n), b(n * n);
    for (Int i = 1; i < n; ++i) a[i + (i - 1) * n] = {1.0, 0.0};
    a[(n - 1) * n] = {1.0, 0.0};
    for (Int i = 0; i < n; ++i) b[i + i * n] = {1.0, 0.0};
    const Result r = schur(n, a, b, 'S', false);
    expect_schur_pair(n, a, b, r);
    for (Int j = 0; j < n; ++j)
      EXPECT_NEAR(std::hypot(r.alpha[j].re, r.alpha[j].im) / r.beta[j].re, 1.0, 1e-12);
  }
}

TEST(Zhgeqz, EntriesOutsideTheRangeAreNormalized) {
  // ilo = 2, ihi = 1: nothing iterates; each T(j, j) becomes |T(j, j)| by a unit factor on its
  // column, and an entry of modulus below the safe minimum becomes an exact zero.
  const Int n = 3;
  const double tiny = qel_lapack_dlamch('S') / 4;
  Mat h = {{1, 2}, {}, {}, {3, -1}, {-2, 5}, {}, {4, 4}, {1, -3}, {7, 1}};
  Mat t = {{0, -2}, {}, {}, {6, 1}, {tiny, tiny}, {}, {2, 0}, {-1, 1}, {3, 4}};
  const Mat h0 = h, t0 = t;
  Mat q(1), z(n * n), alpha(n), beta(n), work(n);
  std::vector<double> rwork(n);
  Int info = -1;
  qel_lapack_zhgeqz('S', 'N', 'I', n, 2, 1, h.data(), n, t.data(), n, alpha.data(), beta.data(), q.data(), 1,
                    z.data(), n, work.data(), n, rwork.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(work[0], (zcomplex{3.0, 0.0}));
  EXPECT_EQ(beta[0], (zcomplex{2.0, 0.0}));
  EXPECT_EQ(beta[1], zcomplex{});
  EXPECT_EQ(beta[2], (zcomplex{5.0, 0.0}));
  EXPECT_EQ(alpha[1], h0[4]);  // unchanged beside the zero
  // alpha/beta = h/t for the others, and the unit factor acts on the columns above and on Z.
  for (Int j : {0, 2}) {
    const zcomplex hj = h0[j + j * n], tj = t0[j + j * n];
    const double d = tj.re * tj.re + tj.im * tj.im;
    const zcomplex ratio{(hj.re * tj.re + hj.im * tj.im) / d, (hj.im * tj.re - hj.re * tj.im) / d};
    EXPECT_NEAR(alpha[j].re / beta[j].re, ratio.re, 1e-15);
    EXPECT_NEAR(alpha[j].im / beta[j].re, ratio.im, 1e-15);
  }
  const zcomplex unit = z[2 + 2 * n];
  EXPECT_NEAR(std::hypot(unit.re, unit.im), 1.0, 1e-15);
  EXPECT_NEAR(t[6].re, (t0[6] * unit).re, 1e-15);
  EXPECT_NEAR(h[7].im, (h0[7] * unit).im, 1e-15);
  EXPECT_EQ(z[4], (zcomplex{1.0, 0.0}));
}

TEST(Zhgeqz, DiagonalEntryOfTEqualToItsToleranceIsZeroOnlyAtTheBottom) {
  // ||T||_F = 3 exactly, so btol = 3 ulp; one diagonal entry of T is set to exactly that. At the
  // bottom it counts as zero and deflates an infinite eigenvalue (beta exactly 0); at the top or
  // inside it does not, and no beta comes out exactly 0.
  const double btol = 3 * std::ldexp(1.0, -52);
  const Int n = 3;
  for (Int where = 0; where < n; ++where) {
    Mat h = {{1, 0}, {1, 0}, {}, {2, 1}, {1, -1}, {1, 0}, {1, 1}, {-1, 0}, {3, 0}};
    Mat t = {{1, 0}, {}, {}, {}, {2, 0}, {}, {2, 0}, {}, {2, 0}};
    if (where == 0) t[4] = {1, 0};  // keeps the norm at 3
    t[where * (n + 1)] = {btol, 0};
    Mat q(1), z(1), alpha(n), beta(n), work(n);
    std::vector<double> rwork(n);
    Int info = -1;
    qel_lapack_zhgeqz('E', 'N', 'N', n, 1, n, h.data(), n, t.data(), n, alpha.data(), beta.data(), q.data(),
                      1, z.data(), 1, work.data(), n, rwork.data(), info);
    ASSERT_EQ(info, 0);
    for (Int j = 0; j < n; ++j)
      EXPECT_EQ(beta[j].re == 0.0, where == n - 1 && j == n - 1) << where << " " << j << " " << beta[j].re;
  }
}

TEST(Zhgeqz, NanEntryEndsAtTheIterationLimit) {
  const Int n = 6;
  Mat a = hessenberg_part(n, test::random_matrix<zcomplex>(n, n, 3));
  const Mat b = upper_part(n, test::random_matrix<zcomplex>(n, n, 4));
  a[3 + 2 * n] = {std::nan(""), 0.0};
  const Result r = schur(n, a, b, 'S', false);
  ASSERT_GE(r.info, 1);
  EXPECT_LE(r.info, n);
  // Only the eigenvalues below the row where it stopped are written.
  for (Int j = 0; j < r.info; ++j) {
    EXPECT_EQ(r.alpha[j], (zcomplex{-7.0, -7.0})) << j;
    EXPECT_EQ(r.beta[j], (zcomplex{-7.0, -7.0})) << j;
  }
}

TEST(Zhgeqz, ReportsArgumentsAndAnswersQueries) {
  Mat m(16), v(4), work(4);
  std::vector<double> rwork(4);
  struct Case {
    char job, compq, compz;
    Int n, ilo, ihi, ldh, ldt, ldq, ldz, lwork, info;
  };
  const Case cases[] = {
      {'X', 'N', 'N', -1, 1, 0, 4, 4, 1, 1, 4, -1}, {'S', 'X', 'N', 4, 1, 4, 4, 4, 1, 1, 4, -2},
      {'S', 'N', 'X', 4, 1, 4, 4, 4, 1, 1, 4, -3},  {'S', 'N', 'N', -1, 1, 0, 4, 4, 1, 1, 4, -4},
      {'S', 'N', 'N', 4, 0, 4, 4, 4, 1, 1, 4, -5},  {'S', 'N', 'N', 4, 2, 0, 4, 4, 1, 1, 4, -6},
      {'S', 'N', 'N', 4, 1, 4, 3, 4, 1, 1, 4, -8},  {'S', 'N', 'N', 4, 1, 4, 4, 3, 1, 1, 4, -10},
      {'S', 'N', 'N', 4, 1, 4, 4, 4, 0, 1, 4, -14}, {'S', 'I', 'N', 4, 1, 4, 4, 4, 3, 1, 4, -14},
      {'S', 'N', 'V', 4, 1, 4, 4, 4, 1, 3, 4, -16}, {'S', 'N', 'N', 4, 1, 4, 4, 4, 1, 1, 3, -18},
      {'E', 'N', 'N', 4, 1, 4, 4, 4, 1, 1, -1, 0},
  };
  for (const Case& c : cases) {
    Int info = 99;
    work[0] = {-5.0, 2.0};
    qel_lapack_zhgeqz(c.job, c.compq, c.compz, c.n, c.ilo, c.ihi, m.data(), c.ldh, m.data(), c.ldt, v.data(),
                      v.data(), m.data(), c.ldq, m.data(), c.ldz, work.data(), c.lwork, rwork.data(), info);
    EXPECT_EQ(info, c.info) << c.info;
    EXPECT_EQ(work[0], (zcomplex{c.n > 0 ? static_cast<double>(c.n) : 1.0, 0.0}));
  }
  Int info = 99;
  qel_lapack_zhgeqz('S', 'N', 'N', 0, 1, 0, m.data(), 0, m.data(), 0, v.data(), v.data(), m.data(), 1,
                    m.data(), 1, work.data(), 1, rwork.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], (zcomplex{1.0, 0.0}));
}

}  // namespace
}  // namespace qel
