// The built-in progress hook: every factorization runs to its end.
#include "service/progress.h"

namespace qel {

namespace {
std::int32_t qel_serv_progress_default() { return 0; }
}  // namespace

std::int32_t qel_serv_progress(std::int32_t, std::int32_t, std::string_view) {
  return qel_serv_progress_default();
}

}  // namespace qel
