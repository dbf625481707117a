// The 2 x 2 kernels of the generalized SVD iteration: with the returned rotations, U^H*A*Q and
// V^H*B*Q lose the off-diagonal entry of the input orientation, for upper and lower inputs, on
// the branches chosen by the left singular rotations and by the relative sizes of the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "lapack/generalized/lags2.h"
#include "support/oracle.h"

namespace qel {
namespace {

using lc = std::complex<long double>;

// 2 x 2 complex matrices, row-major, in long double.
struct M2 {
  lc e[2][2];
};

M2 mul(const M2& x, const M2& y) {
  M2 r{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) r.e[i][j] = x.e[i][0] * y.e[0][j] + x.e[i][1] * y.e[1][j];
  return r;
}

M2 adjoint(const M2& x) {
  M2 r{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) r.e[i][j] = std::conj(x.e[j][i]);
  return r;
}

// [cs sn; -conj(sn) cs].
M2 rotation(double cs, lc sn) { return M2{{{lc(cs), sn}, {-std::conj(sn), lc(cs)}}}; }

long double norm(const M2& x) {
  long double s = 0;
  for (auto& row : x.e)
    for (auto& v : row) s += std::norm(v);
  return std::sqrt(s);
}

struct Case {
  bool upper;
  double a1, a3, b1, b3;
  double a2re, a2im, b2re, b2im;
};

// Random-looking, graded, with zero and tiny entries, so that both rows of each side are chosen.
const std::vector<Case> cases = {
    {true, 1.0, 2.0, 3.0, -0.5, 0.7, 0.2, -1.3, 0.4},
    {true, 1e-8, 1.0, 1.0, 1e-8, 1.0, -0.5, 1.0, 0.3},
    {true, 4.0, 1e-6, 2.0, 3.0, -2.0, 1.0, 1e-3, 0.0},
    {true, 0.0, 1.0, 2.0, 1.0, 0.0, 0.0, 3.0, -1.0},
    {true, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0, 0.0},
    {true, -3.0, 0.25, 1.5, -2.0, 5.0, 0.0, -0.1, 2.0},
    {false, 1.0, 2.0, 3.0, -0.5, 0.7, 0.2, -1.3, 0.4},
    {false, 1e-8, 1.0, 1.0, 1e-8, 1.0, -0.5, 1.0, 0.3},
    {false, 4.0, 1e-6, 2.0, 3.0, -2.0, 1.0, 1e-3, 0.0},
    {false, 1.0, 0.0, 1.0, 2.0, 0.0, 0.0, 3.0, -1.0},
    {false, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0, 0.0},
    {false, -3.0, 0.25, 1.5, -2.0, 5.0, 0.0, -0.1, 2.0},
    {true, 2.0, 3.0, 1.0, 1.0, 1e-12, 0.0, -1e-12, 1e-12},
    {false, 2.0, 3.0, 1.0, 1.0, 1e-12, 1e-12, 0.0, 0.0},
};

M2 triangle(bool upper, double d1, lc off, double d2) {
  M2 x{};
  x.e[0][0] = d1;
  x.e[1][1] = d2;
  if (upper)
    x.e[0][1] = off;
  else
    x.e[1][0] = off;
  return x;
}

// The zeroed entry of U^H*X*Q relative to |X|, and |cs|^2 + |sn|^2 - 1 of the rotations.
void expect_zeroed(const Case& c, const M2& a, const M2& b, double csu, lc snu, double csv, lc snv,
                   double csq, lc snq) {
  const M2 ua = mul(mul(adjoint(rotation(csu, snu)), a), rotation(csq, snq));
  const M2 vb = mul(mul(adjoint(rotation(csv, snv)), b), rotation(csq, snq));
  const int r = c.upper ? 0 : 1, s = c.upper ? 1 : 0;
  EXPECT_LE(std::abs(ua.e[r][s]) / norm(a), 8 * test::eps) << c.upper << " " << c.a1;
  EXPECT_LE(std::abs(vb.e[r][s]) / norm(b), 8 * test::eps) << c.upper << " " << c.a1;
  for (auto [cs, sn] : {std::pair{csu, snu}, std::pair{csv, snv}, std::pair{csq, snq}})
    EXPECT_NEAR(static_cast<double>(cs * cs + std::norm(sn)), 1.0, 4 * test::eps);
}

TEST(Lags2, RealRotationsZeroTheEntryOfBothMatrices) {
  for (const Case& c : cases) {
    double csu, snu, csv, snv, csq, snq;
    qel_lapack_dlags2(c.upper, c.a1, c.a2re, c.a3, c.b1, c.b2re, c.b3, csu, snu, csv, snv, csq, snq);
    expect_zeroed(c, triangle(c.upper, c.a1, c.a2re, c.a3), triangle(c.upper, c.b1, c.b2re, c.b3), csu, snu,
                  csv, snv, csq, snq);
  }
}

TEST(Lags2, ComplexRotationsZeroTheEntryOfBothMatrices) {
  for (const Case& c : cases) {
    double csu, csv, csq;
    zcomplex snu, snv, snq;
    qel_lapack_zlags2(c.upper, c.a1, {c.a2re, c.a2im}, c.a3, c.b1, {c.b2re, c.b2im}, c.b3, csu, snu, csv, snv,
                      csq, snq);
    const auto w = [](zcomplex z) { return lc(z.re, z.im); };
    expect_zeroed(c, triangle(c.upper, c.a1, lc(c.a2re, c.a2im), c.a3),
                  triangle(c.upper, c.b1, lc(c.b2re, c.b2im), c.b3), csu, w(snu), csv, w(snv), csq, w(snq));
  }
}

TEST(Lags2, ComplexZeroSideSumTakesTheOtherSide) {
  // Upper with a1 = a2 = 0: the first row of U^H*A is zero, so Q must come from B's row and
  // still zero B's entry; with b1 = b2 = 0 the roles swap.
  for (bool a_zero : {true, false}) {
    const double a1 = a_zero ? 0.0 : 1.5, b1 = a_zero ? 2.0 : 0.0;
    const zcomplex a2 = a_zero ? zcomplex{} : zcomplex{0.5, -1.0},
                   b2 = a_zero ? zcomplex{1.0, 0.5} : zcomplex{};
    double csu, csv, csq;
    zcomplex snu, snv, snq;
    qel_lapack_zlags2(true, a1, a2, 3.0, b1, b2, 0.75, csu, snu, csv, snv, csq, snq);
    const auto w = [](zcomplex z) { return lc(z.re, z.im); };
    const Case c{true, a1, 3.0, b1, 0.75, a2.re, a2.im, b2.re, b2.im};
    expect_zeroed(c, triangle(true, a1, w(a2), 3.0), triangle(true, b1, w(b2), 0.75), csu, w(snu), csv,
                  w(snv), csq, w(snq));
    EXPECT_TRUE(std::isfinite(csq) && std::isfinite(snq.re) && std::isfinite(snq.im));
  }
}

TEST(Lags2, RealZeroVSideSumStillComparesTheQuotient) {
  // B = 0: the V-side quotient is 0/0, which no comparison accepts, so the real kernel takes Q
  // from B's zero row, the identity, and leaves A's entry alone; it does not fall back to the
  // U side as the complex kernel does.
  for (bool upper : {true, false}) {
    double csu, snu, csv, snv, csq = 0, snq = 1;
    qel_lapack_dlags2(upper, 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, csu, snu, csv, snv, csq, snq);
    EXPECT_EQ(csq, 1.0) << upper;
    EXPECT_EQ(snq, 0.0) << upper;
    double zcsu, zcsv, zcsq;
    zcomplex zsnu, zsnv, zsnq;
    qel_lapack_zlags2(upper, 1.0, {2.0, 0.0}, 3.0, 0.0, {}, 0.0, zcsu, zsnu, zcsv, zsnv, zcsq, zsnq);
    EXPECT_NE(zsnq.re, 0.0) << upper;
  }
}

}  // namespace
}  // namespace qel
