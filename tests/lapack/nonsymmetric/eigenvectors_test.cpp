// Eigenvectors of a real quasi-triangular matrix and the small perturbed solves under them:
// residuals of T x = lambda x and y^H T = lambda y^H in long double, the normalization, the
// selection rules, the multiplication by Q, the overflow guards, and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/real_eigenvectors.h"
#include "lapack/nonsymmetric/small_solve.h"

namespace qel {
namespace {

using lcx = std::complex<long double>;

/// The eigenvalue at row j (0-based) of T in standard form, with the sign of the pair member.
lcx eigenvalue(Int n, const std::vector<double>& t, Int j) {
  const bool first = j + 1 < n && t[(j + 1) + j * n] != 0.0;
  const bool second = j > 0 && t[j + (j - 1) * n] != 0.0;
  if (!first && !second) return {t[j + j * n], 0.0L};
  const Int p = first ? j : j - 1;
  const long double wi = std::sqrt(std::fabs((long double)t[p + (p + 1) * n])) *
                         std::sqrt(std::fabs((long double)t[(p + 1) + p * n]));
  return {t[j + j * n], first ? wi : -wi};
}

/// max over columns of ||M x - lambda x|| / (n eps ||M||_1 ||x||_inf), right (left = false) or
/// left (y^H M = lambda y^H) vectors stored as in the routine's output.
double vector_residual(Int n, const std::vector<double>& mat, const std::vector<double>& t, const double* v,
                       Int ldv, bool left) {
  long double mnorm = 0.0L;
  for (Int j = 0; j < n; ++j) {
    long double s = 0.0L;
    for (Int i = 0; i < n; ++i) s += std::fabs((long double)mat[i + j * n]);
    mnorm = std::max(mnorm, s);
  }
  double worst = 0.0;
  for (Int j = 0; j < n; ++j) {
    const lcx lambda = eigenvalue(n, t, j);
    std::vector<lcx> x(n);
    const bool pair_first = lambda.imag() > 0, pair_second = lambda.imag() < 0;
    for (Int i = 0; i < n; ++i) {
      if (pair_first) {
        x[i] = {v[i + j * ldv], v[i + (j + 1) * ldv]};
      } else if (pair_second) {
        x[i] = {v[i + (j - 1) * ldv], -v[i + j * ldv]};
      } else {
        x[i] = v[i + j * ldv];
      }
    }
    long double xmax = 0.0L, r = 0.0L;
    for (Int i = 0; i < n; ++i) xmax = std::max(xmax, std::abs(x[i]));
    for (Int i = 0; i < n; ++i) {
      lcx s = 0.0L;
      for (Int k = 0; k < n; ++k) {
        // right: (M x)_i; left: (M^T conj-free y)_i, since y^H M = lambda y^H <=> M^T conj(y) = conj(lambda)
        // conj(y)
        s += left ? (long double)mat[k + i * n] * x[k] : (long double)mat[i + k * n] * x[k];
      }
      const lcx lam = left ? std::conj(lambda) : lambda;
      r = std::max(r, std::abs(s - (left ? lam * x[i] : lambda * x[i])));
    }
    // A left vector of lambda is stored as y with y^H M = lambda y^H, i.e. M^T y = conj(lambda) y
    // holds for y itself (the stored real and imaginary parts form y).
    worst = std::max(worst, static_cast<double>(r / (n * test::eps * mnorm * xmax)));
  }
  return worst;
}

struct Shape {
  Int n;
  std::vector<Int> pairs;
};

class Dtrevc : public testing::TestWithParam<Shape> {};

TEST_P(Dtrevc, AllVectorsOfT) {
  const auto& s = GetParam();
  const Int n = s.n;
  const auto t = test::schur_matrix(n, s.pairs, 3 + static_cast<unsigned>(n));
  std::vector<double> vl(n * n, std::nan("")), vr(n * n, std::nan("")), work(3 * n);
  Int m = -1, info = -1;
  qel_lapack_dtrevc('B', 'A', nullptr, n, t.data(), n, vl.data(), n, vr.data(), n, n, m, work.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, n);
  EXPECT_TRUE(test::residual_ok(vector_residual(n, t, t, vr.data(), n, false), 30));
  EXPECT_TRUE(test::residual_ok(vector_residual(n, t, t, vl.data(), n, true), 30));
  // Normalized: a real vector's largest entry has size 1, a pair's largest |re| + |im| is 1.
  for (Int j = 0; j < n; ++j) {
    const bool first = j + 1 < n && t[(j + 1) + j * n] != 0.0;
    for (const auto* v : {&vr, &vl}) {
      double big = 0.0;
      for (Int i = 0; i < n; ++i)
        big = std::max(big, std::fabs((*v)[i + j * n]) + (first ? std::fabs((*v)[i + (j + 1) * n]) : 0.0));
      EXPECT_NEAR(big, 1.0, 4 * test::eps);
    }
    if (first) ++j;
  }
}

TEST_P(Dtrevc, BackTransformedVectorsOfQTQt) {
  const auto& s = GetParam();
  const Int n = s.n;
  const auto t = test::schur_matrix(n, s.pairs, 5 + static_cast<unsigned>(n));
  // Q: a reflector I - 2 u u^T / u^T u, and A = Q T Q^T.
  const auto u = test::random_square(n, 9);
  long double uu = 0.0L;
  for (Int i = 0; i < n; ++i) uu += (long double)u[i] * u[i];
  std::vector<double> q(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) q[i + j * n] = (double)((i == j ? 1.0L : 0.0L) - 2.0L * u[i] * u[j] / uu);
  std::vector<double> a(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      long double sum = 0.0L;
      for (Int k = 0; k < n; ++k)
        for (Int l = 0; l < n; ++l) sum += (long double)q[i + k * n] * t[k + l * n] * q[j + l * n];
      a[i + j * n] = (double)sum;
    }
  auto vr = q, vl = q;
  std::vector<double> work(3 * n);
  Int m = -1, info = -1;
  qel_lapack_dtrevc('b', 'b', nullptr, n, t.data(), n, vl.data(), n, vr.data(), n, n, m, work.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(vector_residual(n, a, t, vr.data(), n, false), 30));
  EXPECT_TRUE(test::residual_ok(vector_residual(n, a, t, vl.data(), n, true), 30));
}

INSTANTIATE_TEST_SUITE_P(Blocks, Dtrevc,
                         testing::Values(Shape{1, {}}, Shape{2, {0}}, Shape{3, {1}}, Shape{6, {0, 3}},
                                         Shape{10, {2, 5, 8}}, Shape{25, {0, 4, 10, 23}}, Shape{40, {}}));

TEST(Dtrevc, SelectionMarksAPairOnItsFirstRowAndPacksTheColumns) {
  const Int n = 5;
  const auto t = test::schur_matrix(n, {1}, 21);  // blocks: 1, (2,3), 4, 5
  Int select[5] = {0, 0, -1, 0, -1};              // the pair by its second flag, and eigenvalue 5
  std::vector<double> vr(n * 3), work(3 * n);
  Int m = -1, info = -1;
  qel_lapack_dtrevc('R', 'S', select, n, t.data(), n, nullptr, 1, vr.data(), n, 3, m, work.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(select[1], -1);
  EXPECT_EQ(select[2], 0);
  // The packed columns are those of the pair and of eigenvalue 5 computed with "A".
  std::vector<double> all(n * n), work2(3 * n);
  Int m2 = 0;
  qel_lapack_dtrevc('R', 'A', nullptr, n, t.data(), n, nullptr, 1, all.data(), n, n, m2, work2.data(), info);
  for (Int i = 0; i < n; ++i) {
    EXPECT_EQ(vr[i], all[i + 1 * n]);
    EXPECT_EQ(vr[i + n], all[i + 2 * n]);
    EXPECT_EQ(vr[i + 2 * n], all[i + 4 * n]);
  }
  // mm too small: -11, with m and select already updated.
  Int sel2[5] = {-1, 0, -1, 0, 0};
  testing::internal::CaptureStdout();
  qel_lapack_dtrevc('R', 'S', sel2, n, t.data(), n, nullptr, 1, vr.data(), n, 2, m, work.data(), info);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(info, -11);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(sel2[1], -1);
  EXPECT_NE(out.find("Parameter 11 was incorrect on entry to DTREVC"), std::string::npos);
}

TEST(Dtrevc, GrowthIsScaledAwayAndEqualEigenvaluesStayFinite) {
  // Nearly equal diagonal entries and huge couplings: the back substitution would overflow
  // without the scale factors; repeated eigenvalues meet a zero pivot replaced by smin.
  const Int n = 30;
  std::vector<double> t(n * n, 0.0);
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < j; ++i) t[i + j * n] = 1e150;
    t[j + j * n] = j % 3 == 0 ? 1.0 : 1.0 + 1e-12 * j;
  }
  std::vector<double> vl(n * n), vr(n * n), work(3 * n);
  Int m = 0, info = -1;
  qel_lapack_dtrevc('B', 'A', nullptr, n, t.data(), n, vl.data(), n, vr.data(), n, n, m, work.data(), info);
  ASSERT_EQ(info, 0);
  for (double x : vr) ASSERT_TRUE(std::isfinite(x));
  for (double x : vl) ASSERT_TRUE(std::isfinite(x));
  for (Int j = 0; j < n; ++j) {
    double big = 0.0;
    for (Int i = 0; i < n; ++i) big = std::max(big, std::fabs(vr[i + j * n]));
    EXPECT_NEAR(big, 1.0, 2 * test::eps);
  }
}

TEST(Dtrevc, ArgumentErrors) {
  double t[4] = {1, 0, 0, 1}, v[4], work[6];
  Int m = 0, info = 0;
  testing::internal::CaptureStdout();
  const struct {
    Int expected, got;
  } cases[] = {
      {-1,
       [&] {
         qel_lapack_dtrevc('X', 'A', nullptr, 2, t, 2, v, 2, v, 2, 2, m, work, info);
         return info;
       }()},
      {-2,
       [&] {
         qel_lapack_dtrevc('R', 'X', nullptr, 2, t, 2, v, 2, v, 2, 2, m, work, info);
         return info;
       }()},
      {-4,
       [&] {
         qel_lapack_dtrevc('R', 'A', nullptr, -1, t, 2, v, 2, v, 2, 2, m, work, info);
         return info;
       }()},
      {-6,
       [&] {
         qel_lapack_dtrevc('R', 'A', nullptr, 2, t, 1, v, 2, v, 2, 2, m, work, info);
         return info;
       }()},
      {-8,
       [&] {
         qel_lapack_dtrevc('L', 'A', nullptr, 2, t, 2, v, 1, v, 2, 2, m, work, info);
         return info;
       }()},
      {-8,  // ldvl >= 1 even when no left vectors are wanted
       [&] {
         qel_lapack_dtrevc('R', 'A', nullptr, 2, t, 2, v, 0, v, 2, 2, m, work, info);
         return info;
       }()},
      {-10,
       [&] {
         qel_lapack_dtrevc('R', 'A', nullptr, 2, t, 2, v, 1, v, 1, 2, m, work, info);
         return info;
       }()},
      {-11,
       [&] {
         qel_lapack_dtrevc('R', 'A', nullptr, 2, t, 2, v, 1, v, 2, 1, m, work, info);
         return info;
       }()},
  };
  testing::internal::GetCapturedStdout();
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  qel_lapack_dtrevc('R', 'B', nullptr, 0, t, 1, v, 1, v, 1, 0, m, work, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(m, 0);
}

// ---- the perturbed small solves ----

struct Solve {
  bool ltrans;
  Int na, nw;
  double ca, a[4], d1, d2, wr, wi, b[4];
};

/// ||(ca op(A) - w D) X - scale B|| / (eps (|M| |X| + |B|)), complex arithmetic in long double.
double solve_residual(const Solve& s, const double* x, double scale) {
  const Int na = s.na;
  const lcx w(s.wr, s.nw == 1 ? 0.0 : s.wi);
  lcx m[2][2], xv[2], bv[2];
  for (Int i = 0; i < na; ++i) {
    for (Int j = 0; j < na; ++j) {
      const double aij = s.ltrans ? s.a[j + 2 * i] : s.a[i + 2 * j];
      m[i][j] = (long double)s.ca * aij - (i == j ? w * (long double)(i == 0 ? s.d1 : s.d2) : lcx(0));
    }
    xv[i] = {x[i], s.nw == 1 ? 0.0 : x[i + 2]};
    bv[i] = {s.b[i], s.nw == 1 ? 0.0 : s.b[i + 2]};
  }
  long double r = 0.0L, size = 0.0L;
  for (Int i = 0; i < na; ++i) {
    lcx sum = -(long double)scale * bv[i];
    long double mag = std::abs((long double)scale * bv[i]);
    for (Int j = 0; j < na; ++j) sum += m[i][j] * xv[j], mag += std::abs(m[i][j]) * std::abs(xv[j]);
    r = std::max(r, std::abs(sum));
    size = std::max(size, mag);
  }
  return static_cast<double>(r / (test::eps * (size > 0 ? size : 1.0L)));
}

TEST(Dlaln2, SolvesEveryForm) {
  const Solve cases[] = {
      {false, 1, 1, 1.5, {2, 0, 0, 0}, 1, 1, 0.5, 0, {3, 0, 0, 0}},
      {false, 1, 2, 1.0, {2, 0, 0, 0}, 1.5, 1, 0.5, 0.7, {3, 0, -1, 0}},
      {false, 2, 1, 1.0, {4, 1, 2, 3}, 1, 2, 0.5, 0, {1, 2, 0, 0}},
      {true, 2, 1, 1.0, {4, 1, 2, 3}, 1, 2, 0.5, 0, {1, 2, 0, 0}},
      {false, 2, 1, 1.0, {0.1, 5, 1, 0.2}, 1, 1, 0, 0, {1, 1, 0, 0}},      // pivot m21
      {false, 2, 1, 1.0, {0.1, 1, 5, 0.2}, 1, 1, 0, 0, {1, 1, 0, 0}},      // pivot m12
      {false, 2, 1, 1.0, {0.1, 1, 0.5, 7}, 1, 1, 0, 0, {1, 1, 0, 0}},      // pivot m22
      {false, 2, 2, 1.0, {4, 1, 2, 3}, 1, 1, 0.5, 0.3, {1, 2, 3, 4}},      // complex pivot m11
      {true, 2, 2, 1.0, {0.1, 6, 1, 0.2}, 1, 1, 0.1, 0.2, {1, 2, 3, 4}},   // real pivot m12 (transposed)
      {false, 2, 2, 1.0, {0.1, 1, 0.5, 7}, 1, 1, 0.3, 2.0, {1, 2, 3, 4}},  // complex pivot m22
  };
  for (const auto& s : cases) {
    double x[4] = {}, scale = 0, xnorm = 0;
    Int info = -1;
    qel_lapack_dlaln2(s.ltrans, s.na, s.nw, 1e-30, s.ca, s.a, 2, s.d1, s.d2, s.b, 2, s.wr, s.wi, x, 2, scale,
                      xnorm, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(scale, 1.0);
    EXPECT_LT(solve_residual(s, x, scale), 16.0) << s.na << s.nw << s.ltrans << s.a[0];
    double big = 0;
    for (Int i = 0; i < s.na; ++i)
      big = std::max(big, std::fabs(x[i]) + (s.nw == 1 ? 0.0 : std::fabs(x[i + 2])));
    EXPECT_EQ(xnorm, big);
  }
}

TEST(Dlaln2, SingularSystemsArePerturbedAndScaled) {
  const double smlnum = 2.0 * std::ldexp(1.0, -1022);
  double x[4], scale, xnorm;
  Int info = 0;
  // 1 x 1 with ca*a = wr*d1: pivot smin, and a huge b is scaled so that |x| = 1/smin.
  const double a1[1] = {2.0}, b1[1] = {3.0};
  qel_lapack_dlaln2(false, 1, 1, 1e-10, 1.0, a1, 1, 1.0, 1.0, b1, 1, 2.0, 0.0, x, 1, scale, xnorm, info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(x[0], 3.0 / 1e-10);
  const double b1s[1] = {1e300 * 1e-5};
  qel_lapack_dlaln2(false, 1, 1, 1e-300, 1.0, a1, 1, 1.0, 1.0, b1s, 1, 2.0, 0.0, x, 1, scale, xnorm, info);
  EXPECT_EQ(info, 1);
  EXPECT_LT(scale, 1.0);
  EXPECT_DOUBLE_EQ(std::fabs(x[0]), 1e300);
  // All-zero 2 x 2: smin * I, for real and complex shifts; smin below 2^-1021 (or NaN) is raised.
  const double z4[4] = {0, 0, 0, 0}, b4[4] = {1, 2, 3, 4};
  for (Int nw : {1, 2}) {
    const double bnorm = nw == 1 ? 2.0 : 6.0;
    for (double smin : {0.0, -1.0, std::nan("")}) {
      qel_lapack_dlaln2(false, 2, nw, smin, 1.0, z4, 2, 1.0, 1.0, b4, 2, 0.0, 0.0, x, 2, scale, xnorm, info);
      EXPECT_EQ(info, 1);
      EXPECT_EQ(scale, 1.0 / bnorm);
      EXPECT_EQ(xnorm, 1.0 / smlnum);
      EXPECT_EQ(x[1], 2.0 / bnorm / smlnum);
    }
  }
  // B = 0 gives X = 0 with info = 0.
  const double a2[4] = {1, 0, 0, 1}, b0[4] = {0, 0, 0, 0};
  qel_lapack_dlaln2(false, 2, 2, 1e-10, 1.0, a2, 2, 1.0, 1.0, b0, 2, 0.5, 0.5, x, 2, scale, xnorm, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(xnorm, 0.0);
  EXPECT_EQ(scale, 1.0);
}

}  // namespace
}  // namespace qel
