// A host that binds its own threads before it loads the module and asks for four threads in
// dynamic mode. A main thread bound to one processor, or a calling thread bound so, does not narrow
// the thread count of a call; a mask that every thread was started with, as taskset gives, does.
// The library takes the count once a process, so each case runs in a process of its own
// (tests/module/CMakeLists.txt). The threads a call ran on are the caller and the threads the call
// added to the process.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qel/cblas.h"
#include "support/module.h"

namespace qel::test {
namespace {

cpu_set_t own_mask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof set, &set), 0);
  return set;
}
bool bind_self(const cpu_set_t& set) { return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0; }
int first_processor(const cpu_set_t& set) {
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) return i;
  return -1;
}
/// The first processor of `set`, alone.
cpu_set_t first_alone(const cpu_set_t& set) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first_processor(set), &one);
  return one;
}

/// The threads of the process, the main thread included.
int process_threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

/// Why the process cannot show the cases, or empty: each needs two processors, and a process that
/// starts narrowed gets one thread whatever its threads do.
std::string unable(const cpu_set_t& start) {
  if (CPU_COUNT(&start) < 2) return "one processor";
  if (CPU_COUNT(&start) < sysconf(_SC_NPROCESSORS_ONLN)) return "the test runs in a narrowed process";
  return {};
}

/// True in the runs that give one case a process of its own: four threads asked, dynamic mode.
bool selected() {
  const char* n = std::getenv("QEL_NUM_THREADS");
  return n != nullptr && std::strcmp(n, "4") == 0 && std::getenv("QEL_DYNAMIC") == nullptr;
}

/// Loads the module and makes one cblas_dgemm from a new thread, bound to `caller` when given;
/// returns the threads the call ran on.
int threads_of_a_multiply(const cpu_set_t* caller) {
  EXPECT_FALSE(module_mapped()) << "each case needs a process of its own";
  static const Module m;
  EXPECT_TRUE(m) << Module::last_error();
  auto* dgemm = m.get<decltype(cblas_dgemm)>("cblas_dgemm");
  if (dgemm == nullptr) return 0;
  const int n = 300;
  std::vector<double> a(n * n, 1.0), b(n * n, 2.0), c(n * n, -1.0);
  int threads = 0;
  std::thread([&] {
    if (caller != nullptr) EXPECT_TRUE(bind_self(*caller));
    const int before = process_threads();
    dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(),
          n);
    threads = 1 + process_threads() - before;
  }).join();
  EXPECT_EQ(std::count(c.begin(), c.end(), 2.0 * n), n * n) << "entries of C right";
  return threads;
}

TEST(HostMask, AMainThreadBoundToOneProcessorDoesNotNarrowAnUnboundCaller) {
  if (!selected()) GTEST_SKIP() << "runs with QEL_NUM_THREADS=4 in a process of its own";
  const cpu_set_t all = own_mask();
  if (const std::string why = unable(all); !why.empty()) GTEST_SKIP() << why;
  const cpu_set_t one = first_alone(all);
  ASSERT_TRUE(bind_self(one));
  const int threads = threads_of_a_multiply(&all);
  EXPECT_GT(threads, 1);
  EXPECT_LE(threads, 4);
}

TEST(HostMask, ACallerBoundToOneProcessorIsNotNarrowed) {
  if (!selected()) GTEST_SKIP() << "runs with QEL_NUM_THREADS=4 in a process of its own";
  const cpu_set_t all = own_mask();
  if (const std::string why = unable(all); !why.empty()) GTEST_SKIP() << why;
  const cpu_set_t one = first_alone(all);
  const int threads = threads_of_a_multiply(&one);
  EXPECT_GT(threads, 1);
  EXPECT_LE(threads, 4);
}

TEST(HostMask, AMaskEveryThreadStartedWithNarrows) {
  if (!selected()) GTEST_SKIP() << "runs with QEL_NUM_THREADS=4 in a process of its own";
  const cpu_set_t all = own_mask();
  if (const std::string why = unable(all); !why.empty()) GTEST_SKIP() << why;
  // Every processor but one, set before the module is loaded and before the test starts a thread:
  // every later thread inherits it, as from taskset.
  cpu_set_t narrowed = all;
  CPU_CLR(first_processor(all), &narrowed);
  ASSERT_TRUE(bind_self(narrowed));
  EXPECT_EQ(threads_of_a_multiply(nullptr), 1);
}

}  // namespace
}  // namespace qel::test
