// The thirteen type-1 kernels against the scalar model: every element is its ascending sum from
// +0.0 combined once with C, bit for bit, whatever the tile shape, depth form and C alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "blas/kernels/sse3/dgemm_sse3.h"
#include "sse3_model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::Combine;
using test::GuardedBuffer;
using test::GuardedMatrix;

// Packed kernels are run at the padded depth and ignore ldb. The two in-place forms take the exact
// depth and read B as stored, k x n for N and n x k for T.
enum class BRead { Packed, InPlaceN, InPlaceT };

// `how` selects the model's way of combining the sum with C. The two flags limit the depths and
// sizes a kernel is given, so a kernel tied to depth 112 or to whole tiles is not called outside
// those limits.
struct KernelCase {
  const char* name;
  dgemm_kernel_sse3_fn* fn;
  BRead b;
  Combine how;
  bool depth112_only;
  bool whole_tiles;
};

const KernelCase kKernels[] = {
    {"packb_beta1_k112_m4n4", &qel_blas_sse3_dgemm_kernel_packb_beta1_k112_m4n4, BRead::Packed, Combine::Add,
     true, true},
    {"packb_beta1_k112", &qel_blas_sse3_dgemm_kernel_packb_beta1_k112, BRead::Packed, Combine::Add, true,
     false},
    {"packb_beta1", &qel_blas_sse3_dgemm_kernel_packb_beta1, BRead::Packed, Combine::Add, false, false},
    {"packb_beta0", &qel_blas_sse3_dgemm_kernel_packb_beta0, BRead::Packed, Combine::Overwrite, false, false},
    {"packb_betax", &qel_blas_sse3_dgemm_kernel_packb_betax, BRead::Packed, Combine::Scaled, false, false},
    {"bn_beta1_k112", &qel_blas_sse3_dgemm_kernel_bn_beta1_k112, BRead::InPlaceN, Combine::Add, true, false},
    {"bn_beta1", &qel_blas_sse3_dgemm_kernel_bn_beta1, BRead::InPlaceN, Combine::Add, false, false},
    {"bn_beta0", &qel_blas_sse3_dgemm_kernel_bn_beta0, BRead::InPlaceN, Combine::Overwrite, false, false},
    {"bn_betax", &qel_blas_sse3_dgemm_kernel_bn_betax, BRead::InPlaceN, Combine::Scaled, false, false},
    {"bt_beta1_k112", &qel_blas_sse3_dgemm_kernel_bt_beta1_k112, BRead::InPlaceT, Combine::Add, true, false},
    {"bt_beta1", &qel_blas_sse3_dgemm_kernel_bt_beta1, BRead::InPlaceT, Combine::Add, false, false},
    {"bt_beta0", &qel_blas_sse3_dgemm_kernel_bt_beta0, BRead::InPlaceT, Combine::Overwrite, false, false},
    {"bt_betax", &qel_blas_sse3_dgemm_kernel_bt_betax, BRead::InPlaceT, Combine::Scaled, false, false},
};

/// A copy of `v` in memory that ends at an unreadable page and starts 16-byte aligned.
struct Guarded {
  // An empty block still gets 16 bytes, so the kernel receives a real pointer, and the memcpy is
  // skipped because there is nothing to copy.
  explicit Guarded(const std::vector<double>& v) : buf(std::max<std::size_t>(v.size(), 2) * 8, 0) {
    if (!v.empty()) std::memcpy(buf.data(), v.data(), v.size() * 8);
  }
  const double* data() const { return static_cast<const double*>(buf.data()); }
  GuardedBuffer buf;
};

// `phase` is the byte offset of C from 16-byte alignment and `extra_ld` is added to m for its
// leading dimension. An odd leading dimension makes the alignment alternate from column to column.
struct Layout {
  int phase;
  Int extra_ld;
};

