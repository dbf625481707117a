// The SVD drivers, real and complex, over every path: ||A - U*S*V^H|| and the orthogonality of U
// and V^H in long double, the values against Jacobi (a complex matrix through its real
// embedding), at the minimum and the queried workspace with a guard page behind WORK and, for
// the complex driver, behind an RWORK of the documented size; repeated values, a zero matrix,
// entries near 1e+-290, the data and argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "lapack/svd/gesdd.h"
#include "support/guarded.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::lcomplex;
using test::LDense;

/// The driver of each element type; the complex one gets an rwork of the documented size, 5k
/// for jobz "N" and 5k^2 + 5k otherwise, with a guard page behind it.
template <Scalar T>
void gesdd(char jobz, Int m, Int n, T* a, Int lda, double* s, T* u, Int ldu, T* vt, Int ldvt, T* work,
           Int lwork, Int& info) {
  const Int k = std::min(m, n);
  std::vector<Int> iwork(std::max<Int>(1, 8 * k));
  if constexpr (is_complex<T>) {
    test::GuardedVector<double> rwork(std::max<Int>(1, jobz == 'N' ? 5 * k : 5 * k * k + 5 * k), 1);
    qel_lapack_zgesdd(jobz, m, n, a, lda, s, u, ldu, vt, ldvt, work, lwork, rwork.data(), iwork.data(), info);
  } else {
    qel_lapack_dgesdd(jobz, m, n, a, lda, s, u, ldu, vt, ldvt, work, lwork, iwork.data(), info);
  }
}

template <Scalar T>
SvdWork sizes(char jobz, Int m, Int n) {
  return is_complex<T> ? qel_lapack_zgesdd_sizes(jobz, m, n) : qel_lapack_dgesdd_sizes(jobz, m, n);
}

double re(double x) { return x; }
double re(zcomplex x) { return x.re; }

enum class Fill { random, repeated, zero };

template <Scalar T>
std::vector<T> make(Int m, Int n, Int ld, Fill fill, double scale, unsigned seed) {
  std::vector<T> a(ld * n);
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      T v{};
      const bool hit = i % n == j || j % m == i;  // a scattered identity: equal values
      if constexpr (is_complex<T>) {
        if (fill == Fill::random) v = {u(gen), u(gen)};
        if (fill == Fill::repeated && hit) v = {0.6, (i + j) % 2 ? 0.8 : -0.8};
      } else {
        if (fill == Fill::random) v = u(gen);
        if (fill == Fill::repeated && hit) v = 1.0;
      }
      a[i + j * ld] = v * scale;
    }
  return a;
}

/// Singular values of the m x n matrix a (divided by scale) by Jacobi on its longer side; a
/// complex matrix through the real embedding [Re -Im; Im Re], whose values are its own, twice.
template <Scalar T>
std::vector<long double> values(Int m, Int n, const std::vector<T>& a, Int ld, double scale) {
  const bool tall = m >= n;
  const Int r = std::max(m, n), c = std::min(m, n), w = is_complex<T> ? 2 : 1;
  LDense e(w * r * w * c);
  const Int ldE = w * r;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const Int p = tall ? i : j, q = tall ? j : i;
      if constexpr (is_complex<T>) {
        // Transposing a wide matrix conjugates nothing that the values see.
        const long double x = a[i + j * ld].re / scale, y = (tall ? 1.0L : -1.0L) * a[i + j * ld].im / scale;
        e[p + q * ldE] = x;
        e[p + r + (q + c) * ldE] = x;
        e[p + r + q * ldE] = y;
        e[p + (q + c) * ldE] = -y;
      } else {
        e[p + q * ldE] = a[i + j * ld] / scale;
      }
    }
  const std::vector<long double> all = test::jacobi_values(w * r, w * c, e);
  std::vector<long double> v;
  for (std::size_t k = 0; k < all.size(); k += w) v.push_back(all[k]);
  return v;
}

lcomplex wide(zcomplex z) { return test::widen(z); }
lcomplex wide(double x) { return {x, 0}; }
lcomplex conjugate(lcomplex z) { return {z.re, -z.im}; }

