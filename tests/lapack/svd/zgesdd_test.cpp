// The complex SVD driver over every path: ||A - U*S*V^H|| and the orthogonality of U and V^H in
// long double, the values against Jacobi on the real embedding, at the minimum and the queried
// workspace with a guard page behind WORK and behind RWORK (whose size is the documented one);
// repeated values, a zero matrix, entries near 1e+-290, the data and argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack/svd/gesdd.h"
#include "support/guarded.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::lcomplex;

enum class Fill { random, repeated, zero };

std::vector<zcomplex> make(Int m, Int n, Int ld, Fill fill, double scale, unsigned seed) {
  std::vector<zcomplex> a(ld * n);
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      zcomplex v{};
      if (fill == Fill::random) v = {u(gen), u(gen)};
      // Equal values: a scattered identity with unit phases.
      if (fill == Fill::repeated && (i % n == j || j % m == i)) v = {0.6, (i + j) % 2 ? 0.8 : -0.8};
      a[i + j * ld] = v * scale;
    }
  return a;
}

/// Singular values of the complex m x n matrix a (leading dimension ld, divided by scale) from
/// the real 2m x 2n embedding [Re -Im; Im Re], whose values are those of a, each twice.
std::vector<long double> values(Int m, Int n, const std::vector<zcomplex>& a, Int ld, double scale) {
  const Int r = 2 * std::max(m, n), c = 2 * std::min(m, n);
  test::LDense e(r * c);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const long double re = a[i + j * ld].re / scale, im = a[i + j * ld].im / scale;
      // Transposed for a wide matrix, so that Jacobi works on the longer side.
      const Int p = m >= n ? i : j, q = m >= n ? j : i, rr = r / 2, cc = c / 2;
      const long double sgn = m >= n ? 1.0L : -1.0L;
      e[p + q * r] = re;
      e[p + rr + (q + cc) * r] = re;
      e[p + rr + q * r] = sgn * im;
      e[p + (q + cc) * r] = -sgn * im;
    }
  const std::vector<long double> both = test::jacobi_values(r, c, e);
  std::vector<long double> v;
  for (std::size_t k = 0; k < both.size(); k += 2) v.push_back(both[k]);
  return v;
}

lcomplex conjugate(lcomplex z) { return {z.re, -z.im}; }

/// One run: checks the factorization and its workspace use.
void run(char jobz, Int m, Int n, Int lwork, Fill fill, double scale) {
  SCOPED_TRACE(testing::Message() << jobz << " " << m << "x" << n << " lwork " << lwork << " scale "
                                  << scale);
  const Int k = std::min(m, n), lda = m + 1;
  const bool o_tall = jobz == 'O' && m >= n, o_wide = jobz == 'O' && m < n;
  const Int ucols = jobz == 'A' || o_wide ? m : k, vrows = jobz == 'A' ? n : k;
  const Int ldu = m + 2, ldvt = vrows + 1;
  const std::vector<zcomplex> a0 = make(m, n, lda, fill, scale, static_cast<unsigned>(m * 31 + n));
  const zcomplex nan{std::nan(""), std::nan("")};
  std::vector<zcomplex> a = a0, u(ldu * std::max<Int>(1, ucols), nan), vt(ldvt * n, nan);
  std::vector<double> s(k);
  test::GuardedVector<zcomplex> work(lwork, 1);
  const Int lrwork = jobz == 'N' ? 5 * k : 5 * k * k + 5 * k;
  test::GuardedVector<double> rwork(lrwork, 1);
  std::vector<Int> iwork(8 * k);
  Int info = -99;
  qel_lapack_zgesdd(jobz, m, n, a.data(), lda, s.data(), u.data(), ldu, vt.data(), ldvt, work.data(), lwork,
                    rwork.data(), iwork.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(work[0].re, static_cast<double>(qel_lapack_zgesdd_sizes(jobz, m, n).maxwrk));
  const std::vector<long double> want = values(m, n, a0, lda, scale);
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
  const auto uel = [&](Int i, Int j) { return test::widen(o_tall ? a[i + j * lda] : u[i + j * ldu]); };
  const auto vel = [&](Int i, Int j) { return test::widen(o_wide ? a[i + j * lda] : vt[i + j * ldvt]); };
  long double err = 0, nrm = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      lcomplex x{};
      for (Int p = 0; p < k; ++p) x = x + uel(i, p) * lcomplex{s[p] / scale, 0} * vel(p, j);
      const lcomplex w = test::widen(a0[i + j * lda]);
      const long double dr = x.re - w.re / scale, di = x.im - w.im / scale;
      err += dr * dr + di * di;
      nrm += (w.re * w.re + w.im * w.im) / (static_cast<long double>(scale) * scale);
    }
  if (nrm > 0) {
    EXPECT_LT(static_cast<double>(std::sqrt(err / nrm)) / (std::max(m, n) * test::eps), 30.0);
  }
  const Int uc = o_tall ? n : ucols, vr = o_wide ? m : vrows;
  long double ou = 0, ov = 0;
  for (Int p = 0; p < uc; ++p)
    for (Int q = 0; q < uc; ++q) {
      lcomplex x{p == q ? -1.0L : 0.0L, 0};
      for (Int i = 0; i < m; ++i) x = x + conjugate(uel(i, p)) * uel(i, q);
      ou += x.re * x.re + x.im * x.im;
    }
  for (Int p = 0; p < vr; ++p)
    for (Int q = 0; q < vr; ++q) {
      lcomplex x{p == q ? -1.0L : 0.0L, 0};
      for (Int j = 0; j < n; ++j) x = x + vel(p, j) * conjugate(vel(q, j));
      ov += x.re * x.re + x.im * x.im;
    }
  EXPECT_LT(static_cast<double>(std::sqrt(ou)) / (std::max(m, n) * test::eps), 30.0);
  EXPECT_LT(static_cast<double>(std::sqrt(ov)) / (std::max(m, n) * test::eps), 30.0);
}

