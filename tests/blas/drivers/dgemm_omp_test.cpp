// The threaded real multiply: the front's screen, split test and choice of partition, and every
// partition's cut of C, against the oracle, on full and short teams and without work memory.
#include <gtest/gtest.h>

#include <omp.h>
#include <cstdlib>

#include <algorithm>
#include <functional>
#include <vector>

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/dgemm_test_tables.h"
#include "blas/gemm_check.h"
#include "service/cpu.h"
#include "service/threads.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::Call;
using test::Operands;
using test::Product;
using test::recorder;
using test::Worker;

constexpr Op N = Op::NoTrans, T = Op::Trans;

/// Sorted (row0, rows) or (col0, cols) pairs of the recorded calls of one worker.
std::vector<std::pair<Int, Int>> rows_of(Worker w) {
  std::vector<std::pair<Int, Int>> v;
  for (const Call& c : recorder().calls(w))
    if (c.rows > 0 && c.cols > 0) v.emplace_back(c.row0, c.rows);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}
std::vector<std::pair<Int, Int>> cols_of(Worker w) {
  std::vector<std::pair<Int, Int>> v;
  for (const Call& c : recorder().calls(w))
    if (c.rows > 0 && c.cols > 0) v.emplace_back(c.col0, c.cols);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}
using Cuts = std::vector<std::pair<Int, Int>>;

/// Runs `f` on the product's operands with the recorder on its C, then checks C.
template <class F>
void compute(const Product& p, F f) {
  Operands o(p, static_cast<std::uint64_t>(p.m * 3 + p.n + p.k));
  recorder().reset(o.c.data(), o.c.ld());
  f(o);
  ASSERT_EQ(test::check_product(p, o), 0) << test::describe(p);
}

/// The partitions take a C already scaled, so their products use beta 1.
Product partitioned(Op ta, Op tb, Int m, Int n, Int k) { return {ta, tb, m, n, k, 1.5, 1.0, 8, 1}; }

#define ARGS(p, o) p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld()

// --- the front -----------------------------------------------------------------------------------

TEST(DgemmSplit, FollowsItsThresholds) {
  EXPECT_FALSE(qel_blas_dgemm_split(2, 33, 33, 33));
  EXPECT_TRUE(qel_blas_dgemm_split(2, 34, 34, 34));
  EXPECT_TRUE(qel_blas_dgemm_split(2, 6, 4, 513));
  EXPECT_FALSE(qel_blas_dgemm_split(2, 6, 4, 512));
  EXPECT_FALSE(qel_blas_dgemm_split(16, 1000, 8, 1000));  // nh = 1
  EXPECT_TRUE(qel_blas_dgemm_split(16, 6, 16, 65));       // 64 at h = 8
  EXPECT_FALSE(qel_blas_dgemm_split(16, 6, 16, 64));
}

TEST(DgemmPartitionChoice, FollowsTheTable) {
  using P = DgemmPartition;
  EXPECT_EQ(qel_blas_dgemm_partition(cpu_sse42, false, 4, 9000, 3000, 512), P::TwoDSse42);
  EXPECT_EQ(qel_blas_dgemm_partition(cpu_ssse3, false, 4, 9000, 3000, 512), P::OneDWithCopy);
  for (const auto& [m, n, k] :
       {std::tuple{9000, 3000, 513}, {9000, 9000, 512}, {9000, 2999, 512}, {7999, 3000, 10}})
    EXPECT_EQ(qel_blas_dgemm_partition(cpu_ssse3, false, 4, m, n, k), P::TwoD) << m << " " << n << " " << k;
  for (const auto& [m, n, k] :
       {std::tuple{1000, 1000, 150}, {1200, 1200, 128}, {7000, 3000, 10}, {1000, 4000, 150}})
    EXPECT_EQ(qel_blas_dgemm_partition(cpu_ssse3, true, 4, m, n, k), P::TwoDAbcopy)
        << m << " " << n << " " << k;
  for (const auto& [m, n, k] : {std::tuple{999, 1000, 150},
                                {1000, 1000, 149},
                                {1200, 1200, 127},
                                {6999, 3000, 10},
                                {1000, 4001, 150}})
    EXPECT_EQ(qel_blas_dgemm_partition(cpu_ssse3, true, 4, m, n, k), P::TwoD) << m << " " << n << " " << k;
}

