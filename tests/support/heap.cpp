#include "support/heap.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace qel::test {
namespace {
constinit std::atomic<long> g_left{-1};
constinit std::atomic<long> g_requests{0};

// The blocks granted by failing_malloc and not yet freed.
std::mutex g_live_lock;
std::unordered_set<void*>& live() {
  static std::unordered_set<void*> blocks;
  return blocks;
}

void* failing_malloc(std::size_t n) {
  g_requests.fetch_add(1);
  long left = g_left.load();
  while (left >= 0) {
    if (left == 0) return nullptr;
    if (g_left.compare_exchange_weak(left, left - 1)) break;
  }
  void* p = std::malloc(n);
  if (p != nullptr) {
    const std::lock_guard<std::mutex> hold(g_live_lock);
    live().insert(p);
  }
  return p;
}

void counting_free(void* p) {
  if (p != nullptr) {
    const std::lock_guard<std::mutex> hold(g_live_lock);
    live().erase(p);
  }
  std::free(p);
}
}  // namespace

HeapFailure::HeapFailure(long grants, Cache cache) : saved_(qel_serv_heap()) {
  g_requests.store(0);
  g_left.store(grants);
  {
    const std::lock_guard<std::mutex> hold(g_live_lock);
    live().clear();
  }
  qel_serv_heap().malloc = &failing_malloc;
  qel_serv_heap().free = &counting_free;
  qel_serv_mm_bypass_cache(cache == Cache::bypass);
}

HeapFailure::~HeapFailure() {
  qel_serv_mm_bypass_cache(false);
  qel_serv_heap() = saved_;
  g_left.store(-1);
}

long HeapFailure::requests() const { return g_requests.load(); }

long HeapFailure::outstanding() const {
  const std::lock_guard<std::mutex> hold(g_live_lock);
  return static_cast<long>(live().size());
}

}  // namespace qel::test
