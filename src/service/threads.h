// Thread-count settings: how many threads a threaded driver may use.
//
// The answer combines `QEL_Set_Num_Threads`, the counts read once from `QEL_NUM_THREADS` and
// `QEL_DOMAIN_NUM_THREADS`, the OpenMP default and the dynamic mode (`QEL_DYNAMIC`), which caps
// the count at the physical cores and answers 1 inside an active parallel region.
#pragma once

#include <cstdint>
#include <string_view>

#include "service/cpu.h"

namespace qel {

using qel_thread_domain = std::int32_t;
inline constexpr qel_thread_domain domain_all = 0, domain_blas = 1, domain_fft = 2, domain_zot = 3;

/// The all-domain count (at least 1, at most 1024); LAPACK code asks this one.
std::int32_t qel_serv_get_max_threads();
/// The count for `domain` (at least 1, at most 1024); BLAS drivers ask domain 1.
std::int32_t qel_serv_domain_get_max_threads(qel_thread_domain domain);
/// 1 when dynamic mode is on, else 0.
std::int32_t qel_serv_get_dynamic();
/// A value above 0 becomes the all-domain count; others are ignored.
void qel_serv_set_num_threads(std::int32_t n);
/// The number of distinct physical cores the calling thread can be bound to (1 when the process
/// affinity is narrowed; a calling thread bound to fewer processors than the process does not
/// narrow it). Only a processor whose CPUID vendor string is GenuineKerbo gives a topology: on any
/// other processor every logical processor counts as a core.
std::int32_t qel_serv_physical_cores();

// The rules behind the settings, as pure functions of their texts.

/// The number a count text gives: its decimal value when it is all digits (0 when that value is
/// beyond 32 bits, so that it is ignored), 1 when any other character occurs or it is empty.
std::int32_t qel_serv_count_text(std::string_view text);
/// The counts of the four domains; -1 while unset.
struct DomainCounts {
  std::int32_t all = -1, blas = -1, fft = -1, zot = -1;
};
/// Walks a `QEL_DOMAIN_NUM_THREADS` list and fills the counts it names that are still unset.
void qel_serv_parse_domain_list(std::string_view text, DomainCounts& counts);
/// The dynamic flag that a `QEL_DYNAMIC` text gives: 0 for the token "FALSE" or "false", else 1.
std::int32_t qel_serv_dynamic_text(std::string_view text);

/// What the core count asks of the system: CPUID answers on the processor the thread runs on,
/// the affinity masks, binding the calling thread, and yielding so that it moves.
struct CoreWalk {
  CpuidSource cpuid;
  bool (*masks)(platform::AffinityMasks& masks);
  bool (*bind)(std::uint64_t mask);
  void (*yield)();
};
/// The distinct (package, core) parts of the initial APIC IDs over the processors of the system
/// mask; 1 when the process mask is narrower or fewer than two processors answer. The calling
/// thread ends bound to the thread mask of the walk's masks.
std::int32_t qel_serv_count_cores(const CoreWalk& walk);

}  // namespace qel
