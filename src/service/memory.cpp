// Work memory. Provisional body: plain aligned heap blocks without the per-thread cache.
#include "service/memory.h"

#include <cstdlib>
#include <cstring>

namespace qel {

HeapTable& qel_serv_heap() {
  static constinit HeapTable table{&std::malloc, &std::calloc, &std::realloc, &std::free};
  return table;
}

void* qel_serv_malloc(std::uint64_t size, std::int32_t align) {
  if (size == 0) return nullptr;
  const std::uint64_t a =
      align < 8 ? 0 : ((align & (align - 1)) == 0 ? static_cast<std::uint64_t>(align) : 32);
  if (size > SIZE_MAX - a - 8) return nullptr;
  char* raw = static_cast<char*>(qel_serv_heap().malloc(size + a + 8));
  if (raw == nullptr) return nullptr;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(raw) + 8;
  char* p = a == 0 ? raw + 8 : reinterpret_cast<char*>((base + a) & ~(a - 1));
  std::memcpy(p - 8, &raw, sizeof raw);
  return p;
}

void qel_serv_free(void* p) {
  if (p == nullptr) return;
  void* raw;
  std::memcpy(&raw, static_cast<char*>(p) - 8, sizeof raw);
  if (raw != nullptr) qel_serv_heap().free(raw);
}

void* qel_serv_mm_alloc(std::uint64_t size, std::int32_t align) {
  return qel_serv_malloc(size, align < 128 ? 128 : align);
}
void qel_serv_mm_free(void* p) { qel_serv_free(p); }

}  // namespace qel
