// Generalized eigenvectors of real Schur pairs: residuals of right and left vectors of the pair
// itself and, back-multiplied by the Schur vectors, of the original pair; normalization;
// selection; and the checks on the block structure.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/tgevc.h"
#include "pair.h"

namespace qel {
namespace {

using lc = std::complex<long double>;

struct Schur {
  Int n;
  std::vector<double> a, b, s, p, q, z, ar, ai, be;
};

Schur make_schur(Int n, unsigned seed) {
  Schur r{n,
          test::random_matrix<double>(n, n, seed),
          test::random_matrix<double>(n, n, seed + 1),
          {},
          {},
          {},
          {},
          {},
          {},
          {}};
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) r.b[i + j * n] = 0.0;
  r.s = r.a;
  r.p = r.b;
  r.q.assign(n * n, 0.0);
  r.z = r.q;
  r.ar.assign(n, 0.0);
  r.ai = r.ar;
  r.be = r.ar;
  Int info = -1;
  gghrd<double>('I', 'I', n, 1, n, r.s.data(), n, r.p.data(), n, r.q.data(), n, r.z.data(), n, info);
  std::vector<double> work(n);
  qel_lapack_dhgeqz('S', 'V', 'V', n, 1, n, r.s.data(), n, r.p.data(), n, r.ar.data(), r.ai.data(),
                    r.be.data(), r.q.data(), n, r.z.data(), n, work.data(), n, info);
  EXPECT_EQ(info, 0);
  return r;
}

// ||(beta*A - alpha*B) x|| (right) or ||y^H (beta*A - alpha*B)|| (left), scaled.
double vector_residual(Int n, const std::vector<double>& a, const std::vector<double>& b, double alr,
                       double ali, double beta, const std::vector<double>& v, Int col, bool pair, bool left) {
  const lc alpha(alr, ali);
  long double res = 0, an = test::frobenius<double>(n, n, a.data(), n),
              bn = test::frobenius<double>(n, n, b.data(), n), xn = 0;
  std::vector<lc> x(n);
  for (Int i = 0; i < n; ++i) {
    x[i] = lc(v[i + col * n], pair ? v[i + (col + 1) * n] : 0.0L);
    xn += std::norm(x[i]);
  }
  for (Int i = 0; i < n; ++i) {
    lc sum = 0;
    for (Int k = 0; k < n; ++k) {
      const lc m = left ? (long double)beta * (long double)a[k + i * n] - alpha * (long double)b[k + i * n]
                        : (long double)beta * (long double)a[i + k * n] - alpha * (long double)b[i + k * n];
      sum += m * (left ? std::conj(x[k]) : x[k]);
    }
    res += std::norm(sum);
  }
  const long double scale = (std::fabs((long double)beta) * an + std::abs(alpha) * bn) * std::sqrt(xn);
  return static_cast<double>(std::sqrt(res) / (scale * n * test::eps));
}

void expect_vectors(const Schur& r, const std::vector<double>& a, const std::vector<double>& b,
                    const std::vector<double>& v, bool left) {
  const Int n = r.n;
  for (Int j = 0; j < n;) {
    const bool pair = r.ai[j] != 0.0;
    EXPECT_TRUE(test::residual_ok(vector_residual(n, a, b, r.ar[j], r.ai[j], r.be[j], v, j, pair, left), 100))
        << (left ? "left " : "right ") << j;
    double big = 0;
    for (Int i = 0; i < n; ++i)
      big = std::max(big, std::fabs(v[i + j * n]) + (pair ? std::fabs(v[i + (j + 1) * n]) : 0.0));
    EXPECT_NEAR(big, 1.0, 1e-15);
    j += pair ? 2 : 1;
  }
}

TEST(Dtgevc, BackMultipliedVectorsSolveTheOriginalPair) {
  for (Int n : {6, 9, 12}) {
    const Schur r = make_schur(n, 40 + static_cast<unsigned>(n));
    std::vector<double> vl = r.q, vr = r.z, work(6 * n);
    Int m = -1, info = -1;
    qel_lapack_dtgevc('B', n == 9 ? 'T' : 'B', nullptr, n, r.s.data(), n, r.p.data(), n, vl.data(), n,
                      vr.data(), n, n, m, work.data(), info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(m, n);
    expect_vectors(r, r.a, r.b, vr, false);
    expect_vectors(r, r.a, r.b, vl, true);
  }
}

TEST(Dtgevc, VectorsOfTheSchurPairAndSelection) {
  const Int n = 10;
  const Schur r = make_schur(n, 77);
  std::vector<double> vl(n * n), vr(n * n), work(6 * n);
  Int m = -1, info = -1;
  qel_lapack_dtgevc('B', 'A', nullptr, n, r.s.data(), n, r.p.data(), n, vl.data(), n, vr.data(), n, n, m,
                    work.data(), info);
  ASSERT_EQ(info, 0);
  expect_vectors(r, r.s, r.p, vr, false);
  expect_vectors(r, r.s, r.p, vl, true);
  // The select entry of either column of the first complex pair, alone, selects the pair: both of
  // its columns, left and right, bit for bit as in the full set. The sweeps meet a pair at its
  // first column (left) and at its second (right), so each entry is tried on each side.
  Int first_pair = -1;
  for (Int j = 0; j < n; ++j)
    if (r.ai[j] > 0) {
      first_pair = j;
      break;
    }
  ASSERT_GE(first_pair, 0) << "the random pair has no complex eigenvalue";
  const auto differing = [&](const std::vector<double>& one, const std::vector<double>& all) {
    Int count = 0;
    for (Int i = 0; i < 2 * n; ++i) count += one[i] == all[i + first_pair * n] ? 0 : 1;
    return count;
  };
  for (const char side : {'R', 'L', 'B'})
    for (const Int column : {first_pair, first_pair + 1}) {
      SCOPED_TRACE(testing::Message() << "side " << side << ", the pair selected by its column "
                                      << column - first_pair + 1 << " only");
      std::vector<Int> select(n, 0);
      select[column] = 1;
      std::vector<double> one_l(2 * n, std::nan("")), one_r(2 * n, std::nan(""));
      const bool left = side != 'R', right = side != 'L';
      qel_lapack_dtgevc(side, 'S', select.data(), n, r.s.data(), n, r.p.data(), n,
                        left ? one_l.data() : nullptr, left ? n : 1, right ? one_r.data() : nullptr,
                        right ? n : 1, 2, m, work.data(), info);
      ASSERT_EQ(info, 0);
      EXPECT_EQ(m, 2);
      if (left) {
        EXPECT_EQ(differing(one_l, vl), 0)
            << "entries of the pair's left vector that differ from the full set";
      }
      if (right) {
        EXPECT_EQ(differing(one_r, vr), 0)
            << "entries of the pair's right vector that differ from the full set";
      }
    }
}

TEST(Dtgevc, SingularBlockGivesAUnitVector) {
  // diag(S) = (2, 0, 3), diag(P) = (1, 0, 1): the middle eigenvalue is 0/0.
  const Int n = 3;
  std::vector<double> s = {2, 0, 0, 1, 0, 0, 1, 1, 3}, p = {1, 0, 0, 1, 0, 0, 1, 1, 1}, vr(9, 5.0), vl(9),
                      work(18);
  for (Int i = 0; i < 3; ++i) vl[i + 3 * i] = 1.0;
  Int m, info;
  qel_lapack_dtgevc('R', 'B', nullptr, n, s.data(), n, p.data(), n, vl.data(), n, vr.data(), n, n, m,
                    work.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(vr[3], 0.0);
  EXPECT_EQ(vr[4], 1.0);
  EXPECT_EQ(vr[5], 0.0);
}

// A diagonal pair: every eigenvector is a unit coordinate vector, so back-multiplied it is the
// given Schur vector divided by its largest entry, bit for bit (a multiplication by the
// reciprocal rounds differently in some entries), or left as it is when that entry is below the
// safe minimum (column 3 here).
TEST(Dtgevc, DiagonalPairGivesTheSchurVectorsDividedByTheirLargestEntry) {
  const Int n = 5;
  std::vector<double> s(n * n, 0.0), p(n * n, 0.0), work(6 * n);
  const double sd[] = {1.0, -2.0, 3.0, 0.25, 7.0}, pd[] = {1.0, 1.0, 2.0, 0.5, 3.0};
  for (Int j = 0; j < n; ++j) s[j + j * n] = sd[j], p[j + j * n] = pd[j];
  std::vector<double> ql = test::random_matrix<double>(n, n, 91), zr = test::random_matrix<double>(n, n, 92);
  for (Int i = 0; i < n; ++i) {
    ql[i + 2 * n] = std::ldexp(ql[i + 2 * n], -1030);
    zr[i + 2 * n] = std::ldexp(zr[i + 2 * n], -1030);
  }
  std::vector<double> vl = ql, vr = zr;
  Int m = -1, info = -1;
  qel_lapack_dtgevc('B', 'B', nullptr, n, s.data(), n, p.data(), n, vl.data(), n, vr.data(), n, n, m,
                    work.data(), info);
  ASSERT_EQ(info, 0);
  for (const auto& [in, out] : {std::pair{&ql, &vl}, std::pair{&zr, &vr}})
    for (Int j = 0; j < n; ++j) {
      double big = 0.0;
      for (Int i = 0; i < n; ++i) big = std::max(big, std::fabs((*in)[i + j * n]));
      const double safmin = std::ldexp(1.0, -1022);
      for (Int i = 0; i < n; ++i)
        EXPECT_EQ((*out)[i + j * n], big > safmin ? (*in)[i + j * n] / big : (*in)[i + j * n])
            << i << ", " << j;
    }
  qel_lapack_dtgevc('B', 'A', nullptr, n, s.data(), n, p.data(), n, vl.data(), n, vr.data(), n, n, m,
                    work.data(), info);
  ASSERT_EQ(info, 0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      EXPECT_EQ(vl[i + j * n], i == j ? 1.0 : 0.0) << i << ", " << j;
      EXPECT_EQ(vr[i + j * n], i == j ? 1.0 : 0.0) << i << ", " << j;
    }
}

TEST(Dtgevc, GrowthPastTheRangeOfDoublesIsScaledAway) {
  // One real eigenvalue repeated, with a complex pair at the top: every pivot of the real
  // eigenvalue falls to its floor and the back-substitution grows far past the largest double
  // unless the vector is rescaled. With entries near 1e200 or 1e304 above the diagonal the sums
  // of the left vectors, formed before the coefficients are applied, would overflow too unless
  // the column sums alone also bound them.
  const Int n = 20;
  for (double size : {1.0, 1e200, 1e304}) {
    std::vector<double> s = test::random_matrix<double>(n, n, 8), p(n * n, 0.0);
    for (Int j = 0; j < n; ++j) {
      for (Int i = 0; i < j; ++i) s[i + j * n] *= size;
      for (Int i = j + 1; i < n; ++i) s[i + j * n] = 0.0;
      s[j + j * n] = 0.5;
      p[j + j * n] = 1.0;
    }
    s[0] = 0.0, s[1] = 2.0, s[n] = -1.0, s[1 + n] = 0.0;  // 0 +- i sqrt(2) over P = I
    Schur r{n,
            {},
            {},
            s,
            p,
            {},
            {},
            std::vector<double>(n, 0.5),
            std::vector<double>(n, 0.0),
            std::vector<double>(n, 1.0)};
    r.ar[0] = r.ar[1] = 0.0;
    r.ai[0] = std::sqrt(2.0);
    r.ai[1] = -r.ai[0];
    std::vector<double> vl(n * n), vr(n * n), work(6 * n);
    Int m = -1, info = -1;
    qel_lapack_dtgevc('B', 'A', nullptr, n, s.data(), n, p.data(), n, vl.data(), n, vr.data(), n, n, m,
                      work.data(), info);
    ASSERT_EQ(info, 0) << size;
    expect_vectors(r, s, p, vr, false);
    expect_vectors(r, s, p, vl, true);
  }
}

// A defective pair (S a unit upper bidiagonal, P = I): each solve divides by the perturbed zero
// and the vectors grow past overflow unless rescaled on the way; they stay finite, normalized and
// nearly null vectors of S - P.
TEST(Dtgevc, GrowingVectorsAreRescaledOnTheWay) {
  const Int n = 30;
  std::vector<double> s(n * n, 0.0), p(n * n, 0.0), vl(n * n), vr(n * n), work(6 * n);
  for (Int i = 0; i < n; ++i) {
    s[i + i * n] = p[i + i * n] = 1.0;
    if (i + 1 < n) s[i + (i + 1) * n] = 1.0;
  }
  Int m = -1, info = -1;
  qel_lapack_dtgevc('B', 'A', nullptr, n, s.data(), n, p.data(), n, vl.data(), n, vr.data(), n, n, m,
                    work.data(), info);
  ASSERT_EQ(info, 0);
  for (const auto* v : {&vl, &vr})
    for (double x : *v) ASSERT_TRUE(std::isfinite(x));
  for (Int j = 0; j < n; ++j) {
    double bl = 0, br = 0;
    for (Int i = 0; i < n; ++i)
      bl = std::max(bl, std::fabs(vl[i + j * n])), br = std::max(br, std::fabs(vr[i + j * n]));
    EXPECT_EQ(bl, 1.0) << j;
    EXPECT_EQ(br, 1.0) << j;
    EXPECT_TRUE(test::residual_ok(vector_residual(n, s, p, 1.0, 0.0, 1.0, vr, j, false, false), 100)) << j;
    EXPECT_TRUE(test::residual_ok(vector_residual(n, s, p, 1.0, 0.0, 1.0, vl, j, false, true), 100)) << j;
  }
}

TEST(Dtgevc, ChecksTheBlockStructure) {
  const Int n = 3;
  std::vector<double> v(9), work(18);
  Int m = -7, info = 0;
  // Two consecutive subdiagonal entries of S.
  std::vector<double> s = {1, 1, 0, 1, 1, 1, 1, 1, 1}, p = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  qel_lapack_dtgevc('R', 'A', nullptr, n, s.data(), n, p.data(), n, v.data(), n, v.data(), n, n, m,
                    work.data(), info);
  EXPECT_EQ(info, -5);
  EXPECT_EQ(m, -7);
  // A 2-by-2 block whose P part is not diagonal.
  s = {1, 1, 0, 1, 1, 0, 1, 1, 1};
  p = {1, 0, 0, 0.5, 1, 0, 0, 0, 1};
  qel_lapack_dtgevc('R', 'A', nullptr, n, s.data(), n, p.data(), n, v.data(), n, v.data(), n, n, m,
                    work.data(), info);
  EXPECT_EQ(info, -7);
  p[3] = 0;
  qel_lapack_dtgevc('X', 'A', nullptr, n, s.data(), n, p.data(), n, v.data(), n, v.data(), n, n, m,
                    work.data(), info);
  EXPECT_EQ(info, -1);
  qel_lapack_dtgevc('R', 'X', nullptr, n, s.data(), n, p.data(), n, v.data(), n, v.data(), n, n, m,
                    work.data(), info);
  EXPECT_EQ(info, -2);
  qel_lapack_dtgevc('L', 'A', nullptr, n, s.data(), n, p.data(), n, v.data(), 2, v.data(), 1, n, m,
                    work.data(), info);
  EXPECT_EQ(info, -10);
  qel_lapack_dtgevc('R', 'A', nullptr, n, s.data(), n, p.data(), n, v.data(), 1, v.data(), 2, n, m,
                    work.data(), info);
  EXPECT_EQ(info, -12);
  qel_lapack_dtgevc('R', 'A', nullptr, n, s.data(), n, p.data(), n, v.data(), 1, v.data(), 3, 2, m,
                    work.data(), info);
  EXPECT_EQ(info, -13);
  // A block with real eigenvalues: S = [1 2; 1 1] over P = I has eigenvalues 1 +- sqrt(2).
  std::vector<double> s2 = {1, 1, 2, 1}, p2 = {1, 0, 0, 1}, v2(4), w2(12);
  qel_lapack_dtgevc('R', 'A', nullptr, 2, s2.data(), 2, p2.data(), 2, v2.data(), 1, v2.data(), 2, 2, m,
                    w2.data(), info);
  EXPECT_EQ(info, 1);
}

}  // namespace
}  // namespace qel
