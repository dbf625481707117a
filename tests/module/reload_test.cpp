// A host that loads the module, calls it and unloads it, over and over. Idle OpenMP workers of
// an earlier threaded call still run in the module's code, so the module must stay mapped once it
// has been loaded; unloading it anyway ends the host at the next run of a worker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/module.h"

namespace qel::test {
namespace {

using malloc_fn = void*(std::size_t, int);
using free_fn = void(void*);
using threads_fn = void(int);
using dgttrf_fn = void(const int*, double*, double*, double*, double*, int*, int*);
using dgttrs_fn = void(const char*, const int*, const int*, const double*, const double*, const double*,
                       const double*, const int*, double*, const int*, int*);

// One host call: the services, and a tridiagonal solve with enough right-hand sides to spread them
// over a parallel region inside the module. Returns false when a result is wrong.
bool one_call(const Module& m) {
  auto* set_threads = m.get<threads_fn>("QEL_Set_Num_Threads");
  auto* qel_malloc = m.get<malloc_fn>("QEL_malloc");
  auto* qel_free = m.get<free_fn>("QEL_free");
  auto* dgttrf = m.get<dgttrf_fn>("dgttrf");
  auto* dgttrs = m.get<dgttrs_fn>("dgttrs");
  if (!set_threads || !qel_malloc || !qel_free || !dgttrf || !dgttrs) return false;
  set_threads(4);
  void* p = qel_malloc(1 << 20, 128);
  const bool aligned = p != nullptr && reinterpret_cast<std::uintptr_t>(p) % 128 == 0;
  qel_free(p);
  if (!aligned) return false;

  // A = tridiag(-1, 4, -1) and B = A * ones, so every entry of X is 1.
  const int n = 100, nrhs = 512;
  std::vector<double> dl(n - 1, -1.0), d(n, 4.0), du(n - 1, -1.0), du2(n - 2), b(n * nrhs, 2.0);
  std::vector<int> ipiv(n);
  for (int j = 0; j < nrhs; ++j) b[j * n] = b[j * n + n - 1] = 3.0;
  int info = -1;
  dgttrf(&n, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), &info);
  if (info != 0) return false;
  dgttrs("N", &n, &nrhs, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), b.data(), &n, &info);
  if (info != 0) return false;
  for (double x : b)
    if (!(std::abs(x - 1.0) < 1e-13)) return false;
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
