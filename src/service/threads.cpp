// Thread-count settings, read from the environment by the first query of the process.
//
// Every threaded driver asks here before it opens a parallel region. The cells are atomics that
// receive final values only: the environment fills a count only while it is unset, so a
// concurrent `QEL_Set_Num_Threads` is never overwritten, and the core count is computed aside and
// stored once.
#include "service/threads.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "platform/platform.h"

namespace qel {
namespace {

constinit std::atomic<std::int32_t> g_all{-1}, g_blas{-1}, g_fft{-1}, g_zot{-1};
constinit std::atomic<std::int32_t> g_dynamic{-1};
constinit std::atomic<std::int32_t> g_cores{1};
constinit std::atomic<std::int32_t> g_pending{1};

constexpr std::size_t kEnvBuffer = 256;
// The most threads any answer gives. The OpenMP runtime ends the process when it cannot make the
// team it is asked for (a count of 2^31 - 1 asks it for hundreds of gigabytes; 32768 already ended
// it on a Linux machine of 15 processors), and the splits gain nothing from more threads than this.
constexpr std::int32_t kTeamLimit = 1024;

/// The value of `name`, or an empty view when it is unset, empty or does not fit the buffer.
std::string_view env_text(const char* name, char (&buf)[kEnvBuffer]) {
  const std::size_t len = platform::env_get(name, buf, sizeof buf);
  return (len > 0 && len < sizeof buf) ? std::string_view(buf, len) : std::string_view();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

/// Fills `cell` with `n` when n is a count and the cell is still unset.
void fill_unset(std::atomic<std::int32_t>& cell, std::int32_t n) {
  if (n < 1) return;
  std::int32_t unset = -1;
  cell.compare_exchange_strong(unset, n);
}

/// Number of significant bits of x - 1 taken as a 16-bit value: 0 for 1, 1 for 2, 16 for 0.
unsigned width(std::uint32_t x) {
  return static_cast<unsigned>(std::bit_width(static_cast<std::uint16_t>(x - 1)));
}

/// Logical processors per package (Np) and cores per package (Nc) of the processor that answers.
void topology(CpuidSource cpuid, std::uint32_t& np, std::uint32_t& nc) {
  np = nc = 1;
  const std::uint32_t max_leaf = cpuid(0, 0).eax;
  if (!qel_serv_vendor_is_ours(cpuid) || max_leaf == 0) return;
  const platform::CpuidRegs l1 = cpuid(1, 0);
  if (((l1.edx >> 28) & 1U) == 0) return;
  np = (l1.ebx >> 16) & 0xFFU;
  nc = max_leaf >= 4 ? (cpuid(4, 0).eax >> 26) + 1 : 1;
}

/// The 8-bit mask of bits lo to lo + count - 1.
std::uint32_t bits(unsigned lo, unsigned count) {
  if (count == 0 || lo >= 8) return 0;
  return static_cast<std::uint32_t>(((std::uint64_t{1} << count) - 1) << lo) & 0xFFU;
}

/// Reads the environment once, at the first query, and computes the core count; then clears the
/// pending flag. Running it twice stores the same values.
void qel_serv_read_thread_settings() {
  // Threaded regions leave idle workers running in this module: it must stay loaded.
  platform::pin_module();
  char buf[kEnvBuffer];
  if (const std::string_view t = env_text("QEL_NUM_THREADS", buf); !t.empty())
    fill_unset(g_all, qel_serv_count_text(t));
  if (const std::string_view t = env_text("QEL_DOMAIN_NUM_THREADS", buf); !t.empty()) {
    DomainCounts counts;
    qel_serv_parse_domain_list(t, counts);
    fill_unset(g_all, counts.all);
    fill_unset(g_blas, counts.blas);
    fill_unset(g_fft, counts.fft);
    fill_unset(g_zot, counts.zot);
  }
  if (g_dynamic.load() == -1) {
    std::int32_t unread = -1;
    g_dynamic.compare_exchange_strong(unread, qel_serv_dynamic_text(env_text("QEL_DYNAMIC", buf)));
  }
  g_cores.store(qel_serv_physical_cores());
  g_pending.store(0, std::memory_order_release);
}

void settle() {
  if (g_pending.load(std::memory_order_acquire) != 0) [[unlikely]]
    qel_serv_read_thread_settings();
}

std::int32_t cap(std::int32_t n) {
  if (g_dynamic.load(std::memory_order_relaxed) == 0) return std::min(n, kTeamLimit);
  const std::int32_t cores = g_cores.load(std::memory_order_relaxed);
  return static_cast<std::uint32_t>(n) < static_cast<std::uint32_t>(cores) ? n : cores;
}

bool nested_in_dynamic_mode() { return g_dynamic.load(std::memory_order_relaxed) == 1 && omp_in_parallel(); }

}  // namespace

std::int32_t qel_serv_count_text(std::string_view text) {
  if (text.empty()) return 1;
  std::int64_t v = 0;
  for (const char c : text) {
    if (!is_digit(c)) return 1;
    if (v <= INT32_MAX) v = v * 10 + (c - '0');
  }
  return v <= INT32_MAX ? static_cast<std::int32_t>(v) : 0;
}

void qel_serv_parse_domain_list(std::string_view text, DomainCounts& counts) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && is_one_of(text[i], " ,;:\"'")) ++i;
    const std::size_t key_start = i;
    while (i < n && !is_one_of(text[i], "=\"' ")) ++i;
    const std::string_view key = text.substr(key_start, i - key_start);
    if (key.empty()) return;
    while (i < n && is_one_of(text[i], " =")) ++i;
    const std::size_t value_start = i;
    while (i < n && !is_one_of(text[i], " ,;:\"'")) ++i;
    const std::string_view value = text.substr(value_start, i - value_start);
    if (i < n) ++i;  // the character that ends the value goes with it
    const std::int32_t number = qel_serv_count_text(value);
    if (number < 1) continue;
    std::int32_t* cell = key == "QEL_ALL"    ? &counts.all
                         : key == "QEL_BLAS" ? &counts.blas
                         : key == "QEL_FFT"  ? &counts.fft
                         : key == "QEL_ZOT"  ? &counts.zot
                                             : nullptr;
    if (cell != nullptr && *cell < 1) *cell = number;
  }
}

