// Generalized eigenvectors of complex triangular pairs: residuals |beta A x - alpha B x| of right
// and left vectors of the Schur pair and, back-multiplied by the Schur vectors, of the original
// pair; normalization; selection; singular diagonal pairs; the overflow guards of a pair whose
// back-substitution grows past the range of doubles; and the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/tgevc.h"
#include "pair.h"

namespace qel {
namespace {

using Mat = std::vector<zcomplex>;
using lc = std::complex<long double>;

lc wide(zcomplex z) { return {z.re, z.im}; }

struct Schur {
  Int n;
  Mat a, b, s, p, q, z;
};

Schur make_schur(Int n, unsigned seed) {
  Schur r{n,
          test::random_matrix<zcomplex>(n, n, seed),
          test::random_matrix<zcomplex>(n, n, seed + 1),
          {},
          {},
          Mat(n * n),
          Mat(n * n)};
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) r.b[i + j * n] = {};
  r.s = r.a;
  r.p = r.b;
  Int info = -1;
  gghrd<zcomplex>('I', 'I', n, 1, n, r.s.data(), n, r.p.data(), n, r.q.data(), n, r.z.data(), n, info);
  Mat alpha(n), beta(n), work(n);
  std::vector<double> rwork(n);
  qel_lapack_zhgeqz('S', 'V', 'V', n, 1, n, r.s.data(), n, r.p.data(), n, alpha.data(), beta.data(),
                    r.q.data(), n, r.z.data(), n, work.data(), n, rwork.data(), info);
  EXPECT_EQ(info, 0);
  return r;
}

// ||(beta A - alpha B) x|| (right) or ||x^H (beta A - alpha B)|| (left) over (|beta| ||A|| +
// |alpha| ||B||) ||x|| n eps, for column col of v.
double residual(Int n, const Mat& a, const Mat& b, zcomplex alpha, zcomplex beta, const Mat& v, Int ldv,
                Int col, bool left) {
  long double res = 0, xn = 0;
  for (Int i = 0; i < n; ++i) xn += std::norm(wide(v[i + col * ldv]));
  for (Int i = 0; i < n; ++i) {
    lc sum = 0;
    for (Int k = 0; k < n; ++k) {
      const Int r = left ? k : i, c = left ? i : k;
      const lc m = wide(beta) * wide(a[r + c * n]) - wide(alpha) * wide(b[r + c * n]);
      const lc x = wide(v[k + col * ldv]);
      sum += m * (left ? std::conj(x) : x);
    }
    res += std::norm(sum);
  }
  const long double scale = (std::abs(wide(beta)) * test::frobenius<zcomplex>(n, n, a.data(), n) +
                             std::abs(wide(alpha)) * test::frobenius<zcomplex>(n, n, b.data(), n)) *
                            std::sqrt(xn);
  return static_cast<double>(std::sqrt(res) / (scale * n * test::eps));
}

double largest_abs1(Int n, const Mat& v, Int ldv, Int col) {
  double m = 0;
  for (Int i = 0; i < n; ++i)
    m = std::max(m, std::fabs(v[i + col * ldv].re) + std::fabs(v[i + col * ldv].im));
  return m;
}

struct Vectors {
  Int info = -99, m = -1;
  Mat vl, vr;
};

Vectors run(char side, char howmny, const std::vector<Int>& select, Int n, const Mat& s, const Mat& p,
            const Mat& vl0, const Mat& vr0, Int mm) {
  Vectors v;
  v.vl = vl0.empty() ? Mat(n * mm, zcomplex{9, 9}) : vl0;
  v.vr = vr0.empty() ? Mat(n * mm, zcomplex{9, 9}) : vr0;
  Mat work(2 * n);
  std::vector<double> rwork(2 * n);
  qel_lapack_ztgevc(side, howmny, select.empty() ? nullptr : select.data(), n, s.data(), n, p.data(), n,
                    v.vl.data(), n, v.vr.data(), n, mm, v.m, work.data(), rwork.data(), v.info);
  return v;
}

void expect_pair_vectors(Int n, const Mat& a, const Mat& b, const Mat& s, const Mat& p, const Vectors& v) {
  ASSERT_EQ(v.info, 0);
  ASSERT_EQ(v.m, n);
  for (Int j = 0; j < n; ++j) {
    const zcomplex alpha = s[j + j * n], beta = p[j + j * n];
    EXPECT_TRUE(test::residual_ok(residual(n, a, b, alpha, beta, v.vr, n, j, false), 30)) << "right " << j;
    EXPECT_TRUE(test::residual_ok(residual(n, a, b, alpha, beta, v.vl, n, j, true), 30)) << "left " << j;
    EXPECT_NEAR(largest_abs1(n, v.vr, n, j), 1.0, 4 * test::eps);
    EXPECT_NEAR(largest_abs1(n, v.vl, n, j), 1.0, 4 * test::eps);
  }
}

TEST(Ztgevc, VectorsOfTheSchurPairAndOfTheOriginalPair) {
  for (Int n : {6, 9, 12}) {
    const Schur r = make_schur(n, 40 + static_cast<unsigned>(n));
    const Vectors own = run('B', 'A', {}, n, r.s, r.p, {}, {}, n);
    expect_pair_vectors(n, r.s, r.p, r.s, r.p, own);
    // Triangular shapes: a right vector ends at its row, a left one starts there.
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) {
        if (i > j) {
          EXPECT_EQ(own.vr[i + j * n], zcomplex{});
        }
        if (i < j) {
          EXPECT_EQ(own.vl[i + j * n], zcomplex{});
        }
      }
    const Vectors back = run('B', 'B', {}, n, r.s, r.p, r.q, r.z, n);
    expect_pair_vectors(n, r.a, r.b, r.s, r.p, back);
    const Vectors t = run('B', 'T', {}, n, r.s, r.p, r.q, r.z, n);
    EXPECT_EQ(t.vl, back.vl);
    EXPECT_EQ(t.vr, back.vr);
    // One side alone gives the same columns.
    EXPECT_EQ(run('R', 'B', {}, n, r.s, r.p, {}, r.z, n).vr, back.vr);
    EXPECT_EQ(run('L', 'B', {}, n, r.s, r.p, r.q, {}, n).vl, back.vl);
  }
}

