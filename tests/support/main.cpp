// Test main: installs the processor profile named by QEL_TEST_PROFILE before any test runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/profiles.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (const char* name = std::getenv("QEL_TEST_PROFILE"); name != nullptr && *name != '\0') {
    const qel::test::Profile* p = qel::test::find_profile(name);
    if (p == nullptr) {
      std::fprintf(stderr, "unknown processor profile %s\n", name);
      return 2;
    }
    qel::test::install_profile(*p);
  }
  return RUN_ALL_TESTS();
}
