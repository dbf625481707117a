// The small kernels of the bidiagonal solvers: the 2 x 2 triangular SVD, the blocked transpose,
// the four QR sweeps (the stored rotations reproduce the old matrix from the new one) and dqds
// (singular values against one-sided Jacobi or bisection in long double, data checks, the 0/0
// retry, half-clustered spectra).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "lapack/base/svd2.h"
#include "lapack/svd/bdsqr_sweep.h"
#include "lapack/svd/dqds.h"
#include "lapack/svd/gebrd.h"
#include "lapack/svd/transpose.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::LDense;

struct Tri {
  double f, g, h;
};

const std::vector<Tri> kTriangles = {{3, 4, 5},
                                     {-3, 4, 5},
                                     {1, 0, 2},
                                     {2, 0, -1},
                                     {0, 5, 0},
                                     {0, 2, 3},
                                     {3, 2, 0},
                                     {1, 1e20, 1},
                                     {-2, -1e18, 3},
                                     {1e-300, 1, 1e-300},
                                     {1e300, 1e300, 1e-300},
                                     {4, 4, 4},
                                     {-4, 1, 4},
                                     {1, 2, -1},
                                     {5, 1e-10, 5}};

TEST(Svd2, ValuesAndRotationsDiagonalizeTheTriangle) {
  for (const Tri& t : kTriangles) {
    SCOPED_TRACE(testing::Message() << t.f << " " << t.g << " " << t.h);
    double smin, smax, snr, csr, snl, csl;
    qel_lapack_dlasv2(t.f, t.g, t.h, smin, smax, snr, csr, snl, csl);
    double amin, amax;
    qel_lapack_dlas2(t.f, t.g, t.h, amin, amax);
    // [csl snl; -snl csl] [f g; 0 h] [csr -snr; snr csr] = diag(smax, smin).
    const long double f = t.f, g = t.g, h = t.h;
    const long double l11 = csl * f, l12 = csl * g + snl * h, l21 = -snl * f, l22 = -snl * g + csl * h;
    const long double r11 = l11 * csr + l12 * snr, r12 = -l11 * snr + l12 * csr;
    const long double r21 = l21 * csr + l22 * snr, r22 = -l21 * snr + l22 * csr;
    const long double scale = std::max({std::fabs(f), std::fabs(g), std::fabs(h)});
    const long double tol = 8 * test::eps * scale;
    EXPECT_LE(std::fabs(r11 - smax), tol);
    EXPECT_LE(std::fabs(r22 - smin), tol);
    EXPECT_LE(std::fabs(r12), tol);
    EXPECT_LE(std::fabs(r21), tol);
    EXPECT_NEAR(csl * csl + snl * snl, 1.0, 4 * test::eps);
    EXPECT_NEAR(csr * csr + snr * snr, 1.0, 4 * test::eps);
    EXPECT_GE(std::fabs(smax), std::fabs(smin));
    // dlas2 gives the same magnitudes; the small one to relative accuracy where |f*h| is exact.
    EXPECT_NEAR(amax, std::fabs(smax), 4 * test::eps * amax);
    const long double det = std::fabs(f * h);
    EXPECT_NEAR(amin, static_cast<double>(det / amax), 8 * test::eps * amin + 1e-300);
  }
  // The diagonal cases keep the signs of the entries: identity and exchange rotations.
  double smin, smax, snr, csr, snl, csl;
  qel_lapack_dlasv2(2, 0, -3, smin, smax, snr, csr, snl, csl);
  EXPECT_EQ(smax, -3.0);
  EXPECT_EQ(smin, 2.0);
  EXPECT_EQ(csl, 0.0);
  EXPECT_EQ(snl, 1.0);
  qel_lapack_dlasv2(-5, 0, 1, smin, smax, snr, csr, snl, csl);
  EXPECT_EQ(smax, -5.0);
  EXPECT_EQ(smin, 1.0);
  EXPECT_EQ(csr, 1.0);
  EXPECT_EQ(snr, 0.0);
  // An infinite entry does not give NaN values.
  qel_lapack_dlasv2(std::numeric_limits<double>::infinity(), 1, 1, smin, smax, snr, csr, snl, csl);
  EXPECT_FALSE(std::isnan(smin));
}