TEST(Ztgevc, SelectedVectorsFillTheFirstColumns) {
  const Int n = 6;
  const Schur r = make_schur(n, 7);
  const Vectors all = run('B', 'A', {}, n, r.s, r.p, {}, {}, n);
  // Bits above bit 0 do not select.
  const Vectors some = run('B', 'S', {0, 1, 2, 0, 3, 0}, n, r.s, r.p, {}, {}, 2);
  ASSERT_EQ(some.info, 0);
  EXPECT_EQ(some.m, 2);
  for (Int i = 0; i < n; ++i) {
    EXPECT_EQ(some.vl[i], all.vl[i + 1 * n]);
    EXPECT_EQ(some.vl[i + n], all.vl[i + 4 * n]);
    EXPECT_EQ(some.vr[i], all.vr[i + 1 * n]);
    EXPECT_EQ(some.vr[i + n], all.vr[i + 4 * n]);
  }
  EXPECT_EQ(some.vl[0], zcomplex{});
}

TEST(Ztgevc, SingularDiagonalPairGivesAUnitVector) {
  const Int n = 5;
  Schur r = make_schur(n, 11);
  r.s[2 + 2 * n] = {};
  r.p[2 + 2 * n] = {};
  for (char howmny : {'A', 'B'}) {
    const Vectors v =
        run('B', howmny, {}, n, r.s, r.p, howmny == 'B' ? r.q : Mat{}, howmny == 'B' ? r.z : Mat{}, n);
    ASSERT_EQ(v.info, 0);
    for (Int i = 0; i < n; ++i) {
      const zcomplex e = i == 2 ? zcomplex{1, 0} : zcomplex{};
      EXPECT_EQ(v.vl[i + 2 * n], e);
      EXPECT_EQ(v.vr[i + 2 * n], e);
    }
  }
}

