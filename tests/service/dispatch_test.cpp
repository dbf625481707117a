// Dispatchers bind once to the running CPU type's variant, also under a concurrent first call.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/types.h"
#include "service/dispatch.h"
#include "support/profiles.h"

namespace qel {
namespace {

template <int Tag>
double variant(double x, Int* seen) {
  *seen = Tag;
  return x + Tag;
}
using Family = double(double, Int*);
constinit Dispatcher<Family> dispatcher{&variant<0>, &variant<1>, &variant<2>, &variant<3>};

using VoidFamily = void(Int*);
void only_type3(Int* out) { *out = 3; }
constinit Dispatcher<VoidFamily> sparse{qel_blas_noop<VoidFamily>, qel_blas_noop<VoidFamily>,
                                        qel_blas_noop<VoidFamily>, &only_type3};

TEST(Dispatch, ConcurrentFirstCallsBindTheProfilesVariant) {
  const int type = test::current_cpu_type();
  std::vector<std::thread> threads;
  std::vector<Int> seen(8, -1);
  std::vector<double> result(8);
  for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { result[t] = dispatcher(0.5, &seen[t]); });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(seen[t], type);
    EXPECT_EQ(result[t], 0.5 + type);
  }
}

TEST(Dispatch, NoopEntriesDoNothing) {
  Int out = -1;
  sparse(&out);
  EXPECT_EQ(out, test::current_cpu_type() == 3 ? 3 : -1);
}

}  // namespace
}  // namespace qel
