// The progress hook that blocked factorizations call after each step.
//
// The built-in hook always answers 0: go on. A result with bit 0 set would stop the caller.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel {

std::int32_t qel_serv_progress(std::int32_t thread, std::int32_t step, std::string_view stage);

}  // namespace qel