TEST(Transpose, TransposesInPlaceByBlocks) {
  for (const Int m : {0, 1, 5, 128, 129, 300}) {
    const Int ld = m + 3;
    std::vector<double> a(static_cast<std::size_t>(std::max<Int>(1, ld * m)));
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i) + 0.5;
    const std::vector<double> a0 = a;
    qel_lapack_dtranspose('T', m, m, a.data(), ld, a.data(), ld);
    bool ok = true;
    for (Int j = 0; j < ld && j < m; ++j)
      for (Int i = 0; i < ld; ++i) {
        const double want = i < m ? a0[j + i * ld] : a0[i + j * ld];  // padding rows unchanged
        ok = ok && a[i + j * ld] == want;
      }
    EXPECT_TRUE(ok) << m;
    qel_lapack_dtranspose('T', m, m, a.data(), ld, a.data(), ld);
    EXPECT_EQ(a, a0) << m;
  }
  // Mode E trades a 3 x 6 block with the transpose of a 6 x 3 one; lower case is no mode.
  std::vector<double> a(18), b(18);
  for (int i = 0; i < 18; ++i) {
    a[i] = i;
    b[i] = 100 + i;
  }
  const auto a0 = a, b0 = b;
  qel_lapack_dtranspose('E', 3, 6, a.data(), 3, b.data(), 6);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(a[i + j * 3], b0[j + i * 6]);
      EXPECT_EQ(b[j + i * 6], a0[i + j * 3]);
    }
  qel_lapack_dtranspose('t', 3, 3, a.data(), 3, a.data(), 3);
  EXPECT_EQ(a[1], b0[6]);
}

/// A random upper bidiagonal of order l.
void random_bidiagonal(Int l, unsigned seed, std::vector<double>& d, std::vector<double>& e) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  d.resize(l);
  e.resize(l);
  for (auto& v : d) v = u(gen);
  for (auto& v : e) v = u(gen);
}

TEST(BdsqrSweep, StoredRotationsCarryTheOldMatrixIntoTheNew) {
  enum Kind { ShiftDown, ShiftUp, ZeroDown, ZeroUp };
  for (const Kind kind : {ShiftDown, ShiftUp, ZeroDown, ZeroUp})
    for (const Int l : {3, 8, 40})
      for (const Int p : {1, 3, -3}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " l " << l << " p " << p);
        std::vector<double> d, e;
        random_bidiagonal(l, 17 + static_cast<unsigned>(l), d, e);
        if (kind == ShiftUp) d[l - 1] = -std::fabs(d[l - 1]);  // the second form of the start
        const LDense b_old = test::bidiagonal(l, d.data(), e.data());
        const Int ldw = l + 2;
        // Four columns for each of 2|p| + 2 slots, centred so that a negative p stays inside.
        std::vector<double> w(static_cast<std::size_t>(ldw * (4 * 3 + 4)), std::nan(""));
        double* const w0 = w.data() + ldw * 2 * 3 + ldw;
        const double shift = 0.25 * std::fabs(d[0]);
        switch (kind) {
          case ShiftDown:
            qel_lapack_dbdsqr_shift_topdown(l - 1, d.data(), e.data(), shift, w0, ldw, p);
            break;
          case ShiftUp:
            qel_lapack_dbdsqr_shift_bottomup(l, d.data(), e.data(), shift, w0, ldw, p);
            break;
          case ZeroDown:
            qel_lapack_dbdsqr_zero_topdown(l - 1, d.data(), e.data(), w0, ldw, p);
            break;
          case ZeroUp:
            qel_lapack_dbdsqr_zero_bottomup(l, d.data(), e.data(), w0, ldw, p);
            break;
        }
        const bool down = kind == ShiftDown || kind == ZeroDown;
        const double* first_c = w0;
        const double* first_s = w0 + ldw;
        const double* second_c = w0 + 2 * p * ldw;
        const double* second_s = w0 + (2 * p + 1) * ldw;
        // B_old = U * B_new * VT with U, VT the products of the rotations from the identity.
        LDense u(static_cast<std::size_t>(l * l), 0.0L), vt = u;
        for (Int i = 0; i < l; ++i) u[i + i * l] = vt[i + i * l] = 1.0L;
        const double* vc = down ? first_c : second_c;
        const double* vs = down ? first_s : second_s;
        const double* uc = down ? second_c : first_c;
        const double* us = down ? second_s : first_s;
        test::rotate(l, vt, vc, vs, 0, l, down, false);
        test::rotate(l, u, uc, us, 0, l, down, true);
        const LDense b_new = test::bidiagonal(l, d.data(), e.data());
        const LDense back = test::lmultiply(l, test::lmultiply(l, u, b_new), vt);
        EXPECT_LT(static_cast<double>(test::ldiff(back, b_old) / (test::lnorm(b_old) * test::eps * l)), 30.0);
        // Nothing outside the rotation positions of the four columns was written.
        Int written = 0;
        for (const double v : w) written += std::isnan(v) ? 0 : 1;
        EXPECT_EQ(written, 4 * (l - 1));
      }
}

