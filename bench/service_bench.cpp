// The host's allocator pair: nothing to compare with a limit, only the time of one call.
#include <cstddef>

#include "qel/service.h"
#include "registry.h"

namespace {

const bool registered = qel::bench::add("QEL_malloc+QEL_free", qel::bench::Measure::calls, {1000, 1 << 20},
                                        [](benchmark::State& state, qel::Int n) {
                                          for (auto _ : state) {
                                            void* p = QEL_malloc(static_cast<std::size_t>(n), 128);
                                            benchmark::DoNotOptimize(p);
                                            QEL_free(p);
                                          }
                                          return 0.0;
                                        });

}  // namespace
