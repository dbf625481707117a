// Thread-count settings: how many threads a threaded driver may use.
//
// The answer combines `QEL_Set_Num_Threads`, the counts read once from `QEL_NUM_THREADS` and
// `QEL_DOMAIN_NUM_THREADS`, the OpenMP default and the dynamic mode (`QEL_DYNAMIC`), which caps
// the count at the physical cores and answers 1 inside an active parallel region.
#pragma once

#include <cstdint>

namespace qel {

using qel_thread_domain = std::int32_t;
inline constexpr qel_thread_domain domain_all = 0, domain_blas = 1, domain_fft = 2, domain_zot = 3;

/// The all-domain count (at least 1); LAPACK code asks this one.
std::int32_t qel_serv_get_max_threads();
/// The count for `domain` (at least 1); BLAS drivers ask domain 1.
std::int32_t qel_serv_domain_get_max_threads(qel_thread_domain domain);
/// 1 when dynamic mode is on, else 0.
std::int32_t qel_serv_get_dynamic();
/// A value above 0 becomes the all-domain count; others are ignored.
void qel_serv_set_num_threads(std::int32_t n);
/// The number of distinct physical cores the calling thread can be bound to (1 when the process
/// affinity is narrowed).
std::int32_t qel_serv_physical_cores();

}  // namespace qel
