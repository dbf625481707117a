// The interface layer's error handler and allocator forwarders.
#include "interface/iface.h"

#include "interface/argcheck.h"
#include "service/memory.h"

namespace qel {

void qel_iface_xerbla(std::string_view name, Int info) { qel_blas_xerbla(name, info); }

void* qel_iface_alloc(std::uint64_t size, std::int32_t align) { return qel_serv_mm_alloc(size, align); }

void qel_iface_free(void* p) { qel_serv_mm_free(p); }

}  // namespace qel
