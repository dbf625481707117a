// The Cholesky, packed and packed triangular exports through their 32-bit interface: each
// reaches its body with the widened sizes, and a bad argument comes back with its position.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel/lapack.h"

namespace {

/// Runs f with standard output captured and returns what it printed.
template <class F>
std::string printed(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST(CholeskyExports, PackedRoutinesSolveAndInvert) {
  // A = [4 2; 2 5] = U**T*U with U = [2 1; 0 2], packed upper (2, 1, 2).
  std::vector<double> u{2, 1, 2};
  std::vector<double> b{8, 9};  // A * (1.375, 1.25)
  int n = 2, nrhs = 1, ldb = 2, info = -7;
  dpptrs("u", &n, &nrhs, u.data(), b.data(), &ldb, &info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(b[0], 1.375, 1e-15);
  EXPECT_NEAR(b[1], 1.25, 1e-15);
  dtptrs("U", "T", "N", &n, &nrhs, u.data(), b.data(), &ldb, &info);  // U**T*x = b
  EXPECT_EQ(info, 0);
  std::vector<double> inv = u;
  dpptri("U", &n, inv.data(), &info);  // inv(A) = [5 -2; -2 4]/16
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(inv[0], 5.0 / 16, 1e-15);
  EXPECT_NEAR(inv[1], -2.0 / 16, 1e-15);
  EXPECT_NEAR(inv[2], 4.0 / 16, 1e-15);
  dtptri("U", "N", &n, u.data(), &info);  // inv(U) = [0.5 -0.25; 0 0.5]
  EXPECT_EQ(info, 0);
  EXPECT_EQ(u[1], -0.25);
}

TEST(CholeskyExports, ReportBadArgumentsUnderTheBodysName) {
  std::vector<double> ap{1, 1, 1}, b{1, 1};
  int n = 2, bad = -1, one = 1, info = 0;
  struct Case {
    std::string text;
    int info;
    std::string out;
  };
  std::vector<Case> cases;
  std::string out = printed([&] { dpptrs("U", &n, &bad, ap.data(), b.data(), &n, &info); });
  cases.push_back({out, info, "Parameter 3 was incorrect on entry to DPPTRS"});
  out = printed([&] { dpptri("Q", &n, ap.data(), &info); });
  cases.push_back({out, info, "Parameter 1 was incorrect on entry to DPPTRI"});
  out = printed([&] { dtptri("U", "Q", &n, ap.data(), &info); });
  cases.push_back({out, info, "Parameter 2 was incorrect on entry to DTPTRI"});
  out = printed([&] { dtptrs("L", "N", "N", &n, &one, ap.data(), b.data(), &one, &info); });
  cases.push_back({out, info, "Parameter 8 was incorrect on entry to DTPTRS"});
  const int expected[] = {-3, -1, -2, -8};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_NE(cases[k].text.find(cases[k].out), std::string::npos) << cases[k].text;
    EXPECT_EQ(cases[k].info, expected[k]);
  }
}

TEST(CholeskyExports, SingularTrianglesComeBackAsPositiveInfo) {
  std::vector<double> ap{1, 2, 0}, b{1, 1};  // upper, A(2,2) = 0
  int n = 2, nrhs = 1, info = 0;
  dtptrs("U", "N", "N", &n, &nrhs, ap.data(), b.data(), &n, &info);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(b[0], 1.0);
  dtptri("U", "N", &n, ap.data(), &info);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(ap[0], 1.0);
}

}  // namespace
