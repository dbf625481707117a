// A host that loads the module, calls it and unloads it, over and over. Idle OpenMP workers of
// an earlier threaded call still run in the module's code, so the module must stay mapped once it
// has been loaded; unloading it anyway ends the host at the next run of a worker.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/cblas.h"
#include "support/module.h"

namespace qel::test {
namespace {

using malloc_fn = void*(std::size_t, int);
using free_fn = void(void*);
using threads_fn = void(int);
using dgemm_fn = void(cblas_layout, cblas_transpose, cblas_transpose, int, int, int, double, const double*,
                      int, const double*, int, double, double*, int);

// One host call: the services, and a product large enough to open a parallel region once the
// module exports one. Returns false when a result is wrong.
bool one_call(const Module& m) {
  auto* set_threads = m.get<threads_fn>("QEL_Set_Num_Threads");
  auto* qel_malloc = m.get<malloc_fn>("QEL_malloc");
  auto* qel_free = m.get<free_fn>("QEL_free");
  if (!set_threads || !qel_malloc || !qel_free) return false;
  set_threads(4);
  void* p = qel_malloc(1 << 20, 128);
  const bool aligned = p != nullptr && reinterpret_cast<std::uintptr_t>(p) % 128 == 0;
  qel_free(p);
  if (!aligned) return false;

  if (auto* dgemm = m.get<dgemm_fn>("cblas_dgemm")) {
    const int n = 256;
    std::vector<double> a(n * n, 1.0), b(n * n, 2.0), c(n * n, 0.0);
    dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(),
          n);
    for (double v : c)
      if (v != 2.0 * n) return false;
  }
  return true;
}

TEST(ModuleReload, LoadCallUnloadLoopKeepsTheHostAlive) {
  ASSERT_FALSE(module_mapped()) << "the module must not be loaded before the test";
  for (int round = 0; round < 50; ++round) {
    Module m;
    ASSERT_TRUE(m) << Module::last_error();
    ASSERT_TRUE(one_call(m)) << "round " << round;
    m.close();
    // The module stays mapped after the host's last unload, so no idle worker runs in freed code.
    ASSERT_TRUE(module_mapped()) << "round " << round;
  }
}

}  // namespace
}  // namespace qel::test
