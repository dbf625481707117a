// The threaded QR: residuals on 2 to 4 threads (square, wide with blocks that only receive
// updates, a single column block), the one-thread hand-over, a short team, no memory, queries,
// and a call from inside the host's own critical section.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "householder.h"
#include "lapack/orthogonal/qr.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

/// ||A - H(1)...H(k)*R|| / (n eps ||A||).
double residual(Int m, Int n, const std::vector<double>& a0, const std::vector<double>& f, Int ld,
                const std::vector<double>& tau) {
  const Int k = std::min(m, n);
  long double err = 0.0L, size = 0.0L;
  for (Int j = 0; j < n; ++j) {
    std::vector<long double> col(static_cast<std::size_t>(m), 0.0L);
    for (Int l = 0; l <= std::min(j, m - 1); ++l) col[l] = f[l + j * ld];
    for (Int i = k - 1; i >= 0; --i) {
      long double d = col[i];
      for (Int r = i + 1; r < m; ++r) d += f[r + i * ld] * col[r];
      col[i] -= tau[i] * d;
      for (Int r = i + 1; r < m; ++r) col[r] -= tau[i] * d * f[r + i * ld];
    }
    for (Int r = 0; r < m; ++r) {
      err += (col[r] - a0[r + j * ld]) * (col[r] - a0[r + j * ld]);
      size += static_cast<long double>(a0[r + j * ld]) * a0[r + j * ld];
    }
  }
  return static_cast<double>(std::sqrt(err / size) / (std::max<Int>(1, n) * test::eps));
}

class ThreadedQr : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { qel_serv_set_num_threads(GetParam()); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(ThreadedQr, FactorsAtTheQueriedAndTheMinimumWorkspace) {
  struct Shape {
    Int m, n;
  };
  for (const Shape s : {Shape{300, 300}, Shape{100, 200}, Shape{400, 150}, Shape{200, 6}, Shape{500, 40}}) {
    const Int ld = s.m + 1, k = std::min(s.m, s.n);
    double q = 0;
    Int info = -1;
    qel_lapack_dgeqrf(s.m, s.n, nullptr, ld, nullptr, &q, -1, info);
    // One thread hands the call over, and the one-thread body leaves its own size.
    double final_size = q;
    if (GetParam() == 1) qel_lapack_dgeqrf_seq(s.m, s.n, nullptr, ld, nullptr, &final_size, -1, info);
    for (Int lwork : {static_cast<Int>(q), s.n}) {
      std::vector<double> a = test::random_matrix(s.m, s.n, ld, 13), a0 = a, tau(k);
      test::GuardedVector<double> work(lwork, 1);
      qel_lapack_dgeqrf(s.m, s.n, a.data(), ld, tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message()
                   << s.m << " x " << s.n << " lwork " << lwork << " threads " << GetParam());
      EXPECT_EQ(info, 0);
      EXPECT_EQ(work[0], final_size);
      EXPECT_TRUE(work.padding_intact());
      EXPECT_TRUE(test::residual_ok(residual(s.m, s.n, a0, a, ld, tau), 30));
    }
  }
}

TEST_P(ThreadedQr, WithoutItsBuffersFactorsOnOneThread) {
  const Int m = 300, n = 300, ld = m;
  std::vector<double> a = test::random_matrix(m, n, ld, 17), a0 = a, tau(n), work(n);
  Int info = -1;
  {
    test::HeapFailure fail(0);
    qel_lapack_dgeqrf(m, n, a.data(), ld, tau.data(), work.data(), n, info);
  }
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(residual(m, n, a0, a, ld, tau), 30));
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadedQr, testing::Values(1, 2, 3, 4));

// A host may hold its own unnamed critical section around the call: the team takes its tasks
// under the library's named one, so it neither waits for the host's nor deadlocks its own caller.
TEST(ThreadedQrHost, RunsInsideTheHostsUnnamedCriticalSection) {
  qel_serv_set_num_threads(4);
  const Int m = 300, n = 300, ld = m;
  std::vector<double> a = test::random_matrix(m, n, ld, 19), a0 = a, tau(n);
  double q = 0;
  Int info = -1;
  qel_lapack_dgeqrf(m, n, nullptr, ld, nullptr, &q, -1, info);
  std::vector<double> work(static_cast<std::size_t>(q));
#pragma omp critical
  qel_lapack_dgeqrf(m, n, a.data(), ld, tau.data(), work.data(), static_cast<Int>(q), info);
  qel_serv_set_num_threads(0);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(residual(m, n, a0, a, ld, tau), 30));
}

TEST(ThreadedQrArgs, QueriesAndErrors) {
  qel_serv_set_num_threads(4);
  double q = 0, x = 0;
  Int info = 0;
  qel_lapack_dgeqrf(1000, 1000, nullptr, 1000, nullptr, &q, -1, info);
  EXPECT_EQ(q, 40.0 * (1000 + 2 * 40 * 4));  // nb = 40 on 4 threads
  qel_lapack_dgeqrf(3, 3, &x, 2, &x, &q, -1, info);
  EXPECT_EQ(info, -4);
  qel_lapack_dgeqrf(0, 0, &x, 1, &x, &q, 0, info);
  EXPECT_EQ(info, -7);
  qel_lapack_dgeqrf(0, 5, &x, 1, &x, &q, 5, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(q, 1.0);
  qel_serv_set_num_threads(0);
}

}  // namespace
}  // namespace qel