Int queried(char jobz, Int m, Int n) {
  zcomplex w{};
  Int info = -99, iw = 0;
  zcomplex a{}, u{}, vt{};
  double s = 0, rw = 0;
  qel_lapack_zgesdd(jobz, m, n, &a, std::max<Int>(1, m), &s, &u, std::max<Int>(1, m), &vt,
                    std::max<Int>(1, n), &w, -1, &rw, &iw, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w.im, 0.0);
  return static_cast<Int>(w.re);
}

struct Shape {
  Int m, n;
};

TEST(Zgesdd, EveryPathAndJobAtTheMinimumAndTheQueriedWorkspace) {
  // For min(m, n) = 10 the crossovers are 18 (QR or LQ first) and 16 (factors formed); below 16
  // the reflectors are applied to the copied vectors. The last six sizes take the divide and
  // conquer above 25 rows (crossovers 56 and 50), and 1 x 7, 7 x 1 the first regime.
  const std::vector<Shape> shapes = {{40, 10}, {17, 10}, {12, 10}, {10, 10}, {10, 12}, {10, 17},
                                     {10, 40}, {1, 7},   {7, 1},   {1, 1},   {2, 2},   {60, 30},
                                     {30, 60}, {52, 30}, {30, 52}, {45, 40}, {40, 45}};
  for (const Shape& sh : shapes)
    for (const char jobz : {'N', 'O', 'S', 'A'}) {
      const SvdWork w = qel_lapack_zgesdd_sizes(jobz, sh.m, sh.n);
      EXPECT_EQ(queried(jobz, sh.m, sh.n), w.maxwrk);
      EXPECT_LE(w.minwrk, w.maxwrk);
      run(jobz, sh.m, sh.n, w.minwrk, Fill::random, 1.0);
      run(jobz, sh.m, sh.n, w.maxwrk, Fill::random, 1.0);
    }
}

TEST(Zgesdd, MinimumWorkspacesOfTheTables) {
  // m x n, job: the minimum lwork of the table (complex elements).
  struct Case {
    Int m, n;
    char job;
    Int minwrk;
  };
  const Case cases[] = {{40, 10, 'N', 30},  {40, 10, 'O', 230}, {40, 10, 'S', 130}, {40, 10, 'A', 160},
                        {17, 10, 'O', 137}, {17, 10, 'S', 37},  {12, 10, 'A', 32},  {10, 40, 'A', 160},
                        {10, 17, 'O', 137}, {10, 12, 'N', 32},  {0, 5, 'A', 1}};
  for (const Case& c : cases)
    EXPECT_EQ(qel_lapack_zgesdd_sizes(c.job, c.m, c.n).minwrk, c.minwrk) << c.m << "x" << c.n << c.job;
}

