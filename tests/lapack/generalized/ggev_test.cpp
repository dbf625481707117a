// The real generalized eigenvalue driver: eigenvector residuals on the caller's pair and the
// normalization of each vector, for random, permuted block-triangular, diagonal and tiny pairs;
// the workspace protocol; non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "lapack/generalized/ggev.h"
#include "pair.h"

namespace qel {
namespace {

using lc = std::complex<long double>;

struct Eig {
  Int info = -99;
  std::vector<double> ar, ai, be, vl, vr;
};

// a and b are taken by value because the driver works in place; the caller's pair stays available
// for the residuals.
Eig run(Int n, std::vector<double> a, std::vector<double> b, char jobvl = 'V', char jobvr = 'V') {
  Eig e;
  e.ar.assign(n, 0.0);
  e.ai = e.ar;
  e.be = e.ar;
  e.vl.assign(n * n, 0.0);
  e.vr = e.vl;
  std::vector<double> work(8 * n + 1);
  qel_lapack_dggev(jobvl, jobvr, n, a.data(), n, b.data(), n, e.ar.data(), e.ai.data(), e.be.data(),
                   e.vl.data(), n, e.vr.data(), n, work.data(), static_cast<Int>(work.size()), e.info);
  return e;
}

// Scaled ||(beta*A - alpha*B) x|| or ||y^H (beta*A - alpha*B)||.
double residual(Int n, const std::vector<double>& a, const std::vector<double>& b, const Eig& e, Int j,
                bool left) {
  const bool pair = e.ai[j] != 0.0;
  // A complex pair shares two columns: real part in the first, imaginary part in the second,
  // stored for the member with positive imaginary part. The other member is the conjugate, so for
  // e.ai[j] < 0 it reads columns j - 1 and j and negates the imaginary part.
  const Int col = (pair && e.ai[j] < 0.0) ? j - 1 : j;
  const long double sign = (pair && e.ai[j] < 0.0) ? -1.0L : 1.0L;
  const std::vector<double>& v = left ? e.vl : e.vr;
  const lc alpha(e.ar[j], e.ai[j]);
  std::vector<lc> x(n);
  long double xn = 0;
  for (Int i = 0; i < n; ++i) {
    x[i] = lc(v[i + col * n], pair ? sign * v[i + (col + 1) * n] : 0.0L);
    xn += std::norm(x[i]);
  }
  long double res = 0;
  for (Int i = 0; i < n; ++i) {
    lc sum = 0;
    for (Int k = 0; k < n; ++k) {
      // For a left vector the roles of row and column swap and x is conjugated, so sum is entry i
      // of y^H (beta*A - alpha*B).
      const Int r = left ? k : i, c = left ? i : k;
      // Using beta*A - alpha*B instead of A - lambda*B avoids a division, so the formula also
      // holds when beta is zero.
      const lc m = (long double)e.be[j] * (long double)a[r + c * n] - alpha * (long double)b[r + c * n];
      sum += m * (left ? std::conj(x[k]) : x[k]);
    }
    res += std::norm(sum);
  }
  const long double scale = (std::fabs((long double)e.be[j]) * test::frobenius<double>(n, n, a.data(), n) +
                             std::abs(alpha) * test::frobenius<double>(n, n, b.data(), n)) *
                            std::sqrt(xn);
  // The result is in units of n * eps relative to the sizes of the pair and the vector, so one
  // bound serves every order and scale.
  return static_cast<double>(std::sqrt(res) / (scale * n * test::eps));
}

// The largest |re| + |im| of the vector whose real part is column j of v (its imaginary part
// column j + 1 for a pair).
double largest_abs1(Int n, const std::vector<double>& v, Int j, bool pair) {
  // For a pair, j must be the first of its two columns, because column j + 1 is read as the
  // imaginary part.
  double m = 0;
  for (Int i = 0; i < n; ++i)
    m = std::max(m, std::fabs(v[i + j * n]) + (pair ? std::fabs(v[i + (j + 1) * n]) : 0.0));
  return m;
}

// The residual ignores a vector's length, so the normalization is checked separately.
void expect_eigenpairs(Int n, const std::vector<double>& a, const std::vector<double>& b, const Eig& e) {
  ASSERT_EQ(e.info, 0);
  for (Int j = 0; j < n; ++j) {
    EXPECT_GE(e.be[j], 0.0);
    EXPECT_TRUE(test::residual_ok(residual(n, a, b, e, j, false), 100)) << "right " << j;
    EXPECT_TRUE(test::residual_ok(residual(n, a, b, e, j, true), 100)) << "left " << j;
    if (e.ai[j] > 0.0) {
      EXPECT_LT(e.ai[j + 1], 0.0);
    }
    // The second member of a pair is skipped: its vector lives in the columns already checked for
    // the first, and j + 1 would belong to another eigenvalue.
    if (e.ai[j] >= 0.0) {
      EXPECT_NEAR(largest_abs1(n, e.vr, j, e.ai[j] > 0.0), 1.0, 4 * test::eps) << "right " << j;
      EXPECT_NEAR(largest_abs1(n, e.vl, j, e.ai[j] > 0.0), 1.0, 4 * test::eps) << "left " << j;
    }
  }
}

TEST(Dggev, RandomPairs) {
  for (Int n = 6; n <= 12; n += 3) {
    const std::vector<double> a = test::random_matrix<double>(n, n, 300 + static_cast<unsigned>(n));
    const std::vector<double> b = test::random_matrix<double>(n, n, 400 + static_cast<unsigned>(n));
    const Eig e = run(n, a, b);
    expect_eigenpairs(n, a, b, e);
    // Eigenvalues only: the same values.
    const Eig f = run(n, a, b, 'N', 'N');
    EXPECT_EQ(f.info, 0);
    // Only ratios are compared, since ar and be may carry a different common factor when no
    // vectors are computed.
    for (Int j = 0; j < n; ++j)
      EXPECT_NEAR(f.ar[j] / f.be[j], e.ar[j] / e.be[j], 1e-10 * (1 + std::fabs(e.ar[j] / e.be[j])));
    // One side only.
    const Eig r = run(n, a, b, 'N', 'V');
    EXPECT_EQ(r.info, 0);
    // Leaving out the left vectors must not change the right ones by a single bit.
    EXPECT_EQ(r.vr, e.vr);
  }
}

TEST(Dggev, PermutedBlockTriangularPair) {
  const Int n = 10;
  std::vector<double> u = test::random_matrix<double>(n, n, 21), w = test::random_matrix<double>(n, n, 22);
  // What stays below the diagonal belongs to a full 4-by-4 block in 0-based rows and columns 3 to
  // 6.
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i)
      if (!(i >= 3 && i <= 6 && j >= 3)) u[i + j * n] = w[i + j * n] = 0.0;
  std::vector<Int> perm(n);
  for (Int k = 0; k < n; ++k) perm[k] = k;
  std::shuffle(perm.begin(), perm.end(), std::mt19937(2));
  std::vector<double> a(n * n), b(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      a[perm[i] + perm[j] * n] = u[i + j * n];
      b[perm[i] + perm[j] * n] = w[i + j * n];
    }
  // The residuals use the permuted pair, so vectors whose rows were not moved back after balancing
  // would fail here.
  expect_eigenpairs(n, a, b, run(n, a, b));
}

TEST(Dggev, DiagonalAndTinyPairs) {
  const Int n = 6;
  std::vector<double> a(n * n, 0.0), b(n * n, 0.0);
  for (Int k = 0; k < n; ++k) {
    a[k + k * n] = static_cast<double>(k + 1);
    b[k + k * n] = 2.0;
  }
  const Eig e = run(n, a, b);
  ASSERT_EQ(e.info, 0);
  std::vector<double> ratios;
  for (Int j = 0; j < n; ++j) ratios.push_back(e.ar[j] / e.be[j]);
  // The order in which eigenvalues come out is not part of the check, so they are sorted. The
  // expected ratios are (k + 1) / 2: 0.5, 1, 1.5 up to 3.
  std::sort(ratios.begin(), ratios.end());
  for (Int k = 0; k < n; ++k) EXPECT_DOUBLE_EQ(ratios[k], 0.5 * static_cast<double>(k + 1));
  // A pair far below the safe range: scaled inside, eigenvalues given back at the caller's scale.
  std::vector<double> t = test::random_matrix<double>(n, n, 5), s = test::random_matrix<double>(n, n, 6);
  // Only A shrinks, so each eigenvalue must shrink by the same 1e-160 against the unscaled run.
  for (double& x : t) x *= 1e-160;
  const Eig big = run(n, test::random_matrix<double>(n, n, 5), s), tiny = run(n, t, s);
  ASSERT_EQ(tiny.info, 0);
  for (Int j = 0; j < n; ++j) {
    EXPECT_NEAR(tiny.ar[j] / tiny.be[j], 1e-160 * big.ar[j] / big.be[j],
                1e-10 * 1e-160 * (1 + std::fabs(big.ar[j] / big.be[j])));
  }
  expect_eigenpairs(n, t, s, tiny);
}

TEST(Dggev, WorkspaceAndArguments) {
  const Int n = 4;
  std::vector<double> a(16, 1.0), b(16, 1.0), v(16), w(4), work(40);
  Int info = -99;
  qel_lapack_dggev('V', 'V', n, a.data(), n, b.data(), n, w.data(), w.data(), w.data(), v.data(), n, v.data(),
                   n, work.data(), -1, info);
  EXPECT_EQ(info, 0);
  // The query (lwork = -1) answers 8n, which is 32 for order 4.
  EXPECT_EQ(work[0], 32.0);
  struct Case {
    char jobvl;
    Int n, lda, ldvl, ldvr, lwork, info;
  };
  // info is minus the argument's position. A workspace of 0 is reported even before the bad job
  // (-16), whereas 5, too small for order 4 but positive, lets the job error come first (-1). ldvr
  // must be at least 1 even though no right vectors are asked for, and 31 is one short of the
  // minimum.
  for (const Case c :
       {Case{'X', 4, 4, 4, 4, 0, -16}, Case{'X', 4, 4, 4, 4, 5, -1}, Case{'V', -1, 4, 4, 4, 40, -3},
        Case{'V', 4, 3, 4, 4, 40, -5}, Case{'V', 4, 4, 3, 4, 40, -12}, Case{'V', 4, 4, 4, 0, 40, -14},
        Case{'V', 4, 4, 4, 4, 31, -16}}) {
    qel_lapack_dggev(c.jobvl, 'N', c.n, a.data(), c.lda, b.data(), n, w.data(), w.data(), w.data(), v.data(),
                     c.ldvl, v.data(), c.ldvr, work.data(), c.lwork, info);
    EXPECT_EQ(info, c.info);
  }
  // The 7.0 shows that the call for order zero really writes work[0].
  work[0] = 7.0;
  qel_lapack_dggev('N', 'N', 0, a.data(), 1, b.data(), 1, w.data(), w.data(), w.data(), v.data(), 1, v.data(),
                   1, work.data(), 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 1.0);  // the minimum, as the query answers it
}

TEST(Dggev, NonFiniteEntriesAreRejected) {
  const Int n = 4;
  std::vector<double> v(16), w(4), work(32);
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    for (int which = 0; which < 2; ++which) {
      std::vector<double> a = test::random_matrix<double>(n, n, 1), b = test::random_matrix<double>(n, n, 2);
      (which == 0 ? a : b)[5] = bad;
      // The workspace is exactly the minimum 8n = 32, and ldvl = 1 suffices as no left vectors are
      // wanted, so only the bad entry can cause the error. A is argument 4 and B argument 6.
      Int info = 0;
      qel_lapack_dggev('N', 'V', n, a.data(), n, b.data(), n, w.data(), w.data(), w.data(), v.data(), 1,
                       v.data(), n, work.data(), 32, info);
      EXPECT_EQ(info, which == 0 ? -4 : -6);
    }
  }
}

}  // namespace
}  // namespace qel
