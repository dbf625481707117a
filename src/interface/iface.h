// Services of the interface layer: its error handler and its forwarders to the work allocator.
//
// `qel_iface_xerbla` is the handler that every LAPACK export installs and that the BLAS argument
// checkers call directly. It always ends in the default handler, so a handler the host installed
// is not consulted for these reports. `qel_iface_ilaenv` is the block-size query that an export
// asks to size a temporary. The temporaries of the LAPACK exports come from
// `qel_iface_alloc` and go back through `qel_iface_free` on the same thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/types.h"

namespace qel {

/// Reports parameter `info` (or a condition code such as 1000) of routine `name` through the
/// default handler. Of type `qel_xerbla_handler`.
void qel_iface_xerbla(std::string_view name, Int info);

/// The block-size query for the LAPACK exports: installs `qel_iface_xerbla`, asks
/// `qel_lapack_ilaenv` with the sizes widened and returns the low 32 bits of its answer.
std::int32_t qel_iface_ilaenv(std::int32_t ispec, std::string_view name, std::string_view opts,
                              std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4);

/// The block of `qel_serv_mm_alloc(size, align)`, or null.
void* qel_iface_alloc(std::uint64_t size, std::int32_t align);
/// Gives back a block of `qel_iface_alloc`; null does nothing.
void qel_iface_free(void* p);

}  // namespace qel