// The vectors of one side, checked finite, normalized and with small residuals.
void expect_side(Int n, const Mat& s, const Mat& p, const Mat& v, bool left) {
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i)
      ASSERT_TRUE(std::isfinite(v[i + j * n].re) && std::isfinite(v[i + j * n].im)) << i << "," << j;
    EXPECT_NEAR(largest_abs1(n, v, n, j), 1.0, 4 * test::eps) << j;
    EXPECT_TRUE(test::residual_ok(residual(n, s, p, s[j + j * n], p[j + j * n], v, n, j, left), 30)) << j;
  }
}

TEST(Ztgevc, GrowthPastTheRangeOfDoublesIsScaledAway) {
  // One eigenvalue repeated 24 times: every pivot falls to its floor, so the back-substitution
  // grows by about 1/(n ulp) a row, far past the largest double, unless the running vector is
  // rescaled before a division. With entries near 1e304 above the diagonal the vectors are also
  // rescaled before an update, judged by the column sums (for the left vectors also by the sums
  // alone, which are formed before the coefficients are applied).
  const Int n = 24;
  for (double size : {1.0, 1e200, 1e304}) {
    Mat s = test::random_matrix<zcomplex>(n, n, 3), p(n * n);
    for (Int j = 0; j < n; ++j) {
      for (Int i = 0; i < j; ++i) s[i + j * n] = size * s[i + j * n];
      for (Int i = j + 1; i < n; ++i) s[i + j * n] = {};
      s[j + j * n] = {0.5, -0.5};
      p[j + j * n] = {1.0, 0.0};
    }
    const Vectors v = run('B', 'A', {}, n, s, p, {}, {}, n);
    ASSERT_EQ(v.info, 0);
    expect_side(n, s, p, v.vr, false);
    expect_side(n, s, p, v.vl, true);
  }
}

TEST(Ztgevc, ReportsArguments) {
  const Int n = 3;
  Mat s(9, zcomplex{1, 0}), p(9, zcomplex{1, 0}), v(9), work(6);
  std::vector<double> rwork(6);
  std::vector<Int> select = {1, 0, 1};
  struct Case {
    char side, howmny;
    Int n, lds, ldp, ldvl, ldvr, mm;
    bool complex_diagonal;
    Int info;
  };
  for (const Case& c :
       {Case{'X', 'A', n, 3, 3, 3, 3, 3, false, -1}, Case{'R', 'X', n, 3, 3, 3, 3, 3, false, -2},
        Case{'R', 'A', -1, 3, 3, 3, 3, 3, false, -4}, Case{'R', 'A', n, 2, 3, 3, 3, 3, false, -6},
        Case{'R', 'A', n, 3, 2, 3, 3, 3, true, -8}, Case{'R', 'A', n, 3, 3, 3, 3, 3, true, -7},
        Case{'L', 'A', n, 3, 3, 2, 3, 3, false, -10}, Case{'R', 'A', n, 3, 3, 0, 3, 3, false, -10},
        Case{'B', 'A', n, 3, 3, 3, 0, 3, false, -12}, Case{'R', 'A', n, 3, 3, 1, 3, 2, false, -13},
        Case{'R', 'S', n, 3, 3, 1, 3, 1, false, -13}, Case{'R', 'S', n, 3, 3, 1, 3, 2, false, 0}}) {
    p[4] = c.complex_diagonal ? zcomplex{1, 1e-300} : zcomplex{1, 0};
    Int m = -5, info = 99;
    qel_lapack_ztgevc(c.side, c.howmny, select.data(), c.n, s.data(), c.lds, p.data(), c.ldp, v.data(),
                      c.ldvl, v.data(), c.ldvr, c.mm, m, work.data(), rwork.data(), info);
    EXPECT_EQ(info, c.info) << c.info;
    EXPECT_EQ(m, c.info == 0 ? 2 : -5);
  }
  Int m = -5, info = 99;
  qel_lapack_ztgevc('B', 'A', nullptr, 0, s.data(), 1, p.data(), 1, v.data(), 1, v.data(), 1, 0, m,
                    work.data(), rwork.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace qel
