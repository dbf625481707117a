// dger: one axpy per column, a + x_i*(alpha*y_j) with three roundings, zero columns skipped, the far
// end of y for a negative increment, and the same bits on every CPU type.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blas/dispatch/level2.h"
#include "blas/level2/model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedMatrix;
using test::GuardedVector;
using test::same;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
dger_fn* const variants[] = {qel_blas_dger_def, qel_blas_dger_sse3, qel_blas_dger_ssse3, qel_blas_dger_sse42};

TEST(Ger, ZeroElementsOfYSkipTheirColumns) {
  for (dger_fn* f : variants) {
    for (double z : {0.0, -0.0}) {
      const double x[2] = {2, 3}, y[3] = {1, z, nan};
      double a[6] = {0, 0, 0, 0, 0, 0};
      f(2, 3, 1.0, x, 1, y, 1, a, 2);
      EXPECT_EQ(a[0], 2.0);
      EXPECT_EQ(a[1], 3.0);
      EXPECT_EQ(a[2], 0.0);
      EXPECT_EQ(a[3], 0.0);
      EXPECT_TRUE(std::isnan(a[4]) && std::isnan(a[5]));
    }
    // alpha*y_j rounding to zero skips the column too, even beside an infinity in x.
    const double xi[2] = {inf, 1}, tiny = 1e-200;
    double b[2] = {5, 5};
    f(2, 1, 1e-200, xi, 1, &tiny, 1, b, 2);
    EXPECT_EQ(b[0], 5.0);
    // Empty or zero-alpha calls read nothing; a negative m changes nothing.
    f(0, 3, 1.0, nullptr, 1, nullptr, 1, nullptr, 1);
    f(3, 0, 1.0, nullptr, 1, nullptr, 1, nullptr, 3);
    f(3, 3, -0.0, nullptr, 1, nullptr, 1, nullptr, 3);
    const double x3[3] = {1, 1, 1}, y4[4] = {1, 1, 1, 1};
    double c[4] = {7, 7, 7, 7};
    f(-3, 4, 1.0, x3, 1, y4, 1, c, 1);
    for (double v : c) EXPECT_EQ(v, 7.0);
    // A NaN alpha reaches every column with a non-zero y_j.
    const double y2[2] = {0.0, 1.0};
    double d[4] = {1, 1, 1, 1};
    const double xx[2] = {2, 3};
    f(2, 2, nan, xx, 1, y2, 1, d, 2);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_TRUE(std::isnan(d[2]) && std::isnan(d[3]));
  }
}

TEST(Ger, EveryTypeGivesTheThreeRoundingsWithEitherIncrement) {
  for (Int incx : {1, -1, 2})
    for (Int incy : {1, -1, 0, 3})
      for (int phase : {0, 8}) {
        const Int m = 37, n = 9, lda = 40;
        GuardedVector<double> x(m, incx, phase), y(n, incy == 0 ? 1 : incy);
        x.fill_random(1);
        y.fill_random(2);
        y[4] = 0.0;
        for (dger_fn* f : variants) {
          GuardedMatrix<double> a(m, n, lda, phase);
          a.fill_random(3);
          GuardedMatrix<double> a0(m, n, lda);
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) a0(i, j) = a(i, j);
          f(m, n, 0.3, x.data(), incx, y.data(), incy, a.data(), lda);
          ASSERT_TRUE(a.padding_intact());
          for (Int j = 0; j < n; ++j) {
            const double yj = incy == 0 ? y.data()[0] : y[j];
            for (Int i = 0; i < m; ++i) {
              const double want = yj == 0.0 ? a0(i, j) : a0(i, j) + x[i] * (0.3 * yj);
              ASSERT_TRUE(same(a(i, j), want)) << incx << "," << incy << " (" << i << "," << j << ")";
            }
          }
        }
      }
}

}  // namespace
}  // namespace qel
