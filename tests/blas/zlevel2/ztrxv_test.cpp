// ztrmv, ztrsv and ztpmv of the running CPU type (one run per processor profile), through their
// dispatchers: every triangle, operation and diagonal against long double, over orders that enter
// each blocking path (below, at and across the block width of 32 and the groups of four), both
// signs of the increment and strides above 1, with NaN wherever nothing may be read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "blas/dispatch/zlevel2.h"
#include "support/guarded.h"
#include "support/oracle.h"
#include "ztrxv_fixture.h"

namespace qel::test {
namespace {

constexpr Int kOrders[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                           13, 14, 15, 16, 17, 31, 32, 33, 64, 65, 70, 129};
constexpr Int kIncrements[] = {1, -1, 2, -3};

enum class Routine { Trmv, Trsv, Tpmv };

void run_all(Routine routine) {
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (Diag diag : {Diag::NonUnit, Diag::Unit})
        for (Int n : kOrders)
          for (Int incx : kIncrements) {
            const int phase = static_cast<int>((n + incx) & 1) * 8;
            Triangle t(n, n + 1 + (n & 1), uplo, diag, static_cast<std::uint64_t>(n * 7 + 3), phase);
            GuardedVector<zcomplex> x(n, incx, 8 - phase);
            x.fill_random(static_cast<std::uint64_t>(n + 11));
            const std::vector<zcomplex> in = values(x);
            switch (routine) {
              case Routine::Trmv:
                qel_blas_xztrmv(uplo, op, diag, n, t.a.data(), t.a.ld(), x.data(), incx);
                break;
              case Routine::Trsv:
                qel_blas_xztrsv(uplo, op, diag, n, t.a.data(), t.a.ld(), x.data(), incx);
                break;
              case Routine::Tpmv: {
                const std::vector<zcomplex> ap = t.packed();
                qel_blas_xztpmv(uplo, op, diag, n, ap.data(), x.data(), incx);
                break;
              }
            }
            const std::vector<zcomplex> out = values(x);
            const bool ok = routine == Routine::Trsv ? t.residual_small(op, out, in, 8.0)
                                                     : t.residual_small(op, in, out, 8.0);
            ASSERT_TRUE(ok) << "uplo " << int(uplo) << " op " << int(op) << " diag " << int(diag) << " n "
                            << n << " incx " << incx;
            ASSERT_TRUE(x.padding_intact()) << n << " " << incx;
            ASSERT_TRUE(t.a.padding_intact()) << n;
          }
}

TEST(Ztrmv, MultipliesEveryTriangleCaseDiagonalAndStride) { run_all(Routine::Trmv); }
TEST(Ztrsv, SolvesEveryTriangleCaseDiagonalAndStride) { run_all(Routine::Trsv); }
TEST(Ztpmv, MultipliesEveryTriangleCaseDiagonalAndStride) { run_all(Routine::Tpmv); }

TEST(ZtrxvDispatch, EmptyAndNegativeOrdersTouchNothing) {
  zcomplex x[3] = {{1, 2}, {3, 4}, {5, 6}};
  const zcomplex saved[3] = {x[0], x[1], x[2]};
  const zcomplex nan{quiet_nan(), quiet_nan()};
  const zcomplex a[9] = {nan, nan, nan, nan, nan, nan, nan, nan, nan};
  for (Int n : {0, -2}) {
    qel_blas_xztrmv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, n, a, 3, x, 1);
    qel_blas_xztrsv(Uplo::Lower, Op::ConjTrans, Diag::NonUnit, n, a, 3, x, -1);
    qel_blas_xztpmv(Uplo::Lower, Op::Trans, Diag::NonUnit, n, a, x, 1);
  }
  EXPECT_EQ(std::memcmp(x, saved, sizeof x), 0);
}

}  // namespace
}  // namespace qel::test
