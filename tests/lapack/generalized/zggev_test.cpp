// The complex generalized eigenvalue driver: eigenvector residuals on the caller's pair for
// random, permuted block-triangular and tiny pairs, normalization, the workspace protocol, the
// argument positions and non-finite input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "lapack/generalized/ggev.h"
#include "pair.h"

namespace qel {
namespace {

using Mat = std::vector<zcomplex>;
using lc = std::complex<long double>;

// Residuals are summed in long double so that, where it is wider than double, their own rounding
// stays well below the error being measured.
lc wide(zcomplex z) { return {z.re, z.im}; }

// Keeps work as well, because the driver reports its workspace size in work[0].
struct Eig {
  Int info = -99;
  Mat alpha, beta, vl, vr, work;
};

// The pair is taken by value because the driver overwrites it, while callers still need the
// original for the residuals.
Eig run(Int n, Mat a, Mat b, char jobvl = 'V', char jobvr = 'V') {
  Eig e;
  e.alpha.assign(n, zcomplex{});
  e.beta = e.alpha;
  e.vl.assign(n * n, zcomplex{});
  e.vr = e.vl;
  // One entry more than the minimum 2n, so work[0] shows a computed size and not an echo of lwork:
  // for n = 6 the call passes 13 and must report 12.
  e.work.assign(2 * n + 1, zcomplex{});
  std::vector<double> rwork(8 * n);
  qel_lapack_zggev(jobvl, jobvr, n, a.data(), n, b.data(), n, e.alpha.data(), e.beta.data(), e.vl.data(), n,
                   e.vr.data(), n, e.work.data(), static_cast<Int>(e.work.size()), rwork.data(), e.info);
  return e;
}

// Scaled ||(beta A - alpha B) x|| or ||y^H (beta A - alpha B)|| for column j.
double residual(Int n, const Mat& a, const Mat& b, const Eig& e, Int j, bool left) {
  // The form beta A - alpha B avoids the quotient alpha / beta, so an infinite eigenvalue with
  // beta = 0 can be checked too.
  const Mat& v = left ? e.vl : e.vr;
  long double res = 0, xn = 0;
  for (Int i = 0; i < n; ++i) xn += std::norm(wide(v[i + j * n]));
  for (Int i = 0; i < n; ++i) {
    lc sum = 0;
    for (Int k = 0; k < n; ++k) {
      // A right vector is summed along row i. A left one is summed down column i with its entries
      // conjugated, which gives y^H M without forming a transpose.
      const Int r = left ? k : i, c = left ? i : k;
      const lc m = wide(e.beta[j]) * wide(a[r + c * n]) - wide(e.alpha[j]) * wide(b[r + c * n]);
      const lc x = wide(v[k + j * n]);
      sum += m * (left ? std::conj(x) : x);
    }
    res += std::norm(sum);
  }
  // Dividing by the vector's norm and the weighted matrix norms makes the result independent of
  // the scale of the pair and of the eigenvector.
  const long double scale = (std::abs(wide(e.beta[j])) * test::frobenius<zcomplex>(n, n, a.data(), n) +
                             std::abs(wide(e.alpha[j])) * test::frobenius<zcomplex>(n, n, b.data(), n)) *
                            std::sqrt(xn);
  return static_cast<double>(std::sqrt(res) / (scale * n * test::eps));
}

// Measures entries by |re| + |im|, the size the driver normalizes by, not by the modulus: 0.6 +
// 0.8i counts as 1.4, not 1.
double largest_abs1(Int n, const Mat& v, Int j) {
  double m = 0;
  for (Int i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i + j * n].re) + std::fabs(v[i + j * n].im));
  return m;
}

