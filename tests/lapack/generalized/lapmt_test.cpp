// Column permutation in both directions, against the definition, with the permutation restored.
#include <gtest/gtest.h>

#include <vector>

#include "lapack/generalized/lapmt.h"

namespace qel {
namespace {

template <class T>
class Lapmt : public ::testing::Test {};
using Types = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Lapmt, Types);

TYPED_TEST(Lapmt, PermutesColumnsBothWays) {
  using T = TypeParam;
  const Int m = 3, n = 7;
  // Cycles (1 4 6), (2 7), fixed 3 and 5.
  const std::vector<Int> perm = {4, 7, 3, 6, 5, 1, 2};
  std::vector<T> x(m * n);
  // Each entry encodes its own position, so no two are equal: column 4 holds 40, 41, 42.
  for (Int j = 0; j < n; ++j)
    for (Int r = 0; r < m; ++r) x[r + j * m] = T{static_cast<double>(10 * (j + 1) + r)};
  for (bool forward : {true, false}) {
    // Both directions start from fresh copies, leaving x and perm intact as the reference for the
    // checks.
    std::vector<T> y = x;
    std::vector<Int> k = perm;
    lapmt<T>(forward, m, n, y.data(), m, k.data());
    EXPECT_EQ(k, perm);
    for (Int i = 0; i < n; ++i)
      for (Int r = 0; r < m; ++r) {
        // perm is 1-based, hence the - 1. With perm[0] = 4, forward puts 40, 41, 42 in column 1;
        // backward puts column 1's 10, 11, 12 in column 4.
        if (forward)
          EXPECT_EQ(y[r + i * m], x[r + (perm[i] - 1) * m]);
        else
          EXPECT_EQ(y[r + (perm[i] - 1) * m], x[r + i * m]);
      }
  }
}

}  // namespace
}  // namespace qel