/// Sets the BLAS thread count for one test.
class Threads {
 public:
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
};

TEST(DgemmFront, KeepsSmallAndSingleThreadProductsOnOneThread) {
  const Threads four(4);
  for (const Product& p :
       {Product{N, T, 5, 100, 100, 1.0, 0.5}, Product{T, N, 16, 16, 16, 1.0, 0.0, 8, 1, true},
        Product{N, N, 40, 40, 4, 2.0, 1.0}})
    compute(p, [&](Operands& o) {
      qel_blas_dgemm(ARGS(p, o), p.beta, o.c.data(), o.c.ld());
      EXPECT_EQ(recorder().count(Worker::Single), 1U) << test::describe(p);
    });
  const Threads one(1);
  const Product p{T, T, 300, 200, 100, 1.0, 2.0};
  compute(p, [&](Operands& o) {
    qel_blas_dgemm(ARGS(p, o), p.beta, o.c.data(), o.c.ld());
    EXPECT_EQ(recorder().count(Worker::Single), 1U);
  });
  Operands o(Product{N, N, 0, 5, 5, 1.0, 0.0});
  qel_blas_dgemm(N, N, 0, 5, 5, 1.0, o.a.data(), 1, o.b.data(), o.b.ld(), 0.0, o.c.data(), 1);
  EXPECT_TRUE(o.c.padding_intact());
}

TEST(DgemmFront, SplitsEachCpuTypeItsOwnWay) {
  const Threads four(4);
  const int type = test::current_cpu_type();
  const bool sse41 = type == cpu_ssse3 && qel_serv_has_sse41() != 0;
  for (Op ta : {N, T})
    for (Op tb : {N, T})
      for (const Product& p :
           {Product{ta, tb, 120, 90, 70, 1.5, 0.5, 8, 1}, Product{ta, tb, 17, 16, 16, -1.0, 1.0},
            Product{ta, tb, 300, 40, 9, 1.0, 0.0, 0, 2, true},
            Product{ta, tb, 40, 64, 300, test::quiet_nan(), 1.0}})
        compute(p, [&](Operands& o) {
          qel_blas_dgemm(ARGS(p, o), p.beta, o.c.data(), o.c.ld());
          const bool split = qel_blas_dgemm_split(4, p.m, p.n, p.k);
          if (type == cpu_def || type == cpu_sse3) {
            // The one-dimensional partition with the caller's beta: four slabs of the longer side.
            EXPECT_EQ(recorder().count(Worker::Single), 4U) << test::describe(p);
          } else if (!split) {
            EXPECT_EQ(recorder().count(Worker::Single), 1U) << test::describe(p);
          } else {
            EXPECT_EQ(recorder().count(Worker::Single), 0U) << test::describe(p);
            EXPECT_EQ(recorder().count(type == cpu_ssse3 && sse41 ? Worker::TileSse41 : Worker::Tile), 4U)
                << test::describe(p);
          }
        });
}

TEST(DgemmFront, ScalesOnceAndStopsForAlphaZero) {
  const Threads four(4);
  for (const Product& p :
       {Product{N, N, 200, 100, 50, 0.0, 2.0}, Product{T, N, 200, 100, 50, 0.0, 0.0, 8, 1, true}})
    compute(p, [&](Operands& o) {
      qel_blas_dgemm(ARGS(p, o), p.beta, o.c.data(), o.c.ld());
      if (test::current_cpu_type() >= cpu_ssse3) {
        EXPECT_EQ(recorder().count(Worker::Tile) + recorder().count(Worker::TileSse41), 0U);
      }
    });
}

TEST(DgemmFront, TakesTheLargePartitionsOfCpuType2) {
  const Threads four(4);
  if (test::current_cpu_type() != cpu_ssse3 || qel_serv_has_sse41() == 0)
    GTEST_SKIP() << "CPU type 2 with SSE4.1";
  const Product p{N, T, 1000, 1000, 150, 1.0, 0.5, 8, 1};
  compute(p, [&](Operands& o) {
    qel_blas_dgemm(ARGS(p, o), p.beta, o.c.data(), o.c.ld());
    EXPECT_GT(recorder().count(Worker::Abcopy), 0U);
  });
}

