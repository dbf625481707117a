// Eigenvectors of a complex triangular matrix: residuals of T x = lambda x and y^H T = lambda y^H
// in long double, the triangular shape and the normalization, the multiplication by Q, the packed
// selection, T restored bit for bit, the overflow guards of the solves, and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/complex_eigenvectors.h"
#include "lapack/nonsymmetric/hessenberg.h"

namespace qel {
namespace {

double abs1(zcomplex z) { return std::fabs(z.re) + std::fabs(z.im); }

std::vector<zcomplex> upper_triangular(Int n, unsigned seed) {
  auto t = test::random_entries<zcomplex>(n * n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) t[i + j * n] = zcomplex{};
  return t;
}

/// max over the columns of ||M x - lambda_j x|| / (n eps ||M||_1 ||x||_inf), right vectors, or
/// the same for M^H y = conj(lambda_j) y, left vectors; lambda_j = T(j, j). The vectors are the
/// columns of v; a NaN anywhere gives NaN.
double vector_residual(Int n, const std::vector<test::lcx>& mat, const std::vector<zcomplex>& t,
                       const zcomplex* v, Int ldv, bool left) {
  long double mnorm = 0.0L;
  for (Int j = 0; j < n; ++j) {
    long double s = 0.0L;
    for (Int i = 0; i < n; ++i) s += std::abs(mat[i + j * n]);
    mnorm = std::max(mnorm, s);
  }
  double worst = 0.0;
  for (Int j = 0; j < n; ++j) {
    const test::lcx lambda = left ? std::conj(test::wide(t[j + j * n])) : test::wide(t[j + j * n]);
    long double xmax = 0.0L, r = 0.0L;
    for (Int i = 0; i < n; ++i) xmax = std::max(xmax, std::abs(test::wide(v[i + j * ldv])));
    for (Int i = 0; i < n; ++i) {
      test::lcx s = 0.0L;
      for (Int k = 0; k < n; ++k)
        s += (left ? std::conj(mat[k + i * n]) : mat[i + k * n]) * test::wide(v[k + j * ldv]);
      r = std::max(r, std::abs(s - lambda * test::wide(v[i + j * ldv])));
    }
    const double q = static_cast<double>(r / (n * test::eps * mnorm * xmax));
    worst = (q != q || worst != worst) ? std::numeric_limits<double>::quiet_NaN() : std::max(worst, q);
  }
  return worst;
}

std::vector<test::lcx> widened(const std::vector<zcomplex>& a) {
  std::vector<test::lcx> w;
  for (auto z : a) w.push_back(test::wide(z));
  return w;
}

/// Every column's largest |re| + |im| is 1.
void expect_normalized(Int n, const std::vector<zcomplex>& v) {
  for (Int j = 0; j < n; ++j) {
    double mx = 0.0;
    for (Int i = 0; i < n; ++i) mx = std::max(mx, abs1(v[i + j * n]));
    EXPECT_NEAR(mx, 1.0, 4 * test::eps) << "column " << j;
  }
}

bool same_bits(const std::vector<zcomplex>& a, const std::vector<zcomplex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(zcomplex)) == 0;
}

struct Vectors {
  std::vector<zcomplex> vl, vr;
  Int m = -1, info = -1;
};

Vectors run(char side, char howmny, const Int* select, Int n, std::vector<zcomplex>& t, Vectors v = {}) {
  if (v.vl.empty()) v.vl.assign(n * n, zcomplex{});
  if (v.vr.empty()) v.vr.assign(n * n, zcomplex{});
  std::vector<zcomplex> work(2 * n);
  std::vector<double> rwork(n);
  qel_lapack_ztrevc(side, howmny, select, n, t.data(), n, v.vl.data(), n, v.vr.data(), n, n, v.m, work.data(),
                    rwork.data(), v.info);
  return v;
}

TEST(Ztrevc, AllVectorsOfT) {
  for (Int n : {1, 2, 7, 30}) {
    auto t = upper_triangular(n, 5 + static_cast<unsigned>(n));
    const auto t0 = t;
    const Vectors v = run('B', 'A', nullptr, n, t);
    ASSERT_EQ(v.info, 0);
    EXPECT_EQ(v.m, n);
    EXPECT_TRUE(same_bits(t, t0));  // the shifted diagonal is restored
    const auto mat = widened(t0);
    EXPECT_TRUE(test::residual_ok(vector_residual(n, mat, t0, v.vr.data(), n, false), 30)) << n;
    EXPECT_TRUE(test::residual_ok(vector_residual(n, mat, t0, v.vl.data(), n, true), 30)) << n;
    expect_normalized(n, v.vr);
    expect_normalized(n, v.vl);
    // VR upper and VL lower triangular; the diagonal entries are real and positive (the solve's
    // scale times the normalizing factor).
    for (Int j = 0; j < n; ++j) {
      for (Int i = 0; i < n; ++i) {
        if (i > j) {
          EXPECT_TRUE(v.vr[i + j * n] == zcomplex{});
        }
        if (i < j) {
          EXPECT_TRUE(v.vl[i + j * n] == zcomplex{});
        }
      }
      EXPECT_GT(v.vr[j + j * n].re, 0.0);
      EXPECT_EQ(v.vr[j + j * n].im, 0.0);
      EXPECT_GT(v.vl[j + j * n].re, 0.0);
      EXPECT_EQ(v.vl[j + j * n].im, 0.0);
    }
  }
}

TEST(Ztrevc, BackTransformedVectorsOfQTQh) {
  const Int n = 12;
  // A unitary Q: the factor of a Hessenberg reduction.
  auto q = test::random_entries<zcomplex>(n * n, 21);
  std::vector<zcomplex> tau(n - 1), work(32 * n);
  Int info = 0;
  qel_lapack_zgehrd(n, 1, n, q.data(), n, tau.data(), work.data(), 32 * n, info);
  qel_lapack_zunghr(n, 1, n, q.data(), n, tau.data(), work.data(), 32 * n, info);
  ASSERT_EQ(info, 0);
  auto t = upper_triangular(n, 22);
  std::vector<test::lcx> a(n * n);  // A = Q T Q^H
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
      for (Int k = 0; k < n; ++k)
        for (Int l = k; l < n; ++l)
          a[i + j * n] +=
              test::wide(q[i + k * n]) * test::wide(t[k + l * n]) * std::conj(test::wide(q[j + l * n]));
  const auto t0 = t;
  Vectors v;
  v.vl = q, v.vr = q;
  v = run('B', 'B', nullptr, n, t, v);
  ASSERT_EQ(v.info, 0);
  EXPECT_TRUE(same_bits(t, t0));
  EXPECT_TRUE(test::residual_ok(vector_residual(n, a, t0, v.vr.data(), n, false), 30));
  EXPECT_TRUE(test::residual_ok(vector_residual(n, a, t0, v.vl.data(), n, true), 30));
  expect_normalized(n, v.vr);
  expect_normalized(n, v.vl);
}

TEST(Ztrevc, SelectedVectorsArePackedInOrder) {
  const Int n = 6;
  auto t = upper_triangular(n, 31);
  const Vectors all = run('B', 'A', nullptr, n, t);
  const Int select[6] = {0, -1, 0, 0, 1, 0};  // only the lowest bit counts
  Vectors v;
  v.vl.assign(n * n, zcomplex{7, 7}), v.vr.assign(n * n, zcomplex{7, 7});
  v = run('B', 'S', select, n, t, v);
  ASSERT_EQ(v.info, 0);
  EXPECT_EQ(v.m, 2);
  for (Int c = 0; c < 2; ++c) {
    const Int ki = c == 0 ? 1 : 4;  // 0-based columns 2 and 5 of the full set
    EXPECT_EQ(std::memcmp(&v.vr[c * n], &all.vr[ki * n], n * sizeof(zcomplex)), 0) << c;
    EXPECT_EQ(std::memcmp(&v.vl[c * n], &all.vl[ki * n], n * sizeof(zcomplex)), 0) << c;
  }
  EXPECT_TRUE(v.vr[2 * n] == (zcomplex{7, 7}));  // columns past m are not written
}

TEST(Ztrevc, EqualEigenvaluesStayFinite) {
  // T(1,1) = T(3,3): the shifted entry of the right vector of 3 is raised to smin.
  std::vector<zcomplex> t{{2, 1}, {}, {}, {1, 0}, {-1, 2}, {}, {0.5, 0.5}, {3, -1}, {2, 1}};
  const Vectors v = run('B', 'A', nullptr, 3, t);
  ASSERT_EQ(v.info, 0);
  for (const auto& z : v.vr) EXPECT_TRUE(std::isfinite(z.re) && std::isfinite(z.im));
  for (const auto& z : v.vl) EXPECT_TRUE(std::isfinite(z.re) && std::isfinite(z.im));
  expect_normalized(3, v.vr);
}

/// A 3 x 3 upper triangular matrix with the diagonal all d and the two given superdiagonal
/// entries: every shifted diagonal entry is raised to smin, and the solves grow past overflow
/// unless they are scaled.
std::vector<zcomplex> graded(double d, double a12, double a23) {
  return {{d, 0}, {}, {}, {a12, 0}, {d, 0}, {}, {}, {a23, 0}, {d, 0}};
}

TEST(Ztrevc, GrowthIsScaledAwayOnBothSides) {
  // The left solve of eigenvalue 1 runs on the trailing block, whose column norms are those of
  // T's columns 2 and 3: given those of columns 1 and 2 it would miss the 1e100 and overflow.
  // The mirrored matrix drives the right solve of eigenvalue 3 the same way.
  for (const auto& t0 : {graded(1e-120, 1.0, 1e100), graded(1e-120, 1e100, 1.0)}) {
    auto t = t0;
    const Vectors v = run('B', 'A', nullptr, 3, t);
    ASSERT_EQ(v.info, 0);
    EXPECT_TRUE(same_bits(t, t0));
    for (const auto& z : v.vr) ASSERT_TRUE(std::isfinite(z.re) && std::isfinite(z.im));
    for (const auto& z : v.vl) ASSERT_TRUE(std::isfinite(z.re) && std::isfinite(z.im));
    expect_normalized(3, v.vr);
    expect_normalized(3, v.vl);
    const auto mat = widened(t0);
    EXPECT_TRUE(test::residual_ok(vector_residual(3, mat, t0, v.vr.data(), 3, false), 30));
    EXPECT_TRUE(test::residual_ok(vector_residual(3, mat, t0, v.vl.data(), 3, true), 30));
  }
}

TEST(Ztrevc, QuickReturnsAndArgumentErrors) {
  std::vector<zcomplex> t{{3, 0}}, vl{{9, 9}}, vr{{9, 9}}, work(2);
  double rwork[1];
  Int m = -1, info = -1;
  qel_lapack_ztrevc('B', 'A', nullptr, 1, t.data(), 1, vl.data(), 1, vr.data(), 1, 1, m, work.data(), rwork,
                    info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(vr[0] == (zcomplex{1, 0}) && vl[0] == (zcomplex{1, 0}));
  vr[0] = zcomplex{9, 9};
  qel_lapack_ztrevc('R', 'A', nullptr, 0, t.data(), 1, vl.data(), 1, vr.data(), 1, 0, m, work.data(), rwork,
                    info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(m, 0);
  EXPECT_TRUE(vr[0] == (zcomplex{9, 9}));

  const Int select[2] = {1, 1};
  zcomplex t2[4] = {{1, 0}, {}, {1, 0}, {2, 0}}, v2[4];
  const auto call = [&](char side, char howmny, Int n, Int ldt, Int ldvl, Int ldvr, Int mm) {
    m = -1;
    qel_lapack_ztrevc(side, howmny, select, n, t2, ldt, v2, ldvl, v2, ldvr, mm, m, work.data(), rwork, info);
    return info;
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(call('X', 'S', 2, 2, 2, 2, 2), -1);
  EXPECT_EQ(m, 2);  // counted before the checks
  EXPECT_EQ(call('R', 'X', 2, 2, 2, 2, 2), -2);
  EXPECT_EQ(call('R', 'A', -1, 1, 1, 1, 0), -4);
  EXPECT_EQ(call('R', 'A', 2, 1, 2, 2, 2), -6);
  EXPECT_EQ(call('L', 'A', 2, 2, 1, 2, 2), -8);
  EXPECT_EQ(call('R', 'A', 2, 2, 0, 2, 2), -8);  // ldvl >= 1 even when unused
  EXPECT_EQ(call('B', 'A', 2, 2, 2, 1, 2), -10);
  EXPECT_EQ(call('R', 'S', 2, 2, 2, 2, 1), -11);
  EXPECT_EQ(m, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 11 was incorrect on entry to ZTREVC"), std::string::npos);
}

}  // namespace
}  // namespace qel