// A failed ASSERT leaves only this helper, and the calling test carries on.
void expect_eigenpairs(Int n, const Mat& a, const Mat& b, const Eig& e) {
  ASSERT_EQ(e.info, 0);
  EXPECT_EQ(e.work[0], (zcomplex{2.0 * n, 0.0}));
  for (Int j = 0; j < n; ++j) {
    // Beta is exactly real and nonnegative, so any phase of the eigenvalue sits in alpha.
    EXPECT_EQ(e.beta[j].im, 0.0);
    EXPECT_GE(e.beta[j].re, 0.0);
    EXPECT_TRUE(test::residual_ok(residual(n, a, b, e, j, false), 100)) << "right " << j;
    EXPECT_TRUE(test::residual_ok(residual(n, a, b, e, j, true), 100)) << "left " << j;
    EXPECT_NEAR(largest_abs1(n, e.vr, j), 1.0, 4 * test::eps) << j;
    EXPECT_NEAR(largest_abs1(n, e.vl, j), 1.0, 4 * test::eps) << j;
  }
}

TEST(Zggev, RandomPairs) {
  for (Int n = 6; n <= 12; n += 3) {
    const Mat a = test::random_matrix<zcomplex>(n, n, 700 + static_cast<unsigned>(n));
    const Mat b = test::random_matrix<zcomplex>(n, n, 800 + static_cast<unsigned>(n));
    const Eig e = run(n, a, b);
    expect_eigenpairs(n, a, b, e);
    // Eigenvalues only: the same values to rounding.
    const Eig f = run(n, a, b, 'N', 'N');
    EXPECT_EQ(f.info, 0);
    for (Int j = 0; j < n; ++j) {
      // Alpha and beta are fixed only up to a common factor, so the quotients are compared.
      // Matching them by index relies on both runs giving the same order.
      const lc x = wide(e.alpha[j]) / wide(e.beta[j]), y = wide(f.alpha[j]) / wide(f.beta[j]);
      EXPECT_LT(std::abs(x - y), 1e-10L * (1 + std::abs(x))) << j;
    }
    // One side only: the same columns.
    EXPECT_EQ(run(n, a, b, 'N', 'V').vr, e.vr);
    // Exact equality: leaving out one side must not change the arithmetic of the other.
    EXPECT_EQ(run(n, a, b, 'V', 'N').vl, e.vl);
  }
}

TEST(Zggev, PermutedBlockTriangularPair) {
  // Block upper triangular with a 4 x 4 block in rows 4..7, rows and columns shuffled: the
  // permutations isolate six eigenvalues and the vectors are permuted back.
  const Int n = 10;
  Mat u = test::random_matrix<zcomplex>(n, n, 31), w = test::random_matrix<zcomplex>(n, n, 32);
  // Zeros the same places in both matrices, since an eigenvalue can be isolated only where both
  // have zeros. Counting from 0, entry (5, 3) survives inside the block, while (7, 4) is cleared.
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i)
      if (!(i >= 3 && i <= 6 && j >= 3)) u[i + j * n] = w[i + j * n] = {};
  std::vector<Int> perm(n);
  for (Int k = 0; k < n; ++k) perm[k] = k;
  // The seed is fixed, but the order std::shuffle produces can differ between standard libraries,
  // so nothing below may depend on a particular permutation.
  std::shuffle(perm.begin(), perm.end(), std::mt19937(4));
  Mat a(n * n), b(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      // Rows and columns move by the same permutation in both matrices, which keeps the
      // eigenvalues and leaves diagonal entries on the diagonal.
      a[perm[i] + perm[j] * n] = u[i + j * n];
      b[perm[i] + perm[j] * n] = w[i + j * n];
    }
  expect_eigenpairs(n, a, b, run(n, a, b));
}

TEST(Zggev, TinyPairIsScaledInsideAndGivenBackAtItsScale) {
  const Int n = 6;
  const Mat a = test::random_matrix<zcomplex>(n, n, 5), b = test::random_matrix<zcomplex>(n, n, 6);
  Mat t = a;
  // Squares of such entries fall near 1e-320, below the normal range of double. B keeps its size,
  // so every eigenvalue shrinks by the same 1e-160.
  for (zcomplex& x : t) x = 1e-160 * x;
  const Eig big = run(n, a, b), tiny = run(n, t, b);
  expect_eigenpairs(n, t, b, tiny);
  for (Int j = 0; j < n; ++j) {
    const lc x = 1e-160L * wide(big.alpha[j]) / wide(big.beta[j]),
             y = wide(tiny.alpha[j]) / wide(tiny.beta[j]);
    // The bound is purely relative. The 1 + |x| used for the random pairs would allow 1e-10, which
    // any value near 1e-160 meets.
    EXPECT_LT(std::abs(x - y), 1e-10L * std::abs(x)) << j;
  }
}

