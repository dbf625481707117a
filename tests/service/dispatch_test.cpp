// Dispatchers bind once to the running CPU type's variant, also under a concurrent first call.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/types.h"
#include "service/dispatch.h"
#include "support/profiles.h"

namespace qel {
namespace {

// The tag is both stored through `seen` and added to x, so a call shows by its pointer argument
// and by its result which table entry ran. Entry 2 called with 0.5 stores 2 and returns 2.5.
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

// No other test here calls `dispatcher`, so these eight calls race to bind it. Each thread writes
// only its own element of vectors sized beforehand, so the results need no lock.
TEST(Dispatch, ConcurrentFirstCallsBindTheProfilesVariant) {
  const int type = test::current_cpu_type();
  std::vector<std::thread> threads;
  std::vector<Int> seen(8, -1);
  std::vector<double> result(8);
  for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { result[t] = dispatcher(0.5, &seen[t]); });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(seen[t], type);
    // The exact comparison holds because 0.5 plus a small integer has no rounding error in a
    // double.
    EXPECT_EQ(result[t], 0.5 + type);
  }
}

// A family whose result is the caller's result pointer, as the complex dot products have it.
template <int Tag>
zcomplex* store_tag(zcomplex* result, Int n) {
  *result = {static_cast<double>(Tag), static_cast<double>(n)};
  return result;
}
using PointerFamily = zcomplex*(zcomplex*, Int);
constinit Dispatcher<PointerFamily> pointers{&store_tag<0>, &store_tag<1>, &store_tag<2>, &store_tag<3>};

TEST(Dispatch, ResultsAndArgumentsPassUnchanged) {
  zcomplex r;
  EXPECT_EQ(pointers(&r, 7), &r);
  EXPECT_EQ(r, (zcomplex{static_cast<double>(test::current_cpu_type()), 7.0}));
  for (int t = 0; t < 4; ++t) {
    // Asking for an entry by index goes round the choice by CPU type, so all four are checked on
    // one machine.
    pointers.variant(t)(&r, -1);
    EXPECT_EQ(r.re, t) << "the table is in the order def, sse3, ssse3, sse42";
  }
}

TEST(Dispatch, NoopEntriesDoNothing) {
  Int out = -1;
  sparse(&out);
  EXPECT_EQ(out, test::current_cpu_type() == 3 ? 3 : -1);
}

}  // namespace
}  // namespace qel