/// Runs one kernel on an m x n block of depth k (the block's own depth) and compares every
/// element of C, and the canaries around it, with the model.
::testing::AssertionResult check(const KernelCase& kc, Int m, Int n, Int k, Layout lay, double beta,
                                 std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // Both operands are kept as plain column-major arrays, A as m x k and B as k x n. The panels,
  // the in-place copies and the expected sums are all built from them.
  std::vector<double> av(static_cast<std::size_t>(m * k)), bv(static_cast<std::size_t>(k * n));
  for (auto& x : av) x = u(gen);
  for (auto& x : bv) x = u(gen);
  const auto op_a = [&](Int i, Int l) { return av[static_cast<std::size_t>(i + l * m)]; };
  const auto op_b = [&](Int l, Int j) { return bv[static_cast<std::size_t>(l + j * k)]; };
  // The depth is rounded up to a multiple of 4: 5 becomes 8, 109 becomes 112, and 112 stays.
  const Int kpad = (k + 3) / 4 * 4;
  // The slots of rows past m, and (where the depth is exact) the padding steps, hold NaN: no
  // value of them may reach C.
  std::vector<double> panel = test::model_a_panel(m, k, op_a, 1.0);
  {
    // Leftover rows take a unit of 2 slots for one or two rows and of 4 slots for three. With m =
    // 7 there is one full unit, rest is 3 and h is 4, so slot 3 of the last unit belongs to no
    // row.
    const Int full = m / 4, rest = m % 4, h = rest == 3 ? 4 : rest ? 2 : 0;
    for (Int l = 0; l < kpad; ++l)
      for (Int q = 0; q < h; ++q)
        if (q >= rest || (l >= k && kc.b != BRead::Packed))
          panel[4 * kpad * full + h * l + q] = test::quiet_nan();
    if (kc.b != BRead::Packed)
      for (Int g = 0; g < full; ++g)
        for (Int l = k; l < kpad; ++l)
          for (Int q = 0; q < 4; ++q) panel[4 * kpad * g + 4 * l + q] = test::quiet_nan();
  }
  const Guarded pa(panel);

  // These owners live until the function returns, because `b` points into whichever of them is
  // filled.
  std::unique_ptr<Guarded> packed;
  std::unique_ptr<GuardedMatrix<double>> inplace;
  const double* b = nullptr;
  Int ldb = 0, depth = k;
  if (kc.b == BRead::Packed) {
    packed = std::make_unique<Guarded>(test::model_b_panel(k, n, op_b));
    b = packed->data();
    ldb = -7;  // not read
    // The packed kernel is told the padded depth, while the expected sums below still cover only k
    // steps, so the padding must add nothing to C.
    depth = kpad;
  } else if (kc.b == BRead::InPlaceN) {
    inplace = std::make_unique<GuardedMatrix<double>>(k, n, k + 1);
    for (Int j = 0; j < n; ++j)
      for (Int l = 0; l < k; ++l) (*inplace)(l, j) = op_b(l, j);
    b = inplace->data();
    ldb = inplace->ld();
  } else {
    // B is stored transposed here, one row per column of op(B), so consecutive steps lie ldb
    // doubles apart.
    inplace = std::make_unique<GuardedMatrix<double>>(n, k, n + 1);
    for (Int j = 0; j < n; ++j)
      for (Int l = 0; l < k; ++l) (*inplace)(j, l) = op_b(l, j);
    b = inplace->data();
    ldb = inplace->ld();
  }

  GuardedMatrix<double> c(m, n, m + lay.extra_ld, lay.phase);
  c.fill_random(seed + 1);
  if (kc.how == Combine::Overwrite)
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) c(i, j) = (i + j) % 2 ? test::quiet_nan() : INFINITY;  // never read
  // The copy is taken after C has been filled with NaN and infinity for the overwriting kernels,
  // and before the kernel changes it.
  const auto before = c.copy();
  // Beta is handed over as two equal doubles on a 16-byte boundary, the form in which the kernels
  // receive it.
  alignas(16) const double beta_pair[2] = {beta, beta};
  kc.fn(m, n, depth, pa.data(), b, ldb, c.data(), c.ld(), beta_pair);

  if (!c.padding_intact()) return ::testing::AssertionFailure() << "C outside the block changed";
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const double sum = test::model_sum(i, j, 0, k, op_a, op_b);
      const double want =
          test::model_combine(kc.how, sum, before[static_cast<std::size_t>(i + j * c.ld())], beta);
      if (!test::same_bits(c(i, j), want))
        return ::testing::AssertionFailure()
               << "C(" << i << ", " << j << ") = " << c(i, j) << ", model " << want;
    }
  return ::testing::AssertionSuccess();
}

