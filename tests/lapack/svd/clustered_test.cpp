// Clustered singular values through the drivers that run the divide and conquer.
//
// Glued clusters: the bidiagonal with diagonal |j mod 21 - 10| + shift and superdiagonal 1,
// glued by 1e-9 at every 21st column, has each singular value of its blocks many times over
// within a few ulps. Its merges meet poles of tiny weight beside tight clusters and combine values
// within the deflation tolerance. Each matrix here failed (info 1, or a wrong result with info 0)
// before the secular root finder's further steps and the ordered deflated list.
//
// Tiny values beside a zero: a bidiagonal of a rank-deficient matrix, whose merges hold a pole
// at 0 of large weight, poles of 1e-16 to 1e-14 of tiny weight and roots far above them. It
// failed (info 1) before the root finder took a step back from an excursion afresh from the
// origin pole.
//
// A third of the values zero: a 354 x 355 matrix with 118 values 1/i and 236 zeros, whose first
// bidiagonal block merges toward a root just above three tiny poles. On CPU type 0 with one
// thread and the arrays on 16-byte boundaries, the step back from an excursion there left the
// bracket holding an end past the iterate, which shut the root out (info 1, s(1) = 0.01).
//
// Checked: info, the values decreasing, ||A*V - U*S|| and the orthogonality of U and VT in long
// double, the tiny-value matrix's values against Jacobi; for dgelsd the backward error of its
// solution, or the rank and the minimum-norm solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "lapack/svd/gelsd.h"
#include "lapack/svd/gesdd.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/oracle.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::lcomplex;

struct Glued {
  double shift;
  bool lower;
  Int n;
};

/// The entry (i, j) of the glued bidiagonal, counted from 0.
double glued(const Glued& g, Int i, Int j) {
  if (i == j) return std::fabs(static_cast<double>(j % 21) - 10.0) + g.shift;
  const Int col = std::max(i, j);
  const bool band = g.lower ? i == j + 1 : j == i + 1;
  return band ? (col % 21 == 0 ? 1e-9 : 1.0) : 0.0;
}

// The complex matrix is the real one times the unit 0.6 + 0.8i, which keeps its values.
template <Scalar T>
T entry(const Glued& g, Int i, Int j) {
  const double x = glued(g, i, j);
  if constexpr (is_complex<T>) {
    return {0.6 * x, 0.8 * x};
  } else {
    return x;
  }
}

lcomplex wide(double x) { return {x, 0}; }
lcomplex wide(zcomplex z) { return test::widen(z); }
lcomplex conj(lcomplex z) { return {z.re, -z.im}; }
long double norm2(lcomplex z) { return z.re * z.re + z.im * z.im; }

/// ||I - X^H X|| / (n eps) for the k columns of length n of x, or for its k rows when rows is set.
template <Scalar T>
double orthogonality(Int k, Int n, const T* x, Int ld, bool rows) {
  const Int step = rows ? ld : 1, next = rows ? 1 : ld;  // along a vector, to the next vector
  long double sum = 0;
  for (Int p = 0; p < k; ++p)
    for (Int q = p; q < k; ++q) {
      const T* xp = x + p * next;
      const T* xq = x + q * next;
      long double re = p == q ? -1.0L : 0.0L, im = 0;
      for (Int i = 0; i < n; ++i) {
        if constexpr (is_complex<T>) {
          const zcomplex a = xp[i * step], b = xq[i * step];
          re += static_cast<long double>(a.re) * b.re + static_cast<long double>(a.im) * b.im;
          im += static_cast<long double>(a.re) * b.im - static_cast<long double>(a.im) * b.re;
        } else {
          re += static_cast<long double>(xp[i * step]) * xq[i * step];
        }
      }
      sum += (p == q ? 1 : 2) * (re * re + im * im);
    }
  return static_cast<double>(std::sqrt(sum)) / (n * test::eps);
}

