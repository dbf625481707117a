// The non-symmetric eigenproblem exports: 32-bit outputs, workspace queries, a reduction end to
// end, and errors reported under their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/lapack.h"

namespace {

TEST(NonsymmetricExports, BalanceReduceAndFormQ) {
  int n = 4, lda = 4, ilo = -5, ihi = -5, info = 3;
  std::vector<double> a{5, 0, 0, 0, 1, 2, 3, 0, 1, 6, 7, 0, 1, 1, 1, 9}, scale(4);
  dgebal("B", &n, a.data(), &lda, &ilo, &ihi, scale.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilo, 2);
  EXPECT_EQ(ihi, 3);
  int query = -1, lwork = 0;
  double size = 0.0;
  std::vector<double> tau(3);
  dgehrd(&n, &ilo, &ihi, a.data(), &lda, tau.data(), &size, &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(size, 128.0);
  lwork = static_cast<int>(size);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgehrd(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  dorghr(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  // Q is the identity outside rows and columns ilo+1..ihi, orthogonal inside.
  EXPECT_EQ(a[0], 1.0);
  EXPECT_EQ(a[5], 1.0);
  EXPECT_EQ(a[15], 1.0);
  EXPECT_NEAR(a[10] * a[10] + a[11] * a[11], 1.0, 1e-15);
  int m = 4;
  dgebak("B", "R", &n, &ilo, &ihi, scale.data(), &m, a.data(), &lda, &info);
  EXPECT_EQ(info, 0);
  std::vector<double> z(8, 0.0);
  z[0] = 1.0;
  z[5] = 1.0;
  int m2 = 2, n2 = 2;
  zgebal("N", &n2, z.data(), &n2, &ilo, &ihi, scale.data(), &info);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 2);
  zgebak("P", "L", &n2, &ilo, &ihi, scale.data(), &m2, z.data(), &n2, &info);
  EXPECT_EQ(info, 0);
}

TEST(NonsymmetricExports, ReportArgumentErrorsUnderTheirNames) {
  int n = 3, bad = 2, ilo = 1, ihi = 3, lwork = 100, info = 0, m = 1;
  double a[9] = {}, tau[2] = {}, work[100] = {}, scale[3] = {1, 1, 1};
  testing::internal::CaptureStdout();
  dgebal("Q", &n, a, &n, &ilo, &ihi, scale, &info);
  EXPECT_EQ(info, -1);
  dgehrd(&n, &ilo, &ihi, a, &bad, tau, work, &lwork, &info);
  EXPECT_EQ(info, -5);
  dorghr(&n, &ilo, &ihi, a, &bad, tau, work, &lwork, &info);
  EXPECT_EQ(info, -5);
  dgebak("B", "R", &n, &ilo, &ihi, scale, &m, a, &bad, &info);
  EXPECT_EQ(info, -9);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 1 was incorrect on entry to DGEBAL"), std::string::npos);
  EXPECT_NE(out.find("Parameter 5 was incorrect on entry to DGEHRD"), std::string::npos);
  EXPECT_NE(out.find("Parameter 5 was incorrect on entry to DORGHR"), std::string::npos);
  EXPECT_NE(out.find("Parameter 9 was incorrect on entry to DGEBAK"), std::string::npos);
}

}  // namespace
