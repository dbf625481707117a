// A seeded random sweep over the exports: each iteration picks an export from the table and
// random arguments for it (shapes around the block and threading thresholds, leading dimensions
// at the minimum or larger, increments of either sign, every option letter in both cases, both
// layouts, arrays on both 8-byte phases of a 16-byte boundary, special data, workspace sizes and
// queries, and now and then one bad argument), and checks that the call returns, stays inside
// its arrays, reports a bad argument with its position and changes nothing, and gives info in
// its documented range, with a residual where one is cheap.
//
// QEL_TEST_SWEEP_SECONDS (default 3) bounds the run, QEL_TEST_SWEEP_SEED (default fixed) chooses
// the cases, QEL_TEST_SWEEP_ROW=text keeps the rows whose name holds the text, and
// QEL_TEST_SWEEP_ONE=i runs iteration i alone: each iteration draws from the
// seed and its own number only, so a failure replays by itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qel/service.h"
#include "sweep_support.h"

// A request that the heap cannot meet must come back as null, as the system's heap gives it,
// and not end the run: the sanitizers' allocators abort on it unless told otherwise.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace qel::test::sweep {
namespace {

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

// A call that takes longer than this has hung (the largest sizes under a sanitizer take seconds).
constexpr unsigned call_limit_seconds = 120;

bool run_iteration(const std::vector<Row>& table, std::uint64_t seed, std::uint64_t iteration) {
  const Row& row =
      table[static_cast<std::size_t>((iteration * 0x9E3779B97F4A7C15ULL + seed) >> 7) % table.size()];
  Case c(seed, iteration, row.name);
  // The thread count of this call: each iteration sets its own, so that it replays alone.
  const int threads = c.one_of({1, 1, 2, 3, 8, 13});
  c.log("threads", threads);
  QEL_Set_Num_Threads(threads);
  SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iteration
                                  << " (replay with QEL_TEST_SWEEP_SEED=" << seed << " QEL_TEST_SWEEP_ONE="
                                  << iteration << " and the same QEL_TEST_SWEEP_ROW)");
  set_iteration(seed, iteration);
  alarm(call_limit_seconds);
  row.run(c);
  alarm(0);
  return !c.failed();
}

TEST(Sweep, EveryExportHoldsItsContract) {
  std::vector<Row> table = blas_rows();
  for (Row& r : lapack_rows()) table.push_back(r);
  // QEL_TEST_SWEEP_ROW=text keeps the rows whose name holds the text, to dwell on one family.
  if (const char* only = std::getenv("QEL_TEST_SWEEP_ROW"); only != nullptr && *only != '\0') {
    std::erase_if(table, [&](const Row& r) { return std::string(r.name).find(only) == std::string::npos; });
    ASSERT_FALSE(table.empty()) << "no row holds " << only;
  }
  install_crash_report();
  const std::uint64_t seed = env_number("QEL_TEST_SWEEP_SEED", 20261229);
  if (const char* one = std::getenv("QEL_TEST_SWEEP_ONE"); one != nullptr && *one != '\0') {
    EXPECT_TRUE(run_iteration(table, seed, std::strtoull(one, nullptr, 10)));
    return;
  }
  const auto seconds = static_cast<double>(env_number("QEL_TEST_SWEEP_SECONDS", 3));
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t iteration = 0;
  int failures = 0;
  for (; std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds;
       ++iteration) {
    if (!run_iteration(table, seed, iteration) && ++failures >= 20) break;
  }
  std::printf("sweep: seed %llu, %llu calls, %d failed\n", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(iteration), failures);
}

}  // namespace
}  // namespace qel::test::sweep