TEST(Zggev, WorkspaceAndArguments) {
  const Int n = 4;
  Mat a(16, zcomplex{1, 0}), b(16, zcomplex{1, 0}), v(16), w(4), work(8);
  std::vector<double> rwork(32);
  Int info = -99;
  qel_lapack_zggev('V', 'V', n, a.data(), n, b.data(), n, w.data(), w.data(), v.data(), n, v.data(), n,
                   work.data(), -1, rwork.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], (zcomplex{8.0, 0.0}));
  struct Case {
    char jobvl, jobvr;
    Int n, lda, ldb, ldvl, ldvr, lwork, info;
  };
  // The first two rows fix the order of checks: lwork = 0 is refused ahead of the bad job letter,
  // but 5, though below the minimum of 8, is not. The last row shows that 7 is refused once all
  // else is valid. An unused ldvl may be 1 but not 0.
  for (const Case c : {Case{'X', 'N', 4, 4, 4, 4, 4, 0, -15}, Case{'X', 'N', 4, 4, 4, 4, 4, 5, -1},
                       Case{'N', 'X', 4, 4, 4, 4, 4, 8, -2}, Case{'V', 'N', -1, 4, 4, 4, 4, 8, -3},
                       Case{'V', 'N', 4, 3, 4, 4, 4, 8, -5}, Case{'V', 'N', 4, 4, 3, 4, 4, 8, -7},
                       Case{'V', 'N', 4, 4, 4, 3, 4, 8, -11}, Case{'N', 'N', 4, 4, 4, 0, 4, 8, -11},
                       Case{'N', 'V', 4, 4, 4, 1, 3, 8, -13}, Case{'V', 'N', 4, 4, 4, 4, 4, 7, -15}}) {
    info = 99;
    qel_lapack_zggev(c.jobvl, c.jobvr, c.n, a.data(), c.lda, b.data(), c.ldb, w.data(), w.data(), v.data(),
                     c.ldvl, v.data(), c.ldvr, work.data(), c.lwork, rwork.data(), info);
    EXPECT_EQ(info, c.info);
  }
  // The 7s make sure that the 1.0 checked below comes from this call and not from an earlier one.
  work[0] = {7.0, 7.0};
  qel_lapack_zggev('N', 'N', 0, a.data(), 1, b.data(), 1, w.data(), w.data(), v.data(), 1, v.data(), 1,
                   work.data(), 1, rwork.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], (zcomplex{1.0, 0.0}));  // the minimum, as the query answers it
}

TEST(Zggev, NonFiniteEntriesAreRejected) {
  // An infinity or a NaN in either part of an entry of A or B: its position, -4 or -6.
  const Int n = 4;
  Mat v(16), w(4), work(8);
  std::vector<double> rwork(32);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  for (const zcomplex bad : {zcomplex{inf, 0}, zcomplex{0, -inf}, zcomplex{nan, 1}, zcomplex{1, nan}}) {
    for (int which = 0; which < 2; ++which) {
      // Fresh matrices on each pass, so that only one bad entry is present. Index 5 with n = 4 is
      // the second diagonal entry.
      Mat a = test::random_matrix<zcomplex>(n, n, 1), b = test::random_matrix<zcomplex>(n, n, 2);
      (which == 0 ? a : b)[5] = bad;
      Int info = 0;
      // Everything else is valid, with lwork at its minimum of 8 and ldvl = 1 allowed by job 'N',
      // so only the entry can cause the rejection.
      qel_lapack_zggev('N', 'V', n, a.data(), n, b.data(), n, w.data(), w.data(), v.data(), 1, v.data(), n,
                       work.data(), 8, rwork.data(), info);
      EXPECT_EQ(info, which == 0 ? -4 : -6);
    }
  }
}

}  // namespace
}  // namespace qel
