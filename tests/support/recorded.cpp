#include "support/recorded.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace qel::test {

void expect_recorded(const RecordedTable& table, const std::string& name, const Hash& got) {
  const char* env = std::getenv("QEL_TEST_PROFILE");
  const std::string profile = env != nullptr && *env != '\0' ? env : "type0";
  const auto cases = table.find(profile);
  ASSERT_NE(cases, table.end()) << "no results recorded for profile " << profile;
  const auto want = cases->second.find(name);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(got.h));
  ASSERT_NE(want, cases->second.end()) << "no result recorded for {\"" << name << "\", 0x" << text << "}";
  EXPECT_EQ(got.h, want->second) << "{\"" << name << "\", 0x" << text << "}";
}

}  // namespace qel::test
