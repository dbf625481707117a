// The threaded complex Hermitian and symmetric fronts: the triangle grid with its merged runs,
// split problems against the oracle on teams of any size the runtime grants, and the same bits
// from a team of one as from the full team.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <mutex>
#include <tuple>
#include <vector>

#include "blas/drivers/sym_grid.h"
#include "blas/drivers/zsym_omp.h"
#include "blas/zsym/zsym_check.h"
#include "service/threads.h"

namespace qel::test {
namespace {

constexpr zcomplex one{1.0, 0.0}, zero{0.0, 0.0};

UpdateFn front(Kind k) {
  return update_of<qel_blas_zherk, qel_blas_zsyrk, qel_blas_zher2k, qel_blas_zsyr2k>(k);
}

/// Sets the BLAS thread count for one scope.
struct Threads {
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(1); }
};

using Block = std::tuple<char, Int, Int, Int, Int>;  // 'd' or 'r', row, rows, col, cols

std::vector<Block> grid_blocks(Int p, Uplo uplo, Int n) {
  std::vector<Block> got;
  std::mutex mu;
  symgrid::triangle_grid(
      p, uplo, n,
      [&](Int s, Int order) {
        const std::lock_guard<std::mutex> lock(mu);
        got.emplace_back('d', s, order, s, order);
      },
      [&](Int row, Int rows, Int col, Int cols) {
        const std::lock_guard<std::mutex> lock(mu);
        got.emplace_back('r', row, rows, col, cols);
      });
  std::sort(got.begin(), got.end());
  return got;
}

// p = 2, w = 4, last = 8 (n = 20): upper, task 1 has the runs (0,1) and (0..1,2), task 2 the run
// (0..2,3); lower, task 1 the run (1..3,0), task 2 the runs (2..3,1) and (3,2).
TEST(TriangleGrid, MergesEachTasksRunsOfOneColumn) {
  const std::vector<Block> diag = {
      {'d', 0, 4, 0, 4}, {'d', 4, 4, 4, 4}, {'d', 8, 4, 8, 4}, {'d', 12, 8, 12, 8}};
  std::vector<Block> upper = diag, lower = diag;
  upper.insert(upper.end(), {{'r', 0, 4, 4, 4}, {'r', 0, 8, 8, 4}, {'r', 0, 12, 12, 8}});
  lower.insert(lower.end(), {{'r', 4, 16, 0, 4}, {'r', 8, 12, 4, 4}, {'r', 12, 8, 8, 4}});
  std::sort(upper.begin(), upper.end());
  std::sort(lower.begin(), lower.end());
  EXPECT_EQ(grid_blocks(2, Uplo::Upper, 20), upper);
  EXPECT_EQ(grid_blocks(2, Uplo::Lower, 20), lower);
}

// Every element of the triangle lies in exactly one block or run, for any team and order.
TEST(TriangleGrid, CoversTheTriangleOnce) {
  for (Uplo u : {Uplo::Upper, Uplo::Lower})
    for (Int p : {1, 2, 3, 4, 7})
      for (Int n : {8 * p, 8 * p + 3, Int{100}, Int{131}}) {
        if (n < 8 * p) continue;
        std::vector<int> hits(static_cast<std::size_t>(n * n));
        for (const auto& [kind, row, rows, col, cols] : grid_blocks(p, u, n))
          for (Int j = col; j < col + cols; ++j)
            for (Int i = row; i < row + rows; ++i)
              if (kind == 'r' || (u == Uplo::Upper ? i <= j : i >= j)) ++hits[i + j * n];
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i)
            ASSERT_EQ(hits[i + j * n], (u == Uplo::Upper ? i <= j : i >= j) ? 1 : 0)
                << "p=" << p << " n=" << n << " at " << i << " " << j;
      }
}

TEST(ThreadedUpdates, SplitProblemsMatchTheOracle) {
  for (int threads : {3, 8}) {
    const Threads team(threads);
    std::uint64_t seed = 2000;
    for (Kind kind : {Kind::herk, Kind::syrk, Kind::her2k, Kind::syr2k})
      for (Uplo u : {Uplo::Upper, Uplo::Lower})
        for (Op t : {Op::NoTrans, transposed(kind)}) {
          for (Int n : {4, 16, 17, 30, 103, 230}) {
            check_update(front(kind), {kind,
                                       u,
                                       t,
                                       n,
                                       9,
                                       {0.5, 0.25},
                                       seed % 2 ? zero : zcomplex{0.5, 0.0},
                                       seed % 2 == 1,
                                       int(seed % 2) * 8,
                                       seed});
            ++seed;
          }
          check_update(front(kind),
                       {kind, u, t, 50, 0, {1.0, 0.0}, {3.0, 0.0}, false, 0, seed++});  // beta only
          check_update(front(kind), {kind, u, t, 50, 4, zero, one, false, 0, seed++});  // trivial
          check_update(front(kind), {kind, u, t, 50, 4, {1.0, 0.0}, one, false, 8, seed++});
          check_update(front(kind), {kind, u, t, 40, 4, {quiet_nan(), 0.0}, {0.5, 0.0}, false, 0, seed++});
        }
  }
}

