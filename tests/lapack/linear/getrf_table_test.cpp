// The LU task table, without a matrix: a simulated team draws tasks and finishes them in random
// order, and a model of the block columns checks every task handed out.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "lapack/linear/getrf_table.h"

namespace qel {
namespace {

/// What the factorization needs of the table: panels applied in order and only once factored,
/// one panel task at a time on column P + 1 after it caught up, every column finished.
struct Model {
  Int nbc, k, p = 1;
  std::vector<Int> level;  // panels applied to column c (1-based)
  std::vector<bool> busy, factored;
  Model(Int nbc_, Int k_) : nbc(nbc_), k(k_), level(nbc_ + 1, 0), busy(nbc_ + 1), factored(nbc_ + 1) {
    factored[1] = true;
  }

  void start(const GetrfTask& t) {
    ASSERT_GE(t.c1, 2);
    ASSERT_LE(t.c2, nbc);
    if (t.kind == 2) {
      ASSERT_EQ(t.c1, t.c2);
      ASSERT_EQ(t.c1, p + 1) << "only the next panel is factored";
      ASSERT_EQ(t.l, p);
      ASSERT_LE(t.c1, k);
    } else {
      ASSERT_LE(t.l, p) << "a panel is applied only once factored";
    }
    for (Int c = t.c1; c <= t.c2; ++c) {
      ASSERT_FALSE(busy[c]) << "column " << c << " handed out twice";
      ASSERT_FALSE(factored[c]);
      ASSERT_EQ(level[c], t.f - 1) << "panels applied in order to column " << c;
      busy[c] = true;
    }
  }
  void finish(const GetrfTask& t) {
    for (Int c = t.c1; c <= t.c2; ++c) {
      busy[c] = false;
      level[c] = t.l;
    }
    if (t.kind == 2) {
      factored[t.c1] = true;
      p = t.c1;
    }
  }
  void expect_complete() const {
    for (Int c = 2; c <= nbc; ++c) {
      if (c <= k) {
        EXPECT_TRUE(factored[c]) << c;
      } else {
        EXPECT_EQ(level[c], k) << c;
      }
    }
  }
};

/// Runs a team of n simulated threads until every one is finished; tasks end in random order.
void simulate(Int n, Int nbc, Int k, Int r, Int q, std::uint64_t seed) {
  SCOPED_TRACE(testing::Message() << "N " << n << " NBC " << nbc << " K " << k << " R " << r << " Q " << q);
  std::vector<Int> table(static_cast<std::size_t>(getrf_table_words(nbc)));
  qel_lapack_getrf_table_init(n, nbc, k, r, q, table.data());
  Model model(nbc, k);
  std::vector<GetrfTask> task(static_cast<std::size_t>(n));
  std::vector<bool> done(static_cast<std::size_t>(n)), running(static_cast<std::size_t>(n));
  for (Int t = 0; t < n; ++t) done[t] = qel_lapack_getrf_table_first(t, table.data(), task[t]) < 0;
  std::mt19937_64 gen(seed);
  for (long steps = 0; steps < 1000000; ++steps) {
    bool all_done = true;
    for (Int t = 0; t < n; ++t) all_done = all_done && done[t];
    if (all_done) break;
    const Int t = static_cast<Int>(gen() % static_cast<std::uint64_t>(n));
    if (done[t]) continue;
    if (running[t]) {
      if (gen() % 3 != 0) continue;  // still working
      model.finish(task[t]);
      running[t] = false;
    }
    const Int kind = qel_lapack_getrf_table_next(t, table.data(), task[t]);
    if (kind < 0) {
      done[t] = true;
    } else if (kind > 0) {
      model.start(task[t]);
      if (testing::Test::HasFatalFailure()) return;
      running[t] = true;
    }
  }
  for (Int t = 0; t < n; ++t) ASSERT_TRUE(done[t]) << "thread " << t << " never finished";
  model.expect_complete();
}

TEST(GetrfTable, EveryScheduleFinishesInOrder) {
  for (Int n : {Int{1}, Int{2}, Int{3}, Int{4}, Int{8}})
    for (Int nbc : {Int{2}, Int{3}, Int{7}, Int{20}})
      for (Int k : {Int{1}, nbc / 2, nbc - 1})
        for (Int r : {Int{1}, Int{2}, Int{4}})
          for (Int q : {Int{0}, Int{3}, Int{1000000}})
            if (k >= 1)
              simulate(n, nbc, k, r, q, static_cast<std::uint64_t>(n * 1000 + nbc * 10 + k + r + q));
}

TEST(GetrfTable, FirstDealsRunsAndRetiresIdleThreads) {
  std::vector<Int> table(static_cast<std::size_t>(getrf_table_words(10)));
  GetrfTask task;
  qel_lapack_getrf_table_init(4, 10, 9, 1, 0, table.data());
  EXPECT_EQ(qel_lapack_getrf_table_first(0, table.data(), task), 0);
  EXPECT_EQ(task.c1, 5) << "with R = 1 thread 0 starts at N + 1";
  EXPECT_EQ(qel_lapack_getrf_table_first(2, table.data(), task), 0);
  EXPECT_EQ(task.c1, 3);
  qel_lapack_getrf_table_init(12, 10, 9, 1, 0, table.data());
  EXPECT_EQ(qel_lapack_getrf_table_first(11, table.data(), task), -1) << "beyond L with Q = 0";
  EXPECT_EQ(task.kind, -1);
  qel_lapack_getrf_table_init(2, 10, 9, 3, 1000000, table.data());
  EXPECT_EQ(qel_lapack_getrf_table_first(1, table.data(), task), 0);
  EXPECT_EQ(task.c1, 1) << "all on demand: L + 1";
}

TEST(GetrfTable, OwnedUpdatesStayInsideTheirRun) {
  // Two threads, runs of 3: thread 1 owns 4..6, 10..12. After panel 1, its first update covers
  // its first run only, although columns 7.. are at the same level.
  std::vector<Int> table(static_cast<std::size_t>(getrf_table_words(12)));
  qel_lapack_getrf_table_init(2, 12, 11, 3, 0, table.data());
  GetrfTask task;
  qel_lapack_getrf_table_first(1, table.data(), task);
  ASSERT_EQ(qel_lapack_getrf_table_next(1, table.data(), task), 1);
  EXPECT_EQ(task.c1, 4);
  EXPECT_EQ(task.c2, 6);
  EXPECT_EQ(task.f, 1);
  EXPECT_EQ(task.l, 1);
  // Thread 0 owns the next panel column 2: it gets the panel task first.
  qel_lapack_getrf_table_first(0, table.data(), task);
  ASSERT_EQ(qel_lapack_getrf_table_next(0, table.data(), task), 2);
  EXPECT_EQ(task.c1, 2);
}

TEST(GetrfTable, RealThreadsUnderOneLock) {
  const Int n = 6, nbc = 30, k = 29;
  std::vector<Int> table(static_cast<std::size_t>(getrf_table_words(nbc)));
  qel_lapack_getrf_table_init(n, nbc, k, 2, 8, table.data());
  Model model(nbc, k);
  std::mutex lock;
  std::vector<std::thread> team;
  for (Int t = 0; t < n; ++t)
    team.emplace_back([&, t] {
      GetrfTask task;
      if (qel_lapack_getrf_table_first(t, table.data(), task) < 0) return;
      for (;;) {
        std::lock_guard<std::mutex> hold(lock);
        if (task.kind > 0) model.finish(task);
        const Int kind = qel_lapack_getrf_table_next(t, table.data(), task);
        if (kind < 0) return;
        if (kind > 0) model.start(task);
      }
    });
  for (auto& th : team) th.join();
  model.expect_complete();
}

}  // namespace
}  // namespace qel