/// The driver of T on the n x n matrix with entries at(i, j), zero off the three middle
/// diagonals; its values against want when given.
template <Scalar T, class At>
void gesdd(Int n, const At& at, char jobz, const std::vector<long double>& want = {}) {
  std::vector<T> a(n * n), u(n * n), vt(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) a[i + j * n] = at(i, j);
  std::vector<double> s(n);
  std::vector<Int> iwork(8 * n);
  Int info = -99;
  if constexpr (is_complex<T>) {
    std::vector<T> work(qel_lapack_zgesdd_sizes(jobz, n, n).maxwrk);
    std::vector<double> rwork(5 * n * n + 5 * n);
    qel_lapack_zgesdd(jobz, n, n, a.data(), n, s.data(), u.data(), n, vt.data(), n, work.data(),
                      static_cast<Int>(work.size()), rwork.data(), iwork.data(), info);
  } else {
    std::vector<T> work(qel_lapack_dgesdd_sizes(jobz, n, n).maxwrk);
    qel_lapack_dgesdd(jobz, n, n, a.data(), n, s.data(), u.data(), n, vt.data(), n, work.data(),
                      static_cast<Int>(work.size()), iwork.data(), info);
  }
  ASSERT_EQ(info, 0);
  for (Int i = 1; i < n; ++i) ASSERT_GE(s[i - 1], s[i]) << i;
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(s[i], static_cast<double>(want[i]), 10 * n * test::eps * static_cast<double>(want[0])) << i;
  const T* uf = jobz == 'O' ? a.data() : u.data();
  // A*V - U*S column by column, A having two entries in each column.
  long double err = 0, nrm = 0;
  for (Int k = 0; k < n; ++k)
    for (Int i = 0; i < n; ++i) {
      lcomplex x = wide(uf[i + k * n]) * lcomplex{-s[k], 0};
      for (Int j = std::max<Int>(0, i - 1); j <= std::min(n - 1, i + 1); ++j)
        x = x + wide(at(i, j)) * conj(wide(vt[k + j * n]));
      err += norm2(x);
    }
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) nrm += norm2(wide(at(i, j)));
  EXPECT_LT(static_cast<double>(std::sqrt(err / nrm)) / (n * test::eps), 30.0);
  EXPECT_LT(orthogonality(n, n, uf, n, false), 30.0);
  EXPECT_LT(orthogonality(n, n, vt.data(), n, true), 30.0);
}

// The first four stalled in the root finder; at 386 a merge was given poles out of order, and at
// 508 that gave NaN in the vectors with info 0.
const std::vector<Glued> kFailedBefore = {{0.75, false, 96}, {0.25, false, 97}, {0.5, false, 179},
                                          {0.5, true, 182},  {0.5, false, 386}, {0.5, false, 508}};

template <Scalar T>
void gesdd(const Glued& g, char jobz) {
  SCOPED_TRACE(testing::Message() << jobz << " n " << g.n << " shift " << g.shift
                                  << (g.lower ? " lower" : " upper"));
  const auto at = [&](Int i, Int j) { return entry<T>(g, i, j); };
  gesdd<T>(g.n, at, jobz);
}

TEST(GluedClusters, DgesddEveryJob) {
  for (const Glued& g : kFailedBefore)
    for (const char jobz : {'S', 'A', 'O'}) gesdd<double>(g, jobz);
}

TEST(GluedClusters, ZgesddEveryJob) {
  for (const Glued& g : kFailedBefore)
    for (const char jobz : {'S', 'A', 'O'})
      if (g.n < 100 || jobz == 'S') gesdd<zcomplex>(g, jobz);
}

