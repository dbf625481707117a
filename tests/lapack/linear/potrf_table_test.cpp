// The Cholesky tile table, without a matrix: simulated owners apply steps in random order and a
// model checks that each step finds the tiles it needs complete.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "lapack/linear/potrf_table.h"

namespace qel {
namespace {

// The reference the table is checked against. Tile (x, y) with x <= y takes x steps: x - 1
// updates, one from each row above, then a final step, the factorization on the diagonal or the
// solve beside it. It is complete once x steps are applied.
struct Model {
  Int nt;
  std::vector<std::vector<Int>> applied;  // steps applied to tile (x, y), 1-based
  // Row and column 0 stay unused so that the indices can start at 1. Tile (1, 1) starts complete,
  // to match the callers, which mark it so in the table before handing out tasks.
  explicit Model(Int nt_) : nt(nt_), applied(nt_ + 1, std::vector<Int>(nt_ + 1, 0)) { applied[1][1] = 1; }
  bool complete(Int x, Int y) const { return applied[x][y] == x; }
  /// Applies step k to (x, y), checking what it needs.
  void apply(Int x, Int y, Int k) {
    ASSERT_EQ(applied[x][y], k - 1) << "steps in order on (" << x << ", " << y << ")";
    // Update k combines two tiles of row k: step 1 of (2, 3) needs (1, 2) and (1, 3). The final
    // step of an off-diagonal tile needs its diagonal tile, and that of a diagonal tile just its
    // own updates.
    if (k < x) {
      ASSERT_TRUE(complete(k, x)) << "update " << k << " of (" << x << ", " << y << ")";
      ASSERT_TRUE(complete(k, y));
    } else if (x < y) {
      ASSERT_TRUE(complete(x, x)) << "solve of (" << x << ", " << y << ")";
    }
    applied[x][y] = k;
  }
};

/// The owner's work on a taken tile, as the factorization does it: the merged updates, then the
/// final step when it is due (always for a diagonal tile whose last update was applied).
void own(Model& model, Int* table, const PotrfTask& task) {
  const Int x = task.x, y = task.y;
  Int step = task.step;
  if (step < x) {
    // Asks how many successive updates can be done at once. The task was handed out as ready, so
    // there is at least one. For (3, 3) with row 1 and row 2 complete, 2 updates are merged and
    // the final step follows in the same visit.
    const Int m = qel_lapack_potrf_table_merge(x, y, table);
    ASSERT_GE(m, 1);
    for (Int i = 0; i < m; ++i) model.apply(x, y, step++);
  }
  if (step == x && (x == y || model.complete(x, x))) model.apply(x, y, step++);
  // The table holds the next step to do, so x + 1 means complete and x means the final step is
  // still due. Publishing after the model has been updated keeps the model from lagging behind
  // what other workers see in the table.
  qel_lapack_potrf_table_set(x, y, step, table);
}

void simulate(Int nt, Int threads, std::uint64_t seed) {
  SCOPED_TRACE(testing::Message() << "nt " << nt << " threads " << threads);
  std::vector<Int> table(static_cast<std::size_t>(qel_lapack_potrf_table_words(nt)));
  qel_lapack_potrf_table_init(nt, table.data());
  Model model(nt);
  qel_lapack_potrf_table_set(1, 1, 2, table.data());  // the first diagonal tile, factored up front
  std::vector<PotrfTask> task(static_cast<std::size_t>(threads));
  for (Int t = 0; t < threads; ++t) task[t] = qel_lapack_potrf_table_first(table.data(), t);
  std::mt19937_64 gen(seed);
  // The limit turns a schedule that is stuck into a failure of the check after the loop instead of
  // an endless run.
  for (long steps = 0; steps < 1000000 && !qel_lapack_potrf_table_finished(table.data()); ++steps) {
    const Int t = static_cast<Int>(gen() % static_cast<std::uint64_t>(threads));
    if (task[t].step > 0) {
      // A busy worker finishes on about half of its turns, so tiles stay taken for random spans
      // and complete in varying orders.
      if (gen() % 2 != 0) continue;  // still working
      own(model, table.data(), task[t]);
      // A failed ASSERT leaves just the function it stands in, so the simulation has to stop here
      // itself.
      if (testing::Test::HasFatalFailure()) return;
    }
    task[t] = qel_lapack_potrf_table_next(table.data());
  }
  ASSERT_TRUE(qel_lapack_potrf_table_finished(table.data()));
  for (Int y = 1; y <= nt; ++y)
    for (Int x = 1; x <= y; ++x) {
      EXPECT_TRUE(model.complete(x, y)) << x << ", " << y;
      EXPECT_TRUE(qel_lapack_potrf_table_done(x, y, table.data()));
    }
}

TEST(PotrfTable, EveryScheduleRespectsTheDependencies) {
  // Sixteen workers outnumber the tiles for nt = 1, 2 and 3, which have 1, 3 and 6, so idle
  // workers are covered too.
  for (Int nt : {Int{1}, Int{2}, Int{3}, Int{6}, Int{13}})
    for (Int threads : {Int{1}, Int{2}, Int{5}, Int{16}})
      simulate(nt, threads, static_cast<std::uint64_t>(nt * 31 + threads));
}

TEST(PotrfTable, LayoutFirstTasksAndReadyRules) {
  // The sizes fit three leading words followed by one word per tile of the triangle: 3 + 3 and 3 +
  // 6.
  EXPECT_EQ(qel_lapack_potrf_table_words(2), 6);
  EXPECT_EQ(qel_lapack_potrf_table_words(3), 9);
  std::vector<Int> table(9);
  qel_lapack_potrf_table_init(3, table.data());
  EXPECT_EQ(qel_lapack_potrf_table_first(table.data(), 0).step, -1) << "(1, 1) not complete yet";
  qel_lapack_potrf_table_set(1, 1, 2, table.data());
  // Word 3 belongs to tile (1, 1) and reads 0 once the tile is complete; word 4, for (1, 2), reads
  // -1 below while the tile is taken.
  EXPECT_EQ(table[3], 0);
  const PotrfTask t0 = qel_lapack_potrf_table_first(table.data(), 0);
  EXPECT_EQ(t0.y, 2);
  EXPECT_EQ(table[4], -1);
  EXPECT_EQ(qel_lapack_potrf_table_first(table.data(), 2).step, -1);
  // Next: (1, 3) is the first ready tile; then nothing until (1, 2) completes.
  PotrfTask t = qel_lapack_potrf_table_next(table.data());
  EXPECT_EQ(t.x, 1);
  EXPECT_EQ(t.y, 3);
  // Both tiles of row 1 are taken and unfinished, and the tiles of rows 2 and 3 need them, so
  // there is nothing to hand out.
  EXPECT_EQ(qel_lapack_potrf_table_next(table.data()).step, -1);
  EXPECT_FALSE(qel_lapack_potrf_table_finished(table.data())) << "blocked is not finished";
  qel_lapack_potrf_table_set(1, 2, 2, table.data());
  EXPECT_EQ(table[2], 0) << "row 1 is not complete yet";
  t = qel_lapack_potrf_table_next(table.data());
  EXPECT_EQ(t.x, 2);
  EXPECT_EQ(t.y, 2);
  EXPECT_EQ(t.step, 1) << "the diagonal tile's update, never its final step";
  qel_lapack_potrf_table_set(1, 3, 2, table.data());
  EXPECT_EQ(qel_lapack_potrf_table_merge(2, 2, table.data()), 1);
  qel_lapack_potrf_table_set(2, 2, 2, table.data());
  t = qel_lapack_potrf_table_next(table.data());
  EXPECT_EQ(t.x, 2) << "(2, 2) waits at its final step; (2, 3) can take its update";
  EXPECT_EQ(t.y, 3);
  t = qel_lapack_potrf_table_next(table.data());
  // Tile (3, 3) can take update 1 because that needs just (1, 3), although row 2 is not complete.
  EXPECT_EQ(t.x, 3);
  EXPECT_EQ(t.step, 1);
  EXPECT_EQ(qel_lapack_potrf_table_next(table.data()).step, -1);
}

TEST(PotrfTable, CompleteTableSetsTheFlagAndTheMark) {
  std::vector<Int> table(9);
  qel_lapack_potrf_table_init(3, table.data());
  for (Int y = 1; y <= 3; ++y)
    for (Int x = 1; x <= y; ++x) qel_lapack_potrf_table_set(x, y, x + 1, table.data());
  EXPECT_EQ(qel_lapack_potrf_table_next(table.data()).step, -1);
  EXPECT_TRUE(qel_lapack_potrf_table_finished(table.data()));
  EXPECT_EQ(table[2], 3);
}

TEST(PotrfTable, RealThreadsPublishWithoutTheLock) {
  const Int nt = 12, threads = 6;
  std::vector<Int> table(static_cast<std::size_t>(qel_lapack_potrf_table_words(nt)));
  qel_lapack_potrf_table_init(nt, table.data());
  qel_lapack_potrf_table_set(1, 1, 2, table.data());
  // lock guards the handing out of tasks and model_lock the model, whose vectors are not made for
  // concurrent use. No thread holds both, so they cannot deadlock. The table is updated inside own
  // without lock, which may coincide with another thread's search for a task.
  std::mutex lock, model_lock;
  Model model(nt);
  std::vector<std::thread> team;
  for (Int t = 0; t < threads; ++t)
    team.emplace_back([&, t] {
      PotrfTask task = qel_lapack_potrf_table_first(table.data(), t);
      while (!qel_lapack_potrf_table_finished(table.data())) {
        if (task.step > 0) {
          std::lock_guard<std::mutex> hold(model_lock);
          own(model, table.data(), task);
        }
        std::lock_guard<std::mutex> hold(lock);
        task = qel_lapack_potrf_table_next(table.data());
      }
    });
  for (auto& th : team) th.join();
  for (Int y = 1; y <= nt; ++y)
    for (Int x = 1; x <= y; ++x) EXPECT_TRUE(model.complete(x, y));
}

}  // namespace
}  // namespace qel
