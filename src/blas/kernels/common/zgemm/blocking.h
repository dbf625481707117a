// Block sizes and the fixed-size work blocks of the blocked complex multiply of CPU type 3, of
// CPU type 2 and of its SSE4.1 path.
//
// A work block's size depends only on which areas it holds (A panel, B panel, both, neither),
// never on the block sizes asked for, so that the allocator's per-thread cache can serve every
// call of a case. The A panel starts on a 4 KiB boundary, the kernels' work area 512 bytes past a
// 128-byte boundary, the B panel on the next 4 KiB boundary after the work area.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "service/cpu.h"
#include "service/memory.h"

namespace qel::zgemm {

/// k block of CPU type 3 and the SSE4.1 path.
inline Int kb_sse42(Int k) {
  if (k < 256) {
    const Int r = (k + 3) / 4 * 4;
    return r < 128 ? 128 : r;
  }
  return k <= 1024 ? 128 : 256;
}

/// k block of CPU type 2 without SSE4.1; the first matching rule wins.
inline Int kb_ssse3(Int k) {
  if (k % 224 == 0) return 224;
  if (k % 128 == 0) return 128;
  if (k > 224 && k < 448) return k / 2 / 2 * 2;
  return 224;
}

inline void blksz_sse42(Int, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  if (kb == 0) kb = kb_sse42(k);
  if (mb == 0) mb = 256;
  if (nb == 0) nb = (std::min<Int>(std::max<Int>(n, 4), 2000) + 3) / 4 * 4;
}

inline void blksz_sse41(Int, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  if (kb == 0) kb = kb_sse42(k);
  if (mb == 0) {
    qel_cache_info info{};
    qel_serv_cache_sizes(info);
    mb = qel_serv_l2_at_most_3mib(info) ? 256 : 512;
  }
  if (nb == 0) nb = (std::min<Int>(std::max<Int>(n, 2), 5000) + 1) / 2 * 2;
}

/// CPU type 2: mb keeps a row block of the k block within the A area of 57,344 elements, also when
/// the panel pads an odd k block up to even.
inline void blksz_ssse3(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  const bool chosen = kb == 0;
  if (chosen) kb = kb_ssse3(k);
  if (mb == 0) {
    const Int ke = std::max<Int>(1, chosen ? std::min(k, kb) : k / 2 * 2);
    const Int kpad = std::max<Int>(2, (std::min(k, kb) + 1) / 2 * 2);
    const Int rule = static_cast<Int>(56320ULL / static_cast<std::uint64_t>(ke)) / 2 * 2;
    const Int area = 57344 / kpad / 2 * 2;
    mb = std::min({std::max<Int>(m, 2), rule, area});
  }
  if (nb == 0) nb = std::min<Int>(std::max<Int>(n, 2), 2000);
}

/// The constants of one path's work blocks (bytes).
struct BufLayout {
  std::size_t both, a_only, b_only, work_only;
  std::uintptr_t a_area, b_offset;
};
inline constexpr BufLayout layout_sse42{9278720, 1078016, 8221952, 21248, 0x100000, 0x4400};
inline constexpr BufLayout layout_ssse3{8121600, 944896, 7195904, 19200, 0xE0000, 0x3C00};
inline constexpr BufLayout layout_sse41{22607104, 2118400, 20501760, 13056, 0x200000, 0x2400};

inline std::uintptr_t up_to(std::uintptr_t x, std::uintptr_t unit) { return (x + unit - 1) / unit * unit; }

template <const BufLayout& L>
void getbufs(Int mb, Int nb, Int kb, void*& raw, zcomplex*& apanel, zcomplex*& bpanel, zcomplex*& work) {
  raw = nullptr;
  work = nullptr;
  const bool has_a = mb != 0, has_b = nb != 0 && (mb == 0 || kb != 0);
  const std::size_t bytes =
      has_a ? (has_b ? L.both : (nb != 0 ? L.work_only : L.a_only)) : (has_b ? L.b_only : L.work_only);
  const bool a_area = has_a && (nb == 0 || has_b);
  raw = qel_serv_mm_alloc(bytes, 128);
  if (raw == nullptr) return;  // no areas from a refused block
  const auto s = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t x = up_to(s, 128);
  if (a_area) {
    const std::uintptr_t a0 = up_to(s, 4096);
    apanel = reinterpret_cast<zcomplex*>(a0);
    x = up_to(a0 + L.a_area, 128);
  }
  work = reinterpret_cast<zcomplex*>(x + 512);
  if (has_b) bpanel = reinterpret_cast<zcomplex*>(up_to(x + L.b_offset, 4096));
}

inline void freebufs(void* raw) { qel_serv_mm_free(raw); }

}  // namespace qel::zgemm
