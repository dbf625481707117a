// The threaded triangular solve and multiply: the go/no-go rules of the slab front, and slabbed
// problems of every case against the oracle, on teams of any size the runtime grants.
#include <gtest/gtest.h>

#include "blas/drivers/trxm_omp.h"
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

TEST(TrxmFront, SlabWidthsAndRules) {
  const RuleCase cases[] = {
      {cpu_ssse3, true, 600, 90, 8, 8, true, true},  // 11 rounded to 8 for m > 512
      {cpu_def, true, 16, 16, 4, 4, false, false},   // small stays on one thread
      {cpu_def, true, 17, 1, 4, 0, true, true},
      {cpu_sse3, true, 1000, 40, 8, 5, false, true},    // c < 8 with m > 512
      {cpu_ssse3, false, 64, 24, 4, 16, false, false},  // U = 3 < 4
      {cpu_ssse3, false, 100, 40, 4, 24, true, true},
      {cpu_ssse3, true, 20, 20, 4, 5, false, false},
      {cpu_sse42, false, 10, 100, 4, 0, false, false},  // c = 2 rounds to 0
      {cpu_def, true, 0, 100, 4, 25, true, false},      // m = 0: the multiply stays whole
      {cpu_sse3, true, 17, 1, 4, 0, false, true},
      {cpu_ssse3, true, 10, 10, 2, 5, false, false},
      {cpu_ssse3, true, 12, 200, 4, 50, false, false},
      {cpu_ssse3, true, 16, 400, 4, 100, true, true},  // passes the measures with m <= 16
  };
  for (const RuleCase& r : cases) {
    const slab::Problem p = slab::measure(r.type, r.left, r.m, r.n, r.p);
    EXPECT_EQ(p.c, r.c) << r.type << " " << r.m << " " << r.n;
    EXPECT_EQ(qel_blas_dtrsm_goes_parallel(p), r.solve) << r.type << " " << r.m << " " << r.n;
    EXPECT_EQ(qel_blas_dtrmm_goes_parallel(p), r.multiply) << r.type << " " << r.m << " " << r.n;
  }
  const slab::Problem p = slab::measure(cpu_ssse3, false, 64, 24, 4);
  EXPECT_DOUBLE_EQ(p.t, 2.34375);
  EXPECT_DOUBLE_EQ(p.u, 3.0);
}

TEST(TrxmFront, SlabbedProblemsMatchTheOracle) {
  for (int threads : {3, 8}) {
    qel_serv_set_num_threads(threads);
    std::uint64_t seed = 100;
    for (const TrxmCase& c : all_cases())
      for (const auto& [tri, free] : {std::pair<Int, Int>{200, 97}, {40, 7}, {70, 600}}) {
        const Int m = c.side == Side::Left ? tri : free, n = c.side == Side::Left ? free : tri;
        check_trxm(qel_blas_dtrsm, true, c, m, n, 0.5, 1, 0, seed);
        check_trxm(qel_blas_dtrmm, false, c, m, n, -2.0, 2, 8, seed + 1);
        ++seed;
      }
  }
  qel_serv_set_num_threads(1);
}

}  // namespace
}  // namespace qel::test
