// The order-3 reflector kernels: every CPU type, bit for bit against the scalar model, on the
// short path, the peeled and unpeeled vector paths and an unaligned y.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lapack/base/refl3.h"

namespace qel {
namespace {

// For each triple s = tau * (x + v2 * y + v3 * z), and s, v2 * s and v3 * s are then subtracted.
// The order of the additions fixes the rounding, so the statements must not be merged or
// rearranged.
void model(double& x, double& y, double& z, double tau, double v2, double v3) {
  double t = v2 * y;
  t = t + x;
  t = t + v3 * z;
  const double s = t * tau;
  x = x - s;
  y = y - v2 * s;
  z = z - s * v3;
}

TEST(Refl3, EveryKernelMatchesTheModelOnEveryPath) {
  drefl3_fn* const kernels[] = {qel_lapack_drefl3_def, qel_lapack_drefl3_sse3, qel_lapack_drefl3_ssse3,
                                qel_lapack_drefl3_sse42};
  const double tau = 1.37, v2 = -0.4142135623730951, v3 = 0.7071067811865476;
  struct Shape {
    Int n;
    int xoff, yoff, zoff;  // offsets in bytes from a 16-byte boundary
  };
  // An offset of 8 puts a vector one double past a 16-byte boundary. The lengths mix odd and even,
  // and 0 and -3 must leave the data as it is.
  const Shape shapes[] = {{0, 0, 0, 0},  {-3, 0, 0, 0}, {8, 0, 0, 0},  {9, 0, 0, 0},
                          {9, 8, 8, 8},  {9, 0, 8, 8},  {17, 8, 0, 0}, {26, 0, 8, 0},
                          {26, 8, 0, 8}, {40, 8, 8, 0}, {41, 0, 0, 8}};
  for (drefl3_fn* k : kernels)
    for (const Shape& sh : shapes) {
      // A negative length counts as empty in the model, while the kernel below still receives the
      // raw value.
      const Int n = sh.n > 0 ? sh.n : 0;
      // Room for 64 doubles plus the offset. The longest shape needs 42 doubles and 8 bytes.
      alignas(16) unsigned char buf[3][64 * 8 + 32];
      double* v[3];
      const int off[3] = {sh.xoff, sh.yoff, sh.zoff};
      for (int a = 0; a < 3; ++a) v[a] = reinterpret_cast<double*>(buf[a] + off[a]);
      std::vector<double> want[3];
      for (int a = 0; a < 3; ++a) {
        // One element more than n is filled and later compared, so a kernel that writes past the
        // end is noticed.
        for (Int i = 0; i < n + 1; ++i) {
          // The value depends on both the index and the vector, so mixed-up elements or vectors
          // change the result.
          const double val = 1.0 / (3.0 + static_cast<double>(i) + a) - 0.25 * a;
          std::memcpy(v[a] + i, &val, sizeof val);
        }
        want[a].resize(static_cast<std::size_t>(n + 1));
        std::memcpy(want[a].data(), v[a], sizeof(double) * static_cast<std::size_t>(n + 1));
      }
      for (Int i = 0; i < n; ++i) model(want[0][i], want[1][i], want[2][i], tau, v2, v3);
      k(sh.n, v[0], 7, v[1], -2, v[2], 0, tau, v2, v3);  // the increments are not read
      for (int a = 0; a < 3; ++a)
        EXPECT_EQ(std::memcmp(want[a].data(), v[a], sizeof(double) * static_cast<std::size_t>(n + 1)), 0)
            << "n " << sh.n << " vector " << a << " offsets " << sh.xoff << sh.yoff << sh.zoff;
    }
}

TEST(Refl3, ZeroTauLeavesTheColumns) {
  double x[12], y[12], z[12];
  for (int i = 0; i < 12; ++i) x[i] = y[i] = z[i] = 0.1 * i - 0.3;
  const std::vector<double> before(x, x + 12);
  // With tau = 0 the common factor s is zero for each triple, so the values 2 and 3 of v2 and v3
  // must have no effect.
  qel_lapack_xdrefl3(12, x, 1, y, 1, z, 1, 0.0, 2.0, 3.0);
  EXPECT_EQ(std::vector<double>(x, x + 12), before);
  EXPECT_EQ(std::vector<double>(z, z + 12), before);
}

}  // namespace
}  // namespace qel