// --- the one-dimensional partition -----------------------------------------------------------------

TEST(Dgemm1d, CutsTheLongerSideIntoStaticSlabs) {
  compute({N, N, 1000, 999, 6, 1.0, 0.5}, [](Operands& o) {
    qel_blas_dgemm_1d(3, N, N, 1000, 999, 6, 1.0, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), 0.5, o.c.data(),
                      o.c.ld());
    EXPECT_EQ(rows_of(Worker::Single), (Cuts{{0, 333}, {333, 333}, {666, 334}}));
  });
  compute({T, T, 6, 100, 50, -1.0, 0.0, 8, 1, true}, [](Operands& o) {
    qel_blas_dgemm_1d(4, T, T, 6, 100, 50, -1.0, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), 0.0, o.c.data(),
                      o.c.ld());
    EXPECT_EQ(cols_of(Worker::Single), (Cuts{{0, 25}, {25, 25}, {50, 25}, {75, 25}}));
  });
  // Chunk 0: every slab but the last is empty.
  compute({T, N, 10, 6, 20, 1.0, 1.0}, [](Operands& o) {
    qel_blas_dgemm_1d(16, T, N, 10, 6, 20, 1.0, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), 1.0, o.c.data(),
                      o.c.ld());
    EXPECT_EQ(rows_of(Worker::Single), (Cuts{{0, 10}}));
  });
}

// --- the tile grids ----------------------------------------------------------------------------------

TEST(Dgemm2D, CutsCIntoAGridOfTiles) {
  compute(partitioned(N, T, 1000, 1000, 5), [](Operands& o) {
    dgemm_2D_sse42(8, N, T, 1000, 1000, 5, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(),
                   o.c.ld());
    EXPECT_EQ(rows_of(Worker::Tile), (Cuts{{0, 500}, {500, 500}}));
    EXPECT_EQ(cols_of(Worker::Tile), (Cuts{{0, 248}, {248, 248}, {496, 248}, {744, 256}}));
  });
  compute(partitioned(T, N, 500, 100, 7), [](Operands& o) {  // m > 4n: one row slab per thread
    dgemm_2D_sse42(8, T, N, 500, 100, 7, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(),
                   o.c.ld());
    Cuts want;
    for (Int r = 0; r < 7; ++r) want.emplace_back(62 * r, 62);
    want.emplace_back(434, 66);
    EXPECT_EQ(rows_of(Worker::Tile), want);
  });
  compute(partitioned(N, N, 100, 100, 9), [](Operands& o) {  // 7 threads run as 6: a 2 x 3 grid
    dgemm_2D_sse42(7, N, N, 100, 100, 9, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(),
                   o.c.ld());
    EXPECT_EQ(recorder().count(Worker::Tile), 6U);
    EXPECT_EQ(cols_of(Worker::Tile), (Cuts{{0, 32}, {32, 32}, {64, 36}}));
  });
  compute(partitioned(T, T, 64, 16, 600), [](Operands& o) {  // nb = 0: only the last column block works
    dgemm_2D_sse42(16, T, T, 64, 16, 600, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(),
                   o.c.ld());
    EXPECT_EQ(cols_of(Worker::Tile), (Cuts{{0, 16}}));
    EXPECT_EQ(rows_of(Worker::Tile), (Cuts{{0, 32}, {32, 32}}));
  });
  const bool sse41 = qel_serv_has_sse41() != 0;
  compute(partitioned(N, T, 500, 100, 6), [&](Operands& o) {
    dgemm_2D(4, N, T, 500, 100, 6, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(), o.c.ld());
    if (sse41) {  // m > n*t: four row slabs
      EXPECT_EQ(rows_of(Worker::TileSse41), (Cuts{{0, 124}, {124, 124}, {248, 124}, {372, 128}}));
    } else {  // always 2 x 2
      EXPECT_EQ(rows_of(Worker::Tile), (Cuts{{0, 248}, {248, 252}}));
      EXPECT_EQ(cols_of(Worker::Tile), (Cuts{{0, 48}, {48, 52}}));
    }
  });
  compute(partitioned(T, N, 10, 10, 30), [&](Operands& o) {  // 3 threads run as 2
    dgemm_2D(3, T, N, 10, 10, 30, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(), o.c.ld());
    EXPECT_EQ(rows_of(sse41 ? Worker::TileSse41 : Worker::Tile), (Cuts{{0, 4}, {4, 6}}));
  });
}

