// dsymv: the order of every addition against a scalar model (both triangles, unit and other
// strides, both phases of y), the long double product, and the early returns.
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
using test::lane_order;
using test::same;

/// The model of the kernels' order; `a` holds the stored triangle, `where` is the y the routine gets
/// (its addresses decide the vector passes).
void model_symv(Uplo uplo, Int n, double alpha, const GuardedMatrix<double>& a,
                const GuardedVector<double>& x, GuardedVector<double>& y,
                const GuardedVector<double>& where) {
  // A stride other than 1 on either vector selects the strided order below, so x at stride 2
  // beside y at stride 1 counts as strided.
  const bool unit = x.inc() == 1 && y.inc() == 1;
  auto A = [&](Int i, Int j) { return a(i, j); };
  auto vec_at = [&](Int i, Int m, int& peel) {
    // A run qualifies for the vector order from nine rows on, with y's element on the 8-byte grid.
    // In the lower triangle the block at column 0 leaves n - 4 rows: 8 for n = 12, still scalar,
    // and 9 for n = 13, vector.
    const bool v = unit && m >= 9 && test::on8(&where[i]);
    peel = v && !test::on16(&where[i]) ? 1 : 0;
    return v;
  };
  // Columns go in groups of four and the rest singly: n = 14 gives n4 = 12, then columns 12 and 13
  // alone.
  const Int n4 = n - n % 4;
  if (uplo == Uplo::Lower) {
    for (Int j = 0; j < n4; j += 4) {
      double t[4], s[4];
      // Alpha enters in two places, and both fix the rounding: the terms spread down a column use
      // x already scaled, while the sums in s use plain x and are scaled once at the end.
      for (int k = 0; k < 4; ++k) t[k] = alpha * x[j + k];
      s[0] = (A(j + 1, j) * x[j + 1] + A(j + 2, j) * x[j + 2]) + A(j + 3, j) * x[j + 3];
      s[1] = A(j + 2, j + 1) * x[j + 2] + A(j + 3, j + 1) * x[j + 3];
      s[2] = A(j + 3, j + 2) * x[j + 3];
      // Column 3 of the block has no row below its diagonal inside the block, so its sum starts
      // from zero.
      s[3] = 0.0;
      for (int r = 0; r < 4; ++r)
        for (int q = 0; q <= r; ++q) {
          // For r = 2 the columns are added as 0, 1, 2 on unit stride and as 2, 1, 0 otherwise.
          const int c = unit ? q : r - q;  // strided: the diagonal term first
          y[j + r] = y[j + r] + A(j + r, j + c) * t[c];
        }
      const Int m = n - j - 4;
      int peel;
      const bool v = vec_at(j + 4, m, peel);
      for (int k = 0; k < 4; ++k) {
        std::vector<double> p;
        for (Int i = j + 4; i < n; ++i) p.push_back(A(i, j + k) * x[i]);
        s[k] = lane_order(s[k], p, v, peel, k == 3);
      }
      for (Int i = j + 4; i < n; ++i)
        for (int q = 0; q < 4; ++q) {
          const int c = unit ? q : 3 - q;
          y[i] = y[i] + A(i, j + c) * t[c];
        }
      // The row sums reach y after the terms of the block's own triangle, as one scaled addition
      // per element.
      for (int k = 0; k < 4; ++k) y[j + k] = y[j + k] + s[k] * alpha;
    }
    // At most three columns remain, with at most two rows below the diagonal, so their runs stay
    // under the nine rows of the vector order.
    for (Int j = n4; j < n; ++j) {
      const double t = alpha * x[j];
      y[j] = y[j] + A(j, j) * t;
      std::vector<double> p;
      for (Int i = j + 1; i < n; ++i) {
        y[i] = y[i] + A(i, j) * t;
        p.push_back(A(i, j) * x[i]);
      }
      int peel;
      const bool v = vec_at(j + 1, n - j - 1, peel);
      y[j] = y[j] + lane_order(0.0, p, v, peel, true) * alpha;
    }
    return;
  }
  for (Int j = 0; j < n4; j += 4) {
    double t[4], u[4];
    for (int k = 0; k < 4; ++k) t[k] = alpha * x[j + k];
    u[0] = 0.0;
    u[1] = A(j, j + 1) * x[j];
    u[2] = A(j, j + 2) * x[j] + A(j + 1, j + 2) * x[j + 1];
    u[3] = (A(j, j + 3) * x[j] + A(j + 1, j + 3) * x[j + 1]) + A(j + 2, j + 3) * x[j + 2];
    int peel;
    // The run above the block starts at y[0] for each group, so one address settles the peel for
    // them all. Its length is j, which makes j = 12 the first group in vector order.
    const bool v = vec_at(0, j, peel);
    for (int k = 0; k < 4; ++k) {
      std::vector<double> p;
      for (Int i = 0; i < j; ++i) p.push_back(A(i, j + k) * x[i]);
      u[k] = lane_order(u[k], p, v, peel, k == 3);
    }
    // Unit stride adds columns 2 and 3 before 0 and 1; the strided path goes from the last column
    // to the first.
    const int ou[4] = {2, 3, 0, 1}, os[4] = {3, 2, 1, 0};
    for (Int i = 0; i < j; ++i)
      for (int q = 0; q < 4; ++q) {
        const int c = unit ? ou[q] : os[q];
        y[i] = y[i] + A(i, j + c) * t[c];
      }
    for (int r = 0; r < 4; ++r) {
      // Inside the block the order is the same for all strides: from the diagonal to the right,
      // then the scaled sum of the column above.
      for (int c = r; c < 4; ++c) y[j + r] = y[j + r] + A(j + r, j + c) * t[c];
      y[j + r] = y[j + r] + u[r] * alpha;
    }
  }
  for (Int j = n4; j < n; ++j) {
    const double t = alpha * x[j];
    std::vector<double> p;
    for (Int i = 0; i < j; ++i) {
      y[i] = y[i] + A(i, j) * t;
      p.push_back(A(i, j) * x[i]);
    }
    int peel;
    // Unlike the lower case, a single column can be long here: n = 13 leaves column 12 with 12
    // rows above it, enough for the vector order.
    const bool v = vec_at(0, j, peel);
    y[j] = (y[j] + A(j, j) * t) + lane_order(0.0, p, v, peel, true) * alpha;
  }
}

