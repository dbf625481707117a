#include "support/heap.h"

#include <cstdlib>

namespace qel::test {
namespace {
constinit std::atomic<long> g_left{-1};
constinit std::atomic<long> g_requests{0};

void* failing_malloc(std::size_t n) {
  g_requests.fetch_add(1);
  long left = g_left.load();
  while (left >= 0) {
    if (left == 0) return nullptr;
    if (g_left.compare_exchange_weak(left, left - 1)) break;
  }
  return std::malloc(n);
}
}  // namespace

HeapFailure::HeapFailure(long grants, Cache cache) : saved_(qel_serv_heap()) {
  g_requests.store(0);
  g_left.store(grants);
  qel_serv_heap().malloc = &failing_malloc;
  qel_serv_mm_bypass_cache(cache == Cache::bypass);
}

HeapFailure::~HeapFailure() {
  qel_serv_mm_bypass_cache(false);
  qel_serv_heap() = saved_;
  g_left.store(-1);
}

long HeapFailure::requests() const { return g_requests.load(); }

}  // namespace qel::test