// With more threads than columns every slab but the last is empty.
TEST(ThreadedUpdates, MoreThreadsThanColumns) {
  const Threads team(20);
  for (Kind kind : {Kind::herk, Kind::syrk, Kind::her2k, Kind::syr2k})
    check_update(front(kind), {kind, Uplo::Lower, Op::NoTrans, 17, 5, {0.5, 0.0}, {2.0, 0.0}, false, 0, 7});
}

MultiplyFn multiply(bool herm) {
  return [herm](Side s, Uplo u, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, const zcomplex* b,
                Int ldb, zcomplex be, zcomplex* c, Int ldc) {
    (herm ? qel_blas_zhemm : qel_blas_zsymm)(s, u, m, n, al, a, lda, b, ldb, be, c, ldc);
  };
}

TEST(ThreadedMultiplies, SplitProblemsMatchTheOracle) {
  for (int threads : {4, 8}) {
    const Threads team(threads);
    std::uint64_t seed = 3000;
    for (bool herm : {true, false})
      for (Side s : {Side::Left, Side::Right})
        for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
          // Left with n = 3 leaves all but the last slab empty; right with m = 103 cuts 25, 25, 25, 28.
          check_multiply(multiply(herm), {herm,
                                          s,
                                          u,
                                          s == Side::Left ? 100 : 103,
                                          s == Side::Left ? 3 : 40,
                                          {0.5, 0.5},
                                          {0.5, 0.0},
                                          false,
                                          0,
                                          seed++});
          check_multiply(multiply(herm), {herm, s, u, 17, 1, {0.5, 0.5}, zero, true, 8, seed++});
          check_multiply(multiply(herm), {herm, s, u, 60, 45, zero, {0.0, 2.0}, false, 0, seed++});
          check_multiply(multiply(herm), {herm, s, u, 60, 45, zero, one, false, 0, seed++});
        }
  }
}

// The regions loop over slab and task numbers: a team of one, granted when no nested level may
// be active, must leave exactly the bits of the full team.
template <class Run>
void same_bits_in_a_team_of_one(const Run& run, Int elements) {
  const Threads team(4);
  std::vector<zcomplex> full(static_cast<std::size_t>(elements)), alone = full;
  run(full.data());
  const int saved = omp_get_max_active_levels();
  omp_set_max_active_levels(0);
  int granted = 0;
#pragma omp parallel num_threads(4)
  {
#pragma omp master
    granted = omp_get_num_threads();
  }
  ASSERT_EQ(granted, 1);
  run(alone.data());
  omp_set_max_active_levels(saved);
  for (std::size_t i = 0; i < full.size(); ++i) ASSERT_TRUE(same_bits(full[i], alone[i])) << i;
}

TEST(ThreadedFronts, TeamOfOneGivesTheSameBits) {
  constexpr Int n = 150, k = 20;
  GuardedMatrix<zcomplex> a(n, n, n), b(n, n, n), c0(n, n, n);
  a.fill_random(1);
  b.fill_random(2);
  c0.fill_random(3);
  const auto start = [&](zcomplex* c) { std::copy(c0.data(), c0.data() + n * n, c); };
  for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
    same_bits_in_a_team_of_one(
        [&](zcomplex* c) {
          start(c);
          qel_blas_zherk(u, Op::NoTrans, n, k, 0.5, a.data(), n, 2.0, c, n);
        },
        n * n);
    same_bits_in_a_team_of_one(
        [&](zcomplex* c) {
          start(c);
          qel_blas_zsyrk(u, Op::Trans, n, k, {0.5, 1.0}, a.data(), k, {2.0, 0.0}, c, n);
        },
        n * n);
    same_bits_in_a_team_of_one(
        [&](zcomplex* c) {
          start(c);
          qel_blas_zher2k(u, Op::ConjTrans, n, k, {0.5, 1.0}, a.data(), k, b.data(), k, 0.5, c, n);
        },
        n * n);
    same_bits_in_a_team_of_one(
        [&](zcomplex* c) {
          start(c);
          qel_blas_zsyr2k(u, Op::NoTrans, n, k, {0.5, 1.0}, a.data(), n, b.data(), n, {0.5, 0.5}, c, n);
        },
        n * n);
    for (Side s : {Side::Left, Side::Right}) {
      same_bits_in_a_team_of_one(
          [&](zcomplex* c) {
            start(c);
            qel_blas_zhemm(s, u, n, n, {0.5, 1.0}, a.data(), n, b.data(), n, {0.5, 0.0}, c, n);
          },
          n * n);
      same_bits_in_a_team_of_one(
          [&](zcomplex* c) {
            start(c);
            qel_blas_zsymm(s, u, n, n, {0.5, 1.0}, a.data(), n, b.data(), n, {0.5, 0.0}, c, n);
          },
          n * n);
    }
  }
}

}  // namespace
}  // namespace qel::test