/// Singular values of the bidiagonal (d, e) by dlasq1 against want (decreasing).
void check_dlasq1(Int n, std::vector<double> d, const std::vector<double>& e, double rel_tol,
                  const std::vector<long double>& want) {
  std::vector<double> work(static_cast<std::size_t>(4 * n + 1));
  Int info = -99;
  qel_lapack_dlasq1(n, d.data(), e.data(), work.data(), info);
  ASSERT_EQ(info, 0);
  for (Int i = 0; i < n; ++i) {
    EXPECT_LE(std::fabs(d[i] - want[i]), rel_tol * test::eps * n * want[i] + 1e-320) << i;
    if (i > 0) {
      EXPECT_GE(d[i - 1], d[i]);
    }
  }
}

/// Against Jacobi.
void check_dlasq1(Int n, const std::vector<double>& d, const std::vector<double>& e, double rel_tol) {
  check_dlasq1(n, d, e, rel_tol, test::jacobi_values(n, n, test::bidiagonal(n, d.data(), e.data())));
}

/// Singular values (decreasing) of the upper bidiagonal (d, e) by bisection in long double on the
/// Sturm counts of its Golub-Kahan form (zero diagonal, off-diagonal d1, e1, d2, ..., dn), which
/// find every value, however small or clustered, to relative accuracy. Each search starts from a
/// bracket of relative width 1e-9 around guess(k) (decreasing) when the counts confirm it.
std::vector<long double> bisection_values(Int n, const std::vector<double>& d, const std::vector<double>& e,
                                          const std::vector<double>& guess) {
  std::vector<long double> square(static_cast<std::size_t>(2 * n - 1));
  long double bound = 0;
  for (Int i = 0; i < n; ++i) {
    const long double di = d[i], ei = i + 1 < n ? e[i] : 0.0, prev = i > 0 ? e[i - 1] : 0.0;
    square[2 * i] = di * di;
    if (i + 1 < n) square[2 * i + 1] = ei * ei;
    bound = std::max(bound, std::fabs(di) + std::fabs(ei) + std::fabs(prev));
  }
  // The number of singular values below x > 0.
  const auto below = [&](long double x) {
    Int count = 0;
    long double t = -x;
    count += t < 0;
    for (const long double b : square) {
      t = -x - b / t;
      if (t == 0) t = -std::numeric_limits<long double>::min();
      count += t < 0;
    }
    return count - n;
  };
  std::vector<long double> s(static_cast<std::size_t>(n));
  for (Int k = 0; k < n; ++k) {
    long double lo = 0, hi = bound;
    const long double g = guess[n - 1 - k];
    if (below(g * (1 - 1e-9L)) <= k && below(g * (1 + 1e-9L)) > k) {
      lo = g * (1 - 1e-9L);
      hi = g * (1 + 1e-9L);
    }
    for (int it = 0; it < 400 && hi - lo > 1e-21L * hi; ++it) {
      const long double mid = 0.5L * (lo + hi);
      (below(mid) > k ? hi : lo) = mid;
    }
    s[n - 1 - k] = 0.5L * (lo + hi);
  }
  return s;
}

TEST(Dqds, FindsSingularValuesToRelativeAccuracy) {
  for (const Int n : {1, 2, 3, 4, 10, 61}) {
    SCOPED_TRACE(n);
    std::vector<double> d, e;
    random_bidiagonal(n, 5 + static_cast<unsigned>(n), d, e);
    e.resize(std::max<Int>(1, n - 1));
    check_dlasq1(n, d, e, 30);
  }
  // Graded entries from 1 to 1e-300, and the reverse. They do not reach the step's two last
  // exits to the unshifted sweep, for a minimum that is not a number and for a failed sweep
  // without shift, and no finite non-negative data do: a finite shift keeps the first d finite,
  // a 0/0 later in a sweep leaves the minimum as it was, and without shift no d is negative. No
  // test reaches those two exits.
  for (const bool reverse : {false, true}) {
    const Int n = 30;
    std::vector<double> d(n), e(n - 1);
    for (Int i = 0; i < n; ++i) {
      const Int k = reverse ? n - 1 - i : i;
      d[i] = std::pow(10.0, -300.0 * static_cast<double>(k) / (n - 1));
      if (i < n - 1)
        e[i] = 0.5 * std::pow(10.0, -300.0 * static_cast<double>(reverse ? n - 2 - i : i) / (n - 1));
    }
    check_dlasq1(n, d, e, 60);
  }
  // Repeated values and a diagonal matrix (no dqds at all).
  check_dlasq1(6, {2, 2, 2, 2, 2, 2}, {1e-9, 0, 1e-9, 0, 1e-9}, 30);
  check_dlasq1(4, {-1, 3, -2, 0.5}, {0, 0, 0}, 1);
}