/// One run: checks the factorization and its workspace use.
template <Scalar T>
void run(char jobz, Int m, Int n, Int lwork, Fill fill, double scale) {
  SCOPED_TRACE(testing::Message() << jobz << " " << m << "x" << n << " lwork " << lwork << " scale "
                                  << scale);
  const Int k = std::min(m, n), lda = m + 1;
  const bool o_tall = jobz == 'O' && m >= n, o_wide = jobz == 'O' && m < n;
  const Int ucols = jobz == 'A' || o_wide ? m : k, vrows = jobz == 'A' ? n : k;
  const Int ldu = m + 2, ldvt = vrows + 1;
  const std::vector<T> a0 = make<T>(m, n, lda, fill, scale, static_cast<unsigned>(m * 31 + n));
  T nan{};
  if constexpr (is_complex<T>) {
    nan = {std::nan(""), std::nan("")};
  } else {
    nan = std::nan("");
  }
  std::vector<T> a = a0, u(ldu * std::max<Int>(1, ucols), nan), vt(ldvt * n, nan);
  std::vector<double> s(k);
  test::GuardedVector<T> work(lwork, 1);
  Int info = -99;
  gesdd<T>(jobz, m, n, a.data(), lda, s.data(), u.data(), ldu, vt.data(), ldvt, work.data(), lwork, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(re(work[0]), static_cast<double>(sizes<T>(jobz, m, n).maxwrk));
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
  const auto uel = [&](Int i, Int j) { return wide(o_tall ? a[i + j * lda] : u[i + j * ldu]); };
  const auto vel = [&](Int i, Int j) { return wide(o_wide ? a[i + j * lda] : vt[i + j * ldvt]); };
  long double err = 0, nrm = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      lcomplex x{};
      for (Int p = 0; p < k; ++p) x = x + uel(i, p) * lcomplex{s[p] / scale, 0} * vel(p, j);
      const lcomplex w = wide(a0[i + j * lda]);
      const long double wr = w.re / scale, wi = w.im / scale;
      err += (x.re - wr) * (x.re - wr) + (x.im - wi) * (x.im - wi);
      nrm += wr * wr + wi * wi;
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

template <Scalar T>
Int queried(char jobz, Int m, Int n) {
  T w{}, a{}, u{}, vt{};
  double s = 0;
  Int info = -99;
  gesdd<T>(jobz, m, n, &a, std::max<Int>(1, m), &s, &u, std::max<Int>(1, m), &vt, std::max<Int>(1, n), &w, -1,
           info);
  EXPECT_EQ(info, 0);
  if constexpr (is_complex<T>) {
    EXPECT_EQ(w.im, 0.0);
  }
  return static_cast<Int>(re(w));
}

template <class T>
class Gesdd : public testing::Test {};
using Types = testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Gesdd, Types);

struct Shape {
  Int m, n;
};

TYPED_TEST(Gesdd, EveryPathAndJobAtTheMinimumAndTheQueriedWorkspace) {
  using T = TypeParam;
  // For min(m, n) = 10 the real crossover is 18 (QR or LQ first), the complex ones 18 and 16
  // (factors formed), below which the complex reflectors are applied to the copied vectors. The
  // last six sizes take the divide and conquer above 25 rows (real crossover 55; complex 56 and
  // 50), and 1 x 7, 7 x 1, 1 x 1 the first regime. At 10 x 1 and 1 x 10 the room for the whole
  // orthogonal factor of "A" is larger than the solver's.
  const std::vector<Shape> shapes = {{40, 10}, {17, 10}, {12, 10}, {10, 10}, {10, 12}, {10, 17}, {10, 40},
                                     {1, 7},   {7, 1},   {1, 1},   {2, 2},   {60, 30}, {30, 60}, {52, 30},
                                     {30, 52}, {45, 40}, {40, 45}, {10, 1},  {1, 10}};
  for (const Shape& sh : shapes)
    for (const char jobz : {'N', 'O', 'S', 'A'}) {
      const SvdWork w = sizes<T>(jobz, sh.m, sh.n);
      EXPECT_EQ(queried<T>(jobz, sh.m, sh.n), w.maxwrk);
      EXPECT_LE(w.minwrk, w.maxwrk);
      run<T>(jobz, sh.m, sh.n, w.minwrk, Fill::random, 1.0);
      run<T>(jobz, sh.m, sh.n, w.maxwrk, Fill::random, 1.0);
    }
}

TYPED_TEST(Gesdd, RepeatedZeroAndExtremeMatrices) {
  using T = TypeParam;
  for (const char jobz : {'S', 'A', 'O', 'N'}) {
    run<T>(jobz, 60, 30, sizes<T>(jobz, 60, 30).maxwrk, Fill::repeated, 1.0);
    run<T>(jobz, 30, 40, sizes<T>(jobz, 30, 40).maxwrk, Fill::repeated, 1.0);
    run<T>(jobz, 40, 30, sizes<T>(jobz, 40, 30).maxwrk, Fill::zero, 1.0);
    for (const double scale : {1e290, 1e-290}) {
      run<T>(jobz, 35, 30, sizes<T>(jobz, 35, 30).maxwrk, Fill::random, scale);
      run<T>(jobz, 28, 30, sizes<T>(jobz, 28, 30).minwrk, Fill::random, scale);
    }
  }
}

TYPED_TEST(Gesdd, ChecksArgumentsDataAndEmptyShapes) {
  using T = TypeParam;
  T a[16] = {T{1.0}, T{2.0}, T{3.0}, T{4.0}}, u[16], vt[16], w[64];
  double s[4];
  Int info = 0;
  // A small workspace outranks an earlier argument error when lwork < 1.
  gesdd<T>('X', 2, 2, a, 2, s, u, 2, vt, 2, w, 0, info);
  EXPECT_EQ(info, -12);
  gesdd<T>('X', 2, 2, a, 2, s, u, 2, vt, 2, w, 1, info);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(re(w[0]), 1.0);
  gesdd<T>('S', -1, 2, a, 2, s, u, 2, vt, 2, w, 64, info);
  EXPECT_EQ(info, -2);
  gesdd<T>('S', 2, -1, a, 2, s, u, 2, vt, 2, w, 64, info);
  EXPECT_EQ(info, -3);
  gesdd<T>('S', 2, 2, a, 1, s, u, 2, vt, 2, w, 64, info);
  EXPECT_EQ(info, -5);
  // Which of U and VT a job writes, and so which leading dimension it checks, turns on m against
  // n: each check on both sides, m = n with those of m > n.
  struct Dims {
    char jobz;
    Int m, n, ldu, ldvt, info;
  };
  for (const Dims d : {Dims{'A', 3, 2, 2, 2, -8}, Dims{'S', 2, 3, 2, 1, -10}, Dims{'S', 2, 3, 2, 2, 0},
                       Dims{'O', 3, 2, 1, 1, -10}, Dims{'O', 3, 3, 1, 1, -10}, Dims{'O', 3, 3, 1, 3, 0},
                       Dims{'O', 2, 3, 1, 1, -8}, Dims{'O', 2, 3, 2, 1, 0}}) {
    gesdd<T>(d.jobz, d.m, d.n, a, d.m, s, u, d.ldu, vt, d.ldvt, w, 64, info);
    EXPECT_EQ(info, d.info) << d.jobz << " " << d.m << " x " << d.n << " ldu " << d.ldu << " ldvt " << d.ldvt;
  }
  gesdd<T>('S', 2, 2, a, 2, s, u, 2, vt, 2, w, 3, info);
  EXPECT_EQ(info, -12);
  EXPECT_EQ(re(w[0]), static_cast<double>(sizes<T>('S', 2, 2).maxwrk));
  gesdd<T>('S', 0, 3, a, 1, s, u, 1, vt, 1, w, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(re(w[0]), 1.0);
  gesdd<T>('N', 3, 0, a, 3, s, u, 1, vt, 1, w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(re(w[0]), 1.0);
  // A NaN or an infinity (in either part of a complex entry) is reported, not iterated on.
  std::vector<T> bad = {T{std::nan("")}, T{HUGE_VAL}};
  if constexpr (is_complex<T>) bad.push_back(T{0.0, -HUGE_VAL});
  for (const T x : bad) {
    T b[4] = {T{1.0}, x, T{3.0}, T{4.0}};
    gesdd<T>('N', 2, 2, b, 2, s, u, 2, vt, 2, w, 64, info);
    EXPECT_EQ(info, -4);
  }
}

TYPED_TEST(Gesdd, ValuesOnlyWhenHalfTheSpectrumClusters) {
  using T = TypeParam;
  // A = H*diag(s)*P, H = I - 2uu^T/u^Tu with u(i) = 1 + (i mod 7), P a diagonal of unit phases
  // (complex only): half of s in a cluster of width w at 1, the rest spread over (0, 1), which
  // takes the values-only solver 30 to 45 steps a row.
  struct Case {
    Int n;
    double w;
  };
  for (const Case c : {Case{300, 1e-12}, Case{460, 1e-10}}) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.w);
    const Int n = c.n, h = n / 2;
    std::vector<double> s(n);
    double uu = 0;
    for (Int i = 0; i < n; ++i) {
      s[i] = i < h ? 1.0 + c.w * static_cast<double>(i) / n : (i - h + 0.5) / (n - h);
      uu += (1.0 + i % 7) * (1.0 + i % 7);
    }
    std::vector<T> a(static_cast<std::size_t>(n * n));
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) {
        const double v = ((i == j ? 1.0 : 0.0) - 2.0 * (1.0 + i % 7) * (1.0 + j % 7) / uu) * s[j];
        if constexpr (is_complex<T>) {
          a[i + j * n] = zcomplex{v * std::cos(0.1 * j), v * std::sin(0.1 * j)};
        } else {
          a[i + j * n] = v;
        }
      }
    const Int lwork = sizes<T>('N', n, n).maxwrk;
    std::vector<T> work(static_cast<std::size_t>(lwork));
    std::vector<double> got(n);
    T none[1] = {};
    Int info = -99;
    gesdd<T>('N', n, n, a.data(), n, got.data(), none, 1, none, 1, work.data(), lwork, info);
    ASSERT_EQ(info, 0);
    std::sort(s.begin(), s.end(), std::greater<>());
    for (Int i = 0; i < n; ++i) EXPECT_LE(std::fabs(got[i] - s[i]), 30 * n * test::eps) << i;
  }
}

