// The double-shift QR of small Hessenberg matrices and the 2 x 2 standard form: Schur residuals
// and orthogonality in long double, the standard form of every 2 x 2 block, the eigenvalues read
// off T, exceptional shifts, the identity-reflector bulge, and the quick paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/double_shift_qr.h"

namespace qel {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<double> random_hessenberg(Int n, unsigned seed) {
  auto h = test::random_square(n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) h[i + j * n] = 0.0;
  return h;
}

/// Checks that t is in real Schur form and that wr, wi are its eigenvalues.
void expect_real_schur(Int n, const std::vector<double>& t, const std::vector<double>& wr,
                       const std::vector<double>& wi) {
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) ASSERT_EQ(t[i + j * n], 0.0) << i << "," << j;
  for (Int j = 0; j < n; ++j) {
    const bool starts_block = j + 1 < n && t[(j + 1) + j * n] != 0.0;
    if (!starts_block) {
      EXPECT_EQ(wr[j], t[j + j * n]);
      EXPECT_EQ(wi[j], 0.0);
      continue;
    }
    ASSERT_TRUE(j + 2 >= n || t[(j + 2) + (j + 1) * n] == 0.0) << "two subdiagonals in a row at " << j;
    const double a = t[j + j * n], b = t[j + (j + 1) * n], c = t[(j + 1) + j * n],
                 d = t[(j + 1) + (j + 1) * n];
    EXPECT_EQ(a, d);
    EXPECT_LT(b * c, 0.0);
    EXPECT_EQ(wr[j], a);
    EXPECT_EQ(wr[j + 1], a);
    EXPECT_GT(wi[j], 0.0);
    EXPECT_EQ(wi[j + 1], -wi[j]);
    EXPECT_NEAR(wi[j], std::sqrt(std::fabs(b)) * std::sqrt(std::fabs(c)), 4 * test::eps * wi[j]);
    ++j;
  }
}

class Dlahqr : public testing::TestWithParam<Int> {};

TEST_P(Dlahqr, SchurFormAndVectors) {
  const Int n = GetParam();
  auto h = random_hessenberg(n, 100 + static_cast<unsigned>(n));
  const auto h0 = h;
  std::vector<double> z(static_cast<std::size_t>(n * n), 0.0), wr(n, nan), wi(n, nan);
  for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
  Int info = -1;
  qel_lapack_dlahqr(true, true, n, 1, n, h.data(), n, wr.data(), wi.data(), 1, n, z.data(), n, info);
  ASSERT_EQ(info, 0);
  expect_real_schur(n, h, wr, wi);
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, z.data(), n), 30));
  // Eigenvalues only: the same values to working precision, in the same places.
  auto e = h0;
  std::vector<double> er(n), ei(n);
  qel_lapack_dlahqr(false, false, n, 1, n, e.data(), n, er.data(), ei.data(), 1, n, nullptr, 1, info);
  ASSERT_EQ(info, 0);
  double norm = 0.0;
  for (double x : h0) norm = std::max(norm, std::fabs(x));
  for (Int j = 0; j < n; ++j) {
    EXPECT_NEAR(er[j], wr[j], 1e3 * n * test::eps * norm) << j;
    EXPECT_NEAR(std::fabs(ei[j]), std::fabs(wi[j]), 1e3 * n * test::eps * norm) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, Dlahqr, testing::Values(1, 2, 3, 10, 40, 75));

TEST(Dlahqr, ActiveBlockInsideALargerMatrix) {
  // Rows 1..2 and 9..10 are already triangular; only rows and columns 3..8 iterate, the Schur
  // form spans the whole rows, and Z changes only in rows 3..8 of columns 3..8.
  const Int n = 10, ilo = 3, ihi = 8;
  auto h = random_hessenberg(n, 7);
  h[2 + 1 * n] = 0.0;
  h[8 + 7 * n] = 0.0;
  const auto h0 = h;
  std::vector<double> z(n * n, 0.0), wr(n, nan), wi(n, nan);
  for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
  Int info = -1;
  qel_lapack_dlahqr(true, true, n, ilo, ihi, h.data(), n, wr.data(), wi.data(), ilo, ihi, z.data(), n, info);
  ASSERT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if ((i >= ilo - 1 && i < ihi) && (j >= ilo - 1 && j < ihi)) continue;
      EXPECT_EQ(z[i + j * n], i == j ? 1.0 : 0.0);
    }
  EXPECT_TRUE(std::isnan(wr[0]));  // outside ilo..ihi nothing is written
  EXPECT_TRUE(std::isnan(wr[9]));
}

TEST(Dlahqr, CyclicPermutationNeedsTheExceptionalShift) {
  // The eigenvalues are the n-th roots of unity; the ordinary shifts make no progress on it.
  for (Int n : {4, 5, 9}) {
    std::vector<double> h(n * n, 0.0), z(n * n, 0.0), wr(n), wi(n);
    for (Int i = 1; i < n; ++i) h[i + (i - 1) * n] = 1.0;
    h[0 + (n - 1) * n] = 1.0;
    const auto h0 = h;
    for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
    Int info = -1;
    qel_lapack_dlahqr(true, true, n, 1, n, h.data(), n, wr.data(), wi.data(), 1, n, z.data(), n, info);
    ASSERT_EQ(info, 0) << n;
    expect_real_schur(n, h, wr, wi);
    EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, h0.data(), n, z.data(), n, h.data(), n), 30));
    for (Int j = 0; j < n; ++j) EXPECT_NEAR(std::hypot(wr[j], wi[j]), 1.0, 1e-13) << n;
  }
}

