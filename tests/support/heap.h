// Making the heap fail: the allocator's heap table gets a malloc that refuses from some call on.
#pragma once

#include <atomic>
#include <cstddef>

#include "service/memory.h"

namespace qel::test {

/// While alive, the library's heap grants `grants` more blocks and refuses every later request
/// (a negative count never refuses; it only counts), and work-memory requests skip the per-thread
/// cache, so that every one of them reaches the heap. Restores both when it ends.
class HeapFailure {
 public:
  /// Tests of the cache itself keep it in the way.
  enum class Cache : bool { bypass, keep };
  explicit HeapFailure(long grants, Cache cache = Cache::bypass);
  ~HeapFailure();
  HeapFailure(const HeapFailure&) = delete;
  HeapFailure& operator=(const HeapFailure&) = delete;
  /// Requests that reached the heap so far, granted or not.
  long requests() const;
  /// Blocks granted while this object lives that have not been freed yet.
  long outstanding() const;

 private:
  HeapTable saved_;
};

}  // namespace qel::test
