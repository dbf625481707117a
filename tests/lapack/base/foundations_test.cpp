// Norms, scaling, copies and scalar rotations of the LAPACK foundations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lapack/base/copy.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/scale.h"
#include "support/guarded.h"

namespace qel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// NaN compares unequal to every value, itself included, so the tests check for it with std::isnan
// and not with EXPECT_EQ.
const double nan = std::nan("");

// The four norms of one 3 x 2 matrix stored with lda 4. The padding value 99 exceeds each expected
// result, so a routine that walked m * n consecutive elements instead of stepping by lda would
// give a wrong answer.
TEST(Lange, NormsOfASmallMatrix) {
  // [1 -4; -2 3; 0 5] column-major with a padding row.
  const double a[] = {1, -2, 0, 99, -4, 3, 5, 99};
  // The 7s are sentinels: they show whether a call has written to work.
  double work[3] = {7, 7, 7};
  EXPECT_EQ(qel_lapack_dlange(Norm::Max, 3, 2, a, 4, work), 5.0);
  // The one norm is the largest column sum: |1| + |-2| + |0| = 3 against |-4| + |3| + |5| = 12.
  EXPECT_EQ(qel_lapack_dlange(Norm::One, 3, 2, a, 4, work), 12.0);
  EXPECT_EQ(work[0], 7.0) << "only the infinity norm writes work";
  // Row sums are collected in work and the largest is returned. Here 1 + 4, 2 + 3 and 0 + 5 all
  // give 5, which the next three lines read back.
  EXPECT_EQ(qel_lapack_dlange(Norm::Inf, 3, 2, a, 4, work), 5.0);
  EXPECT_EQ(work[0], 5.0);
  EXPECT_EQ(work[1], 5.0);
  EXPECT_EQ(work[2], 5.0);
  // The squares add up to 1 + 4 + 0 + 16 + 9 + 25 = 55.
  EXPECT_DOUBLE_EQ(qel_lapack_dlange(Norm::Frobenius, 3, 2, a, 4, work), std::sqrt(55.0));
  // A zero or negative dimension means an empty matrix, whose norm is 0 whichever kind is asked
  // for.
  for (const Norm norm : {Norm::Max, Norm::One, Norm::Inf, Norm::Frobenius}) {
    EXPECT_EQ(qel_lapack_dlange(norm, 0, 2, a, 4, work), 0.0);
    EXPECT_EQ(qel_lapack_dlange(norm, 3, -1, a, 4, work), 0.0);
  }
}

// The NaN sits in row 1, column 0. It must survive the comparisons that pick a maximum, where a
// plain "greater than" test would drop it.
TEST(Lange, NanReachesMaximaButNotTheFrobeniusNorm) {
  const double a[] = {1, nan, 2, 3};
  double work[2];
  EXPECT_TRUE(std::isnan(qel_lapack_dlange(Norm::Max, 2, 2, a, 2, work)));
  EXPECT_TRUE(std::isnan(qel_lapack_dlange(Norm::One, 2, 2, a, 2, work)));
  EXPECT_TRUE(std::isnan(qel_lapack_dlange(Norm::Inf, 2, 2, a, 2, work)));
  // The sum of squares skips the NaN entry and leaves 1 + 4 + 9 = 14.
  EXPECT_DOUBLE_EQ(qel_lapack_dlange(Norm::Frobenius, 2, 2, a, 2, work), std::sqrt(14.0));
}

TEST(Lange, FrobeniusOfHugeEntriesStaysFinite) {
  // Squaring 1e300 directly would overflow, so the sum has to be kept in scaled form.
  std::vector<double> a(12, 1e300);
  double work[1];
  EXPECT_DOUBLE_EQ(qel_lapack_dlange(Norm::Frobenius, 3, 4, a.data(), 3, work), 1e300 * std::sqrt(12.0));
  // Complex entries count by modulus: |3e300 + 4e300i| = 5e300. A maximum over the separate parts
  // would give 4e300 instead.
  const zcomplex z[] = {{3e300, 4e300}, {0, 0}};
  double zwork[2];
  EXPECT_DOUBLE_EQ(qel_lapack_zlange(Norm::Max, 2, 1, z, 2, zwork), 5e300);
  EXPECT_DOUBLE_EQ(qel_lapack_zlange(Norm::Frobenius, 2, 1, z, 2, zwork), 5e300);
}

