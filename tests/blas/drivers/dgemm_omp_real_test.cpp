// The threaded real multiply over the library's own tables: the front and each partition with the
// tile workers, copies and block sizes of the profile's CPU type, against the oracle.
#include <gtest/gtest.h>
#include <omp.h>

#include "blas/drivers/dgemm_omp.h"
#include "blas/gemm_check.h"
#include "service/cpu.h"
#include "service/threads.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::Operands;
using test::Product;

constexpr Op N = Op::NoTrans, T = Op::Trans;

class Threads {
 public:
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
};

TEST(DgemmFrontReal, MeetsTheOracleOnEveryCpuType) {
  const Threads four(4);
  for (Op ta : {N, T})
    for (Op tb : {N, T})
      for (const Product& p :
           {Product{ta, tb, 121, 93, 70, 1.5, 0.5, 8, 1}, Product{ta, tb, 34, 34, 34, -1.0, 1.0},
            Product{ta, tb, 301, 41, 9, 1.0, 0.0, 0, 2, true}, Product{ta, tb, 7, 300, 257, 2.0, -1.0, 8},
            Product{ta, tb, 40, 64, 300, test::quiet_nan(), 1.0}, Product{ta, tb, 200, 100, 50, 0.0, 2.0}}) {
        Operands o(p);
        qel_blas_dgemm(p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), p.beta,
                       o.c.data(), o.c.ld());
        ASSERT_EQ(test::check_product(p, o), 0);
      }
}

TEST(DgemmFrontReal, ARepeatedCallTakesNoHeapBlock) {
  const Threads four(4);
  const Product p{N, N, 400, 300, 200, 1.0, 0.5};
  Operands o(p);
  const auto call = [&] {
    qel_blas_dgemm(p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), p.beta,
                   o.c.data(), o.c.ld());
  };
  call();
  const test::HeapFailure count(-1, test::HeapFailure::Cache::keep);
  call();
  EXPECT_EQ(count.requests(), 0);
}

TEST(DgemmFrontReal, TakesTheCopyingPartitionOfCpuType2WithSse41) {
  if (test::current_cpu_type() != cpu_ssse3 || qel_serv_has_sse41() == 0)
    GTEST_SKIP() << "CPU type 2 with SSE4.1";
  const Threads four(4);
  const Product p{T, N, 1000, 1001, 150, 1.5, 0.5, 8, 1};
  Operands o(p);
  qel_blas_dgemm(p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), p.beta,
                 o.c.data(), o.c.ld());
  EXPECT_EQ(test::check_product(p, o), 0);
}

/// The partitions of CPU types 2 and 3 called directly on the profile that has their workers;
/// C is already scaled, so beta is 1.
TEST(DgemmPartitionsReal, MeetTheOracle) {
  const int type = test::current_cpu_type();
  const bool sse41 = qel_serv_has_sse41() != 0;
  for (Op ta : {N, T})
    for (Op tb : {N, T})
      for (const auto& [m, n, k, nthr] : {std::tuple<Int, Int, Int, Int>{301, 77, 300, 4},
                                          {130, 10002, 9, 5},
                                          {1100, 13, 130, 3},
                                          {100, 20, 10, 32}}) {
        const Product p{ta, tb, m, n, k, 1.5, 1.0, 8, 1};
        Operands o(p);
        const Int threads = nthr;
        const auto args = [&](auto part, Operands& x) {
          part(threads, p.ta, p.tb, p.m, p.n, p.k, p.alpha, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(),
               x.c.data(), x.c.ld());
        };
        if (type == cpu_sse42) {
          args(dgemm_2D_sse42, o);
        } else if (type == cpu_ssse3 && sse41) {
          if (n > 1000) continue;  // the abcopy walk of 10002 columns in blocks of 8 is slow
          args(dgemm_2D_abcopy_abx_m_km_par_p_sse41, o);
        } else if (type == cpu_ssse3) {
          args(dgemm_1D_with_copy, o);
        } else {
          GTEST_SKIP() << "no partition of this CPU type";
        }
        ASSERT_EQ(test::check_product(p, o), 0);
        if (type == cpu_ssse3) {
          Operands q(p);
          args(dgemm_2D, q);
          ASSERT_EQ(test::check_product(p, q), 0);
        }
      }
}

TEST(DgemmPartitionsReal, WithoutWorkMemoryStillMultiply) {
  const int type = test::current_cpu_type();
  if (type < cpu_ssse3) GTEST_SKIP() << "no partition of this CPU type";
  const Product p{N, T, 301, 77, 300, 1.5, 1.0, 8, 1};
  Operands o(p);
  {
    const test::HeapFailure refuse(0);
    const Int nthr = 4;
    if (type == cpu_sse42) {
      dgemm_2D_sse42(nthr, N, T, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                     o.c.data(), o.c.ld());
    } else if (qel_serv_has_sse41() != 0) {
      dgemm_2D_abcopy_abx_m_km_par_p_sse41(nthr, N, T, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(),
                                           o.b.data(), o.b.ld(), o.c.data(), o.c.ld());
    } else {
      dgemm_1D_with_copy(nthr, N, T, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                         o.c.data(), o.c.ld());
    }
    EXPECT_GT(refuse.requests(), 0);
  }
  EXPECT_EQ(test::check_product(p, o), 0);
}

}  // namespace
}  // namespace qel
