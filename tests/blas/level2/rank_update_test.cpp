// dsyr, dspr and dsyr2: the grouping of each element's terms, the columns they skip, the packed
// layout, the other triangle left alone, and the same bits on every CPU type and phase.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "blas/dispatch/level2.h"
#include "blas/level2/model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedMatrix;
using test::GuardedVector;
using test::same;

const double nan = std::numeric_limits<double>::quiet_NaN();

dsyr_fn* const syr_variants[] = {qel_blas_dsyr_def, qel_blas_dsyr_sse3, qel_blas_dsyr_ssse3,
                                 qel_blas_dsyr_sse42};
dspr_fn* const spr_variants[] = {qel_blas_dspr_def, qel_blas_dspr_sse3, qel_blas_dspr_ssse3,
                                 qel_blas_dspr_sse42};
dsyr2_fn* const syr2_variants[] = {qel_blas_dsyr2_def, qel_blas_dsyr2_sse3, qel_blas_dsyr2_ssse3,
                                   qel_blas_dsyr2_sse42};

TEST(Syr, RoundsAsFullAndPackedStorageEach) {
  for (dsyr_fn* f : syr_variants) {
    double a[4] = {0, 0, 0, 0};
    const double x[2] = {3, 0.7};
    f(Uplo::Upper, 2, 0.1, x, 1, a, 2);
    EXPECT_EQ(a[0], 0.9000000000000001);
    EXPECT_EQ(a[2], 0.20999999999999996);
    EXPECT_EQ(a[3], 0.048999999999999995);
    EXPECT_EQ(a[1], 0.0);
  }
  for (dspr_fn* f : spr_variants) {
    double ap[3] = {0, 0, 0};
    const double x[2] = {3, 0.7};
    f(Uplo::Upper, 2, 0.1, x, 1, ap);
    EXPECT_EQ(ap[0], 0.9000000000000001);
    EXPECT_EQ(ap[1], 0.21000000000000002);
    EXPECT_EQ(ap[2], 0.048999999999999995);
  }
}

TEST(Syr, ZeroElementsSkipTheirColumnsNaNDoesNot) {
  for (double z : {0.0, -0.0}) {
    const double x[2] = {z, nan};
    double up[4] = {1, 1, 1, 1}, lo[4] = {1, 1, 1, 1}, ap[3] = {1, 1, 1};
    qel_blas_xdsyr(Uplo::Upper, 2, 1.0, x, 1, up, 2);
    EXPECT_EQ(up[0], 1.0);
    EXPECT_TRUE(std::isnan(up[2]) && std::isnan(up[3]));
    qel_blas_xdsyr(Uplo::Lower, 2, 1.0, x, 1, lo, 2);
    EXPECT_EQ(lo[0], 1.0);
    EXPECT_EQ(lo[1], 1.0);
    EXPECT_TRUE(std::isnan(lo[3]));
    EXPECT_EQ(lo[2], 1.0);  // the other triangle
    qel_blas_xdspr(Uplo::Lower, 2, 1.0, x, 1, ap);
    EXPECT_EQ(ap[0], 1.0);
    EXPECT_EQ(ap[1], 1.0);
    EXPECT_TRUE(std::isnan(ap[2]));
  }
  // alpha = 0 reads nothing; a NaN alpha reaches every column with a non-zero element.
  qel_blas_xdsyr(Uplo::Upper, 3, 0.0, nullptr, 1, nullptr, 3);
  qel_blas_xdspr(Uplo::Upper, 3, -0.0, nullptr, 1, nullptr);
  const double x[2] = {0.0, 2.0};
  double a[4] = {1, 1, 1, 1};
  qel_blas_xdsyr(Uplo::Upper, 2, nan, x, 1, a, 2);
  EXPECT_EQ(a[0], 1.0);
  EXPECT_TRUE(std::isnan(a[2]) && std::isnan(a[3]));
}

