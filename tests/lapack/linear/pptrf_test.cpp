// The packed Cholesky factorization on each of its paths (unblocked, with and without work
// memory), threaded and not, with failing pivots.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "lapack/linear/packed.h"
#include "service/threads.h"
#include "spd.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

struct Threads {
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
};

TEST(Pptrf, FactorsOnEveryPath) {
  // n <= 50 unblocked; above, blocks of 64 with memory; without it, blocks of 128 (one thread)
  // or 64, and the lower form's last 128 columns one at a time; 65 leaves one column right of a
  // block of 64.
  for (int team : {1, 3, 8})
    for (bool threaded : {true, false})
      for (bool memory : {true, false})
        for (bool upper : {true, false})
          for (Int n : {1, 50, 51, 65, 130, 300}) {
            if (!threaded && team != 1) continue;
            const Threads threads(team);
            const std::vector<double> a = test::spd(n, 40 + n);
            std::vector<double> ap = test::pack(upper, n, a);
            Int info = -1;
            {
              const test::HeapFailure fail(memory ? -1 : 0);
              (threaded ? qel_lapack_dpptrf : qel_lapack_dpptrf_seq)(upper ? 'U' : 'l', n, ap.data(), info);
            }
            SCOPED_TRACE(testing::Message() << team << threaded << memory << upper << " n " << n);
            EXPECT_EQ(info, 0);
            const std::vector<double> f = test::unpack(upper, n, ap);
            EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, n, a, f.data(), n), 30.0));
          }
}

TEST(Pptrf, StopsAtTheFirstPivotThatIsNotPositive) {
  // Column 3 of order 20 is met by the unblocked algorithm, column 70 of order 200 in the second
  // block of 64. A NaN stops every path, and so does a pivot that comes out exactly zero (bad 0:
  // a semidefinite matrix whose updates are exact, not a zero put on the diagonal).
  for (bool memory : {true, false})
    for (bool upper : {true, false})
      for (double bad : {-5.0, test::quiet_nan(), 0.0})
        for (Int column : {3, 70}) {
          const Threads threads(4);
          const Int n = column == 3 ? 20 : 200;
          std::vector<double> a = bad == 0.0 ? test::zero_pivot_at(n, column, 2) : test::spd(n, 2);
          if (bad != 0.0) a[(column - 1) * (n + 1)] = bad;
          std::vector<double> ap = test::pack(upper, n, a);
          Int info = 0;
          {
            const test::HeapFailure fail(memory ? -1 : 0);
            qel_lapack_dpptrf(upper ? 'U' : 'L', n, ap.data(), info);
          }
          EXPECT_EQ(info, column) << "the pivot " << bad << " of column " << column << " was passed; memory "
                                  << memory << ", upper " << upper;
          // With memory a failing block step writes nothing of its diagonal block back: the
          // factor is complete up to the steps before it.
          const Int k = memory && column == 70 ? 64 : column - 1;
          std::vector<double> lead(static_cast<std::size_t>(k * k));
          for (Int j = 0; j < k; ++j)
            for (Int i = 0; i < k; ++i) lead[i + j * k] = a[i + j * n];
          const std::vector<double> f = test::unpack(upper, n, ap);
          EXPECT_TRUE(test::residual_ok(test::factor_residual(upper, k, lead, f.data(), n), 30.0));
        }
}

TEST(Pptrf, ChecksItsArguments) {
  double ap[1] = {4.0};
  for (bool threaded : {true, false}) {
    Int info = 0;
    testing::internal::CaptureStdout();
    (threaded ? qel_lapack_dpptrf : qel_lapack_dpptrf_seq)('X', 1, ap, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DPPTRF"), std::string::npos);
    EXPECT_EQ(info, -1);
    testing::internal::CaptureStdout();
    (threaded ? qel_lapack_dpptrf : qel_lapack_dpptrf_seq)('U', -1, ap, info);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, -2);
    (threaded ? qel_lapack_dpptrf : qel_lapack_dpptrf_seq)('u', 0, ap, info);
    EXPECT_EQ(info, 0);
  }
  EXPECT_EQ(ap[0], 4.0);
}

}  // namespace
}  // namespace qel
