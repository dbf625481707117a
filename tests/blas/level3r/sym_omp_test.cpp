// The threaded symmetric multiply and rank-k and rank-2k updates: the task grid of the rank-k
// update, and split problems against the oracle on teams of any size the runtime grants.
#include <gtest/gtest.h>

#include "blas/drivers/sym_omp.h"
#include "blas/level3r/sym_check.h"
#include "service/threads.h"

namespace qel::test {
namespace {

// p = 4, n = 100, upper: task 1 owns the diagonal blocks 6 and 7 and blocks 0..6 of column 7;
// task 2 the diagonal blocks 0 and 1 and blocks (0,1), (0..1,2), (0..2,3), (0,4). Every task
// owns two diagonal and 2p - 1 off-diagonal blocks, in both triangles.
TEST(SyrkGrid, TasksShareTheTriangleEvenly) {
  EXPECT_EQ(qel_blas_dsyrk_grid_task(Uplo::Upper, 4, 6, 6), 1);
  EXPECT_EQ(qel_blas_dsyrk_grid_task(Uplo::Upper, 4, 7, 7), 1);
  for (Int i = 0; i < 7; ++i) EXPECT_EQ(qel_blas_dsyrk_grid_task(Uplo::Upper, 4, i, 7), 1) << i;
  for (const auto& [i, j] :
       {std::pair<Int, Int>{0, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}, {0, 4}})
    EXPECT_EQ(qel_blas_dsyrk_grid_task(Uplo::Upper, 4, i, j), 2) << i << " " << j;
  for (Uplo u : {Uplo::Upper, Uplo::Lower})
    for (Int p : {1, 2, 3, 5}) {
      std::vector<int> diag(p + 1), off(p + 1);
      for (Int j = 0; j < 2 * p; ++j)
        for (Int i = 0; i < 2 * p; ++i) {
          if (u == Uplo::Upper ? i > j : i < j) continue;
          const Int t = qel_blas_dsyrk_grid_task(u, p, i, j);
          ASSERT_TRUE(t >= 1 && t <= p);
          (i == j ? diag : off)[t]++;
        }
      for (Int t = 1; t <= p; ++t) {
        EXPECT_EQ(diag[t], 2);
        EXPECT_EQ(off[t], 2 * p - 1);
      }
    }
}

void syrk(Uplo u, Op t, Int n, Int k, double al, const double* a, Int lda, const double*, Int, double be,
          double* c, Int ldc) {
  qel_blas_dsyrk(u, t, n, k, al, a, lda, be, c, ldc);
}

TEST(SymmetricFronts, SplitProblemsMatchTheOracle) {
  for (int threads : {3, 8}) {
    qel_serv_set_num_threads(threads);
    std::uint64_t seed = 300;
    for (Uplo u : {Uplo::Upper, Uplo::Lower})
      for (Op t : {Op::NoTrans, Op::Trans}) {
        for (Int n : {4, 17, 70, 230}) {
          check_update(syrk, false, u, t, n, 9, 1.25, seed % 2 ? 0.0 : 0.5, seed % 2 == 1, 0, seed);
          check_update(qel_blas_dsyr2k, true, u, t, n, 9, -0.5, 2.0, false, 8, seed + 1);
          ++seed;
        }
        check_update(syrk, false, u, t, 50, 0, 1.0, 3.0, false, 0, seed);  // beta only
      }
    for (Side s : {Side::Left, Side::Right})
      for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
        check_symm(qel_blas_dsymm, s, u, 60, 45, 0.75, 0.0, true, 0, seed++);
        check_symm(qel_blas_dsymm, s, u, 3, 80, 0.0, 2.0, false, 8, seed++);  // alpha 0
      }
  }
  qel_serv_set_num_threads(1);
}

}  // namespace
}  // namespace qel::test
