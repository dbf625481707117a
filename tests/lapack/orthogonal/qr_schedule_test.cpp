// The task scheduler of the threaded QR, played pass by pass in a fixed order of the threads:
// which blocks each thread takes at which level (the next panel first, then its previous block,
// its own groups, any ready block), who factors each panel, and the group width falling near
// the end. No residual shows the order of the tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lapack/orthogonal/qr_schedule.h"

namespace qel {
namespace {

using qr_sched::Schedule;

/// A square matrix of P column blocks (so Q = P panels) on nthr threads with groups of 2, the
/// first panel factored. Each pass is logged as "t: l -> j..j+g-1" for an update and "t: f p"
/// for the factorization of panel p; `updates[c]` lists the panels block c received in order.
struct Team {
  Int P, nthr;
  std::vector<Int> s;
  Schedule<double> sc{};
  std::vector<std::string> log;
  std::vector<std::vector<Int>> updates;
  std::vector<Int> factored = {1};

  Team(Int blocks, Int threads) : P(blocks), nthr(threads), s(static_cast<std::size_t>(blocks + 1), 1) {
    s[static_cast<std::size_t>(blocks)] = 0;
    sc.P = sc.Q = P;
    sc.nthr = nthr;
    sc.g = sc.g0 = 2;
    sc.s = s.data();
    updates.resize(static_cast<std::size_t>(P + 1));
  }

