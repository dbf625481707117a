// Processor profiles: CPUID answers of the processors that the kernels' tests run on.
//
// CTest runs each kernel test once per profile, naming it in QEL_TEST_PROFILE; the test main
// installs its answers before the first CPU query, so the dispatchers bind to that profile's
// variants. Real machines here are type 0, so this is the only way to enter types 1 to 3.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace qel::test {

struct CacheLevel {
  std::uint32_t type;  // 1 data, 2 instruction, 3 unified
  std::uint32_t level;
  std::uint32_t bytes;
};

struct Profile {
  std::string_view name;
  char vendor[13];
  std::uint32_t leaf1_eax;  // family, model, stepping
  std::uint32_t leaf1_ecx;  // feature bits
  CacheLevel caches[4];
};

/// The profiles that CTest runs: type0, type0_fam10h, type1, type2, type2_sse41_l2small,
/// type2_sse41_l2large, type3.
const Profile* find_profile(std::string_view name);
/// Makes `p` the source of every later CPUID answer of the library.
void install_profile(const Profile& p);
/// CPUID answers of `p`, for tests that call the pure detection rule.
platform::CpuidRegs profile_cpuid(const Profile& p, std::uint32_t leaf, std::uint32_t subleaf);

/// The CPU type that the installed profile gives (the library's own answer).
int current_cpu_type();

inline constexpr std::uint32_t ecx_sse3 = 1U << 0, ecx_ssse3 = 1U << 9, ecx_sse41 = 1U << 19,
                               ecx_sse42 = 1U << 20;

}  // namespace qel::test