/// The bidiagonal that the reduction makes of A = H*diag(s), H = I - 2uu^T/u^Tu with
/// u(i) = 1 + (i mod 7), whose singular values are those of s.
void reflected_bidiagonal(const std::vector<double>& s, std::vector<double>& d, std::vector<double>& e) {
  const Int n = static_cast<Int>(s.size());
  double uu = 0;
  for (Int i = 0; i < n; ++i) uu += (1.0 + i % 7) * (1.0 + i % 7);
  std::vector<double> a(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
      a[i + j * n] = ((i == j ? 1.0 : 0.0) - 2.0 * (1.0 + i % 7) * (1.0 + j % 7) / uu) * s[j];
  d.assign(n, 0.0);
  e.assign(n, 0.0);
  std::vector<double> tauq(n), taup(n), work(static_cast<std::size_t>(64 * n));
  Int info = -99;
  qel_lapack_dgebrd(n, n, a.data(), n, d.data(), e.data(), tauq.data(), taup.data(), work.data(), 64 * n,
                    info);
  ASSERT_EQ(info, 0);
}

TEST(Dqds, ConvergesWhenHalfTheValuesFormATightCluster) {
  // Half the values in a cluster of width w at 1, the others spread evenly over (0, 1), in the
  // first half of the columns or in every other one. The reduction puts the cluster's rows at
  // the bottom of the bidiagonal, coupled only just above the split bound, and each smaller value
  // crosses them about one row per step: these take 30 to 45 steps a row.
  struct Case {
    bool interleaved;
    Int n;
    double w;
  };
  for (const Case c : {Case{false, 300, 1e-12}, Case{false, 420, 1e-11}, Case{false, 500, 1e-10},
                       Case{true, 300, 1e-12}, Case{true, 500, 1e-10}}) {
    SCOPED_TRACE(testing::Message() << (c.interleaved ? "interleaved " : "halves ") << c.n << " " << c.w);
    const Int n = c.n, h = n / 2;
    std::vector<double> s(n);
    for (Int i = 0; i < n; ++i) {
      const bool in_cluster = c.interleaved ? i % 2 == 0 : i < h;
      const double spread = c.interleaved ? (i + 0.5) / n : (i - h + 0.5) / (n - h);
      s[i] = in_cluster ? 1.0 + c.w * static_cast<double>(i) / n : spread;
    }
    std::vector<double> d, e;
    reflected_bidiagonal(s, d, e);
    std::sort(s.begin(), s.end(), std::greater<>());
    check_dlasq1(n, d, e, 30, bisection_values(n, d, e, s));
  }
}

TEST(Dqds, ChecksItsData) {
  Int info = 0;
  double z[20] = {1, 2, -3, 4, 5};
  qel_lapack_dlasq2(3, z, info);
  EXPECT_EQ(info, -203);
  double z2[20] = {1, -2, 3};
  qel_lapack_dlasq2(3, z2, info);
  EXPECT_EQ(info, -202);
  double z3[20] = {1, 1, std::nan("")};
  qel_lapack_dlasq2(2, z3, info);
  EXPECT_EQ(info, -2);
  double z4[20] = {-1};
  qel_lapack_dlasq2(1, z4, info);
  EXPECT_EQ(info, -201);
  qel_lapack_dlasq2(-1, z4, info);
  EXPECT_EQ(info, -1);
  double w[8];
  qel_lapack_dlasq1(-1, z4, z4, w, info);
  EXPECT_EQ(info, -2);
  double z5[20] = {0, 0, 0, 0, 0};
  qel_lapack_dlasq2(3, z5, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(z5[4], 0.0);
  // Two rows with a negligible off-diagonal: ordered, z(2) := z(3).
  double z6[8] = {1, 1e-40, 4};
  qel_lapack_dlasq2(2, z6, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(z6[0], 4.0);
  EXPECT_EQ(z6[2], 1.0);
  EXPECT_EQ(z6[1], 1.0);
  // The run figures: at least two steps counted.
  std::vector<double> z7(40);
  for (int k = 0; k < 19; ++k) z7[k] = 1.0 + 0.1 * k;
  qel_lapack_dlasq2(10, z7.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_GE(z7[22], 2.0);
}

}  // namespace
}  // namespace qel
