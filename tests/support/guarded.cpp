#include "support/guarded.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace qel::test {

GuardedBuffer::GuardedBuffer(std::size_t bytes, int phase) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // The guard page is 16-byte aligned, so the start is on `phase` when 0 or 8 bytes of slack
  // separate the data's end from it.
  const std::size_t slack = (32 - (bytes + static_cast<std::size_t>(phase)) % 16) % 16;
  const std::size_t need = bytes + slack;
  const std::size_t data_pages = (need + page - 1) / page;
  map_bytes_ = (data_pages + 1) * page;
  map_ = mmap(nullptr, map_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) std::abort();
  char* guard = static_cast<char*>(map_) + data_pages * page;
  if (mprotect(guard, page, PROT_NONE) != 0) std::abort();
  data_ = guard - need;
}

GuardedBuffer::~GuardedBuffer() { munmap(map_, map_bytes_); }

}  // namespace qel::test