TEST(Lassq, AbsorbsAndSkips) {
  // The pair stands for the sum scale^2 * sumsq, so scale = 0 with sumsq = 1 is an empty sum. Each
  // call adds to the pair it receives, and the steps below build on one another.
  double scale = 0, sumsq = 1;
  const double x[] = {-3};
  qel_lapack_dlassq(1, x, 1, scale, sumsq);
  EXPECT_EQ(scale, 3.0);
  EXPECT_EQ(sumsq, 1.0);
  qel_lapack_dlassq(0, x, 1, scale, sumsq);
  EXPECT_EQ(scale, 3.0);
  // The sum stands at 9 on entry. The part 4 becomes the new scale and sumsq becomes 1 + (3/4)^2 =
  // 1.5625, so 16 * 1.5625 = 25. The zero parts and the NaN add nothing.
  const zcomplex z[] = {{0, 4}, {nan, 0}};
  qel_lapack_zlassq(2, z, 1, scale, sumsq);
  EXPECT_EQ(scale, 4.0);
  EXPECT_DOUBLE_EQ(scale * scale * sumsq, 25.0);
}

TEST(Lapy, LengthsWithoutOverflowAndWithNanAndInfinity) {
  EXPECT_EQ(qel_lapack_dlapy2(0, 0), 0.0);
  EXPECT_EQ(qel_lapack_dlapy2(3, 4), 5.0);
  EXPECT_DOUBLE_EQ(qel_lapack_dlapy2(1e300, 1e300), std::sqrt(2.0) * 1e300);
  EXPECT_EQ(qel_lapack_dlapy3(0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(qel_lapack_dlapy3(2, 3, 6), 7.0);
  // A NaN argument wins over an infinity here, in either position. This differs from std::hypot,
  // which returns infinity for the same pair.
  EXPECT_TRUE(std::isnan(qel_lapack_dlapy2(nan, inf)));
  EXPECT_TRUE(std::isnan(qel_lapack_dlapy3(inf, 1, nan)));
  EXPECT_EQ(qel_lapack_dlapy2(inf, inf), inf);
  EXPECT_EQ(qel_lapack_dlapy3(1, -inf, 2), inf);
}

TEST(PrincipalSqrt, BranchesAndSigns) {
  struct Case {
    zcomplex z, root;
  };
  // Exact squares on each side of the axes; on the negative real axis a zero imaginary part of
  // either sign counts as positive.
  for (const Case& c : {Case{{0, 0}, {0, 0}}, Case{{4, 0}, {2, 0}}, Case{{-4, 0}, {0, 2}},
                        Case{{-4, -0.0}, {0, 2}}, Case{{3, 4}, {2, 1}}, Case{{3, -4}, {2, -1}},
                        Case{{-3, 4}, {1, 2}}, Case{{-3, -4}, {1, -2}}, Case{{0, -8}, {2, -2}}}) {
    // The comparison is exact because each case has a representable root, for example (1 + 2i)^2 =
    // -3 + 4i. The real part of the root is never negative in the table, and the imaginary part
    // follows the sign of z.im except for -0.0.
    const zcomplex r = principal_sqrt(c.z);
    EXPECT_EQ(r.re, c.root.re) << c.z.re << " " << c.z.im;
    EXPECT_EQ(r.im, c.root.im) << c.z.re << " " << c.z.im;
  }
  // The modulus, about 1.41e308, still fits in a double, but modulus plus |re| is about 2.41e308
  // and does not. The formula therefore has to scale before it adds.
  const zcomplex big = principal_sqrt({-1e308, 1e308});
  EXPECT_TRUE(std::isfinite(big.re) && std::isfinite(big.im));
  // Squaring the root must give back the real part -1e308. The tolerance 1e293 is a relative error
  // of 1e-15.
  EXPECT_NEAR(big.re * big.re - big.im * big.im, -1e308, 1e293);
  EXPECT_TRUE(std::isnan(principal_sqrt({nan, 1}).re));
}

TEST(Lascl, ScalesInSafePasses) {
  double a[4] = {1e-300, 2e-300, 3e-300, 4e-300};
  Int info = 7;
  // The routine multiplies by cto / cfrom, here 1e300 / 1e-300, a quotient that overflows if
  // formed at once. The lower-case type letter is accepted as well.
  qel_lapack_dlascl('g', 0, 0, 1e-300, 1e300, 2, 2, a, 2, info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(a[0] / 1e300, 1.0, 1e-14) << "a factor of 1e600 in safe passes";
  EXPECT_NEAR(a[3] / 1e300, 4.0, 1e-14);
  double b[2] = {5, nan};
  // A zero cto is valid, unlike a zero cfrom, and clears the finite entry.
  qel_lapack_dlascl('G', 0, 0, 2, 0, 2, 1, b, 2, info);
  EXPECT_EQ(b[0], 0.0);
  double c[2] = {5, 6};
  qel_lapack_dlascl('G', 0, 0, 1, inf, 2, 1, c, 2, info);
  EXPECT_EQ(c[0], inf) << "an infinite cto ends after one pass";
  // c[0] is already infinite from the call before. The factor 1 / inf is 0, and inf * 0 is NaN.
  qel_lapack_dlascl('G', 0, 0, inf, 1, 2, 1, c, 2, info);
  EXPECT_TRUE(std::isnan(c[0]));
  // Multiplying by (2, 0) gives the real part inf * 2 - 1 * 0 = inf, but the imaginary part inf *
  // 0 + 1 * 2 is NaN. Scaling the two parts separately would have left 2 there.
  zcomplex z[1] = {{inf, 1}};
  qel_lapack_zlascl('G', 0, 0, 1, 2, 1, 1, z, 1, info);
  EXPECT_EQ(z[0].re, inf);
  EXPECT_TRUE(std::isnan(z[0].im)) << "the complex product with (mul, 0)";
}

TEST(Lascl, StorageTypesSelectTheirRows) {
  // 3 x 3 of ones, scaled by 2 on the part each type selects.
  const auto run = [](char type, Int kl, Int ku, Int m, Int n, Int lda) {
    // The array holds lda * n elements, so for band types it is the compact storage and not the
    // full m x n matrix.
    std::vector<double> a(static_cast<std::size_t>(lda * n), 1.0);
    Int info = 0;
    qel_lapack_dlascl(type, kl, ku, 1, 2, m, n, a.data(), lda, info);
    EXPECT_EQ(info, 0) << type;
    return a;
  };
  // The expected arrays are column by column. Column 0 is scaled whole, column 1 from row 1,
  // column 2 only in row 2.
  EXPECT_EQ(run('L', 0, 0, 3, 3, 3), (std::vector<double>{2, 2, 2, 1, 2, 2, 1, 1, 2}));
  EXPECT_EQ(run('U', 0, 0, 3, 3, 3), (std::vector<double>{2, 1, 1, 2, 2, 1, 2, 2, 2}));
  // Upper Hessenberg form adds the first subdiagonal to the upper triangle, so only element (2, 0)
  // keeps its 1.
  EXPECT_EQ(run('H', 0, 0, 3, 3, 3), (std::vector<double>{2, 2, 1, 2, 2, 2, 2, 2, 2}));
  // Lower half of a symmetric band: row 0 of the storage holds the diagonal and row 1 the
  // subdiagonal. The last column has no subdiagonal element, so its second slot stays 1.
  EXPECT_EQ(run('B', 1, 1, 3, 3, 2), (std::vector<double>{2, 2, 2, 2, 2, 1}));
  // Upper half of a symmetric band: the diagonal is in storage row 1, and the unused slot is the
  // first one of column 0.
  EXPECT_EQ(run('Q', 1, 1, 3, 3, 2), (std::vector<double>{1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(run('Z', 0, 0, 3, 3, 1), (std::vector<double>{2, 2, 2}));
  // General band storage as LU factorization uses it, with 2 * kl + ku + 1 = 4 rows. Row 0 is room
  // for fill-in and stays 1, and the diagonal is in row 2. The corner slots outside the matrix
  // stay 1 too.
  EXPECT_EQ(run('Z', 1, 1, 3, 3, 4), (std::vector<double>{1, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 1}));
}

TEST(Lascl, ArgumentErrorsTouchNothing) {
  struct Case {
    char type;
    Int kl, ku;
    double cfrom;
    Int m, n, lda, info;
  };
  // The expected info is minus the argument's position: type 1, kl 2, ku 3, cfrom 4, m 6, n 7, lda
  // 9. Some rows depend on two arguments: a symmetric band must be square, its kl and ku must
  // agree, and lda must be at least 1 even when m is 0.
  const Case cases[] = {
      {'X', 0, 0, 1, 2, 2, 2, -1},  {'G', 0, 0, 0, 2, 2, 2, -4},  {'G', 0, 0, nan, 2, 2, 2, -4},
      {'G', 0, 0, 1, -1, 2, 2, -6}, {'G', 0, 0, 1, 2, -1, 2, -7}, {'B', 1, 1, 1, 2, 3, 2, -7},
      {'G', 0, 0, 1, 0, 2, 0, -9},  {'B', 2, 2, 1, 2, 2, 3, -2},  {'Q', 1, 0, 1, 2, 2, 2, -3},
      {'Z', 1, 1, 1, 2, 2, 3, -9},
  };
  for (const Case& c : cases) {
    double a[6] = {1, 2, 3, 4, 5, 6};
    Int info = 0;
    // The error report goes to standard output, so it is captured around the call and searched for
    // the same position as info.
    testing::internal::CaptureStdout();
    qel_lapack_dlascl(c.type, c.kl, c.ku, c.cfrom, 2, c.m, c.n, a, c.lda, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.info) << c.type;
    EXPECT_NE(out.find("Parameter " + std::to_string(-c.info) + " was incorrect on entry to DLASCL"),
              std::string::npos);
    EXPECT_EQ(a[0], 1.0);
  }
}

TEST(Copies, TrianglesAndFills) {
  const double a[] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  double b[6] = {0, 0, 0, 0, 0, 0};
  qel_lapack_dlacpy(Region::Upper, 2, 3, a, 2, b, 2);
  // Upper in a 2 x 3 matrix is everything but element (1, 0), which keeps the 0 of the target.
  EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{1, 0, 3, 4, 5, 6}));
  double l[6] = {0, 0, 0, 0, 0, 0};
  qel_lapack_dlacpy(Region::Lower, 2, 3, a, 2, l, 2);
  // Lower takes 1 and 2 from column 0 and 4 from column 1. Column 2 lies wholly above the
  // diagonal.
  EXPECT_EQ(std::vector<double>(l, l + 6), (std::vector<double>{1, 2, 0, 4, 0, 0}));
  double s[6] = {9, 9, 9, 9, 9, 9};
  // The first value fills the off-diagonal part and the second the diagonal. The 9 below the
  // diagonal must remain.
  qel_lapack_dlaset(Region::Upper, 2, 3, 7.0, 1.0, s, 2);
  EXPECT_EQ(std::vector<double>(s, s + 6), (std::vector<double>{1, 9, 7, 1, 7, 7}));
  qel_lapack_dlaset(Region::Full, 2, 3, 0.0, 5.0, s, 2);
  EXPECT_EQ(std::vector<double>(s, s + 6), (std::vector<double>{5, 0, 0, 5, 0, 0}));
  zcomplex z[3];
  qel_lapack_zlacp2(Region::Full, 3, 1, a, 3, z, 3);
  EXPECT_EQ(z[2], (zcomplex{3, 0}));
  EXPECT_FALSE(std::signbit(z[2].im));
  zcomplex v[5] = {{1, -0.0}, {0, 9}, {2, 3}, {0, 9}, {4, 5}};
  // With n = 3 and increment -2 the elements 0, 2 and 4 are conjugated, and the two between them
  // keep their 9s.
  qel_lapack_zlacgv(3, v, -2);
  EXPECT_FALSE(std::signbit(v[0].im)) << "0.0 - (-0.0) is +0.0";
  EXPECT_EQ(v[2].im, -3.0);
  EXPECT_EQ(v[4].im, -5.0);
  EXPECT_EQ(v[1].im, 9.0);
}

TEST(Dlartg, SignsScalingAndZeros) {
  struct Case {
    double f, g, cs, sn, r;
  };
  // Each row satisfies cs * f + sn * g = r. For (-4, 3) the result r = -5 takes the sign of f, so
  // cs = -4 / -5 stays positive. With both inputs zero the rotation is the identity.
  const Case cases[] = {
      {3, 4, 0.6, 0.8, 5}, {-4, 3, 0.8, -0.6, -5}, {3, -4, 0.6, -0.8, 5},
      {7, 0, 1, 0, 7},     {0, 0, 1, 0, 0},        {0, 2, 0, 1, 2},
  };
  for (const Case& c : cases) {
    double cs, sn, r;
    qel_lapack_dlartg(c.f, c.g, cs, sn, r);
    EXPECT_DOUBLE_EQ(cs, c.cs) << c.f << " " << c.g;
    EXPECT_DOUBLE_EQ(sn, c.sn);
    EXPECT_DOUBLE_EQ(r, c.r);
  }
  // The square of 1e300 overflows and that of 1e-300 underflows to zero, so both need scaling
  // before the square root.
  for (double big : {1e300, 1e-300}) {
    double cs, sn, r;
    qel_lapack_dlartg(big, big, cs, sn, r);
    EXPECT_DOUBLE_EQ(r, std::sqrt(2.0) * big);
    EXPECT_DOUBLE_EQ(cs, std::sqrt(0.5));
  }
  double cs, sn, r;
  // An infinity stays infinite however often it is scaled down, so a loop that waits for it to
  // come into range needs another way out.
  qel_lapack_dlartg(inf, 1, cs, sn, r);  // must end
  EXPECT_TRUE(std::isnan(cs) || std::isinf(r));
}

TEST(Zlartg, AnnihilatesTheSecondComponent) {
  // The pairs cover ordinary sizes, a zero f, a zero g, both huge, f tiny beside g, and both tiny.
  const zcomplex fs[] = {{1, 2}, {0, 0}, {1e-300, 0}, {3e200, 1e200}, {1e-160, 1e-170}, {1e-200, 3e-201}};
  const zcomplex gs[] = {{-3, 0.5}, {2, -1}, {0, 0}, {1e200, 2e200}, {1, 1}, {2e-200, -1e-200}};
  for (std::size_t k = 0; k < std::size(fs); ++k) {
    double cs;
    zcomplex sn, r;
    qel_lapack_zlartg(fs[k], gs[k], cs, sn, r);
    const zcomplex f = fs[k], g = gs[k];
    // These are the two components after the rotation: the first must equal r and the second must
    // vanish.
    const zcomplex first = cs * f + sn * g, second = cs * g - conj(sn) * f;
    // Dividing by the larger input makes the errors relative, so one tolerance serves magnitudes
    // from 1e-200 to 1e200.
    const double size = std::fmax(modulus(f), modulus(g));
    EXPECT_NEAR(first.re / size, r.re / size, 1e-15) << k;
    EXPECT_NEAR(first.im / size, r.im / size, 1e-15) << k;
    EXPECT_LT(modulus(second) / size, 1e-15) << k;
    EXPECT_NEAR(cs * cs + modulus(sn) * modulus(sn), 1.0, 1e-15) << k;
  }
  double cs;
  zcomplex sn, r;
  // With f = 0 the rotation is a pure swap: r is the modulus of g, and sn is conj(g) / |g| = (3 -
  // 4i) / 5.
  qel_lapack_zlartg({0, 0}, {3, 4}, cs, sn, r);
  EXPECT_EQ(cs, 0.0);
  EXPECT_EQ(r, (zcomplex{5, 0}));
  EXPECT_DOUBLE_EQ(sn.re, 0.6);
  EXPECT_DOUBLE_EQ(sn.im, -0.8);
  qel_lapack_zlartg({inf, 0}, {1, 0}, cs, sn, r);  // must end
}

TEST(Dladiv, BothBranches) {
  double p, q;
  // 1 / i = -i, a divisor whose imaginary part is the larger one.
  qel_lapack_dladiv(1, 0, 0, 1, p, q);
  EXPECT_EQ(p, 0.0);
  EXPECT_EQ(q, -1.0);
  qel_lapack_dladiv(2, 4, 1, 1, p, q);  // |c| = |d|: (2 + 4i) / (1 + i) = 3 + i
  EXPECT_EQ(p, 3.0);
  EXPECT_EQ(q, 1.0);
  // (1 + i) / (1 - i) = i, with both operands scaled by 1e300. The textbook divisor c^2 + d^2
  // would overflow.
  const zcomplex z = qel_lapack_zladiv({1e300, 1e300}, {1e300, -1e300});
  EXPECT_DOUBLE_EQ(z.re, 0.0);
  EXPECT_DOUBLE_EQ(z.im, 1.0);
}

}  // namespace
}  // namespace qel
