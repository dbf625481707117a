// The threaded complex triangular solve and multiply: the go/no-go rules of the slab front, and
// slabbed problems of every case against the oracle and bit for bit against their slabs solved
// one by one, on teams of any size the runtime grants.
#include <gtest/gtest.h>
#include <omp.h>

#include "blas/dispatch/ztrxm.h"
#include "blas/drivers/ztrxm_omp.h"
#include "blas/level3r/trxm_check.h"
#include "service/threads.h"

namespace qel::test {
namespace {

struct RuleCase {
  qel_cpu_type type;
  bool left;
  Int m, n, p, c;
  bool solve, multiply;
};

TEST(ZtrxmFront, SlabWidthsAndRules) {
  const RuleCase cases[] = {
      {cpu_def, true, 16, 16, 4, 4, false, false},    // m, n <= 16 stays on one thread
      {cpu_sse3, true, 20, 3, 4, 0, true, true},      // slabs 0 to 2 empty, slab 3 all columns
      {cpu_def, true, 0, 100, 4, 25, true, false},    // the multiply needs m != 0
      {cpu_sse3, false, 3, 100, 4, 0, true, true},    // chunk 0: the last slab takes all rows
      {cpu_ssse3, true, 10, 12, 2, 6, false, false},  // (m+1)m = 110, m*c = 60
      {cpu_sse42, true, 11, 12, 2, 6, true, true},    // (m+1)m = 132
      {cpu_ssse3, true, 11, 1, 4, 0, true, true},      {cpu_sse42, true, 10, 1, 4, 0, false, false},
      {cpu_ssse3, true, 4, 64, 2, 32, true, true},      // m*c = 128
      {cpu_ssse3, false, 8, 1000, 4, 2, false, false},  // chunk 2
      {cpu_sse42, false, 12, 64, 4, 3, true, true},     // c*n = 192
      {cpu_sse42, false, 12, 63, 4, 3, false, false},   // 189
      {cpu_ssse3, false, 12, 16, 4, 3, false, false},  {cpu_sse42, false, 11, 200, 4, 2, false, false},
  };
  for (const RuleCase& r : cases) {
    const slab::Problem p = slab::measure_plain(r.type, r.left, r.m, r.n, r.p);
    EXPECT_EQ(p.c, r.c) << r.type << " " << r.m << " " << r.n;
    EXPECT_EQ(qel_blas_ztrsm_goes_parallel(p), r.solve) << r.type << " " << r.m << " " << r.n;
    EXPECT_EQ(qel_blas_ztrmm_goes_parallel(p), r.multiply) << r.type << " " << r.m << " " << r.n;
  }
}

/// What the front computes on the BLAS thread count p, slab after slab on one thread: the
/// single-thread routine on slab i of width c (the last one taking the rest), or on the whole
/// when the rule keeps the problem on one thread. The slabs run inside a parallel region, as in
/// the front, because the multiply's edge columns reach the threaded matrix-vector product, whose
/// partition (and so its last bits) depends on whether it is called inside one.
void slab_by_slab(bool solve, const TrxmCase& c, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                  zcomplex* b, Int ldb) {
  const Int p = qel_serv_domain_get_max_threads(domain_blas);
  const auto& single = solve ? qel_blas_xztrsm : qel_blas_xztrmm;
  const bool left = c.side == Side::Left;
  const slab::Problem pr = slab::measure_plain(qel_serv_cpu_detect(), left, m, n, p);
  if (n == 0 || p <= 1 || !(solve ? qel_blas_ztrsm_goes_parallel(pr) : qel_blas_ztrmm_goes_parallel(pr))) {
    single(c.side, c.uplo, c.trans, c.diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  const Int s = left ? n : m;
#pragma omp parallel num_threads(2)
#pragma omp single
  for (Int i = 0; i < p; ++i) {
    const Int start = i * pr.c, width = i < p - 1 ? pr.c : s - start;
    if (width <= 0) continue;
    if (left) {
      single(c.side, c.uplo, c.trans, c.diag, m, width, alpha, a, lda, b + start * ldb, ldb);
    } else {
      single(c.side, c.uplo, c.trans, c.diag, width, n, alpha, a, lda, b + start, ldb);
    }
  }
}

// The front's result equals its slabs solved one after another, bit for bit, whatever team the
// runtime grants, and passes the oracle. Sizes put empty, short and remainder slabs in play.
TEST(ZtrxmFront, SlabbedProblemsMatchTheirSlabsAndTheOracle) {
  const zcomplex alpha{0.5, -1.5};
  std::uint64_t seed = 200;
  for (const TrxmCase& c : all_cases(true))
    for (const auto& [tri, free] : {std::pair<Int, Int>{150, 97}, {40, 3}, {20, 12}, {40, 300}}) {
      const Int m = c.side == Side::Left ? tri : free, n = c.side == Side::Left ? free : tri;
      const Int k = tri;
      GuardedMatrix<zcomplex> a(k, k, k);
      fill_triangle(a, c.uplo, c.diag, seed);
      for (bool solve : {true, false})
        for (int threads : {3, 8}) {
          SCOPED_TRACE(describe(c, m, n) + (solve ? " solve" : " multiply") + " threads " +
                       std::to_string(threads));
          auto* f = solve ? qel_blas_ztrsm : qel_blas_ztrmm;
          GuardedMatrix<zcomplex> want(m, n, m + 1, 8), got(m, n, m + 1, 8);
          want.fill_random(seed + 1);
          got.fill_random(seed + 1);
          qel_serv_set_num_threads(threads);
          slab_by_slab(solve, c, m, n, alpha, a.data(), k, want.data(), want.ld());
          f(c.side, c.uplo, c.trans, c.diag, m, n, alpha, a.data(), k, got.data(), got.ld());
          qel_serv_set_num_threads(1);
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) ASSERT_EQ(got(i, j), want(i, j)) << i << " " << j;
          if (threads == 8) {
            qel_serv_set_num_threads(threads);
            check_trxm(f, solve, c, m, n, alpha, 2, 0, seed);
            qel_serv_set_num_threads(1);
          }
        }
      ++seed;
    }
  qel_serv_set_num_threads(omp_get_max_threads());
}

}  // namespace
}  // namespace qel::test
