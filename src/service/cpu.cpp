// CPU type detection: the override, the vendor and feature bits, the cache walk.
//
// Called by every dispatcher on its first call and by the threaded fronts; after the first call
// each answer is one load. Concurrent first calls compute and store the same values.
#include "service/cpu.h"

#include <atomic>
#include <cstring>

namespace qel {
namespace {

constinit std::atomic<CpuidSource> g_cpuid{&platform::cpuid};
constinit std::atomic<qel_cpu_type> g_cpu_type{-1};

struct CacheCell {
  std::atomic<std::uint32_t> count{0}, size1{0}, size2{0}, size3{0}, size4{0};
  std::atomic<bool> filled{false};
};
constinit CacheCell g_cache;

/// The override's value, or -1 when the text gives none. The text converts as atoi does
/// (leading white space, one sign, digits up to the first other character), with a range check:
/// a number beyond 32 bits gives none. 0 counts only as the single digit zero.
qel_cpu_type parse_override(const char* text) {
  if (text == nullptr || text[0] == '\0') return -1;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > std::int64_t{INT32_MAX} + 1) return -1;
  }
  if (negative) v = -v;
  if (v >= 1 && v <= 3) return static_cast<qel_cpu_type>(v);
  if (v == 0 && text[0] == '0' && text[1] == '\0') return 0;
  return -1;
}

}  // namespace

bool qel_serv_vendor_is_ours(CpuidSource source) {
  const platform::CpuidRegs r = source(0, 0);
  char vendor[12];
  std::memcpy(vendor, &r.ebx, 4);
  std::memcpy(vendor + 4, &r.edx, 4);
  std::memcpy(vendor + 8, &r.ecx, 4);
  return std::memcmp(vendor, kVendor, 12) == 0;
}

void qel_serv_set_cpuid_source(CpuidSource source) { g_cpuid.store(source); }
CpuidSource qel_serv_cpuid_source() { return g_cpuid.load(); }

qel_cpu_type qel_serv_detect_cpu_type(CpuidSource source, const char* override_text) {
  qel_cpu_type detected = cpu_def;
  if (qel_serv_vendor_is_ours(source)) {
    const std::uint32_t ecx = source(1, 0).ecx;
    if ((ecx >> 20) & 1U) {
      detected = cpu_sse42;
    } else if ((ecx >> 9) & 1U) {
      detected = cpu_ssse3;
    } else if (ecx & 1U) {
      detected = cpu_sse3;
    }
  }
  const qel_cpu_type forced = parse_override(override_text);
  return forced >= 0 ? forced : detected;
}

qel_cpu_type qel_serv_cpu_detect() {
  const qel_cpu_type t = g_cpu_type.load(std::memory_order_relaxed);
  if (t >= 0) [[likely]]
    return t;
  // A value of 32 characters or more does not fit and counts as unset.
  char buf[32];
  const std::size_t len = platform::env_get("QEL_DEBUG_CPU_TYPE", buf, sizeof buf);
  const char* text = (len > 0 && len < sizeof buf) ? buf : nullptr;
  const qel_cpu_type found = qel_serv_detect_cpu_type(g_cpuid.load(), text);
  g_cpu_type.store(found, std::memory_order_relaxed);
  return found;
}

qel_cache_info qel_serv_walk_caches(CpuidSource source) {
  qel_cache_info rec{};
  std::uint32_t* sizes[4] = {&rec.size1, &rec.size2, &rec.size3, &rec.size4};
  for (std::uint32_t sub = 0; sub < 32; ++sub) {
    const platform::CpuidRegs r = source(4, sub);
    const std::uint32_t type = r.eax & 0x1FU;
    if (type == 0 || r.ebx == 0 || r.ecx == 0) break;
    if (type == 2) continue;  // instruction cache
    // ways * partitions * line size * sets, in 32-bit arithmetic
    const std::uint32_t size =
        ((r.ebx >> 22) + 1) * (((r.ebx >> 12) & 0x3FFU) + 1) * ((r.ebx & 0xFFFU) + 1) * (r.ecx + 1);
    if (rec.count < 4) *sizes[rec.count] = size;
    ++rec.count;
  }
  return rec;
}

void qel_serv_cache_sizes(qel_cache_info& out) {
  if (!g_cache.filled.load(std::memory_order_acquire)) {
    const qel_cache_info rec = qel_serv_walk_caches(g_cpuid.load());
    // The fields first, the flag last: a reader never copies a half-written record.
    g_cache.count.store(rec.count, std::memory_order_relaxed);
    g_cache.size1.store(rec.size1, std::memory_order_relaxed);
    g_cache.size2.store(rec.size2, std::memory_order_relaxed);
    g_cache.size3.store(rec.size3, std::memory_order_relaxed);
    g_cache.size4.store(rec.size4, std::memory_order_relaxed);
    g_cache.filled.store(true, std::memory_order_release);
  }
  out.count = g_cache.count.load(std::memory_order_relaxed);
  out.size1 = g_cache.size1.load(std::memory_order_relaxed);
  out.size2 = g_cache.size2.load(std::memory_order_relaxed);
  out.size3 = g_cache.size3.load(std::memory_order_relaxed);
  out.size4 = g_cache.size4.load(std::memory_order_relaxed);
}

bool qel_serv_l2_at_most_3mib(const qel_cache_info& info) {
  return info.count != 0 && info.size2 <= 0x300000U;
}

bool qel_serv_l2_at_most_3mib() {
  qel_cache_info info;
  qel_serv_cache_sizes(info);
  return qel_serv_l2_at_most_3mib(info);
}

std::int32_t qel_serv_has_sse41() {
  // Cached: CPUID is slow in a virtual machine, and the answer cannot change.
  static constinit std::atomic<std::int32_t> cell{-1};
  std::int32_t v = cell.load(std::memory_order_relaxed);
  if (v < 0) {
    v = static_cast<std::int32_t>((g_cpuid.load()(1, 0).ecx >> 19) & 1U);
    cell.store(v, std::memory_order_relaxed);
  }
  return v;
}

}  // namespace qel
