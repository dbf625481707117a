// Thread counts: the setting texts, the core count over a stand-in topology, and the queries. The
// runs registered with their own environment check the settings read once per process.
#include <gtest/gtest.h>
#include <omp.h>
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "service/threads.h"

namespace qel {
namespace {

// Only a text made wholly of digits is read as a number. A sign, a blank, a letter or no text at
// all gives 1, while a number above 2147483647 gives 0, the same as a written zero.
TEST(ThreadSettings, CountTexts) {
  struct Case {
    const char* text;
    std::int32_t number;
  };
  const Case cases[] = {{"8", 8},
                        {"0008", 8},
                        {"0", 0},
                        {"000", 0},
                        {"2147483647", 2147483647},
                        {"2147483648", 0},
                        {"99999999999999999999", 0},
                        {"-3", 1},
                        {"+3", 1},
                        {" 3", 1},
                        {"3 ", 1},
                        {"4x", 1},
                        {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(qel_serv_count_text(c.text), c.number) << '"' << c.text << '"';
}

// The counts stand in the order all, BLAS, FFT, ZOT, and -1 means not set. The first usable item
// for a domain wins: a 0 or a number out of range leaves the count unset, so in
// "QEL_BLAS=0,QEL_BLAS=7" the 7 is taken. A text that is no number is usable and counts as 1.
TEST(ThreadSettings, DomainLists) {
  struct Case {
    const char* text;
    DomainCounts want;
  };
  const Case cases[] = {
      {"QEL_BLAS=4,QEL_BLAS=2", {-1, 4, -1, -1}},
      {"QEL_FFT=3", {-1, -1, 3, -1}},
      {"QEL_ALL=6; QEL_ZOT = 5 :QEL_BLAS=2", {6, 2, -1, 5}},
      {"  'QEL_ALL = 6'; \"QEL_ZOT\"=5 :QEL_BLAS=2",
       {6, -1, -1, 1}},  // the quote after the key ends an empty value, the '=' then an empty key
      {"QEL_BLAS=0,QEL_BLAS=7", {-1, 7, -1, -1}},
      {"QEL_BLAS=x,QEL_FFT=", {-1, 1, 1, -1}},
      {"QEL_BLAS:4,QEL_FFT=2", {-1, -1, -1, -1}},  // the key runs on to the next '=' and matches nothing
      {"qel_blas=4,QEL_ALL=3", {3, -1, -1, -1}},
      {"QEL_BLAS=99999999999,QEL_BLAS=3", {-1, 3, -1, -1}},
      {"=4,QEL_BLAS=3", {-1, -1, -1, -1}},  // an empty key ends the walk
      {"", {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    // The expected -1 entries rely on a new `DomainCounts` starting with every count unset.
    DomainCounts got;
    qel_serv_parse_domain_list(c.text, got);
    EXPECT_EQ(got.all, c.want.all) << c.text;
    EXPECT_EQ(got.blas, c.want.blas) << c.text;
    EXPECT_EQ(got.fft, c.want.fft) << c.text;
    EXPECT_EQ(got.zot, c.want.zot) << c.text;
  }
  DomainCounts preset{2, -1, -1, -1};
  qel_serv_parse_domain_list("QEL_ALL=9", preset);
  EXPECT_EQ(preset.all, 2) << "a count that is set stays";
}

// Only "false" and "FALSE" switch the flag off, after leading blanks and with or without quotes.
// Other spellings leave it on, even "0" and "no".
TEST(ThreadSettings, DynamicTexts) {
  struct Case {
    const char* text;
    std::int32_t flag;
  };
  const Case cases[] = {{"false", 0},       {"FALSE", 0},  {"  \"false\"", 0},
                        {"'FALSE' yes", 0}, {"False", 1},  {"0", 1},
                        {"no", 1},          {"falsey", 1}, {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(qel_serv_dynamic_text(c.text), c.flag) << '"' << c.text << '"';
}

// A stand-in machine: `processors` logical processors whose initial APIC IDs are their numbers,
// a CPUID of our vendor with hyper-threading, and a record of the bindings.
struct Machine {
  bool ours = true;
  // Eight logical processors on four cores give two threads to a core. The masks below have one
  // bit for each logical processor, so 0xFF is the whole machine.
  std::uint32_t per_package = 8, cores_per_package = 4;
  std::uint64_t process = 0xFF, system = 0xFF, thread = 0xFF;
  std::uint64_t refused = 0;  // processors that cannot be bound
  int bound = 0;
  std::uint64_t last_bind = 0;
  // Refused attempts count as well, because `machine_bind` adds to this before it looks at
  // `refused`.
  int binds = 0;
};
Machine g_machine;

// The answers depend on where the thread is bound, as on real hardware: after a bind to processor
// 5, leaf 1 reports 5 as the initial APIC ID in bits 24 to 31 of EBX and the package's logical
// processors in bits 16 to 23.
platform::CpuidRegs machine_cpuid(std::uint32_t leaf, std::uint32_t) {
  const Machine& m = g_machine;
  platform::CpuidRegs r{};
  if (leaf == 0) {
    r.eax = 0xB;
    // CPUID returns the twelve vendor characters in the order EBX, EDX, ECX, which is why EDX is
    // filled second.
    const char* vendor = m.ours ? kVendor : "OtherVendorX";
    std::memcpy(&r.ebx, vendor, 4);
    std::memcpy(&r.edx, vendor + 4, 4);
    std::memcpy(&r.ecx, vendor + 8, 4);
  } else if (leaf == 1) {
    r.ebx = (static_cast<std::uint32_t>(m.bound) << 24) | (m.per_package << 16);
    // Bit 28 of EDX is the hyper-threading flag, which makes the logical processor count in EBX
    // valid.
    r.edx = 1U << 28;
  } else if (leaf == 4) {
    // Leaf 4 reports the cores of a package less one in the top six bits of EAX, so four cores are
    // stored as 3.
    r.eax = (m.cores_per_package - 1) << 26 | 0x21;
  }
  return r;
}
bool machine_masks(platform::AffinityMasks& masks) {
  masks = {g_machine.process, g_machine.system, g_machine.thread};
  return true;
}
bool machine_bind(std::uint64_t mask) {
  g_machine.last_bind = mask;
  ++g_machine.binds;
  if (mask & g_machine.refused) return false;
  // A mask with several bits puts the thread on its lowest processor: going back to 0xFF leaves it
  // on processor 0.
  g_machine.bound = std::countr_zero(mask);
  return true;
}
void machine_yield() {}

std::int32_t cores_of(const Machine& m) {
  // The sources are plain function pointers without state of their own, so the machine is handed
  // over through the global. The copy also resets the bind records for each call, and they can be
  // read from `g_machine` afterwards.
  g_machine = m;
  return qel_serv_count_cores({&machine_cpuid, &machine_masks, &machine_bind, &machine_yield});
}

// With two threads to a core the lowest bit of the APIC ID tells the threads apart and the rest
// names the core, so IDs 0 to 7 give the cores 0 to 3.
TEST(CoreCount, DistinctCoresOfTheApicIds) {
  EXPECT_EQ(cores_of({}), 4) << "4 cores with 2 threads each";
  EXPECT_EQ(g_machine.last_bind, 0xFFU) << "the thread goes back to its mask";
  EXPECT_EQ(cores_of({.thread = 0x04}), 4) << "a bound thread counts the cores of the process";
  EXPECT_EQ(g_machine.last_bind, 0x04U) << "and ends bound as it was";
  EXPECT_EQ(cores_of({.per_package = 4, .cores_per_package = 4, .process = 0xF, .system = 0xF}), 4);
  EXPECT_EQ(cores_of({.ours = false}), 8) << "another vendor counts logical processors";
  EXPECT_EQ(cores_of({.process = 0x0F, .thread = 0x04}), 1) << "a narrowed affinity mask";
  EXPECT_EQ(g_machine.binds, 0) << "and no walk";
  // 0xAA refuses the odd processors. The even IDs 0, 2, 4 and 6 still cover all four cores.
  EXPECT_EQ(cores_of({.refused = 0xAA}), 4) << "unbindable processors are left out";
  EXPECT_EQ(cores_of({.refused = 0xFE}), 1) << "one processor answered";
  // All 64 bits are set here, the edge at which a shift by the full width or a loop ending on bit
  // 64 would go wrong.
  Machine wide{.per_package = 0, .cores_per_package = 1, .process = ~0ULL, .system = ~0ULL, .thread = ~0ULL};
  wide.ours = false;
  EXPECT_EQ(cores_of(wide), 64);
  EXPECT_EQ(g_machine.binds, 65) << "every bit of a full 64-bit mask, then the thread's mask";
}

TEST(ThreadQueries, EveryAnswerIsACountAndNestedDynamicCallsGetOne) {
  EXPECT_GE(qel_serv_get_max_threads(), 1);
  EXPECT_GE(qel_serv_domain_get_max_threads(domain_blas), 1);
  EXPECT_GE(qel_serv_physical_cores(), 1);
  // The nested answer of 1 belongs to dynamic mode only, so the check is left out when the
  // environment has switched it off.
  if (qel_serv_get_dynamic() == 1) {
    int inside = -1;
    bool active = false;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
      {
        // The runtime may give the region fewer than two threads. A team of one does not count as
        // parallel, so the answer is compared only when the region was really active.
        active = omp_in_parallel() != 0;
        inside = qel_serv_domain_get_max_threads(domain_blas);
      }
    }
    if (active) {
      EXPECT_EQ(inside, 1);
    }
  }
}

// The runs below see the settings of their own environment (tests/service/CMakeLists.txt).
bool env_is(const char* name, const char* value) {
  // getenv returns null for an unset variable, which strcmp must not get.
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, value) == 0;
}

#if defined(__linux__)
std::uint64_t own_mask() {
  platform::AffinityMasks masks{};
  EXPECT_TRUE(platform::affinity_masks(masks));
  return masks.thread;
}

void bind_self(std::uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int i = 0; i < 64; ++i)
    if ((mask >> i) & 1U) CPU_SET(i, &set);
  // ASSERT_EQ needs a function returning void and leaves only this one, so the caller goes on
  // after a failed bind.
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof set, &set), 0);
}

// The walk of the real system from the calling thread, with the masks of an unbound thread of a
// process whose mask is `process`.
std::uint64_t g_unbound_process = 0;
// The masks are the real ones except for the process mask, which is replaced because the system
// may report a narrower one for a thread that is already bound.
bool unbound_masks(platform::AffinityMasks& masks) {
  if (!platform::affinity_masks(masks)) return false;
  masks.process = g_unbound_process;
  return true;
}
std::int32_t cores_if_unbound(std::uint64_t process) {
  // The mask goes through a global because the source struct takes a plain function pointer, which
  // cannot carry a captured value.
  g_unbound_process = process;
  return qel_serv_count_cores(
      {qel_serv_cpuid_source(), &unbound_masks, &platform::bind_thread, &platform::yield});
}

TEST(CoreCountLinux, AThreadBoundToOneProcessorSeesTheProcessMask) {
  platform::AffinityMasks start{};
  ASSERT_TRUE(platform::affinity_masks(start));
  // The comparison needs a process that may use the whole machine and has at least two processors;
  // otherwise a bound thread could not be told from a free one.
  if (start.process != start.system || std::popcount(start.process) < 2)
    GTEST_SKIP() << "the test runs in a narrowed process";
  const std::int32_t want = qel_serv_physical_cores();
  if (want < 2) GTEST_SKIP() << "one core";
  // The binding is done on a thread of its own, so it ends with that thread and the test's thread
  // keeps its mask, which the last line checks.
  std::thread([&] {
    // A value and its negation share only the lowest set bit, so this picks the first allowed
    // processor: 0b1100 gives 0b0100.
    const std::uint64_t one = start.process & (std::uint64_t{0} - start.process);
    // The thread meets the OpenMP runtime before it binds itself, as a host's thread that has
    // called the library before would have: the LLVM runtime gives a thread it meets for the
    // first time the process's processors.
    (void)omp_get_num_places();
    bind_self(one);
    platform::AffinityMasks masks{};
    ASSERT_TRUE(platform::affinity_masks(masks));
    EXPECT_EQ(masks.process, start.process);
    EXPECT_EQ(masks.thread, one);
    EXPECT_EQ(qel_serv_physical_cores(), want);
    EXPECT_EQ(own_mask(), one) << "the walk leaves the thread bound as it was";
  }).join();
  EXPECT_EQ(own_mask(), start.thread);
}

TEST(CoreCountLinuxProcBind, TheMainThreadBoundByTheOpenMpRuntimeSeesTheProcessMask) {
  if (!env_is("OMP_PROC_BIND", "true")) GTEST_SKIP();
  platform::AffinityMasks start{};
  ASSERT_TRUE(platform::affinity_masks(start));
  int placed = 0;
  // The sum over the runtime's places gives the processors it can use, even though the main thread
  // is already bound to one place and its own mask no longer tells.
  for (int p = 0; p < omp_get_num_places(); ++p) placed += omp_get_place_num_procs(p);
  if (placed != std::popcount(start.system) || placed < 2)
    GTEST_SKIP() << "the test runs in a narrowed process";
  EXPECT_EQ(start.process, start.system);
  EXPECT_LT(std::popcount(start.thread), placed) << "the runtime binds the main thread to its first place";
  // The expected count comes from the same walk with the process mask supplied by hand, so the
  // query must find that mask itself to agree.
  const std::int32_t want = cores_if_unbound(start.process);
  if (want < 2) GTEST_SKIP() << "one core";
  EXPECT_EQ(qel_serv_physical_cores(), want);
  EXPECT_EQ(own_mask(), start.thread) << "the walk leaves the thread bound as it was";
}
#endif

TEST(ThreadEnvNumThreads, EnvironmentCountThenSetNumThreads) {
  if (!env_is("QEL_NUM_THREADS", "8")) GTEST_SKIP();
  EXPECT_EQ(qel_serv_get_dynamic(), 0);
  EXPECT_EQ(qel_serv_get_max_threads(), 8);
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_blas), 8) << "no BLAS count: the all-domain count";
  // Zero and negative counts are ignored, so the 8 from the environment still stands after both
  // calls.
  qel_serv_set_num_threads(0);
  qel_serv_set_num_threads(-3);
  EXPECT_EQ(qel_serv_get_max_threads(), 8);
  qel_serv_set_num_threads(6);
  EXPECT_EQ(qel_serv_get_max_threads(), 6);
  int inside = -1;
#pragma omp parallel num_threads(2)
  {
#pragma omp single
    inside = qel_serv_get_max_threads();
  }
  EXPECT_EQ(inside, 6) << "without dynamic mode nested calls keep the count";
}

// The test says something only in a process where no query came before it, since the settings are
// read once per process. The first query must then find the count filled and leave it.
TEST(ThreadEnvSetFirst, SetBeforeTheFirstQueryWinsOverTheEnvironment) {
  if (!env_is("QEL_NUM_THREADS", "8")) GTEST_SKIP();
  qel_serv_set_num_threads(3);
  EXPECT_EQ(qel_serv_get_max_threads(), 3);
}

TEST(ThreadEnvConcurrentFirst, ConcurrentFirstQueriesKeepASetCount) {
  if (!env_is("QEL_NUM_THREADS", "8")) GTEST_SKIP();
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  std::atomic<int> bad{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // The threads wait here until all have been started, so their first queries fall as close
      // together as possible.
      while (!go.load()) {
      }
      if (t == 3) qel_serv_set_num_threads(3);
      const std::int32_t n = qel_serv_get_max_threads();
      // A thread may ask before or after thread 3 sets its count, so both 8 and 3 are right. After
      // the joins only 3 is, because a late read of the environment must not overwrite it.
      if (n != 8 && n != 3) bad.fetch_add(1);
    });
  }
  go.store(true);
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(qel_serv_get_max_threads(), 3) << "the environment fills the count only while it is unset";
}

