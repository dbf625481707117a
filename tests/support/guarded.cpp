#include "support/guarded.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace qel::test {

GuardedBuffer::GuardedBuffer(std::size_t bytes, int phase, Guard guard) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (guard == Guard::both_sides) {
    const std::size_t data_pages = (bytes + page - 1) / page;
    map_bytes_ = (data_pages + 2) * page;
    map_ = mmap(nullptr, map_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map_ == MAP_FAILED) std::abort();
    char* const front = static_cast<char*>(map_);
    if (mprotect(front, page, PROT_NONE) != 0 ||
        mprotect(front + (data_pages + 1) * page, page, PROT_NONE) != 0)
      std::abort();
    data_ = front + page;
    return;
  }
  // The guard page is 16-byte aligned, so the start is on `phase` when 0 or 8 bytes of slack
  // separate the data's end from it.
  const std::size_t slack = (32 - (bytes + static_cast<std::size_t>(phase)) % 16) % 16;
  const std::size_t need = bytes + slack;
  const std::size_t data_pages = (need + page - 1) / page;
  map_bytes_ = (data_pages + 1) * page;
  map_ = mmap(nullptr, map_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) std::abort();
  char* const end_guard = static_cast<char*>(map_) + data_pages * page;
  if (mprotect(end_guard, page, PROT_NONE) != 0) std::abort();
  data_ = end_guard - need;
}

GuardedBuffer::~GuardedBuffer() { munmap(map_, map_bytes_); }

}  // namespace qel::test
