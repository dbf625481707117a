// The 2-by-2 generalized Schur form: the rotations reproduce the pencil, the result has the
// promised shape, and the eigenvalues agree with it, for real pairs, complex pairs and a
// singular B at either end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lapack/generalized/pencil2_schur.h"
#include "support/oracle.h"

namespace qel {
namespace {

// L M R with L = [cl sl; -sl cl], R = [cr -sr; sr cr], in long double.
void rotate(const double* m, double cl, double sl, double cr, double sr, long double* out) {
  const long double l[4] = {cl, -sl, sl, cl}, r[4] = {cr, sr, -sr, cr};
  long double t[4];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) t[i + 2 * j] = l[i] * m[2 * j] + l[i + 2] * m[1 + 2 * j];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) out[i + 2 * j] = t[i] * r[2 * j] + t[i + 2] * r[1 + 2 * j];
}

TEST(Dlagv2, FactorsThePencil) {
  struct Case {
    double a[4], b[4];
    bool complex_pair;
  };
  const Case cases[] = {
      {{4, 1, 2, 3}, {1, 0, 0.5, 2}, false},
      {{1, -3, 2, 1}, {1, 0, 0.3, 1}, true},
      {{2, 1, 1, 5}, {0, 0, 1, 3}, false},  // b11 = 0
      {{2, 1, 1, 5}, {3, 0, 1, 0}, false},  // b22 = 0
      {{2, 0, 1, 5}, {3, 0, 1, 4}, false},  // already triangular
      {{1e100, -3e100, 2e100, 1e100}, {1e-100, 0, 0, 1e-100}, true},
  };
  for (const Case& c : cases) {
    double a[4], b[4], ar[2], ai[2], be[2], cl, sl, cr, sr;
    std::copy(c.a, c.a + 4, a);
    std::copy(c.b, c.b + 4, b);
    qel_lapack_dlagv2(a, 2, b, 2, ar, ai, be, cl, sl, cr, sr);
    long double ra[4], rb[4];
    rotate(c.a, cl, sl, cr, sr, ra);
    rotate(c.b, cl, sl, cr, sr, rb);
    long double an = 0, bn = 0;
    for (int k = 0; k < 4; ++k) {
      an = std::max(an, std::fabs((long double)c.a[k]));
      bn = std::max(bn, std::fabs((long double)c.b[k]));
    }
    for (int k = 0; k < 4; ++k) {
      EXPECT_LT(std::fabs(ra[k] - a[k]), 20 * test::eps * an) << k;
      EXPECT_LT(std::fabs(rb[k] - b[k]), 20 * test::eps * bn) << k;
    }
    EXPECT_EQ(b[1], 0.0);
    if (c.complex_pair) {
      EXPECT_EQ(b[2], 0.0);
      EXPECT_NE(a[1], 0.0);
      EXPECT_GT(ai[0], 0.0);
      EXPECT_EQ(ai[1], -ai[0]);
      EXPECT_EQ(be[0], 1.0);
      EXPECT_EQ(be[1], 1.0);
    } else {
      EXPECT_EQ(a[1], 0.0);
      EXPECT_EQ(ar[0], a[0]);
      EXPECT_EQ(ar[1], a[3]);
      EXPECT_EQ(be[0], b[0]);
      EXPECT_EQ(be[1], b[3]);
      EXPECT_EQ(ai[0], 0.0);
    }
  }
}

}  // namespace
}  // namespace qel