TEST(Syr, EveryPathAndPhaseGivesTheSameBits) {
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int n : {1, 8, 9, 10, 20, 33}) {
      GuardedVector<double> x1(n, 1);
      x1.fill_random(n);
      x1[n / 2] = 0.0;
      std::vector<double> ref_full, ref_packed;
      for (Int inc : {1, -1, 3})
        for (int phase : {0, 8})
          for (int t = 0; t < 4; ++t) {
            GuardedVector<double> x(n, inc, 8 - phase);
            for (Int i = 0; i < n; ++i) x[i] = x1[i];
            GuardedMatrix<double> a(n, n, n + 1, phase);
            GuardedVector<double> ap(n * (n + 1) / 2, 1, phase);
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < n; ++i)
                if ((uplo == Uplo::Upper) ? i <= j : i >= j) a(i, j) = std::sin(i + 3.0 * j);
            for (Int k = 0; k < ap.size(); ++k) ap[k] = std::cos(1.0 * k);
            syr_variants[t](uplo, n, 0.3, x.data(), inc, a.data(), a.ld());
            spr_variants[t](uplo, n, 0.3, x.data(), inc, ap.data());
            ASSERT_TRUE(a.padding_intact());
            std::vector<double> full, packed(ap.data(), ap.data() + ap.size());
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < n; ++i) {
                if ((uplo == Uplo::Upper) ? i <= j : i >= j) {
                  full.push_back(a(i, j));
                } else {
                  ASSERT_TRUE(test::is_canary(a(i, j)));
                }
              }
            if (ref_full.empty()) {
              ref_full = full;
              ref_packed = packed;
            }
            for (std::size_t k = 0; k < full.size(); ++k)
              ASSERT_TRUE(same(full[k], ref_full[k])) << n << " " << k;
            for (std::size_t k = 0; k < packed.size(); ++k) ASSERT_TRUE(same(packed[k], ref_packed[k]));
          }
      // dsyr's bits: a(i, j) + x_i*(x_j*alpha); dspr's: ap + (x_i*alpha)*x_j.
      Int k = 0;
      for (Int j = 0; j < n; ++j) {
        const Int i0 = uplo == Uplo::Upper ? 0 : j, i1 = uplo == Uplo::Upper ? j + 1 : n;
        for (Int i = i0; i < i1; ++i, ++k) {
          const double aij = std::sin(i + 3.0 * j), apk = std::cos(1.0 * k);
          const double want_full = x1[j] == 0.0 ? aij : aij + x1[i] * (x1[j] * 0.3);
          const double want_packed = x1[j] == 0.0 ? apk : apk + (x1[i] * 0.3) * x1[j];
          ASSERT_TRUE(same(ref_full[k], want_full)) << "dsyr n " << n << " (" << i << "," << j << ")";
          ASSERT_TRUE(same(ref_packed[k], want_packed)) << "dspr n " << n << " (" << i << "," << j << ")";
        }
      }
    }
}

