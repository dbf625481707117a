// The generalized eigenproblem exports through their 32-bit interface: a reduction that must
// match the internal routine, and an argument error.
#include <gtest/gtest.h>

#include <vector>

#include "lapack/generalized/gghrd.h"
#include "qel/lapack.h"

namespace {

TEST(GeneralizedExports, GghrdMatchesTheInternalRoutine) {
  int n = 5, ilo = 1, ihi = 5, ld = 6, info = -7;
  std::vector<double> a(30), b(30), q(30), z(30);
  for (int k = 0; k < 30; ++k) {
    a[static_cast<std::size_t>(k)] = 1.0 / (k + 1) - 0.1 * (k % 4);
    b[static_cast<std::size_t>(k)] = 0.5 + 0.03 * k * (k % 3);
  }
  std::vector<double> a2 = a, b2 = b, q2 = q, z2 = z;
  dgghrd("I", "I", &n, &ilo, &ihi, a.data(), &ld, b.data(), &ld, q.data(), &ld, z.data(), &ld, &info);
  EXPECT_EQ(info, 0);
  qel::Int info64 = -1;
  qel::qel_lapack_dgghrd('I', 'I', 5, 1, 5, a2.data(), 6, b2.data(), 6, q2.data(), 6, z2.data(), 6, info64);
  EXPECT_EQ(a, a2);
  EXPECT_EQ(b, b2);
  EXPECT_EQ(q, q2);
  EXPECT_EQ(z, z2);
  int bad = 4;
  zgghrd("V", "N", &n, &ilo, &ihi, a.data(), &ld, b.data(), &ld, q.data(), &bad, z.data(), &ld, &info);
  EXPECT_EQ(info, -11);
}

}  // namespace