TEST(Symv, OrderOfEveryAdditionAsTheModel) {
  for (Uplo uplo : {Uplo::Lower, Uplo::Upper})
    for (Int n : {1, 3, 4, 5, 12, 13, 14, 21, 30, 47})
      for (Int inc : {1, -1, 2})
        for (int py : {0, 8})
          for (int pa : {0, 8}) {
            GuardedMatrix<double> a(n, n, n + 1, pa);
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < n; ++i)
                if ((uplo == Uplo::Upper) == (i <= j) || i == j) a(i, j) = std::sin(1.0 + i + 7.0 * j);
            // The expected vector has its own alignment, so the model is handed y as well and
            // takes the vector decisions from y's addresses.
            GuardedVector<double> x(n, inc), y(n, inc == 2 ? 1 : inc, py), want(n, inc == 2 ? 1 : inc);
            x.fill_random(n);
            y.fill_random(n + 1);
            for (Int i = 0; i < n; ++i) want[i] = y[i];
            model_symv(uplo, n, 0.75, a, x, want, y);
            // Beta is 1, so y enters unscaled and the model needs no beta step.
            qel_blas_xdsymv(uplo, n, 0.75, a.data(), a.ld(), x.data(), x.inc(), 1.0, y.data(), y.inc());
            for (Int i = 0; i < n; ++i)
              ASSERT_TRUE(same(y[i], want[i])) << "upper " << (uplo == Uplo::Upper) << " n " << n << " inc "
                                               << inc << " phases " << py << "," << pa << " element " << i;
            ASSERT_TRUE(a.padding_intact());  // the other triangle (canaries) is never read into y
          }
}

TEST(Symv, BothTrianglesGiveTheProduct) {
  const Int n = 37;
  GuardedMatrix<double> full(n, n, n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i <= j; ++i) full(i, j) = full(j, i) = std::cos(0.3 * i + j);
  GuardedVector<double> x(n, 1);
  x.fill_random(4);
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower}) {
    GuardedVector<double> y(n, -1);
    y.fill_random(5);
    std::vector<long double> want(n);
    for (Int i = 0; i < n; ++i) {
      long double s = 0;
      for (Int k = 0; k < n; ++k) s += static_cast<long double>(full(i, k)) * x[k];
      // This must be computed before the call, which overwrites y. The strides 1 and -1 send the
      // routine through its strided order.
      want[i] = 2.0L * s - 0.5L * y[i];
    }
    qel_blas_xdsymv(uplo, n, 2.0, full.data(), n, x.data(), 1, -0.5, y.data(), -1);
    for (Int i = 0; i < n; ++i) EXPECT_NEAR(y[i], static_cast<double>(want[i]), 100 * test::eps);
  }
}

TEST(Symv, EarlyReturnsAndSpecialScalars) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double y[2] = {nan, 5.0};
  // Order zero returns before beta is applied: with beta 0 a write would have replaced the NaN
  // that is checked below.
  qel_blas_xdsymv(Uplo::Upper, 0, 1.0, nullptr, 1, nullptr, 1, 0.0, y, 1);
  qel_blas_xdsymv(Uplo::Upper, 2, 0.0, nullptr, 2, nullptr, 1, 1.0, y, 1);
  EXPECT_TRUE(std::isnan(y[0]));
  // With alpha 0 and beta 0, y is set to +0 and not multiplied, since 0 * NaN would remain NaN. A
  // and x are null because neither may be read.
  qel_blas_xdsymv(Uplo::Lower, 2, 0.0, nullptr, 2, nullptr, 1, 0.0, y, 1);
  EXPECT_TRUE(y[0] == 0.0 && !std::signbit(y[0]) && y[1] == 0.0);
  const double a[4] = {1, 2, 2, 1}, x[2] = {1, 1};
  double z[2] = {0, 0};
  // A NaN alpha must not be taken for a zero one: it has to reach both elements.
  qel_blas_xdsymv(Uplo::Lower, 2, nan, a, 2, x, 1, 1.0, z, 1);
  EXPECT_TRUE(std::isnan(z[0]) && std::isnan(z[1]));
}

}  // namespace
}  // namespace qel