// The compact tree of the least-squares solver failed on these two (info 1): x solves A*x = b
// with a backward error of order n eps, at full rank.
TEST(GluedClusters, DgelsdSolves) {
  for (const Glued& g : {Glued{0.5, false, 179}, Glued{0.25, true, 347}}) {
    SCOPED_TRACE(testing::Message() << "n " << g.n << " shift " << g.shift);
    const Int n = g.n, nrhs = 2;
    std::vector<double> a(n * n), b(n * nrhs), s(n);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) a[i + j * n] = glued(g, i, j);
    for (Int i = 0; i < n * nrhs; ++i) b[i] = std::cos(0.3 * static_cast<double>(i));
    const std::vector<double> b0 = b;
    std::vector<Int> iwork(qel_lapack_dgelsd_liwork(n, n));
    Int rank = -1, info = -99;
    double query = 0;
    qel_lapack_dgelsd(n, n, nrhs, a.data(), n, b.data(), n, s.data(), -1.0, rank, &query, -1, iwork.data(),
                      info);
    std::vector<double> work(static_cast<std::size_t>(query));
    qel_lapack_dgelsd(n, n, nrhs, a.data(), n, b.data(), n, s.data(), -1.0, rank, work.data(),
                      static_cast<Int>(work.size()), iwork.data(), info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(rank, n);
    long double anorm = 0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) anorm += static_cast<long double>(glued(g, i, j)) * glued(g, i, j);
    anorm = std::sqrt(anorm);
    for (Int k = 0; k < nrhs; ++k) {
      long double r = 0, x = 0;
      for (Int i = 0; i < n; ++i) {
        long double t = -b0[i + k * n];
        for (Int j = std::max<Int>(0, i - 1); j <= std::min(n - 1, i + 1); ++j)
          t += static_cast<long double>(glued(g, i, j)) * b[j + k * n];
        r += t * t;
        x += static_cast<long double>(b[i + k * n]) * b[i + k * n];
      }
      EXPECT_LT(static_cast<double>(std::sqrt(r) / (anorm * std::sqrt(x))) / (n * test::eps), 30.0) << k;
    }
  }
}

/// Rows 124 to 156 of the first independent block of the bidiagonal of a 301 x 300 matrix
/// U*diag(s)*V^T with 150 values 1/i and 150 exactly 0, after the reduction and the scaling of
/// the divide and conquer (upper, 33 rows): 28 values from 0.014 down to 0.0088, one of 1.4e-12
/// and four from 4e-17 to 3.4e-16, whose merges ask for roots far above tiny poles beside the
/// pole at 0.
// clang-format off
const struct {
  std::vector<double> d, e;
} kTinyValues = {
{
     0x1.6a10a6f69af7ep-9, -0x1.9b4801c0792p-9, -0x1.766287951df6p-9,
     0x1.43f2d09dc13cbp-9, 0x1.97382b7644e8p-9, 0x1.0d5a3fca825e5p-9,
     0x1.089fb19724171p-9, 0x1.623641e1b2f45p-9, 0x1.5fc69241b8a26p-9,
     -0x1.07460f0f91db7p-9, 0x1.3539f23a2c569p-9, -0x1.07b3ef1afa318p-9,
     0x1.260f71c68532p-9, 0x1.00204a6cbac8dp-9, -0x1.b504e80cd2b76p-9,
     -0x1.222006f265d4ep-7, -0x1.5d76d06268e12p-7, -0x1.51bc85b38f402p-7,
     -0x1.5f0bcf19bf63p-7, 0x1.6155ea081c30cp-7, 0x1.59442ed6aed13p-7,
     0x1.5a69823207b44p-7, -0x1.4b4e408cd3642p-7, 0x1.4db2338c36ddep-7,
     -0x1.4a6afbd8b4a08p-7, -0x1.54bcf4f5697dp-7, -0x1.4632f63497cf8p-7,
     -0x1.484cc71f88a2dp-7, 0x1.43fa997320fe7p-7, -0x1.2c2dbbf0b01b8p-52,
     0x1p-53, -0x1.1ee3f14beb2ap-53, 0x1p-53},
{
     -0x1.766cbc32ea8d8p-7, -0x1.6fad484c8cc38p-7, -0x1.7d5e2051d413p-7,
     -0x1.6ff4b22141967p-7, -0x1.719d6e64b5e43p-7, 0x1.691d2b9656567p-7,
     0x1.6b3bcd64310e2p-7, 0x1.623c978f74c42p-7, 0x1.75c91919a663dp-7,
     0x1.6b256ff5d5b6p-7, 0x1.6c06e7dbd2957p-7, -0x1.61398efca0d31p-7,
     -0x1.648a276d925e7p-7, 0x1.589765e15df64p-7, 0x1.8aad0eaf5a157p-8,
     -0x1.24916785393c6p-9, 0x1.45132a53850a3p-10, 0x1.da6dee055fe89p-10,
     0x1.99b0e15050a4cp-10, 0x1.8385aaae1d9a2p-10, -0x1.5f221fa3616f8p-10,
     0x1.05e2a0bc13fc6p-10, 0x1.2d04385c3d7bep-10, -0x1.1be97ea87e3f1p-10,
     -0x1.d0991390c98f9p-11, -0x1.bee9f4109a02dp-11, 0x1.abb56e9859135p-12,
     0x1.168ed3de32eb7p-11, 0x1.44d1b79a848b1p-9, 0x1.e8a2291e5cca2p-53,
     -0x1.290cf4b03ee2p-53, 0x1.0f5f09d1a6bc8p-53}};