TEST(Syr, ZeroIncrementRepeatsTheFirstElement) {
  const double x = 1.7;
  double a[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, ap[6] = {0, 0, 0, 0, 0, 0};
  qel_blas_xdsyr(Uplo::Lower, 3, 0.3, &x, 0, a, 3);
  qel_blas_xdspr(Uplo::Lower, 3, 0.3, &x, 0, ap);
  EXPECT_EQ(a[0], x * (x * 0.3));
  EXPECT_EQ(a[8], x * (x * 0.3));
  EXPECT_EQ(ap[5], (x * 0.3) * x);
}

TEST(Syr2, UnitIncrementsPairColumnsAndGroupTheirTerms) {
  const double two26 = std::ldexp(1.0, -26), two27 = std::ldexp(1.0, -27);
  for (dsyr2_fn* f : syr2_variants) {
    double a1 = 0, b1 = 0;
    const double x1 = 3, y1 = 0.7;
    f(Uplo::Upper, 1, 0.1, &x1, 1, &y1, 1, &a1, 1);
    f(Uplo::Lower, 1, 0.1, &x1, 1, &y1, 1, &b1, 1);
    EXPECT_EQ(a1, 0.42);
    EXPECT_EQ(b1, 0.42000000000000004);
    for (Int inc : {1, 2}) {
      const double xu[4] = {two26, 0, 1, 0}, yu[4] = {two27, 0, 1, 0};
      const double xs[2] = {two26, 1}, ys[2] = {two27, 1};
      const double* x = inc == 1 ? xs : xu;
      const double* y = inc == 1 ? ys : yu;
      double a[4] = {1, 0, 0, 0};
      f(Uplo::Upper, 2, 1.0, x, inc, y, inc, a, 2);
      EXPECT_EQ(a[0], inc == 1 ? 1.0 + std::ldexp(1.0, -52) : 1.0);
      EXPECT_EQ(a[2], 3 * two27);
      EXPECT_EQ(a[3], 2.0);
      EXPECT_EQ(a[1], 0.0);
      const double xl[4] = {1, 0, two26, 0}, yl[4] = {1, 0, two27, 0};
      const double xm[2] = {1, two26}, ym[2] = {1, two27};
      double b[4] = {0, 0, 0, 1};
      f(Uplo::Lower, 2, 1.0, inc == 1 ? xm : xl, inc, inc == 1 ? ym : yl, inc, b, 2);
      EXPECT_EQ(b[3], inc == 1 ? 1.0 + std::ldexp(1.0, -52) : 1.0);
    }
  }
}

TEST(Syr2, InactiveColumnsStayEvenBesideNaN) {
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower}) {
    const double x[3] = {nan, -0.0, 1.0}, y[3] = {1.0, 0.0, nan};
    double a[9];
    for (double& v : a) v = 5.0;
    qel_blas_xdsyr2(uplo, 3, 1.0, x, 1, y, 1, a, 3);
    for (Int i = 0; i < 3; ++i) EXPECT_EQ(a[i + 3], 5.0) << "column 2, row " << i;
  }
  // A column with x_j = 0 but y_j not is active: an infinite y_i still gives NaN.
  const double x[2] = {0.0, 0.0}, y[2] = {1.0, std::numeric_limits<double>::infinity()};
  double a[4] = {0, 0, 0, 0};
  qel_blas_xdsyr2(Uplo::Lower, 2, 1.0, x, 1, y, 1, a, 2);
  EXPECT_TRUE(std::isnan(a[1]));
  qel_blas_xdsyr2(Uplo::Upper, 3, 0.0, nullptr, 1, nullptr, 1, nullptr, 3);
}

TEST(Syr2, SameBitsOnEveryTypeAndPhaseAndTheProductInLongDouble) {
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int incy : {1, -1}) {
      const Int n = 19;
      std::vector<double> ref;
      for (int t = 0; t < 4; ++t)
        for (int phase : {0, 8})
          for (Int lda : {19, 20}) {
            GuardedMatrix<double> a(n, n, lda, phase);
            GuardedVector<double> x(n, 1, phase), y(n, incy);
            x.fill_random(1);
            y.fill_random(2);
            x[4] = 0.0;
            y[4] = 0.0;
            x[7] = 0.0;
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < n; ++i)
                if ((uplo == Uplo::Upper) ? i <= j : i >= j) a(i, j) = std::sin(2.0 * i + j);
            syr2_variants[t](uplo, n, 0.6, x.data(), 1, y.data(), incy, a.data(), lda);
            ASSERT_TRUE(a.padding_intact());
            std::vector<double> got;
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < n; ++i)
                if ((uplo == Uplo::Upper) ? i <= j : i >= j) {
                  got.push_back(a(i, j));
                  const long double want =
                      static_cast<long double>(std::sin(2.0 * i + j)) +
                      0.6L * (static_cast<long double>(x[i]) * y[j] + static_cast<long double>(y[i]) * x[j]);
                  EXPECT_NEAR(a(i, j), static_cast<double>(want), 4 * test::eps);
                  if (j == 4) {
                    EXPECT_EQ(a(i, j), std::sin(2.0 * i + j));
                  }
                } else {
                  ASSERT_TRUE(test::is_canary(a(i, j)));
                }
            if (ref.empty()) ref = got;
            for (std::size_t k = 0; k < got.size(); ++k) ASSERT_TRUE(same(got[k], ref[k]));
          }
    }
}

}  // namespace
}  // namespace qel
