// The shipped module's cblas_ztrsm on diagonals whose squared modulus lies outside the double
// range, on the CPU type that each run of this test chooses with QEL_DEBUG_CPU_TYPE: types 2 and
// 3 divide in the extended exponent range; types 0 and 1 multiply by a reciprocal formed there,
// and divide where that reciprocal overflows in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "qel/cblas.h"
#include "support/module.h"

namespace qel::test {
namespace {

struct Z {
  double re, im;
};
using ztrsm_fn = decltype(cblas_ztrsm);

// A diagonal A of (3e200, 4e200) divides (5e200, 0) into (0.6, -0.8), (0.6, 0.8) under the
// conjugate, within a few units in the last place; one of 2^-1040 divides (2^-1000, 2^-1000) into
// (2^40, 2^40) exactly. Every side, triangle and op, on orders that reach the blocked paths.
TEST(ZtrsmModule, DiagonalsOutsideTheDoubleRangeOfTheirSquares) {
  const char* type = std::getenv("QEL_DEBUG_CPU_TYPE");
  if (type == nullptr) GTEST_SKIP() << "the runs choose the CPU type";
  const Module m;
  ASSERT_TRUE(m) << Module::last_error();
  auto* ztrsm = m.get<ztrsm_fn>("cblas_ztrsm");
  ASSERT_NE(ztrsm, nullptr);
  const double tiny = std::ldexp(1.0, -1040), small = std::ldexp(1.0, -1000), big = std::ldexp(1.0, 40);
  struct Diagonal {
    Z d, b, x, x_conj;
    double ulps;
  };
  const Diagonal diagonals[] = {{{3e200, 4e200}, {5e200, 0.0}, {0.6, -0.8}, {0.6, 0.8}, 4.0},
                                {{tiny, 0.0}, {small, small}, {big, big}, {big, big}, 0.0}};
  const Z one{1.0, 0.0};
  const int k = 40, free = 7;
  for (const Diagonal& g : diagonals)
    for (cblas_side side : {CblasLeft, CblasRight})
      for (cblas_uplo uplo : {CblasUpper, CblasLower})
        for (cblas_transpose t : {CblasNoTrans, CblasTrans, CblasConjTrans}) {
          std::vector<Z> a(k * k, Z{0.0, 0.0});
          for (int i = 0; i < k; ++i) a[i + i * k] = g.d;
          const int rows = side == CblasLeft ? k : free, cols = side == CblasLeft ? free : k;
          std::vector<Z> b(rows * cols, g.b);
          ztrsm(CblasColMajor, side, uplo, t, CblasNonUnit, rows, cols, &one, a.data(), k, b.data(), rows);
          const Z x = t == CblasConjTrans ? g.x_conj : g.x;
          for (const Z& v : b) {
            ASSERT_LE(std::fabs(v.re - x.re), g.ulps * 2.3e-16 * std::fabs(x.re)) << side << uplo << t;
            ASSERT_LE(std::fabs(v.im - x.im), g.ulps * 2.3e-16 * std::fabs(x.im)) << side << uplo << t;
          }
        }
}

}  // namespace
}  // namespace qel::test