// --- the shared B copy ------------------------------------------------------------------------------

TEST(Dgemm1DWithCopy, SharesOnePanelPerStep) {
  for (Op ta : {N, T})
    for (Op tb : {N, T}) {
      compute(partitioned(ta, tb, 300, 50, 300), [&](Operands& o) {  // k blocks 152 and 148
        dgemm_1D_with_copy(5, ta, tb, 300, 50, 300, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                           o.c.data(), o.c.ld());
        EXPECT_EQ(rows_of(Worker::Tile1d), (Cuts{{0, 72}, {72, 72}, {144, 72}, {216, 84}}));
        EXPECT_EQ(recorder().count(Worker::Tile1d), 8U);
      });
      compute(partitioned(ta, tb, 1100, 13, 130), [&](Operands& o) {  // rows in blocks of 512, k padded
        dgemm_1D_with_copy(2, ta, tb, 1100, 13, 130, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                           o.c.data(), o.c.ld());
        EXPECT_EQ(rows_of(Worker::Tile1d), (Cuts{{0, 512}, {512, 36}, {548, 512}, {1060, 40}}));
      });
    }
  compute(partitioned(N, T, 8, 10002, 5), [](Operands& o) {  // a last n step of 2 columns
    dgemm_1D_with_copy(4, N, T, 8, 10002, 5, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(),
                       o.c.ld());
    EXPECT_EQ(cols_of(Worker::Tile1d), (Cuts{{0, 10000}, {10000, 2}}));
  });
}

// --- the per-thread A and B copies ------------------------------------------------------------------

TEST(Dgemm2DAbcopy, WalksEachSlabInPackedBlocks) {
  for (Op ta : {N, T})
    for (Op tb : {N, T})
      compute(partitioned(ta, tb, 200, 70, 300), [&](Operands& o) {
        dgemm_2D_abcopy_abx_m_km_par_p_sse41(4, ta, tb, 200, 70, 300, 1.5, o.a.data(), o.a.ld(), o.b.data(),
                                             o.b.ld(), o.c.data(), o.c.ld());
        // Slabs of 48 rows (the last 56); two k blocks; two super-blocks of 4 x 8 columns, then 6.
        EXPECT_EQ(rows_of(Worker::Abcopy), (Cuts{{0, 48}, {48, 48}, {96, 48}, {144, 56}}));
        EXPECT_EQ(recorder().count(Worker::Abcopy), 4U * 2 * 9);
        EXPECT_EQ(cols_of(Worker::Abcopy).back(), (std::pair<Int, Int>{64, 6}));
      });
}

TEST(Dgemm2DAbcopy, TheLastSlabCoversEveryRemainingRow) {
  // Three threads run as two; the last slab's final block is 3596 rows (X = 1024), past twice the A
  // block, at the full padded depth of 256: its panel must be sized from it.
  compute(partitioned(N, N, 10000, 8, 255), [](Operands& o) {
    dgemm_2D_abcopy_abx_m_km_par_p_sse41(3, N, N, 10000, 8, 255, 1.5, o.a.data(), o.a.ld(), o.b.data(),
                                         o.b.ld(), o.c.data(), o.c.ld());
    const Int x = qel_serv_l2_at_most_3mib() ? 448 : 1024;
    const Int last_block = 6668 - (3332 - 1) / x * x;
    EXPECT_EQ(rows_of(Worker::Abcopy).back(), (std::pair<Int, Int>{3332 + (3332 - 1) / x * x, last_block}));
  });
  // floor(m/nthr) rounds to 0 rows: the last slab takes all of them.
  compute(partitioned(T, N, 100, 20, 10), [](Operands& o) {
    dgemm_2D_abcopy_abx_m_km_par_p_sse41(32, T, N, 100, 20, 10, 1.5, o.a.data(), o.a.ld(), o.b.data(),
                                         o.b.ld(), o.c.data(), o.c.ld());
    EXPECT_EQ(rows_of(Worker::Abcopy), (Cuts{{0, 100}}));
  });
}