TEST(Zgesdd, RepeatedZeroAndExtremeMatrices) {
  for (const char jobz : {'S', 'A', 'O', 'N'}) {
    run(jobz, 60, 30, qel_lapack_zgesdd_sizes(jobz, 60, 30).maxwrk, Fill::repeated, 1.0);
    run(jobz, 30, 40, qel_lapack_zgesdd_sizes(jobz, 30, 40).maxwrk, Fill::repeated, 1.0);
    run(jobz, 40, 30, qel_lapack_zgesdd_sizes(jobz, 40, 30).maxwrk, Fill::zero, 1.0);
    for (const double scale : {1e290, 1e-290}) {
      run(jobz, 35, 30, qel_lapack_zgesdd_sizes(jobz, 35, 30).maxwrk, Fill::random, scale);
      run(jobz, 28, 30, qel_lapack_zgesdd_sizes(jobz, 28, 30).minwrk, Fill::random, scale);
    }
  }
}

TEST(Zgesdd, ChecksArgumentsDataAndEmptyShapes) {
  zcomplex a[16] = {{1, 1}, {2, 0}, {3, -1}, {4, 0}}, u[16], vt[16], w[64];
  double s[4], rw[64];
  Int iw[32], info = 0;
  // A small workspace outranks an earlier argument error when lwork < 1.
  qel_lapack_zgesdd('X', 2, 2, a, 2, s, u, 2, vt, 2, w, 0, rw, iw, info);
  EXPECT_EQ(info, -12);
  qel_lapack_zgesdd('X', 2, 2, a, 2, s, u, 2, vt, 2, w, 1, rw, iw, info);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(w[0].re, 1.0);
  EXPECT_EQ(w[0].im, 0.0);
  qel_lapack_zgesdd('S', -1, 2, a, 2, s, u, 2, vt, 2, w, 64, rw, iw, info);
  EXPECT_EQ(info, -2);
  qel_lapack_zgesdd('S', 2, -1, a, 2, s, u, 2, vt, 2, w, 64, rw, iw, info);
  EXPECT_EQ(info, -3);
  qel_lapack_zgesdd('S', 2, 2, a, 1, s, u, 2, vt, 2, w, 64, rw, iw, info);
  EXPECT_EQ(info, -5);
  qel_lapack_zgesdd('A', 3, 2, a, 3, s, u, 2, vt, 2, w, 64, rw, iw, info);
  EXPECT_EQ(info, -8);
  qel_lapack_zgesdd('O', 3, 2, a, 3, s, u, 1, vt, 1, w, 64, rw, iw, info);
  EXPECT_EQ(info, -10);
  qel_lapack_zgesdd('S', 2, 2, a, 2, s, u, 2, vt, 2, w, 3, rw, iw, info);
  EXPECT_EQ(info, -12);
  EXPECT_EQ(w[0].re, static_cast<double>(qel_lapack_zgesdd_sizes('S', 2, 2).maxwrk));
  qel_lapack_zgesdd('S', 0, 3, a, 1, s, u, 1, vt, 1, w, 1, rw, iw, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0].re, 1.0);
  qel_lapack_zgesdd('N', 3, 0, a, 3, s, u, 1, vt, 1, w, -1, rw, iw, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0].re, 1.0);
  // A NaN or an infinity in either part of an entry is reported, not iterated on.
  for (const zcomplex bad : {zcomplex{std::nan(""), 0}, zcomplex{0, HUGE_VAL}}) {
    zcomplex b[4] = {{1, 0}, bad, {3, 0}, {4, 0}};
    qel_lapack_zgesdd('N', 2, 2, b, 2, s, u, 2, vt, 2, w, 64, rw, iw, info);
    EXPECT_EQ(info, -4);
  }
}

}  // namespace
}  // namespace qel
