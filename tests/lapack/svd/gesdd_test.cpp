// The real SVD driver over every path: ||A - U*S*VT|| and the orthogonality of U and VT in long
// double, values against Jacobi, at the minimum and the queried workspace with a guard page
// behind WORK; repeated values, a zero matrix, entries near 1e+-290, the data and argument
// checks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack/svd/gesdd.h"
#include "support/guarded.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::LDense;

enum class Fill { random, repeated, zero };

std::vector<double> make(Int m, Int n, Int ld, Fill fill, double scale, unsigned seed) {
  std::vector<double> a(ld * n, 0.0);
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      double v = 0.0;
      if (fill == Fill::random) v = u(gen);
      if (fill == Fill::repeated) v = (i % n == j || j % m == i) ? 1.0 : 0.0;  // equal values
      a[i + j * ld] = v * scale;
    }
  return a;
}

struct Shape {
  Int m, n;
};

/// One run: checks the factorization and its workspace use.
void run(char jobz, Int m, Int n, Int lwork, Fill fill, double scale) {
  SCOPED_TRACE(testing::Message() << jobz << " " << m << "x" << n << " lwork " << lwork << " scale "
                                  << scale);
  const Int k = std::min(m, n), lda = m + 1;
  const bool o_tall = jobz == 'O' && m >= n, o_wide = jobz == 'O' && m < n;
  const Int ucols = jobz == 'A' || o_wide ? m : k, vrows = jobz == 'A' ? n : k;
  const Int ldu = m + 2, ldvt = vrows + 1;
  const std::vector<double> a0 = make(m, n, lda, fill, scale, static_cast<unsigned>(m * 31 + n));
  std::vector<double> a = a0, s(k), u(ldu * std::max<Int>(1, ucols), std::nan("")),
                      vt(ldvt * n, std::nan(""));
  test::GuardedVector<double> work(lwork, 1);
  std::vector<Int> iwork(8 * k);
  Int info = -99;
  qel_lapack_dgesdd(jobz, m, n, a.data(), lda, s.data(), u.data(), ldu, vt.data(), ldvt, work.data(), lwork,
                    iwork.data(), info);
  ASSERT_EQ(info, 0);
  // Values against Jacobi (on the unscaled matrix).
  LDense al(m * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) al[i + j * m] = a0[i + j * lda] / scale;
  const auto want = m >= n ? test::jacobi_values(m, n, al) : [&] {
    LDense t(n * m);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) t[j + i * n] = al[i + j * m];
    return test::jacobi_values(n, m, t);
  }();
  const double smax = static_cast<double>(want[0]);
  for (Int i = 0; i < k; ++i) {
    EXPECT_NEAR(s[i] / scale, static_cast<double>(want[i]),
                50 * std::max(m, n) * test::eps * std::max(smax, 1e-300))
        << i;
    if (i > 0) {
      EXPECT_GE(s[i - 1], s[i]);
    }
  }
  if (jobz == 'N') return;
  // The factors: U (m x ucols) and VT (vrows x n), from their arrays or from A.
  const auto uel = [&](Int i, Int j) -> long double { return o_tall ? a[i + j * lda] : u[i + j * ldu]; };
  const auto vel = [&](Int i, Int j) -> long double { return o_wide ? a[i + j * lda] : vt[i + j * ldvt]; };
  long double err = 0, nrm = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double x = 0;
      for (Int p = 0; p < k; ++p) x += uel(i, p) * (s[p] / scale) * vel(p, j);
      const long double want_ij = a0[i + j * lda] / scale;
      err += (x - want_ij) * (x - want_ij);
      nrm += want_ij * want_ij;
    }
  if (nrm > 0) {
    EXPECT_LT(static_cast<double>(std::sqrt(err / nrm)) / (std::max(m, n) * test::eps), 30.0);
  }
  const Int uc = o_tall ? n : ucols, vr = o_wide ? m : vrows;
  long double ou = 0, ov = 0;
  for (Int p = 0; p < uc; ++p)
    for (Int q = 0; q < uc; ++q) {
      long double x = p == q ? -1.0L : 0.0L;
      for (Int i = 0; i < m; ++i) x += uel(i, p) * uel(i, q);
      ou += x * x;
    }
  for (Int p = 0; p < vr; ++p)
    for (Int q = 0; q < vr; ++q) {
      long double x = p == q ? -1.0L : 0.0L;
      for (Int j = 0; j < n; ++j) x += vel(p, j) * vel(q, j);
      ov += x * x;
    }
  EXPECT_LT(static_cast<double>(std::sqrt(ou)) / (std::max(m, n) * test::eps), 30.0);
  EXPECT_LT(static_cast<double>(std::sqrt(ov)) / (std::max(m, n) * test::eps), 30.0);
}

