// The interface layer's error handler and allocator forwarders.
#include "interface/iface.h"

#include "interface/argcheck.h"
#include "lapack/base/ilaenv.h"
#include "service/error.h"
#include "service/memory.h"

namespace qel {

// Forwards error reports, block-size queries and work allocations to the layers below, adding only
// a handler installation and a narrowed result to the block-size query.
void qel_iface_xerbla(std::string_view name, Int info) { qel_blas_xerbla(name, info); }

std::int32_t qel_iface_ilaenv(std::int32_t ispec, std::string_view name, std::string_view opts,
                              std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4) {
  // Comes before the query, so that an error reported during it reaches this handler; the handler
  // stays installed after the return.
  qel_serv_set_xerbla(&qel_iface_xerbla);
  return static_cast<std::int32_t>(qel_lapack_ilaenv(ispec, name, opts, n1, n2, n3, n4));
}

void* qel_iface_alloc(std::uint64_t size, std::int32_t align) { return qel_serv_mm_alloc(size, align); }

void qel_iface_free(void* p) { qel_serv_mm_free(p); }

}  // namespace qel
