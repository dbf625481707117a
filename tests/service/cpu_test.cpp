// CPU type detection from CPUID answers and the override text, and the cache walk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "service/cpu.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::find_profile;

// Each call points the static `current` at the named profile before detection runs. The lambda
// reads it without a capture, so calls must not overlap.
qel_cpu_type detect(const char* profile, const char* override_text) {
  const test::Profile* p = find_profile(profile);
  static const test::Profile* current;
  current = p;
  return qel_serv_detect_cpu_type(
      [](std::uint32_t l, std::uint32_t s) { return test::profile_cpuid(*current, l, s); }, override_text);
}

TEST(CpuDetect, FeatureBitsOfOurVendorChooseTheType) {
  EXPECT_EQ(detect("type0", nullptr), 0) << "another vendor runs type 0 whatever its features";
  EXPECT_EQ(detect("type0_fam10h", nullptr), 0);
  EXPECT_EQ(detect("type1", nullptr), 1);
  EXPECT_EQ(detect("type2", nullptr), 2);
  EXPECT_EQ(detect("type2_sse41_l2small", nullptr), 2);
  EXPECT_EQ(detect("type3", nullptr), 3);
}

TEST(CpuDetect, OverrideTextRules) {
  struct Case {
    const char* text;
    qel_cpu_type on_type3;
  };
  // The type3 profile gives 3 by itself, so 3 here marks a text that is ignored. Zero counts only
  // as the exact text "0", which keeps "abc" from passing as 0. Other numbers may have leading
  // space, a plus sign or trailing text. 4294967298 is 2^32 + 2 and would become 2 if cut to 32
  // bits.
  const Case cases[] = {
      {"0", 0},   {"00", 3},  {" 0", 3}, {"0 ", 3}, {"-0", 3},         {"abc", 3},
      {"4", 3},   {"-1", 3},  {"1", 1},  {"2x", 2}, {" 2", 2},         {"\t+2", 2},
      {"", 3},    {"+-2", 3}, {"02", 2}, {"-2", 3}, {"4294967298", 3}, {"99999999999999999999", 3},
      {"1 2", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(detect("type3", c.text), c.on_type3) << '"' << c.text << '"';
  EXPECT_EQ(detect("type0", "3"), 3) << "an override applies on any vendor";
  EXPECT_EQ(detect("type1", "0"), 0);
}

// Leaf 4 answers of a stand-in processor: caches of the given types and sizes (64-byte lines,
// 8 ways, one partition), then the end of the list.
struct Caches {
  // Leaf 4 types: 1 data, 2 instruction, 3 unified; 0, also the value of entries left out, ends
  // the list.
  std::uint32_t type[6];
  std::uint32_t bytes[6];
};
// Global because the CPUID callback receives only the leaf and subleaf.
Caches g_caches;
platform::CpuidRegs cache_cpuid(std::uint32_t leaf, std::uint32_t sub) {
  if (leaf != 4 || sub >= 6 || g_caches.type[sub] == 0) return {};
  // Each field holds its count minus one: 8 ways, 1 partition, 64-byte lines. A set spans 512
  // bytes, so 32 KiB gives 64 sets, stored as 63.
  return {g_caches.type[sub], (7U << 22) | 63U, g_caches.bytes[sub] / 512 - 1, 0};
}
qel_cache_info walk(const Caches& c) {
  g_caches = c;
  return qel_serv_walk_caches(&cache_cpuid);
}

TEST(CpuCache, WalkSkipsInstructionCachesAndCountsBeyondFour) {
  constexpr std::uint32_t k = 1024, m = 1024 * 1024;
  qel_cache_info r = walk({{1, 2, 3, 3}, {32 * k, 32 * k, 256 * k, 8 * m}});
  EXPECT_EQ(r.count, 3U);
  EXPECT_EQ(r.size1, 32 * k);
  EXPECT_EQ(r.size2, 256 * k);
  EXPECT_EQ(r.size3, 8 * m);
  EXPECT_EQ(r.size4, 0U);

  // The fifth cache raises the count but has no size field.
  r = walk({{1, 3, 3, 3, 3, 0}, {1 * k, 2 * k, 4 * k, 8 * k, 16 * k}});
  EXPECT_EQ(r.count, 5U);
  EXPECT_EQ(r.size4, 8 * k);

  r = walk({});
  EXPECT_EQ(r.count, 0U);
  EXPECT_FALSE(qel_serv_l2_at_most_3mib(r)) << "no caches: the predicate is false";
}

TEST(CpuCache, SecondCacheOfAtMost3MiB) {
  EXPECT_TRUE(qel_serv_l2_at_most_3mib(walk({{1, 3}, {32768, 3145728}})));
  EXPECT_FALSE(qel_serv_l2_at_most_3mib(qel_cache_info{2, 32768, 3145729, 0, 0}));
  EXPECT_TRUE(qel_serv_l2_at_most_3mib(qel_cache_info{1, 32768, 0, 0, 0})) << "one cache: size2 is 0";
}

// Runs with QEL_TEST_PROFILE=type3 and QEL_DEBUG_CPU_TYPE set (tests/service/CMakeLists.txt).
TEST(CpuEnvOverride, OverrideIsReadOnceAndLeavesSse41Alone) {
  const char* v = std::getenv("QEL_DEBUG_CPU_TYPE");
  if (v == nullptr) GTEST_SKIP();
  const qel_cpu_type want = std::strlen(v) >= 32 ? 3 : 2;  // an overlong value counts as unset
  EXPECT_EQ(qel_serv_cpu_detect(), want);
  // A second read of the environment would now give 1.
  setenv("QEL_DEBUG_CPU_TYPE", "1", 1);
  EXPECT_EQ(qel_serv_cpu_detect(), want) << "the type never changes once returned";
  EXPECT_EQ(qel_serv_has_sse41(), 1);
  qel_cache_info info;
  qel_serv_cache_sizes(info);
  EXPECT_EQ(info.size2, 256U * 1024);
}

}  // namespace
}  // namespace qel
