// The threaded daxpy and ddot: when they form a team, how they cut the vectors into slabs, and
// that every slab is done once whatever team the runtime grants.
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "blas/dispatch/level1.h"
#include "blas/drivers/level1_omp.h"
#include "blas/level1/fixture.h"
#include "service/threads.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel::test {
namespace {

using model::same_bits;

/// The slab sums of the driver, formed from the slab rule by hand: chunk = n / nthr rounded down
/// to a multiple of 8, the last slab taking the rest, a negative increment's slab found from the
/// far end; the sums added to +0.0 in slab order.
double slab_dot(Int nthr, Int n, const double* x, Int incx, const double* y, Int incy) {
  const Int chunk = (n / nthr) / 8 * 8;
  double sum = 0.0;
  for (Int t = 0; t < nthr; ++t) {
    const Int s = t * chunk, w = t == nthr - 1 ? n - s : chunk;
    // Logical element s of the whole vector is the slab's element 0.
    const double* xs = incx >= 0 ? x + s * incx : x + (n - s - w) * -incx;
    const double* ys = incy >= 0 ? y + s * incy : y + (n - s - w) * -incy;
    sum = sum + qel_blas_xddot(w, xs, incx, ys, incy);
  }
  return sum;
}

TEST(Level1Omp, DotWithoutRoomForItsSlabSumsRunsOnOneThread) {
  Vec<double> x(3000, 1, 0, 41), y(3000, 1, 8, 42);
  double got;
  {
    HeapFailure heap(0);
    got = qel_blas_ddot_omp(129, 3000, x.data(), 1, y.data(), 1);
    EXPECT_GT(heap.requests(), 0);
  }
  EXPECT_TRUE(same_bits(got, qel_blas_xddot(3000, x.data(), 1, y.data(), 1)));
  // Up to 128 slabs the sums live on the stack: the heap is not asked.
  HeapFailure heap(0);
  EXPECT_TRUE(same_bits(qel_blas_ddot_omp(128, 3000, x.data(), 1, y.data(), 1),
                        slab_dot(128, 3000, x.data(), 1, y.data(), 1)));
  EXPECT_EQ(heap.requests(), 0);
}

TEST(Level1Omp, SlabsCoverTheVectorsForEveryTeam) {
  struct Row {
    Int nthr, n, incx, incy;
  };
  // 400 slabs of width 0 but the last; 129 slab sums on the heap; uneven remainders; far ends.
  const Row rows[] = {{4, 10000, 1, 1},    {4, 10000, -1, 1}, {3, 2601, 2, -3},  {129, 3000, 1, 1},
                      {128, 3000, -1, -1}, {400, 2600, 1, 1}, {7, 5003, -2, -1}, {2, 2001, 1, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << r.nthr << " slabs, n=" << r.n << " incx=" << r.incx << " incy=" << r.incy);
    Vec<double> x(r.n, r.incx, 8, 43), y(r.n, r.incy, 0, 44);
    const double want = slab_dot(r.nthr, r.n, x.data(), r.incx, y.data(), r.incy);
    EXPECT_TRUE(same_bits(qel_blas_ddot_omp(r.nthr, r.n, x.data(), r.incx, y.data(), r.incy), want));
    // Inside an active region the nested team has one thread, which must still do every slab.
    double nested = 0;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
      nested = qel_blas_ddot_omp(r.nthr, r.n, x.data(), r.incx, y.data(), r.incy);
    }
    EXPECT_TRUE(same_bits(nested, want));

    const double alpha = -0.3125;
    auto want_y = y.logical();
    const auto xs = x.logical();
    for (Int i = 0; i < r.n; ++i) want_y[i] = want_y[i] + alpha * xs[i];
    qel_blas_daxpy_omp(r.nthr, r.n, alpha, x.data(), r.incx, y.data(), r.incy);
    for (Int i = 0; i < r.n; ++i) ASSERT_TRUE(same_bits(y.g[i], want_y[i])) << i;
    EXPECT_TRUE(y.g.padding_intact());
  }
}

TEST(Level1Omp, DispatchersBindTheRunningTypesVariant) {
  const int t = current_cpu_type();
  alignas(16) const double x[4] = {1e16, 1, -1e16, 1}, ones[4] = {1, 1, 1, 1};
  // Types 2 and 3 pair (1e16 + 1) with (-1e16 + 1); types 0 and 1 add lane by lane.
  EXPECT_EQ(qel_blas_xddot(4, x, 1, ones, 1), t >= 2 ? 0.0 : 2.0);
  EXPECT_EQ(qel_blas_xddot.variant(t), t == 0   ? &qel_blas_ddot_def
                                       : t == 1 ? &qel_blas_ddot_sse3
                                       : t == 2 ? &qel_blas_ddot_ssse3
                                                : &qel_blas_ddot_sse42);
  const zcomplex z[3] = {{1e16, 1}, {1, 1e16}, {-1e16, -1e16}};
  zcomplex got, want;
  qel_blas_xzdotu(&got, 3, z, 1, z, 1);
  qel_blas_xzdotu.variant(t)(&want, 3, z, 1, z, 1);
  EXPECT_TRUE(same_bits(got, want));
}