TEST(Dgemm2DAbcopy, TallDeepProductsTakeA704RowABlock) {
  // Rows of an A block with a second cache above 3 MiB: 704 when m > 7000 and k is 256 or at
  // least 512, else 1024; 448 whenever that cache holds at most 3 MiB.
  struct Case {
    Int m, k, rows;
  };
  for (const Case& e : {Case{7001, 256, 704}, Case{7001, 512, 704}, Case{7000, 256, 1024},
                        Case{7001, 300, 1024}, Case{7001, 255, 1024}})
    compute(partitioned(N, N, e.m, 8, e.k), [&](Operands& o) {
      dgemm_2D_abcopy_abx_m_km_par_p_sse41(2, N, N, e.m, 8, e.k, 1.5, o.a.data(), o.a.ld(), o.b.data(),
                                           o.b.ld(), o.c.data(), o.c.ld());
      const Int want = qel_serv_l2_at_most_3mib() ? 448 : e.rows;
      EXPECT_EQ(rows_of(Worker::Abcopy).front(), (std::pair<Int, Int>{0, want})) << e.m << " " << e.k;
    });
}

// --- work memory and short teams --------------------------------------------------------------------

TEST(DgemmPartitions, WithoutWorkMemoryEachSlabMultipliesAlone) {
  compute(partitioned(T, N, 300, 50, 40), [](Operands& o) {
    const test::HeapFailure refuse(0);
    dgemm_1D_with_copy(4, T, N, 300, 50, 40, 1.5, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(),
                       o.c.ld());
    EXPECT_EQ(recorder().count(Worker::Tile1d), 0U);
    EXPECT_EQ(recorder().count(Worker::Single), 4U);
  });
  compute(partitioned(N, T, 300, 50, 40), [](Operands& o) {
    const test::HeapFailure refuse(0);
    dgemm_2D_abcopy_abx_m_km_par_p_sse41(4, N, T, 300, 50, 40, 1.5, o.a.data(), o.a.ld(), o.b.data(),
                                         o.b.ld(), o.c.data(), o.c.ld());
    EXPECT_EQ(recorder().count(Worker::Abcopy), 0U);
    EXPECT_EQ(rows_of(Worker::Single), (Cuts{{0, 72}, {72, 72}, {144, 72}, {216, 84}}));
  });
}

TEST(DgemmPartitions, AreRightOnAShortTeam) {
  using Run = std::function<void(const Product&, Operands&)>;
  const Run runs[] = {
      [](const Product& p, Operands& o) { qel_blas_dgemm_1d(4, ARGS(p, o), p.beta, o.c.data(), o.c.ld()); },
      [](const Product& p, Operands& o) { dgemm_2D_sse42(8, ARGS(p, o), o.c.data(), o.c.ld()); },
      [](const Product& p, Operands& o) { dgemm_2D(6, ARGS(p, o), o.c.data(), o.c.ld()); },
      [](const Product& p, Operands& o) { dgemm_1D_with_copy(4, ARGS(p, o), o.c.data(), o.c.ld()); },
      [](const Product& p, Operands& o) {
        dgemm_2D_abcopy_abx_m_km_par_p_sse41(6, ARGS(p, o), o.c.data(), o.c.ld());
      },
  };
  // Inside an active region the nested regions get one thread, which must do every slab.
  int nested_team = 0;
#pragma omp parallel num_threads(2)
  if (omp_get_thread_num() == 0) {
#pragma omp parallel num_threads(4)
#pragma omp single
    nested_team = omp_get_num_threads();
  }
  ASSERT_LT(nested_team, 4);
  for (const Run& run : runs) {
    const Product p = partitioned(T, T, 130, 75, 260);
    compute(p, [&](Operands& o) {
#pragma omp parallel num_threads(2)
      if (omp_get_thread_num() == 0) run(p, o);
    });
  }
}

}  // namespace
}  // namespace qel
