// CPU type detection from CPUID answers and the override text.
#include <gtest/gtest.h>

#include <string>

#include "service/cpu.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::find_profile;

// The pure rule is tested through a profile installed as the one CPUID source of this process.
qel_cpu_type detect(const char* profile, const char* override_text) {
  test::install_profile(*find_profile(profile));
  return qel_serv_detect_cpu_type(qel_serv_cpuid_source(), override_text);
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
  const Case cases[] = {
      {"0", 0},  {"00", 3}, {" 0", 3}, {"0 ", 3}, {"-0", 3}, {"abc", 3}, {"4", 3},
      {"-1", 3}, {"1", 1},  {"2x", 2}, {" 2", 2}, {"+2", 2}, {"", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(detect("type3", c.text), c.on_type3) << '"' << c.text << '"';
  EXPECT_EQ(detect("type0", "3"), 3) << "an override applies on any vendor";
}

TEST(CpuCache, WalkSkipsInstructionCachesAndCountsBeyondFour) {
  test::install_profile(*find_profile("type3"));
  qel_cache_info info;
  qel_serv_cache_sizes(info);
  EXPECT_EQ(info.count, 3U);
  EXPECT_EQ(info.size1, 32U * 1024);
  EXPECT_EQ(info.size2, 256U * 1024);
  EXPECT_EQ(info.size3, 8U * 1024 * 1024);
  EXPECT_EQ(info.size4, 0U);
}

}  // namespace
}  // namespace qel