TEST(Level1Omp, TeamRules) {
  const bool dyn = true;
  struct Row {
    qel_cpu_type cpu;
    Int nthr;
    bool dynamic, l2_small;
    Int n, incx, incy;
    Int axpy, dot;
  };
  const Row rows[] = {
      {cpu_sse42, 8, dyn, false, 2000, 1, 1, 1, 1},    {cpu_sse42, 8, dyn, false, 2500, 1, 1, 4, 1},
      {cpu_ssse3, 8, dyn, true, 2300, 1, 1, 1, 1},     {cpu_sse42, 8, dyn, false, 2300, 1, 1, 4, 1},
      {cpu_sse42, 3, dyn, false, 2300, 1, 1, 3, 1},    {cpu_sse42, 2, dyn, false, 2300, 1, 1, 1, 1},
      {cpu_sse42, 2, false, false, 2300, 1, 1, 2, 1},  {cpu_sse42, 8, dyn, false, 5000, 0, 1, 1, 1},
      {cpu_sse42, 8, dyn, false, 5000, 1, 0, 1, 1},    {cpu_sse42, 8, false, false, 5000, 1, 1, 8, 8},
      {cpu_sse42, 8, dyn, false, 19999, 1, 1, 8, 4},   {cpu_sse42, 8, dyn, false, 20000, 1, 1, 8, 8},
      {cpu_sse42, 8, dyn, false, 14999, 1, 1, 4, 4},   {cpu_sse42, 2, dyn, false, 3999, 1, 1, 1, 2},
      {cpu_ssse3, 32, dyn, true, 30000, 1, 1, 16, 16}, {cpu_ssse3, 32, dyn, true, 35000, 1, 1, 32, 16},
      {cpu_ssse3, 32, dyn, true, 39999, 1, 1, 32, 16}, {cpu_ssse3, 32, dyn, true, 40000, 1, 1, 32, 32},
      {cpu_ssse3, 32, dyn, true, 14999, 1, 1, 4, 4},   {cpu_ssse3, 2, dyn, true, 2999, 1, 1, 1, 1},
      {cpu_ssse3, 2, dyn, true, 3000, 1, 1, 2, 2},     {cpu_ssse3, 8, dyn, false, 2899, 1, 1, 2, 2},
      {cpu_ssse3, 8, dyn, false, 2900, 1, 1, 4, 2},    {cpu_ssse3, 8, dyn, false, 15000, 1, 1, 8, 8},
      {cpu_ssse3, 8, dyn, false, 4999, 1, 1, 4, 2},    {cpu_ssse3, 8, dyn, false, 9999, 1, 1, 4, 4},
      {cpu_ssse3, 1, dyn, true, 50000, 1, 1, 1, 1},    {cpu_sse3, 8, false, true, 50000, 1, 1, 1, 1},
      {cpu_def, 8, false, true, 50000, 1, 1, 1, 1},    {cpu_ssse3, 400, false, true, 2600, 1, 1, 400, 400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "type " << r.cpu << ", " << r.nthr << " threads, dynamic "
                                      << r.dynamic << ", l2 small " << r.l2_small << ", n=" << r.n);
    const Level1Setting s{r.cpu, r.nthr, r.dynamic, r.l2_small};
    EXPECT_EQ(qel_blas_daxpy_team(r.n, r.incx, r.incy, s), r.axpy);
    EXPECT_EQ(qel_blas_ddot_team(r.n, r.incx, r.incy, s), r.dot);
  }
}

TEST(Level1Omp, FrontsGiveTheDriversResultsOnTheRunningType) {
  const Level1Setting s{qel_serv_cpu_detect(), qel_serv_domain_get_max_threads(domain_blas),
                        qel_serv_get_dynamic() == 1, qel_serv_l2_at_most_3mib()};
  for (Int n : {0, 1000, 2501, 20000, 40001}) {
    for (Int inc : {1, -1, 3}) {
      SCOPED_TRACE(::testing::Message() << "n=" << n << " inc=" << inc);
      Vec<double> x(n, inc, 0, 45), y(n, 1, 8, 46);
      const Int team = qel_blas_ddot_team(n, inc, 1, s);
      const double want = team <= 1 ? qel_blas_xddot(n, x.data(), inc, y.data(), 1)
                                    : slab_dot(team, n, x.data(), inc, y.data(), 1);
      EXPECT_TRUE(same_bits(qel_blas_ddot(n, x.data(), inc, y.data(), 1), want));
      auto want_y = y.logical();
      const auto xs = x.logical();
      for (Int i = 0; i < n; ++i) want_y[i] = want_y[i] + 1.5 * xs[i];
      qel_blas_daxpy(n, 1.5, x.data(), inc, y.data(), 1);
      for (Int i = 0; i < n; ++i) ASSERT_TRUE(same_bits(y.g[i], want_y[i])) << i;
    }
  }
}

}  // namespace
}  // namespace qel::test