TEST(Sse3DgemmKernel, EveryShapeDepthAndLayoutMatchesTheModel) {
  const Int packed_depths[] = {1, 3, 4, 5, 56, 109, 112};
  const Int inplace_depths[] = {1, 2, 3, 4, 5, 8, 57, 111, 112};
  const Layout layouts[] = {{0, 0}, {8, 1}, {0, 2}, {0, 1}};
  std::uint64_t seed = 1;
  for (const KernelCase& kc : kKernels) {
    std::vector<Int> depths;
    // Kernels fixed at depth 112 get that depth alone. For the others the lists reach each
    // remainder modulo 4, and packed depths such as 1 and 109 run as 4 and 112.
    if (kc.depth112_only) {
      depths = {112};
    } else if (kc.b == BRead::Packed) {
      depths.assign(std::begin(packed_depths), std::end(packed_depths));
    } else {
      depths.assign(std::begin(inplace_depths), std::end(inplace_depths));
    }
    std::vector<Int> sizes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14};
    if (kc.whole_tiles) sizes = {4, 8, 12};
    for (Int m : sizes)
      for (Int n : sizes)
        for (std::size_t d = 0; d < depths.size(); ++d) {
          // The layout rotates with m + n + d instead of running all four for each size and depth:
          // m = n = 1 at the first depth takes index 2, the next depth index 3.
          const Layout lay = layouts[(static_cast<std::size_t>(m + n) + d) % 4];
          EXPECT_TRUE(check(kc, m, n, depths[d], lay, 0.625, seed++))
              << kc.name << " m=" << m << " n=" << n << " k=" << depths[d] << " phase=" << lay.phase
              << " ldc=m+" << lay.extra_ld;
        }
  }
}

// With m or n at 0 the element loop in check() has nothing to compare, so the result rests on the
// canaries around C.
TEST(Sse3DgemmKernel, EmptyBlocksTouchNothing) {
  for (const KernelCase& kc : kKernels)
    for (auto [m, n] : {std::pair<Int, Int>{0, 5}, {5, 0}, {0, 0}})
      EXPECT_TRUE(check(kc, m, n, kc.depth112_only ? 112 : 4, {0, 1}, 0.5, 9))
          << kc.name << " m=" << m << " n=" << n;
}

TEST(Sse3DgemmKernel, ScaledMembersTakeBetaAsItIs) {
  // beta 1 gives the adding member's bits; beta -1 gives S - C exactly; a NaN beta reaches every
  // element; beta 0 still multiplies, so an infinite C becomes NaN there.
  for (const KernelCase& kc : kKernels) {
    if (kc.how != Combine::Scaled) continue;
    // A 7 x 6 block leaves three rows and two columns after the whole tile, and depth 5 is padded
    // to 8 for packed B, so these betas also pass through the edge code.
    for (double beta : {1.0, -1.0, 0.0, 3.0e300})
      EXPECT_TRUE(check(kc, 7, 6, 5, {8, 1}, beta, 77)) << kc.name << " beta=" << beta;
    GuardedMatrix<double> c(5, 5, 5);
    c.fill_random(3);
    c(2, 2) = INFINITY;
    const std::vector<double> pa(static_cast<std::size_t>(8 * 8), 0.25),
        pb(static_cast<std::size_t>(8 * 5), 0.5);
    GuardedMatrix<double> b(5, 5, 5);
    b.fill_random(4);
    // One 5 x 5 matrix serves both in-place forms: depth 4 and n = 5 fit inside it in either
    // orientation, and ldb is 5 both ways.
    const double* bb = kc.b == BRead::Packed ? pb.data() : b.data();
    for (double beta : {test::quiet_nan(), 0.0}) {
      alignas(16) const double pair[2] = {beta, beta};
      std::vector<double> pa16(pa);
      kc.fn(5, 5, 4, pa16.data(), bb, 5, c.data(), 5, pair);
      EXPECT_TRUE(std::isnan(c(2, 2))) << kc.name;
      if (std::isnan(beta)) {
        for (Int j = 0; j < 5; ++j)
          for (Int i = 0; i < 5; ++i) EXPECT_TRUE(std::isnan(c(i, j))) << kc.name;
      }
    }
  }
}

}  // namespace
}  // namespace qel