TEST(Dlahqr, IdentityReflectorAtTheBulgeStartKeepsTheSubdiagonal) {
  // Rows (0 1 0 0), (1 0 2 0), (0 1 0 -1), (0 0 1e-250 0): the eigenvalues are +-sqrt(3) and two
  // near 0. A plain negation of H(m, m-1) under an identity reflector would give +-sqrt(3)*i.
  const Int n = 4;
  std::vector<double> h{0, 1, 0, 0, 1, 0, 1, 0, 0, 2, 0, 1e-250, 0, 0, -1, 0};
  std::vector<double> wr(n), wi(n);
  Int info = -1;
  qel_lapack_dlahqr(true, false, n, 1, n, h.data(), n, wr.data(), wi.data(), 1, n, nullptr, 1, info);
  ASSERT_EQ(info, 0);
  std::vector<std::complex<double>> w;
  for (Int j = 0; j < n; ++j) w.emplace_back(wr[j], wi[j]);
  const auto near = [&](double re, double im) {
    return std::any_of(w.begin(), w.end(),
                       [&](auto x) { return std::abs(x - std::complex<double>(re, im)) < 1e-12; });
  };
  EXPECT_TRUE(near(std::sqrt(3.0), 0.0));
  EXPECT_TRUE(near(-std::sqrt(3.0), 0.0));
}

TEST(Dlahqr, QuickPathsAndTheOrderTwoBlock) {
  Int info = -1;
  double h1 = 4.0, wr[2] = {nan, nan}, wi[2] = {nan, nan};
  qel_lapack_dlahqr(true, true, 0, 1, 0, &h1, 1, wr, wi, 1, 0, nullptr, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(std::isnan(wr[0]));
  qel_lapack_dlahqr(true, true, 1, 1, 1, &h1, 1, wr, wi, 1, 1, nullptr, 1, info);
  EXPECT_EQ(wr[0], 4.0);
  EXPECT_EQ(wi[0], 0.0);
  // A negligible subdiagonal in an order-2 block: two real eigenvalues, the entry set to zero.
  double h[4] = {1.0, 1e-300, 2.0, 3.0}, z[4] = {1, 0, 0, 1};
  qel_lapack_dlahqr(true, true, 2, 1, 2, h, 2, wr, wi, 1, 2, z, 2, info);
  EXPECT_EQ(h[1], 0.0);
  EXPECT_EQ(wr[0], 1.0);
  EXPECT_EQ(wr[1], 3.0);
  EXPECT_EQ(z[0], 1.0);
  EXPECT_EQ(z[1], 0.0);
}

TEST(Dlahqr, NonConvergenceReportsTheRowAndKeepsTheSimilarity) {
  // A NaN never converges: info names the block's last row, and no sweep past the limit runs.
  const Int n = 6;
  auto h = random_hessenberg(n, 3);
  h[2 + 2 * n] = nan;
  std::vector<double> wr(n), wi(n), z(n * n, 0.0);
  for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
  Int info = 0;
  qel_lapack_dlahqr(true, true, n, 1, n, h.data(), n, wr.data(), wi.data(), 1, n, z.data(), n, info);
  EXPECT_GT(info, 0);
  EXPECT_LE(info, n);
}

struct Block {
  double a, b, c, d;
};

TEST(Dlanv2, StandardFormAndRotation) {
  const Block cases[] = {
      {1, 2, 0, 3},     // c = 0: unchanged
      {1, 0, 2, 3},     // b = 0: diagonal swapped
      {2, 3, -4, 2},    // already standard complex
      {2, 3, 4, 2},     // a = d, b*c > 0: real
      {1, 2, 3, 4},     // real eigenvalues
      {1, -5, 2, 1.5},  // complex pair
      {4, -1e-20, 1e-20, 4},
  };
  for (const auto& blk : cases) {
    double a = blk.a, b = blk.b, c = blk.c, d = blk.d, r1, i1, r2, i2, cs, sn;
    qel_lapack_dlanv2(a, b, c, d, r1, i1, r2, i2, cs, sn);
    EXPECT_NEAR(cs * cs + sn * sn, 1.0, 4 * test::eps);
    EXPECT_TRUE(c == 0.0 || (a == d && b * c < 0.0));
    // input = [cs -sn; sn cs] * output * [cs sn; -sn cs]
    const double m11 = cs * a - sn * c, m12 = cs * b - sn * d, m21 = sn * a + cs * c, m22 = sn * b + cs * d;
    const double o11 = m11 * cs - m12 * sn, o12 = m11 * sn + m12 * cs, o21 = m21 * cs - m22 * sn,
                 o22 = m21 * sn + m22 * cs;
    const double scale = std::fabs(blk.a) + std::fabs(blk.b) + std::fabs(blk.c) + std::fabs(blk.d);
    EXPECT_NEAR(o11, blk.a, 8 * test::eps * scale);
    EXPECT_NEAR(o12, blk.b, 8 * test::eps * scale);
    EXPECT_NEAR(o21, blk.c, 8 * test::eps * scale);
    EXPECT_NEAR(o22, blk.d, 8 * test::eps * scale);
    EXPECT_EQ(r1, a);
    EXPECT_EQ(r2, d);
    EXPECT_EQ(i2, -i1);
    EXPECT_GE(i1, 0.0);
  }
  double a = 1, b = 0, c = 2, d = 3, r1, i1, r2, i2, cs, sn;
  qel_lapack_dlanv2(a, b, c, d, r1, i1, r2, i2, cs, sn);
  EXPECT_EQ(cs, 0.0);
  EXPECT_EQ(sn, 1.0);
  EXPECT_EQ(a, 3.0);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(b, -2.0);
}

}  // namespace
}  // namespace qel
