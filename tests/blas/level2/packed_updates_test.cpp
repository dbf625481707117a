// The non-transposed packed kernels, dtpsv and dtpmv, against a scalar model of their orders of
// update: a group's four columns reach every outer row leftmost first on the unit-stride path (a
// peeled row in reverse when it is one of the solve's rows, or below a dtpmv group), while the
// general path subtracts in the order g1, g4, g3, g2 (dtpsv) or forms the four products' sum before
// it adds x_i (dtpmv).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blas/dispatch/level2.h"
#include "blas/level2/model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedVector;
using test::same;

Int pidx(bool upper, Int n, Int i, Int j) {
  return upper ? i + j * (j + 1) / 2 : (i - j) + j * (2 * n - j + 1) / 2;
}

/// How the outer rows [i0, i1) of a group are worked: `unit` for the unit-stride path, with the
/// peel decided by the address of x at row i0.
struct Path {
  bool unit;
  const double* x0;  // the address of logical x_0 on the unit-stride path
  bool peels(Int i0, Int i1) const {
    return unit && i1 - i0 >= 9 && test::on8(x0 + i0) && !test::on16(x0 + i0);
  }
};

/// dtpsv, no transpose, stored or unit diagonal.
std::vector<double> model_tpsv_n(bool upper, bool unit_diag, Int n, const double* ap, Path path,
                                 std::vector<double> x) {
  auto A = [&](Int i, Int j) { return ap[pidx(upper, n, i, j)]; };
  auto div = [&](Int j, double v) { return unit_diag ? v : v / A(j, j); };
  auto update = [&](Int i0, Int i1, Int c) {
    const bool peel = path.peels(i0, i1);
    for (Int i = i0; i < i1; ++i) {
      double v = x[i];
      if (!path.unit) {
        for (Int k : {0, 3, 2, 1}) v = v - A(i, c + k) * x[c + k];
      } else if (peel && i == i0) {
        for (Int k : {3, 2, 1, 0}) v = v - A(i, c + k) * x[c + k];
      } else {
        for (Int k : {0, 1, 2, 3}) v = v - A(i, c + k) * x[c + k];
      }
      x[i] = v;
    }
  };
  const Int r = n % 4, q = n / 4;
  if (!upper) {
    for (Int c = 0; c < 4 * q; c += 4) {
      for (Int g = c; g < c + 4; ++g) {
        double v = x[g];
        for (Int h = c; h < g; ++h) v = v - A(g, h) * x[h];
        x[g] = div(g, v);
      }
      update(c + 4, n, c);
    }
    for (Int j = 4 * q; j < n; ++j) {
      x[j] = div(j, x[j]);
      for (Int i = j + 1; i < n; ++i) x[i] = x[i] - A(i, j) * x[j];
    }
  } else {
    for (Int c = n - 4; c >= r; c -= 4) {
      for (Int g = c + 3; g >= c; --g) {
        double v = x[g];
        for (Int h = c + 3; h > g; --h) v = v - A(g, h) * x[h];
        x[g] = div(g, v);
      }
      update(0, c, c);
    }
    for (Int j = r - 1; j >= 0; --j) {
      x[j] = div(j, x[j]);
      for (Int i = 0; i < j; ++i) x[i] = x[i] - A(i, j) * x[j];
    }
  }
  return x;
}