Int queried(char jobz, Int m, Int n) {
  double w = 0;
  Int info = -99, iw = 0;
  double a = 0, s = 0, u = 0, vt = 0;
  qel_lapack_dgesdd(jobz, m, n, &a, std::max<Int>(1, m), &s, &u, std::max<Int>(1, m), &vt,
                    std::max<Int>(1, n), &w, -1, &iw, info);
  EXPECT_EQ(info, 0);
  return static_cast<Int>(w);
}

TEST(Gesdd, EveryPathAndJobAtTheMinimumAndTheQueriedWorkspace) {
  // QR first (m >= 11n/6), direct, square, direct wide, LQ first, vectors and rows, and two
  // sizes above the leaf size of the divide and conquer.
  const std::vector<Shape> shapes = {{40, 10}, {12, 10}, {10, 10}, {10, 12}, {10, 40}, {1, 7},
                                     {7, 1},   {1, 1},   {60, 30}, {30, 60}, {45, 40}, {2, 2}};
  for (const Shape& sh : shapes)
    for (const char jobz : {'N', 'O', 'S', 'A'}) {
      const SvdWork w = qel_lapack_dgesdd_sizes(jobz, sh.m, sh.n);
      EXPECT_EQ(queried(jobz, sh.m, sh.n), w.maxwrk);
      run(jobz, sh.m, sh.n, w.minwrk, Fill::random, 1.0);
      run(jobz, sh.m, sh.n, w.maxwrk, Fill::random, 1.0);
    }
}

TEST(Gesdd, RepeatedZeroAndExtremeMatrices) {
  for (const char jobz : {'S', 'A', 'O'}) {
    run(jobz, 60, 30, qel_lapack_dgesdd_sizes(jobz, 60, 30).maxwrk, Fill::repeated, 1.0);
    run(jobz, 30, 40, qel_lapack_dgesdd_sizes(jobz, 30, 40).maxwrk, Fill::repeated, 1.0);
    run(jobz, 40, 30, qel_lapack_dgesdd_sizes(jobz, 40, 30).maxwrk, Fill::zero, 1.0);
    for (const double scale : {1e290, 1e-290})
      run(jobz, 35, 30, qel_lapack_dgesdd_sizes(jobz, 35, 30).maxwrk, Fill::random, scale);
  }
}

TEST(Gesdd, ChecksArgumentsDataAndEmptyShapes) {
  double a[16] = {1, 2, 3, 4}, s[4], u[16], vt[16], w[64];
  Int iw[32], info = 0;
  // A small workspace outranks an earlier argument error when lwork < 1.
  qel_lapack_dgesdd('X', 2, 2, a, 2, s, u, 2, vt, 2, w, 0, iw, info);
  EXPECT_EQ(info, -12);
  qel_lapack_dgesdd('X', 2, 2, a, 2, s, u, 2, vt, 2, w, 1, iw, info);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(w[0], 1.0);
  qel_lapack_dgesdd('S', 2, 2, a, 1, s, u, 2, vt, 2, w, 64, iw, info);
  EXPECT_EQ(info, -5);
  qel_lapack_dgesdd('A', 3, 2, a, 3, s, u, 2, vt, 2, w, 64, iw, info);
  EXPECT_EQ(info, -8);
  qel_lapack_dgesdd('S', 2, 3, a, 2, s, u, 2, vt, 1, w, 64, iw, info);
  EXPECT_EQ(info, -10);
  qel_lapack_dgesdd('S', 2, 2, a, 2, s, u, 2, vt, 2, w, 3, iw, info);
  EXPECT_EQ(info, -12);
  EXPECT_EQ(w[0], static_cast<double>(qel_lapack_dgesdd_sizes('S', 2, 2).maxwrk));
  qel_lapack_dgesdd('S', 0, 3, a, 1, s, u, 1, vt, 1, w, 1, iw, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0], 1.0);
  qel_lapack_dgesdd('N', 3, 0, a, 3, s, u, 1, vt, 1, w, -1, iw, info);
  EXPECT_EQ(w[0], 1.0);
  // A NaN or an infinity in A is reported, not iterated on.
  for (const double bad : {std::nan(""), HUGE_VAL}) {
    double b[4] = {1, bad, 3, 4};
    qel_lapack_dgesdd('N', 2, 2, b, 2, s, u, 2, vt, 2, w, 64, iw, info);
    EXPECT_EQ(info, -4);
  }
}

}  // namespace
}  // namespace qel