TEST(Zgesdd, MinimumWorkspacesOfTheTables) {
  // m x n, job: the minimum lwork of the complex table (complex elements).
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

TEST(Gesdd, SizesPastTheRangeStopAtItsEndAndNoWorkspaceIsEnough) {
  // The n^2 terms of the tables leave the 64-bit range for the largest sizes: the minimum is then
  // the range's end, not a wrapped count, so the largest lwork is refused before A is read (A has
  // one element here).
  const Int top = std::numeric_limits<Int>::max(), big = 2147483647;
  for (char job : {'A', 'S', 'O'}) {
    EXPECT_EQ(qel_lapack_dgesdd_sizes(job, big, big).minwrk, top) << job;
    EXPECT_EQ(qel_lapack_dgesdd_sizes(job, big, big).maxwrk, top) << job;
    double a[1] = {0.0}, s[1], u[1], vt[1], work[1];
    Int iwork[1], info = 0;
    qel_lapack_dgesdd(job, big, big, a, big, s, u, big, vt, big, work, big, iwork, info);
    EXPECT_EQ(info, -12) << job;
    EXPECT_EQ(work[0], 9223372036854775808.0) << job;
  }
  // The complex tables only leave it past 32-bit sizes: n^2 + 3n for "O" at n = 2^32.
  EXPECT_EQ(qel_lapack_zgesdd_sizes('O', Int{1} << 32, Int{1} << 32).minwrk, top);
  EXPECT_EQ(qel_lapack_zgesdd_sizes('N', Int{1} << 32, Int{1} << 32).minwrk, 3 * (Int{1} << 32));
}

}  // namespace
}  // namespace qel