  /// Passes of the threads in turn (0, 1, ..., nthr-1, 0, ...), each pass whole, until every thread
  /// is done or `limit` passes have run; returns the passes run.
  int play(int limit) {
    std::vector<qr_sched::Thread> th(static_cast<std::size_t>(nthr));
    int passes = 0;
    for (bool busy = true; busy && passes < limit;) {
      busy = false;
      for (Int t = 0; t < nthr; ++t) {
        qr_sched::Thread& me = th[static_cast<std::size_t>(t)];
        if (me.done) continue;
        busy = true;
        ++passes;
        const auto update = [&](Int l) {
          std::string blocks = std::to_string(me.task.j);
          if (me.task.g > 1) blocks += ".." + std::to_string(me.task.j + me.task.g - 1);
          log.push_back(std::to_string(t) + ": " + std::to_string(l) + " -> " + blocks);
          for (Int c = me.task.j; c < me.task.j + me.task.g; ++c) {
            // A panel is applied only once it has been factored.
            EXPECT_LT(l - 1, static_cast<Int>(factored.size())) << "panel " << l << " to block " << c;
            updates[static_cast<std::size_t>(c)].push_back(l);
          }
        };
        const auto factor = [&](Int p) {
          log.push_back(std::to_string(t) + ": f " + std::to_string(p));
          factored.push_back(p);
        };
        qr_sched::pass(sc, t, me, update, factor);
      }
    }
    return passes;
  }
};

/// Ten blocks on three threads with groups of 2 put at level L with panels 1..F factored and the
/// states S(1..10) given. Thread 0's own group starts above level 3 are 6 (then 12), thread 1's 8,
/// thread 2's 4 and 10.
void at_level(Team& team, Int L, Int F, const std::vector<Int>& s) {
  std::copy(s.begin(), s.end(), team.s.begin());
  team.sc.l = L;
  team.sc.f = F;
}

// The search's priorities, each case at level 3 with panel 3 factored: the next panel (block
// 4), the thread's previous block, the thread's own group starts, any ready block. Groups start
// only at the thread's own group starts and never take the next panel's block.
TEST(QrSchedule, SearchTakesBlocksByPriority) {
  struct Case {
    Int t, previous;
    std::vector<Int> s;
    Int l, j, g;
  };
  const std::vector<Int> ready = {1, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  const std::vector<Int> no_panel = {1, 2, 3, -1, 3, 3, 3, 3, 3, 3};
  const Case cases[] = {
      {1, 7, ready, 3, 4, 1},      // the next panel before the previous block
      {2, 0, ready, 3, 4, 1},      // 4 starts thread 2's group, but is the next panel
      {1, 7, no_panel, 3, 7, 1},   // the previous block before the own group
      {1, 0, no_panel, 3, 8, 2},   // the own group start, with its partner
      {0, 0, no_panel, 3, 6, 2},   // thread 0's own start
      {2, 0, no_panel, 3, 10, 1},  // 4 is held: the next own start; no partner above 10
      {1, 0, {1, 2, 3, -1, 4, 3, 3, -1, 3, 3}, 3, 6, 1},  // own start held: the first ready block, alone
      {0, 0, {1, 2, 3, -1, 3, 3, 4, 3, 3, 3}, 3, 6, 1},   // a partner at another level is not taken
      {1, 0, {1, 2, 3, -1, 4, 4, 4, 4, 4, 4}, 4, 5, 1},   // none at level 3: level 4's next panel
  };
  for (const Case& e : cases) {
    Team team(10, 3);
    at_level(team, 3, 4, e.s);
    qr_sched::Task task;
    bool done = false;
    qr_sched::search(team.sc, e.t, task, e.previous, done);
    EXPECT_TRUE(task.held);
    EXPECT_FALSE(done);
    EXPECT_EQ((std::vector<Int>{task.l, task.j, task.g}), (std::vector<Int>{e.l, e.j, e.g}))
        << "thread " << e.t << " previous " << e.previous;
    for (Int c = task.j; c < task.j + task.g; ++c) EXPECT_EQ(team.sc.status(c), -1);
  }
  // Level 4 is not factored yet: no task, and not done.
  Team wait(10, 3);
  at_level(wait, 4, 3, {1, 2, 3, 4, 4, 4, 4, 4, 4, 4});
  qr_sched::Task task;
  bool done = false;
  qr_sched::search(wait.sc, 0, task, 0, done);
  EXPECT_FALSE(task.held);
  EXPECT_FALSE(done);
}

// A record sets the blocks' level, counts a factored panel when the task's block is its own
// level, lowers L, and narrows the groups once G*nthr reaches the blocks left from L.
TEST(QrSchedule, RecordLowersTheLevelAndTheGroupWidth) {
  struct Case {
    Int L, g, j, width, lp;
    Int l_after, g_after, f_after;
  };
  const Case cases[] = {
      {6, 2, 6, 1, 6, 6, 1, 6},   // 5 blocks left from level 6: 2*3 >= 5, width 5 div 3 = 1
      {4, 2, 6, 1, 5, 4, 2, 5},   // 7 left from level 4: the width stays; block 6 not a panel yet
      {4, 3, 8, 2, 5, 4, 2, 5},   // 7 left, 3*3 >= 7: width 7 div 3 = 2
      {6, 2, 4, 1, 5, 5, 2, 5},   // lowered to level 5 by the record: 6 left, 2*3 >= 6, width 2
      {9, 2, 9, 2, 10, 9, 1, 5},  // 2 left: width max(1, 0) = 1
  };
  for (const Case& e : cases) {
    Team team(10, 3);
    at_level(team, e.L, 5, std::vector<Int>(10, -1));
    team.sc.g = e.g;
    qr_sched::record(team.sc, qr_sched::Task{0, e.j, e.width, true}, e.lp);
    EXPECT_EQ((std::vector<Int>{team.sc.l, team.sc.g, team.sc.f}),
              (std::vector<Int>{e.l_after, e.g_after, e.f_after}))
        << "L " << e.L << " record of " << e.j << " at " << e.lp;
    for (Int c = e.j; c < e.j + e.width; ++c) EXPECT_EQ(team.sc.status(c), e.lp);
  }
}

// The first searches at level 1, in the order of the thread numbers.
TEST(QrSchedule, FirstSearchesFollowThePriorities) {
  Team twenty(20, 4);
  twenty.play(4);
  EXPECT_EQ(twenty.log, (std::vector<std::string>{"0: 1 -> 2", "0: f 2", "1: 1 -> 10..11", "2: 1 -> 4..5",
                                                  "3: 1 -> 6..7"}));
}

// Four rounds of three threads over ten blocks: the next panel first (and its factorization by
// the same thread), the thread's previous block, its own group starts (block c belonging to
// thread (c div 2) mod 3), then any ready block; a level is left only when it has no block ready.
TEST(QrSchedule, TraceOfASmallFactorization) {
  Team ten(10, 3);
  ten.play(12);
  const std::vector<std::string> first_rounds = {"0: 1 -> 2",    "0: f 2",    "1: 1 -> 8..9", "2: 1 -> 4..5",
                                                 "0: 1 -> 6..7", "1: 1 -> 3", "2: 1 -> 10",   "0: 2 -> 6..7",
                                                 "1: 2 -> 3",    "1: f 3",    "2: 2 -> 10",   "0: 2 -> 4",
                                                 "1: 2 -> 8..9", "2: 2 -> 5"};
  EXPECT_EQ(ten.log, first_rounds);

  // To the end: every block gets panels 1 to c - 1 once each in increasing order, the panels are
  // factored in order, and near the end the groups narrow to single blocks.
  Team whole(10, 3);
  EXPECT_LT(whole.play(10000), 10000);
  for (Int c = 2; c <= 10; ++c) {
    std::vector<Int> want;
    for (Int l = 1; l < c; ++l) want.push_back(l);
    EXPECT_EQ(whole.updates[static_cast<std::size_t>(c)], want) << "block " << c;
  }
  EXPECT_EQ(whole.factored, (std::vector<Int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(whole.sc.g, 1);
}

}  // namespace
}  // namespace qel