/// dtpmv, no transpose, stored diagonal.
std::vector<double> model_tpmv_n(bool upper, Int n, const double* ap, Path path, std::vector<double> x) {
  auto A = [&](Int i, Int j) { return ap[pidx(upper, n, i, j)]; };
  auto outer = [&](Int i0, Int i1, Int c, const double(&y)[4]) {
    const bool peel = path.peels(i0, i1);
    for (Int i = i0; i < i1; ++i) {
      if (!path.unit) {
        const double t = ((A(i, c) * y[0] + A(i, c + 1) * y[1]) + A(i, c + 2) * y[2]) + A(i, c + 3) * y[3];
        x[i] = t + x[i];
        continue;
      }
      const bool reverse = peel && i == i0 && !upper;
      double v = x[i];
      for (int k = 0; k < 4; ++k) {
        const int kk = reverse ? 3 - k : k;
        v = v + A(i, c + kk) * y[kk];
      }
      x[i] = v;
    }
  };
  const Int r = n % 4, q = n / 4;
  if (upper) {
    for (Int c = 0; c < 4 * q; c += 4) {
      const double y[4] = {x[c], x[c + 1], x[c + 2], x[c + 3]};
      outer(0, c, c, y);
      for (Int k = 0; k < 4; ++k) {
        double v = A(c + k, c + k) * y[k];
        for (Int h = k + 1; h < 4; ++h) v = v + A(c + k, c + h) * y[h];
        x[c + k] = v;
      }
    }
    for (Int j = 4 * q; j < n; ++j) {
      const double y = x[j];
      for (Int i = 0; i < j; ++i) x[i] = x[i] + A(i, j) * y;
      x[j] = x[j] * A(j, j);
    }
  } else {
    for (Int c = n - 4; c >= r; c -= 4) {
      const double y[4] = {x[c], x[c + 1], x[c + 2], x[c + 3]};
      for (Int k = 3; k >= 0; --k) {
        double v = A(c + k, c) * y[0];
        for (Int h = 1; h <= k; ++h) v = v + A(c + k, c + h) * y[h];
        x[c + k] = v;
      }
      outer(c + 4, n, c, y);
    }
    for (Int j = r - 1; j >= 0; --j) {
      const double y = x[j];
      x[j] = A(j, j) * y;
      for (Int i = j + 1; i < n; ++i) x[i] = x[i] + A(i, j) * y;
    }
  }
  return x;
}

TEST(PackedUpdates, NoTransposeKernelsFollowTheirPathsOrders) {
  for (bool upper : {false, true})
    for (bool unit_diag : {false, true})
      for (Int n : {5, 12, 13, 16, 17, 29, 40})
        for (Int inc : {1, 2, -1})
          for (int px : {0, 8}) {
            GuardedVector<double> ap(n * (n + 1) / 2, 1, 8 - px);
            for (Int k = 0; k < ap.size(); ++k) ap[k] = 0.25 * std::sin(1.0 + 0.37 * k);
            for (Int j = 0; j < n; ++j)
              ap[pidx(upper, n, j, j)] = unit_diag ? test::quiet_nan() : 2.0 + std::cos(1.0 * j);
            GuardedVector<double> x(n, inc, px);
            x.fill_random(n + px);
            std::vector<double> b(n);
            for (Int i = 0; i < n; ++i) b[i] = x[i];
            const Path path{inc == 1, x.data()};
            const Uplo u = upper ? Uplo::Upper : Uplo::Lower;
            const Diag d = unit_diag ? Diag::Unit : Diag::NonUnit;
            for (int routine = 0; routine < 2; ++routine) {
              if (routine == 1 && unit_diag) continue;  // the product model takes the stored diagonal
              for (Int i = 0; i < n; ++i) x[i] = b[i];
              std::vector<double> want;
              if (routine == 0) {
                want = model_tpsv_n(upper, unit_diag, n, ap.data(), path, b);
                qel_blas_xdtpsv(u, Op::NoTrans, d, n, ap.data(), x.data(), inc);
              } else {
                want = model_tpmv_n(upper, n, ap.data(), path, b);
                qel_blas_xdtpmv(u, Op::NoTrans, d, n, ap.data(), x.data(), inc);
              }
              ASSERT_TRUE(x.padding_intact());
              for (Int i = 0; i < n; ++i)
                ASSERT_TRUE(same(x[i], want[i]))
                    << (routine ? "dtpmv" : "dtpsv") << " upper " << upper << " unit " << unit_diag << " n "
                    << n << " inc " << inc << " phase " << px << " element " << i;
            }
          }
}

}  // namespace
}  // namespace qel
