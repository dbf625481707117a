// Thread-count settings. Provisional body: the OpenMP default and QEL_Set_Num_Threads.
#include "service/threads.h"

#include <omp.h>

#include <atomic>

namespace qel {
namespace {
constinit std::atomic<std::int32_t> g_all{-1};
}

void qel_serv_set_num_threads(std::int32_t n) {
  if (n > 0) g_all.store(n);
}
std::int32_t qel_serv_get_max_threads() {
  const std::int32_t n = g_all.load();
  return n > 0 ? n : omp_get_max_threads();
}
std::int32_t qel_serv_domain_get_max_threads(qel_thread_domain) { return qel_serv_get_max_threads(); }
std::int32_t qel_serv_get_dynamic() { return 1; }
std::int32_t qel_serv_physical_cores() { return 1; }

}  // namespace qel
