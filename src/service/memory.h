// Work memory: the per-thread caching allocator and the host's aligned blocks.
//
// Every work array of the library comes from `qel_serv_mm_alloc` and goes back through
// `qel_serv_mm_free` on the same thread. Each thread keeps up to five blocks for reuse. A null
// answer is always possible: every caller has a way to go on without its block, or reports.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel {

/// A block of at least `size` bytes aligned as `align` asks (128 for work arrays), or null.
void* qel_serv_mm_alloc(std::uint64_t size, std::int32_t align);
/// Gives back a block of `qel_serv_mm_alloc`; null does nothing.
void qel_serv_mm_free(void* p);

/// The host's pair: aligned blocks straight from the heap, no caching.
void* qel_serv_malloc(std::uint64_t size, std::int32_t align);
void qel_serv_free(void* p);

/// The heap table behind both allocators, in the order malloc, calloc, realloc, free. Tests
/// replace its entries to make the heap fail.
struct HeapTable {
  void* (*malloc)(std::size_t);
  void* (*calloc)(std::size_t, std::size_t);
  void* (*realloc)(void*, std::size_t);
  void (*free)(void*);
};
HeapTable& qel_serv_heap();

/// The calling thread's cached blocks, as tests inspect them.
struct MmCacheState {
  bool has_record = false;
  std::int64_t count = 0;  // slots filled so far
  std::uint64_t capacity[5] = {};
  std::int64_t in_use[5] = {};
  void* aligned[5] = {};
};
MmCacheState qel_serv_mm_cache_state();
/// The number of threads that hold a record now.
std::int32_t qel_serv_mm_record_count();
/// While on, requests go straight to the heap table (tests that make the heap fail use it).
void qel_serv_mm_bypass_cache(bool on);

/// Owner of one work block: frees it on destruction, tests for null.
class WorkBlock {
 public:
  explicit WorkBlock(std::size_t bytes, std::int32_t align = 128) : p_(qel_serv_mm_alloc(bytes, align)) {}
  ~WorkBlock() { qel_serv_mm_free(p_); }
  WorkBlock(const WorkBlock&) = delete;
  WorkBlock& operator=(const WorkBlock&) = delete;

  explicit operator bool() const { return p_ != nullptr; }
  void* get() const { return p_; }
  template <class T>
  T* as(std::size_t byte_offset = 0) const {
    return p_ ? reinterpret_cast<T*>(static_cast<char*>(p_) + byte_offset) : nullptr;
  }

 private:
  void* p_;
};

}  // namespace qel