std::int32_t qel_serv_dynamic_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_one_of(text[i], " \"'")) ++i;
  std::size_t end = i;
  while (end < text.size() && !is_one_of(text[end], " \"'")) ++end;
  const std::string_view token = text.substr(i, end - i);
  return (token == "FALSE" || token == "false") ? 0 : 1;
}

std::int32_t qel_serv_count_cores(const CoreWalk& walk) {
  platform::AffinityMasks masks{};
  if (!walk.masks(masks) || masks.process != masks.system) return 1;
  const std::uint64_t system = masks.system;

  std::uint32_t np, nc;
  topology(walk.cpuid, np, nc);
  const std::uint32_t nt = np / nc;

  std::uint8_t found[64];
  int recorded = 0;
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (bit > system) break;
    if (!walk.bind(bit)) continue;
    walk.yield();
    const std::uint32_t apic = walk.cpuid(1, 0).ebx >> 24;
    topology(walk.cpuid, np, nc);
    const std::uint32_t core = apic & bits(width(nt), width(nc));
    const unsigned wp = width(np);
    const std::uint32_t package = apic & bits(wp, wp < 8 ? 8 - wp : 0);
    found[recorded++] = static_cast<std::uint8_t>(package | core);
  }
  walk.bind(masks.thread);
  walk.yield();

  if (recorded < 2) return 1;
  std::uint8_t distinct[64];
  int count = 0;
  for (int p = 0; p < recorded; ++p) {
    bool seen = false;
    for (int d = 0; d < count && !seen; ++d) seen = distinct[d] == found[p];
    if (!seen) distinct[count++] = found[p];
  }
  return count;
}

std::int32_t qel_serv_physical_cores() {
  const CoreWalk walk{qel_serv_cpuid_source(), &platform::affinity_masks, &platform::bind_thread,
                      &platform::yield};
  return qel_serv_count_cores(walk);
}

void qel_serv_set_num_threads(std::int32_t n) {
  if (n > 0) g_all.store(n);
}

std::int32_t qel_serv_get_max_threads() {
  settle();
  if (nested_in_dynamic_mode()) return 1;
  const std::int32_t all = g_all.load(std::memory_order_relaxed);
  return cap(all > 0 ? all : omp_get_max_threads());
}

std::int32_t qel_serv_domain_get_max_threads(qel_thread_domain domain) {
  settle();
  if (nested_in_dynamic_mode()) return 1;
  std::int32_t n = -1;
  switch (domain) {
    case domain_blas:
      n = g_blas.load(std::memory_order_relaxed);
      break;
    case domain_fft:
      n = g_fft.load(std::memory_order_relaxed);
      break;
    case domain_zot:
      n = g_zot.load(std::memory_order_relaxed);
      break;
    default:
      break;
  }
  if (n <= 0) n = g_all.load(std::memory_order_relaxed);
  return cap(n > 0 ? n : omp_get_max_threads());
}

std::int32_t qel_serv_get_dynamic() {
  settle();
  return g_dynamic.load(std::memory_order_relaxed);
}

}  // namespace qel
