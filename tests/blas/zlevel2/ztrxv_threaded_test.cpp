// The blocked ztrmv and ztrsv with their panels on four threads (CPU types 2 and 3 thread their
// zgemv panels): every triangle and operation against long double, a negative increment included.
#include <gtest/gtest.h>

#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/zgemv_omp.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/profiles.h"
#include "ztrxv_fixture.h"

namespace qel::test {
namespace {

TEST(ZtrxvThreaded, PanelsOnFourThreadsGiveTheRightResults) {
  const int cpu = current_cpu_type();
  if (cpu != 2 && cpu != 3) GTEST_SKIP() << "types 0 and 1 never thread";
  qel_serv_set_num_threads(4);
  const Int n = 200;
  // The first panels of both courses are large enough for the front to thread them.
  ASSERT_TRUE(qel_blas_zgemv_threads(Op::NoTrans, n - 32, 32, cpu, 4));
  ASSERT_TRUE(qel_blas_zgemv_threads(Op::ConjTrans, n - 32, 32, cpu, 4));
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Op op : {Op::NoTrans, Op::ConjTrans})
      for (Int incx : {1, -1}) {
        Triangle t(n, n + 1, uplo, Diag::NonUnit, 21);
        GuardedVector<zcomplex> x(n, incx), y(n, incx);
        x.fill_random(6);
        for (Int i = 0; i < n; ++i) y[i] = x[i];
        const std::vector<zcomplex> in = values(x);
        qel_blas_xztrmv(uplo, op, Diag::NonUnit, n, t.a.data(), t.a.ld(), x.data(), incx);
        EXPECT_TRUE(t.residual_small(op, in, values(x), 8.0)) << int(uplo) << " " << int(op) << " " << incx;
        qel_blas_xztrsv(uplo, op, Diag::NonUnit, n, t.a.data(), t.a.ld(), y.data(), incx);
        EXPECT_TRUE(t.residual_small(op, values(y), in, 8.0)) << int(uplo) << " " << int(op) << " " << incx;
        EXPECT_TRUE(x.padding_intact() && y.padding_intact());
      }
}

}  // namespace
}  // namespace qel::test
