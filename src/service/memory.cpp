// Work memory: a per-thread cache of five blocks in front of the heap, and the host's aligned
// blocks.
//
// A thread's first cached allocation creates its record; later requests of the same capacity are
// granted from it without a heap call. Blocks above 40 MiB, and all blocks when the manager is
// switched off, go straight to the heap. A record, with its idle blocks, goes back to the heap when
// its thread ends. Nothing here reports: a null answer is the caller's to handle.
#include "service/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace qel {
namespace {

constexpr int kSlots = 5;
constexpr std::uint64_t kCacheLimit = 0x2800000;  // 40 MiB: larger blocks are never cached
constexpr std::int32_t kRecordLimit = 8192;       // records beyond this many threads are not made

struct Record {
  void* raw[kSlots];
  char* aligned[kSlots];
  std::uint64_t requested[kSlots];
  std::uint64_t capacity[kSlots];
  std::int64_t in_use[kSlots];
  std::int64_t count;
  std::uint64_t total;
};

// Each cell receives its final value once; the spin lock orders the first-use steps.
constinit std::atomic<std::int32_t> g_lock{0};
constinit std::atomic<std::int32_t> g_tls_state{0};  // 0 none yet, 1 ready, -1 none to be had
constinit std::atomic<std::uint32_t> g_tls_key{0};
constinit std::atomic<std::int32_t> g_switches{-1};  // -1 not read, 1 read
constinit std::atomic<std::int32_t> g_manager_off{0};
// Set by tests that make the heap fail: new requests skip the cache, so that no idle block can
// stand in for the one the heap refuses. Frees are unaffected.
constinit std::atomic<bool> g_bypass_cache{false};
constinit std::atomic<std::int32_t> g_records{0};

// A waiter that keeps missing gives up its time slice, so that a holder that was descheduled
// (many more threads than cores) gets to run and release the lock.
void lock() {
  for (int tries = 1;; ++tries) {
    std::int32_t expected = 0;
    if (g_lock.load(std::memory_order_relaxed) == 0 &&
        g_lock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
      return;
    if (tries % 64 == 0) platform::yield();
  }
}
void unlock() { g_lock.store(0, std::memory_order_release); }

/// `p` rounded up to a multiple of `a` (a power of two, or 0 for no rounding).
char* round_up(void* p, std::uint64_t a) {
  const auto v = reinterpret_cast<std::uintptr_t>(p);
  return reinterpret_cast<char*>(a == 0 ? v : (v + (a - 1)) & ~static_cast<std::uintptr_t>(a - 1));
}

bool is_pow2(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

/// A variable that is set counts whatever its value, also when it does not fit the buffer.
bool switch_set(const char* name) {
  char buf[16];
  return platform::env_get(name, buf, sizeof buf) > 0;
}

void read_switches() {
  if (g_switches.load(std::memory_order_acquire) == 1) return;
  lock();
  if (g_switches.load(std::memory_order_relaxed) != 1) {
    const bool off = switch_set("QEL_DISABLE_FAST_MM") || switch_set("QEL_MM_DISABLE");
    g_manager_off.store(off ? 1 : 0, std::memory_order_relaxed);
    g_switches.store(1, std::memory_order_release);
  }
  unlock();
}

bool manager_off() {
  read_switches();
  return g_manager_off.load(std::memory_order_relaxed) != 0;
}

/// Gives back an ending thread's idle blocks and its record. A block still handed out stays with
/// whoever holds it.
void release_record(void* p) {
  auto* rec = static_cast<Record*>(p);
  HeapTable& heap = qel_serv_heap();
  for (std::int64_t i = 0; i < rec->count; ++i)
    if (rec->in_use[i] == 0 && rec->raw[i] != nullptr) heap.free(rec->raw[i]);
  heap.free(rec);
  // No lock on the way out: at process end the lock may belong to a thread that no longer runs.
  g_records.fetch_sub(1, std::memory_order_relaxed);
}

/// The thread-local index, created on first use; false when the system has none to give.
bool tls_ready() {
  std::int32_t state = g_tls_state.load(std::memory_order_acquire);
  if (state == 0) {
    // The exit callback and the cached blocks live in this module: it must stay loaded.
    platform::pin_module();
    lock();
    state = g_tls_state.load(std::memory_order_relaxed);
    if (state == 0) {
      std::uint32_t key = 0;
      const bool made = platform::tls_create(key, &release_record);
      g_tls_key.store(key, std::memory_order_relaxed);
      state = made ? 1 : -1;
      g_tls_state.store(state, std::memory_order_release);
    }
    unlock();
  }
  return state == 1;
}

Record* own_record() {
  if (g_tls_state.load(std::memory_order_acquire) != 1) return nullptr;
  return static_cast<Record*>(platform::tls_get(g_tls_key.load(std::memory_order_relaxed)));
}

/// The calling thread's record, made on its first call; null when the limit is reached, the
/// heap refuses or the thread-local slot cannot hold it. A record that its slot does not hold
/// would be lost, and the blocks granted from it would later be freed as if the heap had
/// given them out.
Record* make_record() {
  Record* rec = nullptr;
  lock();
  if (g_records.load(std::memory_order_relaxed) <= kRecordLimit) {
    rec = static_cast<Record*>(qel_serv_heap().malloc(sizeof(Record)));
    if (rec != nullptr) {
      std::memset(rec, 0, sizeof *rec);
      if (platform::tls_set(g_tls_key.load(std::memory_order_relaxed), rec)) {
        g_records.fetch_add(1, std::memory_order_relaxed);
      } else {
        qel_serv_heap().free(rec);
        rec = nullptr;
      }
    }
  }
  unlock();
  return rec;
}

char* grant(Record& rec, int i, std::uint64_t size, std::uint64_t a) {
  rec.in_use[i] = 1;
  rec.requested[i] = size;
  rec.aligned[i] = round_up(rec.raw[i], a);
  return rec.aligned[i];
}

/// Fills slot `i` with a new block of `need` bytes. When the heap refuses, the slot stays
/// unfilled (no block, capacity 0) and is never granted as if it held one.
bool fill(Record& rec, int i, std::uint64_t need) {
  void* raw = qel_serv_heap().malloc(need);
  if (raw == nullptr) {
    rec.raw[i] = nullptr;
    rec.aligned[i] = nullptr;
    rec.capacity[i] = 0;
    rec.in_use[i] = 0;
    return false;
  }
  rec.raw[i] = raw;
  rec.capacity[i] = need;
  rec.total += need;
  return true;
}

}  // namespace

HeapTable& qel_serv_heap() {
  static constinit HeapTable table{&std::malloc, &std::calloc, &std::realloc, &std::free};
  return table;
}

void* qel_serv_mm_alloc(std::uint64_t size, std::int32_t align) {
  const bool have_tls = tls_ready();
  if (size == 0) return nullptr;
  if (manager_off() || size > kCacheLimit || !have_tls || g_bypass_cache.load(std::memory_order_relaxed))
    return qel_serv_heap().malloc(size);

  const std::uint64_t a =
      align < 4 ? 0 : (is_pow2(static_cast<std::uint64_t>(align)) ? static_cast<std::uint64_t>(align) : 32);
  const std::uint64_t need = size + a;  // no wrap: size is at most 40 MiB here

  Record* rec = own_record();
  if (rec == nullptr) rec = make_record();
  if (rec == nullptr) return qel_serv_heap().malloc(size);

  int larger = -1, smaller = -1;
  for (int i = 0; i < rec->count; ++i) {
    if (rec->in_use[i] != 0) continue;
    if (rec->capacity[i] == need) return grant(*rec, i, size, a);
    if (rec->capacity[i] > need && larger < 0) larger = i;
    if (rec->capacity[i] < need && smaller < 0) smaller = i;
  }
  if (rec->count < kSlots) {
    const int i = static_cast<int>(rec->count);
    if (!fill(*rec, i, need)) return nullptr;
    ++rec->count;
    return grant(*rec, i, size, a);
  }
  if (larger >= 0) return grant(*rec, larger, size, a);
  if (smaller >= 0) {
    qel_serv_heap().free(rec->raw[smaller]);
    rec->total -= rec->capacity[smaller];
    if (!fill(*rec, smaller, need)) return nullptr;
    return grant(*rec, smaller, size, a);
  }
  return qel_serv_heap().malloc(size);
}

void qel_serv_mm_free(void* p) {
  if (p == nullptr) return;
  if (manager_off()) {
    qel_serv_heap().free(p);
    return;
  }
  if (Record* rec = own_record()) {
    for (std::int64_t i = 0; i < rec->count; ++i) {
      if (rec->aligned[i] == p) {
        rec->in_use[i] = 0;
        return;
      }
    }
  }
  qel_serv_heap().free(p);
}

void* qel_serv_malloc(std::uint64_t size, std::int32_t align) {
  if (size == 0) return nullptr;
  // The alignment is read as an unsigned number after sign extension: negative values are odd
  // sizes, not powers of two. Powers of two from 8 up align to themselves, other values from 3 up
  // to 32, and 0, 1, 2 and 4 give the heap block plus the 8-byte header.
  const auto u = static_cast<std::uint64_t>(static_cast<std::int64_t>(align));
  const std::uint64_t a = is_pow2(u) ? (u >= 8 ? u : 0) : (u >= 3 ? 32 : 0);
  if (size > SIZE_MAX - 8 - a) return nullptr;  // the block with its header would wrap
  char* raw = static_cast<char*>(qel_serv_heap().malloc(size + a + 8));
  if (raw == nullptr) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(raw) + 8;
  char* p = a == 0 ? raw + 8 : reinterpret_cast<char*>((base + a) & ~static_cast<std::uintptr_t>(a - 1));
  std::memcpy(p - 8, &raw, sizeof raw);
  return p;
}

void qel_serv_free(void* p) {
  if (p == nullptr) return;
  void* raw;
  std::memcpy(&raw, static_cast<char*>(p) - 8, sizeof raw);
  if (raw != nullptr) qel_serv_heap().free(raw);
}

void qel_serv_mm_bypass_cache(bool on) { g_bypass_cache.store(on, std::memory_order_relaxed); }

MmCacheState qel_serv_mm_cache_state() {
  MmCacheState s;
  if (const Record* rec = own_record()) {
    s.has_record = true;
    s.count = rec->count;
    for (int i = 0; i < kSlots; ++i) {
      s.capacity[i] = rec->capacity[i];
      s.in_use[i] = rec->in_use[i];
      s.aligned[i] = rec->aligned[i];
    }
  }
  return s;
}

std::int32_t qel_serv_mm_record_count() { return g_records.load(std::memory_order_relaxed); }

}  // namespace qel
