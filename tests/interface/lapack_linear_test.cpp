// The linear-system exports through their 32-bit interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qel/lapack.h"
#include "support/heap.h"

namespace {

TEST(LinearExports, TridiagonalFactorAndSolveThrough32BitPivots) {
  // [2 1 0; 4 1 1; 0 3 5] has a larger subdiagonal in its first column: rows 1 and 2 swap.
  std::vector<double> dl{4, 3}, d{2, 1, 5}, du{1, 1}, du2(1);
  std::vector<int> ipiv(3, -7);
  int n = 3, info = -7;
  dgttrf(&n, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[0], 2);
  std::vector<double> b{3, 6, 8};  // A * (1, 1, 1)
  int nrhs = 1, ldb = 3;
  dgttrs("n", &n, &nrhs, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), b.data(), &ldb, &info);
  EXPECT_EQ(info, 0);
  for (double v : b) EXPECT_NEAR(v, 1.0, 1e-15);
}

TEST(LinearExports, ReportsAndTouchesNothingWithoutMemory) {
  std::vector<double> dl{1}, d{2, 3}, du{1};
  int ipiv[2] = {-5, -5}, n = 2, info = 0;
  {
    qel::test::HeapFailure fail(0);
    testing::internal::CaptureStdout();
    dgttrf(&n, dl.data(), d.data(), du.data(), nullptr, ipiv, &info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Not enough work memory in function DGTTRF"),
              std::string::npos);
  }
  EXPECT_EQ(info, -1000);
  EXPECT_EQ(ipiv[0], -5);
  EXPECT_EQ(d[0], 2.0);
}

TEST(LinearExports, BadArgumentCopiesNoPivotBack) {
  int n = -1, info = 0, ipiv = 77;
  testing::internal::CaptureStdout();
  dgttrf(&n, nullptr, nullptr, nullptr, nullptr, &ipiv, &info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 1 was incorrect on entry to DGTTRF"),
            std::string::npos);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(ipiv, 77);
}

TEST(LinearExports, Dlapy2) {
  const double x = 3, y = 4;
  EXPECT_EQ(dlapy2(&x, &y), 5.0);
}

}  // namespace
