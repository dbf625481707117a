#include "support/profiles.h"

#include <atomic>
#include <cstring>

#include "service/cpu.h"

namespace qel::test {
namespace {

constexpr std::uint32_t kib = 1024, mib = 1024 * 1024;
constexpr std::uint32_t family6 = 0x000306A9, family10h = 0x00100F42;
constexpr std::uint32_t all_features = ecx_sse3 | ecx_ssse3 | ecx_sse41 | ecx_sse42;

constexpr CacheLevel l1d{1, 1, 32 * kib}, l1i{2, 1, 32 * kib}, l3{3, 3, 8 * mib};

// The vendor of type 0's first profile stands for every processor without the library's vendor
// string: whatever its features, it runs type 0.
constexpr Profile profiles[] = {
    {"type0", "OtherVendorX", family6, all_features, {l1d, l1i, {3, 2, 256 * kib}, l3}},
    {"type0_fam10h", "AuthenticAMD", family10h, ecx_sse3, {l1d, l1i, {3, 2, 512 * kib}, {3, 3, 6 * mib}}},
    {"type1", "GenuineKerbo", family6, ecx_sse3, {l1d, l1i, {3, 2, 4 * mib}, {0, 0, 0}}},
    {"type2", "GenuineKerbo", family6, ecx_sse3 | ecx_ssse3, {l1d, l1i, {3, 2, 4 * mib}, {0, 0, 0}}},
    {"type2_sse41_l2small",
     "GenuineKerbo",
     family6,
     ecx_sse3 | ecx_ssse3 | ecx_sse41,
     {l1d, l1i, {3, 2, 3 * mib}, {0, 0, 0}}},
    {"type2_sse41_l2large",
     "GenuineKerbo",
     family6,
     ecx_sse3 | ecx_ssse3 | ecx_sse41,
     {l1d, l1i, {3, 2, 6 * mib}, {0, 0, 0}}},
    {"type3", "GenuineKerbo", family6, all_features, {l1d, l1i, {3, 2, 256 * kib}, l3}},
};

constinit std::atomic<const Profile*> g_installed{nullptr};

platform::CpuidRegs installed_cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  return profile_cpuid(*g_installed.load(), leaf, subleaf);
}

/// Leaf 4 registers for a cache of `bytes` with 64-byte lines, one partition and 8 ways.
platform::CpuidRegs cache_leaf(const CacheLevel& c) {
  if (c.type == 0) return {};
  const std::uint32_t ways = 8, line = 64, sets = c.bytes / (ways * line);
  return {c.type | (c.level << 5), ((ways - 1) << 22) | (line - 1), sets - 1, 0};
}

}  // namespace

const Profile* find_profile(std::string_view name) {
  for (const Profile& p : profiles)
    if (p.name == name) return &p;
  return nullptr;
}

platform::CpuidRegs profile_cpuid(const Profile& p, std::uint32_t leaf, std::uint32_t subleaf) {
  platform::CpuidRegs r{};
  switch (leaf) {
    case 0:
      r.eax = 0xB;
      std::memcpy(&r.ebx, p.vendor, 4);
      std::memcpy(&r.edx, p.vendor + 4, 4);
      std::memcpy(&r.ecx, p.vendor + 8, 4);
      break;
    case 1:
      r.eax = p.leaf1_eax;
      // One logical processor per package; the initial APIC ID is the real processor's, so that
      // the core count sees the processors the thread is bound to.
      r.ebx = (platform::cpuid(1, 0).ebx & 0xFF000000U) | 0x00010800U;
      r.ecx = p.leaf1_ecx;
      r.edx = 0x07880000;  // SSE, SSE2 and the older bits, no hyper-threading
      break;
    case 4:
      if (subleaf < 4) r = cache_leaf(p.caches[subleaf]);
      break;
    default:
      break;
  }
  return r;
}

void install_profile(const Profile& p) {
  g_installed.store(&p);
  qel_serv_set_cpuid_source(&installed_cpuid);
}

int current_cpu_type() { return qel_serv_cpu_detect(); }

}  // namespace qel::test
