// The per-thread block cache, its heap fall-backs and the host's aligned blocks.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "service/memory.h"
#include "support/heap.h"

// The library's calls of pthread_setspecific come here (the binary is linked with
// --wrap=pthread_setspecific). A thread that sets t_refuse_slot has them refused, as the system
// refuses them when it has no memory for the slot. The thread checker's runtime, linked into the
// binary, stores its own state through here before that state exists, so the wrapper is left out
// of all instrumentation where the compiler can do that.
#if __has_attribute(disable_sanitizer_instrumentation)
#define UNINSTRUMENTED __attribute__((disable_sanitizer_instrumentation))
#else
#define UNINSTRUMENTED
#endif
// Being thread-local, the switch makes the call fail only on the thread that sets it, while other
// threads and the test runner keep their slots.
thread_local bool t_refuse_slot = false;
extern "C" int __real_pthread_setspecific(pthread_key_t key, const void* value);
extern "C" UNINSTRUMENTED int __wrap_pthread_setspecific(pthread_key_t key, const void* value) {
  // The error is the return value, as the pthread functions report it, and errno is left alone.
  // The `__real_` name is the one the linker resolves to the system's function.
  return t_refuse_slot ? ENOMEM : __real_pthread_setspecific(key, value);
}

namespace qel {
namespace {

std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

/// Runs `body` on a new thread, which starts without a record.
template <class F>
void on_fresh_thread(F body) {
  // The join returns only after the thread has ended and its thread-specific destructors have run,
  // so a caller can check right away what the ending thread gave back.
  std::thread t(body);
  t.join();
}

// Only the first `count` entries are looked at. The answer -1 means that the block did not come
// from this thread's cache.
int slot_of(const MmCacheState& s, const void* p) {
  for (int i = 0; i < s.count; ++i)
    if (s.aligned[i] == p) return i;
  return -1;
}

// A power of two from 4 upwards is its own allowance, other values above 4 get 32, and values
// below 4, negative ones included, get none. A request of 1000 bytes at alignment 48 thus shows a
// capacity of 1032 and an address that is a multiple of 32.
TEST(MmAlloc, AllowanceByAlignment) {
  struct Case {
    std::int32_t align;
    std::uint64_t allowance;
  };
  const Case cases[] = {{128, 128}, {64, 64}, {4096, 4096}, {48, 32}, {6, 32},
                        {4, 4},     {3, 0},   {2, 0},       {0, 0},   {-128, 0}};
  for (const Case& c : cases) {
    // Each case gets a thread with an empty cache, so the capacity read is that of a new block and
    // not of one kept from the case before.
    on_fresh_thread([&] {
      void* p = qel_serv_mm_alloc(1000, c.align);
      ASSERT_NE(p, nullptr);
      const MmCacheState s = qel_serv_mm_cache_state();
      const int i = slot_of(s, p);
      ASSERT_GE(i, 0) << c.align;
      EXPECT_EQ(s.capacity[i], 1000 + c.allowance) << c.align;
      // Without an allowance no alignment is promised, and the remainder by zero would be
      // undefined.
      if (c.allowance != 0) {
        EXPECT_EQ(addr(p) % c.allowance, 0U) << c.align;
      }
      std::memset(p, 0xAB, 1000);
      qel_serv_mm_free(p);
    });
  }
  EXPECT_EQ(qel_serv_mm_alloc(0, 128), nullptr);
  qel_serv_mm_free(nullptr);
}

TEST(MmAlloc, SameSizeIsGrantedAgainWithoutTheHeap) {
  on_fresh_thread([] {
    void* first = qel_serv_mm_alloc(1000, 128);
    qel_serv_mm_free(first);
    // With -1 the helper refuses nothing and only counts. It is set up after the first block was
    // freed, so a count of zero shows that the second request was met from the cache alone.
    test::HeapFailure counting(-1, test::HeapFailure::Cache::keep);
    void* again = qel_serv_mm_alloc(1000, 128);
    EXPECT_EQ(again, first);
    EXPECT_EQ(counting.requests(), 0);
    qel_serv_mm_free(again);
  });
}

TEST(MmAlloc, BlocksAbove40MiBComeFromTheHeap) {
  on_fresh_thread([] {
    // 41943040 is 40 * 1024 * 1024, the largest size still cached. Alignment 0 adds no allowance,
    // so the limit is tested to the byte.
    void* cached = qel_serv_mm_alloc(41943040, 0);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(slot_of(qel_serv_mm_cache_state(), cached), 0);
    void* direct = qel_serv_mm_alloc(41943041, 0);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(qel_serv_mm_cache_state().count, 1);
    qel_serv_mm_free(direct);  // back to the heap: AddressSanitizer sees a mismatch otherwise
    qel_serv_mm_free(cached);
    EXPECT_EQ(qel_serv_mm_cache_state().in_use[0], 0);
  });
}

TEST(MmAlloc, SixthBlockComesFromTheHeapWhileFiveAreHandedOut) {
  on_fresh_thread([] {
    void* held[5];
    // The sizes run from 100 to 500 and no block is freed in between, so each request takes a slot
    // of its own and the cache is full.
    for (int i = 0; i < 5; ++i) held[i] = qel_serv_mm_alloc(100 * (i + 1), 128);
    void* sixth = qel_serv_mm_alloc(100, 128);
    ASSERT_NE(sixth, nullptr);
    MmCacheState s = qel_serv_mm_cache_state();
    EXPECT_EQ(s.count, 5);
    // The sixth block has no slot, so freeing it must hand it to the heap instead of marking a
    // slot idle.
    EXPECT_EQ(slot_of(s, sixth), -1);
    qel_serv_mm_free(sixth);
    qel_serv_mm_free(held[2]);
    s = qel_serv_mm_cache_state();
    EXPECT_EQ(s.in_use[2], 0);
    EXPECT_EQ(s.aligned[2], held[2]) << "a freed slot keeps its block";
    for (void* p : held) qel_serv_mm_free(p);
  });
}

// Slots are searched in index order, not by best fit. Against capacities 100, 500, 300, 2000 and
// 50, a request for 400 takes slot 1. A request for 3000 fits nowhere, so slot 0, the first idle
// one that is too small, gets a new block.
TEST(MmAlloc, FullCacheGrantsFirstLargerElseReplacesFirstSmaller) {
  on_fresh_thread([] {
    const std::uint64_t caps[5] = {100, 500, 300, 2000, 50};
    void* p[5];
    // All five blocks are held before the first is freed, which keeps a later request from reusing
    // an earlier block and leaving the cache less than full.
    for (int i = 0; i < 5; ++i) p[i] = qel_serv_mm_alloc(caps[i], 0);
    for (void* q : p) qel_serv_mm_free(q);

    void* mid = qel_serv_mm_alloc(400, 0);
    EXPECT_EQ(mid, p[1]);
    // The capacity stays 500 after the grant for 400, because the slot records the size of the
    // block and not of the request.
    EXPECT_EQ(qel_serv_mm_cache_state().capacity[1], 500U);

    void* big = qel_serv_mm_alloc(3000, 0);
    const MmCacheState s = qel_serv_mm_cache_state();
    EXPECT_EQ(slot_of(s, big), 0);
    EXPECT_EQ(s.capacity[0], 3000U);
    std::memset(big, 1, 3000);
    qel_serv_mm_free(big);
    qel_serv_mm_free(mid);
  });
}

TEST(MmAlloc, RefusedBlockLeavesItsSlotUnfilled) {
  on_fresh_thread([] {
    {
      // With 0 the helper refuses from the first request on. This thread has no record yet, so
      // both the record and a plain block in its place are denied.
      test::HeapFailure refuse(0, test::HeapFailure::Cache::keep);
      EXPECT_EQ(qel_serv_mm_alloc(10, 0), nullptr) << "no record and no heap block";
    }
    // The refusal must leave nothing behind that spoils later calls: the same thread now gets its
    // block.
    void* a = qel_serv_mm_alloc(10, 0);
    ASSERT_NE(a, nullptr);
    {
      test::HeapFailure refuse(0, test::HeapFailure::Cache::keep);
      EXPECT_EQ(qel_serv_mm_alloc(20, 0), nullptr);
    }
    EXPECT_EQ(qel_serv_mm_cache_state().count, 1) << "a refused block fills no slot";
    qel_serv_mm_free(a);
  });
  on_fresh_thread([] {
    void* p[5];
    for (int i = 0; i < 5; ++i) p[i] = qel_serv_mm_alloc(10 * (i + 1), 0);
    for (void* q : p) qel_serv_mm_free(q);
    {
      test::HeapFailure refuse(0, test::HeapFailure::Cache::keep);
      EXPECT_EQ(qel_serv_mm_alloc(100, 0), nullptr) << "the replacement of slot 0 was refused";
    }
    MmCacheState s = qel_serv_mm_cache_state();
    // The slot had a block of 10 bytes. After the refused replacement it must hold neither the old
    // pointer nor a size, or a later request could be given memory that is gone.
    EXPECT_EQ(s.capacity[0], 0U);
    EXPECT_EQ(s.aligned[0], nullptr);
    void* small = qel_serv_mm_alloc(5, 0);
    EXPECT_EQ(small, p[1]) << "the unfilled slot is never granted as if it held a block";
    // The capacity of 0 makes slot 0 the first one too small for 100 bytes, so it is chosen for
    // replacement again.
    void* big = qel_serv_mm_alloc(100, 0);
    s = qel_serv_mm_cache_state();
    EXPECT_EQ(slot_of(s, big), 0) << "the unfilled slot is filled again";
    std::memset(big, 2, 100);
    qel_serv_mm_free(big);
    qel_serv_mm_free(small);
  });
}

// Counts the heap's frees while installed.
std::atomic<int> g_frees{0};
// The block is passed on to the C library, so the memory really goes back and only the count is
// added.
void counting_free(void* p) {
  g_frees.fetch_add(1);
  std::free(p);
}

TEST(MmAlloc, EndingThreadGivesBackItsRecordAndIdleBlocks) {
  // Other threads of the process may already own records, so the test compares with this number
  // and not with zero.
  const std::int32_t before = qel_serv_mm_record_count();
  HeapTable saved = qel_serv_heap();
  // The free function is exchanged before the thread starts and put back after it has been joined,
  // because the frees to be counted happen while the thread ends.
  qel_serv_heap().free = &counting_free;
  g_frees.store(0);
  on_fresh_thread([&] {
    void* a = qel_serv_mm_alloc(1000, 128);
    void* b = qel_serv_mm_alloc(2000, 128);
    void* c = qel_serv_mm_alloc(3000, 64);
    EXPECT_EQ(qel_serv_mm_record_count(), before + 1);
    qel_serv_mm_free(a);
    qel_serv_mm_free(b);
    qel_serv_mm_free(c);
    EXPECT_EQ(g_frees.load(), 0) << "cached blocks stay while the thread lives";
  });
  qel_serv_heap() = saved;
  // The requests with allowances are 1128, 2128 and 3064 bytes, three separate blocks. Each is
  // freed once, and the record makes the fourth free.
  EXPECT_EQ(g_frees.load(), 4) << "three blocks and the record";
  EXPECT_EQ(qel_serv_mm_record_count(), before);
}

TEST(MmAlloc, ThreadWhoseRecordCannotBeStoredGetsPlainHeapBlocks) {
  const std::int32_t before = qel_serv_mm_record_count();
  std::int32_t during = -1;
  bool granted = true, has_record = true;
  on_fresh_thread([&] {
    // The switch is set inside the thread because it is thread-local; set by the test's own thread
    // it would have no effect here.
    t_refuse_slot = true;
    // Twice: the second request must not leave a second record behind either.
    for (int i = 0; i < 2; ++i) {
      void* p = qel_serv_mm_alloc(1000, 4096);
      granted = granted && p != nullptr;
      if (p != nullptr) std::memset(p, 0xEF, 1000);
      qel_serv_mm_free(p);  // a plain heap block: it must go back whole
    }
    during = qel_serv_mm_record_count();
    has_record = qel_serv_mm_cache_state().has_record;
    t_refuse_slot = false;
  });
  EXPECT_TRUE(granted);
  EXPECT_EQ(during, before) << "a record that no slot holds is lost";
  EXPECT_FALSE(has_record);
}

// Each thread fills its block with its own number and reads it back, so a block handed to two
// threads at once would show foreign bytes.
TEST(MmAlloc, ConcurrentFirstUseGivesEachThreadItsOwnBlocks) {
  constexpr int kThreads = 8, kRounds = 200;
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        // The sizes run from 64 to 112 in steps of 8 and change with each round, so a thread's
        // cache is asked for mixed sizes: thread 2 in round 6 asks for 72 bytes.
        const std::size_t n = 64 + 8 * ((t + r) % 7);
        auto* p = static_cast<unsigned char*>(qel_serv_mm_alloc(n, 128));
        if (p == nullptr || addr(p) % 128 != 0) {
          bad.fetch_add(1);
          continue;
        }
        std::memset(p, t, n);
        for (std::size_t i = 0; i < n; ++i)
          if (p[i] != t) bad.fetch_add(1);
        qel_serv_mm_free(p);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

// The 8 bytes before the pointer hold the address of the heap block. Alignments 0, 1, 2 and 4 add
// only that header; powers of two from 8 up are kept, and other values become 32. Here 3 and -1
// also give 32, unlike in `qel_serv_mm_alloc`, where they get no allowance.
TEST(QelMalloc, LayoutAndAlignment) {
  struct Case {
    int align;
    std::uintptr_t multiple;
    bool header_only;  // the pointer is the heap block plus 8
  };
  const Case cases[] = {{64, 64, false}, {128, 128, false}, {8, 8, false},   {6, 32, false},
                        {3, 32, false},  {7, 32, false},    {48, 32, false}, {-1, 32, false},
                        {4, 8, true},    {2, 8, true},      {1, 8, true},    {0, 8, true}};
  for (const Case& c : cases) {
    void* p = qel_serv_malloc(100, c.align);
    ASSERT_NE(p, nullptr);
    void* raw;
    // The header is copied out as bytes, so no pointer object has to be assumed at that address.
    std::memcpy(&raw, static_cast<char*>(p) - 8, sizeof raw);
    EXPECT_EQ(addr(p) % c.multiple, 0U) << c.align;
    if (c.header_only) {
      EXPECT_EQ(addr(p), addr(raw) + 8) << c.align;
    }
    EXPECT_GE(addr(p), addr(raw) + 8) << c.align;
    std::memset(p, 0xCD, 100);
    qel_serv_free(p);
  }
  EXPECT_EQ(qel_serv_malloc(0, 64), nullptr);
  qel_serv_free(nullptr);
}

// The block needs 8 bytes for the header plus the alignment. For the third case SIZE_MAX - 39 + 8
// + 32 is exactly one past the largest size and would wrap to 0; the fourth meets the same edge
// with an alignment of 2^30.
TEST(QelMalloc, SizesThatWouldWrapAreRefusedBeforeTheHeap) {
  test::HeapFailure counting(-1, test::HeapFailure::Cache::keep);
  EXPECT_EQ(qel_serv_malloc(SIZE_MAX - 4, 64), nullptr);
  EXPECT_EQ(qel_serv_malloc(SIZE_MAX, 0), nullptr);
  EXPECT_EQ(qel_serv_malloc(SIZE_MAX - 8 - 31, 6), nullptr);
  EXPECT_EQ(qel_serv_malloc(SIZE_MAX - 8 - (1u << 30) + 1, 1 << 30), nullptr);
  // No request was counted, so the sizes were turned down by the check and not by the heap.
  EXPECT_EQ(counting.requests(), 0);
  {
    test::HeapFailure refuse(0, test::HeapFailure::Cache::keep);
    EXPECT_EQ(qel_serv_malloc(100, 64), nullptr);
  }
}

// Run with QEL_DISABLE_FAST_MM or QEL_MM_DISABLE set: every block comes from the heap and goes
// straight back.
TEST(MmAllocManagerOff, EveryRequestGoesToTheHeap) {
  if (std::getenv("QEL_DISABLE_FAST_MM") == nullptr && std::getenv("QEL_MM_DISABLE") == nullptr) GTEST_SKIP();
  on_fresh_thread([] {
    test::HeapFailure counting(-1, test::HeapFailure::Cache::keep);
    for (int i = 0; i < 2; ++i) {
      void* p = qel_serv_mm_alloc(1000, 128);
      ASSERT_NE(p, nullptr);
      qel_serv_mm_free(p);
    }
    // Two rounds cost two requests. A cache would have met the second round without one, and a
    // record would have added a request of its own.
    EXPECT_EQ(counting.requests(), 2);
    EXPECT_FALSE(qel_serv_mm_cache_state().has_record);
  });
}

}  // namespace
}  // namespace qel