TEST(ThreadEnvDomains, DomainCountsFirstItemWins) {
  if (std::getenv("QEL_DOMAIN_NUM_THREADS") == nullptr) GTEST_SKIP();
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_blas), 4);
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_fft), 3);
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_zot), 5) << "no ZOT count: the all-domain count";
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_all), 5) << "QEL_NUM_THREADS wins over QEL_ALL";
  // A number that names no domain gets the all-domain count.
  EXPECT_EQ(qel_serv_domain_get_max_threads(7), 5);
}

// "False" is not one of the two spellings that switch dynamic mode off, so it stays on and the
// answer is the smaller of the OpenMP default and the core count.
TEST(ThreadEnvDynamicCap, CapitalisedFalseKeepsTheCoreCap) {
  if (!env_is("QEL_DYNAMIC", "False")) GTEST_SKIP();
  EXPECT_EQ(qel_serv_get_dynamic(), 1);
  const auto cores = qel_serv_physical_cores();
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_blas), std::min(omp_get_max_threads(), cores))
      << "only an FFT count: BLAS asks the OpenMP default, capped";
}

// 2147483647 is still a valid count text, so the value passes the parser and is cut to 1024 only
// when a count is asked for or set. The pair 1025 and 1023 tests both sides of that limit.
TEST(ThreadEnvHuge, NoAnswerPassesTheTeamLimit) {
  if (!env_is("QEL_NUM_THREADS", "2147483647")) GTEST_SKIP();
  EXPECT_EQ(qel_serv_get_dynamic(), 0);
  EXPECT_EQ(qel_serv_get_max_threads(), 1024) << "a runtime asked for 2^31 - 1 threads ends the process";
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_blas), 1024) << "the BLAS count 5000";
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_fft), 1024) << "no FFT count: the all-domain count";
  qel_serv_set_num_threads(1025);
  EXPECT_EQ(qel_serv_get_max_threads(), 1024);
  qel_serv_set_num_threads(1023);
  EXPECT_EQ(qel_serv_get_max_threads(), 1023);
}

// A value of 256 characters or more is treated as if the variable were not set. The queries then
// give the OpenMP default, without the core cap because dynamic mode is off.
TEST(ThreadEnvOverlong, OverlongAndOutOfRangeValuesCountAsUnset) {
  if (!env_is("QEL_DYNAMIC", "false") || std::getenv("QEL_NUM_THREADS") == nullptr) GTEST_SKIP();
  EXPECT_GE(std::strlen(std::getenv("QEL_NUM_THREADS")), 256U);
  EXPECT_EQ(qel_serv_get_max_threads(), omp_get_max_threads());
  EXPECT_EQ(qel_serv_domain_get_max_threads(domain_blas), omp_get_max_threads());
}

}  // namespace
}  // namespace qel