// clang-format on

/// The entry (i, j) of that bidiagonal, counted from 0; the complex matrix is it times the
/// imaginary unit, which keeps every modulus exact, so that the complex reduction hands the same
/// real bidiagonal to the divide and conquer.
template <Scalar T>
T tiny_values(Int i, Int j) {
  const double x = i == j ? kTinyValues.d[i] : j == i + 1 ? kTinyValues.e[i] : 0.0;
  if constexpr (is_complex<T>) {
    return {0.0, x};
  } else {
    return x;
  }
}

test::LDense tiny_values_matrix() {
  const Int n = static_cast<Int>(kTinyValues.d.size());
  return test::bidiagonal(n, kTinyValues.d.data(), kTinyValues.e.data());
}

TEST(TinyValuesBesideAZero, DgesddAndZgesddEveryJob) {
  const Int n = static_cast<Int>(kTinyValues.d.size());
  const std::vector<long double> want = test::jacobi_values(n, n, tiny_values_matrix());
  for (const char jobz : {'S', 'A', 'O'}) {
    SCOPED_TRACE(jobz);
    gesdd<double>(n, tiny_values<double>, jobz, want);
    gesdd<zcomplex>(n, tiny_values<zcomplex>, jobz, want);
  }
}

/// With rcond 1e-8 the rank is the number of values above 1e-8*s1 (28: the next value lies a
/// hundred times below the threshold), and x the minimum-norm
/// solution V_r*S_r^-1*U_r^T*b, both from the Jacobi SVD in long double; the bound is the
/// first-order one of the rank-r problem, 10 n eps (kappa + kappa^2 ||r|| / (s1 ||x||)).
TEST(TinyValuesBesideAZero, DgelsdRankAndMinimumNormSolution) {
  const Int n = static_cast<Int>(kTinyValues.d.size()), nrhs = 2;
  test::LDense w = tiny_values_matrix(), v(n * n, 0.0L);
  for (Int i = 0; i < n; ++i) v[i + i * n] = 1.0L;
  test::jacobi_rotate(n, n, w, &v);  // w = U*S, B = w*V^T
  const std::vector<long double> sv = test::column_norms(n, n, w);
  const long double s1 = *std::max_element(sv.begin(), sv.end());
  Int want_rank = 0;
  long double smin = s1;
  for (const long double x : sv)
    if (x > 1e-8L * s1) {
      ++want_rank;
      smin = std::min(smin, x);
    }
  std::vector<double> a(n * n), b(n * nrhs), s(n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) a[i + j * n] = tiny_values<double>(i, j);
  for (Int i = 0; i < n * nrhs; ++i) b[i] = std::cos(0.3 * static_cast<double>(i));
  const std::vector<double> a0 = a, b0 = b;
  std::vector<Int> iwork(qel_lapack_dgelsd_liwork(n, n));
  Int rank = -1, info = -99;
  double query = 0;
  qel_lapack_dgelsd(n, n, nrhs, a.data(), n, b.data(), n, s.data(), 1e-8, rank, &query, -1, iwork.data(),
                    info);
  std::vector<double> work(static_cast<std::size_t>(query));
  qel_lapack_dgelsd(n, n, nrhs, a.data(), n, b.data(), n, s.data(), 1e-8, rank, work.data(),
                    static_cast<Int>(work.size()), iwork.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(rank, want_rank);
  const long double kappa = s1 / smin;
  for (Int k = 0; k < nrhs; ++k) {
    test::LDense x(n, 0.0L);
    for (Int j = 0; j < n; ++j) {
      if (!(sv[j] > 1e-8L * s1)) continue;
      long double c = 0;  // u_j^T b / s_j
      for (Int i = 0; i < n; ++i) c += w[i + j * n] * b0[i + k * n];
      c /= sv[j] * sv[j];
      for (Int i = 0; i < n; ++i) x[i] += v[i + j * n] * c;
    }
    long double err = 0, nx = 0, r = 0;
    for (Int i = 0; i < n; ++i) {
      err += (b[i + k * n] - x[i]) * (b[i + k * n] - x[i]);
      nx += x[i] * x[i];
      long double t = b0[i + k * n];
      for (Int j = 0; j < n; ++j) t -= static_cast<long double>(a0[i + j * n]) * x[j];
      r += t * t;
    }
    const long double bound =
        10 * n * test::eps * (kappa + kappa * kappa * std::sqrt(r) / (s1 * std::sqrt(nx)));
    EXPECT_LT(static_cast<double>(std::sqrt(err / nx) / bound), 1.0) << k;
  }
}

/// The 354 x 355 matrix U*diag(s)*V^T of tests/data/dgesdd_354x355.bin: random orthogonal U
/// (354 x 354) and V (355 x 354), s(i) = 1/i for i = 1 to 118 and 0 for the rest, rounded to
/// double after the product; column-major little-endian doubles.
std::vector<double> third_zero_matrix() {
  std::vector<double> a(354 * 355);
  if (std::FILE* f = std::fopen(QEL_TEST_DATA_DIR "/dgesdd_354x355.bin", "rb")) {
    if (std::fread(a.data(), sizeof(double), a.size(), f) != a.size()) a.clear();
    std::fclose(f);
  } else {
    a.clear();
  }
  return a;
}

TEST(ThirdOfTheValuesZero, DgesddEveryJobOnOneThreadAndSixteenByteBoundaries) {
  const Int m = 354, n = 355;
  const std::vector<double> a0 = third_zero_matrix();
  ASSERT_EQ(a0.size(), static_cast<std::size_t>(m * n)) << "cannot read " << QEL_TEST_DATA_DIR;
  long double anorm = 0;
  for (const double x : a0) anorm += static_cast<long double>(x) * x;
  anorm = std::sqrt(anorm);
  qel_serv_set_num_threads(1);
  for (const char jobz : {'S', 'A', 'O'}) {
    SCOPED_TRACE(jobz);
    // "O" on a wide matrix: U to u and the first m rows of V^T over a.
    const Int vrows = jobz == 'A' ? n : m;
    const Int lwork = qel_lapack_dgesdd_sizes(jobz, m, n).maxwrk;
    test::GuardedMatrix<double> a(m, n, m, 0), s(m, 1, m, 0), u(m, m, m, 0), vt(vrows, n, vrows, 0),
        work(lwork, 1, lwork, 0);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) a(i, j) = a0[i + j * m];
    std::vector<Int> iwork(8 * m);
    Int info = -99;
    qel_lapack_dgesdd(jobz, m, n, a.data(), m, s.data(), u.data(), m, vt.data(), vrows, work.data(), lwork,
                      iwork.data(), info);
    EXPECT_EQ(info, 0);
    if (info != 0) continue;
    for (Int i = 0; i < m; ++i) {
      const double want = i < 118 ? 1.0 / static_cast<double>(i + 1) : 0.0;
      EXPECT_NEAR(s(i, 0), want, 10 * n * test::eps) << i;
    }
    const double* vf = jobz == 'O' ? a.data() : vt.data();
    const Int ldv = jobz == 'O' ? m : vrows;
    // A*V - U*S over the m columns of U, A from the file.
    long double err = 0;
    for (Int k = 0; k < m; ++k)
      for (Int i = 0; i < m; ++i) {
        long double x = -static_cast<long double>(u(i, k)) * s(k, 0);
        for (Int j = 0; j < n; ++j) x += static_cast<long double>(a0[i + j * m]) * vf[k + j * ldv];
        err += x * x;
      }
    EXPECT_LT(static_cast<double>(std::sqrt(err) / anorm) / (n * test::eps), 30.0);
    EXPECT_LT(orthogonality(m, m, u.data(), m, false), 30.0);
    EXPECT_LT(orthogonality(vrows, n, vf, ldv, true), 30.0);
  }
  qel_serv_set_num_threads(0);
}

}  // namespace
}  // namespace qel
