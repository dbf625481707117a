// CPU type detection, cache sizes and the SSE4.1 test.
//
// The CPU type (0 def, 1 sse3, 2 ssse3, 3 sse42) is decided once per process on first use, from the
// `QEL_DEBUG_CPU_TYPE` override and the processor's CPUID answers; every kernel dispatcher binds
// to the variant of that type. Detection is a pure function of the CPUID answers, so tests can
// stand in another processor.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qel {

using qel_cpu_type = std::int32_t;
inline constexpr qel_cpu_type cpu_def = 0, cpu_sse3 = 1, cpu_ssse3 = 2, cpu_sse42 = 3;

/// The vendor string of the processors whose feature bits select types 1 to 3.
inline constexpr char kVendor[] = "GenuineKerbo";

/// Sizes of the data and unified caches that CPUID leaf 4 reports, in walk order.
struct qel_cache_info {
  std::uint32_t count = 0;
  std::uint32_t size1 = 0, size2 = 0, size3 = 0, size4 = 0;
};

/// The CPU type of this process (0 to 3), detected on the first call.
qel_cpu_type qel_serv_cpu_detect();
/// Fills `out` with the process-wide cache record, walking CPUID leaf 4 on the first call.
void qel_serv_cache_sizes(qel_cache_info& out);
/// 1 when the processor reports SSE4.1 (CPUID leaf 1, ECX bit 19), else 0.
std::int32_t qel_serv_has_sse41();
/// The one question callers ask of the cache record: is there a second cache of at most 3 MiB?
bool qel_serv_l2_at_most_3mib();
/// The same question of a given record: it has caches and its second is at most 3 MiB.
bool qel_serv_l2_at_most_3mib(const qel_cache_info& info);

/// Where the CPUID answers come from. The library uses the processor's own; tests install a
/// processor profile before the first query.
using CpuidSource = platform::CpuidRegs (*)(std::uint32_t leaf, std::uint32_t subleaf);
void qel_serv_set_cpuid_source(CpuidSource source);
CpuidSource qel_serv_cpuid_source();

/// The cache record that the leaf 4 answers of `source` give (the walk behind the cache sizes).
qel_cache_info qel_serv_walk_caches(CpuidSource source);

/// True when the vendor string of CPUID leaf 0 (EBX, EDX, ECX) is `kVendor`.
bool qel_serv_vendor_is_ours(CpuidSource source);

/// The pure detection rule: the type that `override_text` (the variable's value, or null when
/// unset) and the CPUID answers of `source` give.
qel_cpu_type qel_serv_detect_cpu_type(CpuidSource source, const char* override_text);

}  // namespace qel
