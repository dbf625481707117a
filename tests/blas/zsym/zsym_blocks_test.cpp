// The diagonal blocks of the single-thread Hermitian multiply (128), rank-2k updates (64) and
// symmetric rank-k update (128 without transpose, 32 with), recorded call by call: each block's
// product into its work square or into C, and the panels beside it, which no residual shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blas/kernels/common/zsym/hemm.h"
#include "blas/kernels/common/zsym/rank2k.h"
#include "blas/kernels/common/zsym/rank_k.h"
#include "core/lanes.h"
#include "support/call_log.h"

namespace qel::test {
namespace {

using Log = std::vector<std::string>;
constexpr zcomplex kOne{1.0, 0.0};

std::vector<zcomplex> zeros(Int rows, Int cols) {
  return std::vector<zcomplex>(static_cast<std::size_t>(rows * cols));
}

Log hemm(Side side, Uplo uplo, Int m, Int n) {
  const Int order = side == Side::Left ? m : n;
  std::vector<zcomplex> a = zeros(order, order), b = zeros(m, n), c = zeros(m, n);
  start_call_log(
      {{'A', a.data(), a.size(), order}, {'B', b.data(), b.size(), m}, {'C', c.data(), c.size(), m}});
  zsym::hemm<Sse2, zsym::Conj::subtract, logged_zgemm>(side, uplo, m, n, kOne, a.data(), order, b.data(), m,
                                                       kOne, c.data(), m);
  return call_log;
}

// Blocks of 128 along A from the top, each square with leading dimension 128 and, after the
// first, its two coupling products: side L, upper, m = 300 (blocks of 128, 128, 44); side R,
// lower, n = 129 (128 and 1); one block for an order of 128.
TEST(SymmetricBlocks, HermitianMultiplyBlocksBy128) {
  EXPECT_EQ(hemm(Side::Left, Uplo::Upper, 300, 2),
            (Log{"NN 128x2x128 W/128 B0,0 C0,0", "NN 128x2x128 W/128 B128,0 C128,0",
                 "NN 128x2x128 A0,128 B128,0 C0,0", "CN 128x2x128 A0,128 B0,0 C128,0",
                 "NN 44x2x44 W/128 B256,0 C256,0", "NN 256x2x44 A0,256 B256,0 C0,0",
                 "CN 44x2x256 A0,256 B0,0 C256,0"}));
  EXPECT_EQ(hemm(Side::Right, Uplo::Lower, 2, 129),
            (Log{"NN 2x128x128 B0,0 W/128 C0,0", "NN 2x1x1 B0,128 W/128 C0,128",
                 "NN 2x128x1 B0,128 A128,0 C0,0", "NC 2x1x128 B0,0 A128,0 C0,128"}));
  EXPECT_EQ(hemm(Side::Left, Uplo::Lower, 128, 2), (Log{"NN 128x2x128 W/128 B0,0 C0,0"}));
}

/// zher2k (Herm) or zsyr2k; A and B are n x k without transpose, k x n with.
template <bool Herm>
Log rank_2k(Uplo uplo, Op trans, Int n, Int k) {
  const bool notrans = trans == Op::NoTrans;
  const Int rows = notrans ? n : k, cols = notrans ? k : n;
  std::vector<zcomplex> a = zeros(rows, cols), b = zeros(rows, cols), c = zeros(n, n);
  start_call_log(
      {{'A', a.data(), a.size(), rows}, {'B', b.data(), b.size(), rows}, {'C', c.data(), c.size(), n}});
  if constexpr (Herm) {
    zsym::rank_2k<Sse2, true, zsym::RealBeta::parts, zsym::Conj::subtract, logged_zgemm>(
        uplo, trans, n, k, kOne, a.data(), rows, b.data(), rows, 1.0, c.data(), n);
  } else {
    zsym::rank_2k<Sse2, false, zsym::RealBeta::parts, zsym::Conj::subtract, logged_zgemm>(
        uplo, trans, n, k, kOne, a.data(), rows, b.data(), rows, kOne, c.data(), n);
  }
  return call_log;
}

// Blocks of 64 down the diagonal, each formed in a square with leading dimension 64 and
// followed by the two products of its panel: n = 129 gives 64, 64 and 1, n = 65 gives 64 and 1.
TEST(SymmetricBlocks, RankTwoKUpdatesBlockBy64) {
  EXPECT_EQ(rank_2k<true>(Uplo::Upper, Op::NoTrans, 129, 3),
            (Log{"NC 64x64x3 A0,0 B0,0 W/64", "NC 64x65x3 A0,0 B64,0 C0,64", "NC 64x65x3 B0,0 A64,0 C0,64",
                 "NC 64x64x3 A64,0 B64,0 W/64", "NC 64x1x3 A64,0 B128,0 C64,128",
                 "NC 64x1x3 B64,0 A128,0 C64,128", "NC 1x1x3 A128,0 B128,0 W/64"}));
  EXPECT_EQ(rank_2k<false>(Uplo::Lower, Op::Trans, 65, 3),
            (Log{"TN 64x64x3 A0,0 B0,0 W/64", "TN 1x64x3 A0,64 B0,0 C64,0", "TN 1x64x3 B0,64 A0,0 C64,0",
                 "TN 1x1x3 A0,64 B0,64 W/64"}));
}

Log syrk(Uplo uplo, Op trans, Int n, Int k) {
  const bool notrans = trans == Op::NoTrans;
  const Int rows = notrans ? n : k, cols = notrans ? k : n;
  std::vector<zcomplex> a = zeros(rows, cols), c = zeros(n, n);
  start_call_log({{'A', a.data(), a.size(), rows}, {'C', c.data(), c.size(), n}});
  zsym::syrk_blocked<Sse2, logged_zgemm>(uplo, trans, n, k, kOne, a.data(), rows, kOne, c.data(), n);
  return call_log;
}

// Blocks of 128 without transpose and 32 with, each a full square with leading dimension 128,
// then the rectangle beside it: n = 129 (upper and lower), n = 33 transposed.
TEST(SymmetricBlocks, SymmetricRankKUpdateBlocksBy128Or32) {
  EXPECT_EQ(
      syrk(Uplo::Upper, Op::NoTrans, 129, 2),
      (Log{"NT 128x128x2 A0,0 A0,0 W/128", "NT 128x1x2 A0,0 A128,0 C0,128", "NT 1x1x2 A128,0 A128,0 W/128"}));
  EXPECT_EQ(
      syrk(Uplo::Lower, Op::NoTrans, 129, 2),
      (Log{"NT 128x128x2 A0,0 A0,0 W/128", "NT 1x128x2 A128,0 A0,0 C128,0", "NT 1x1x2 A128,0 A128,0 W/128"}));
  EXPECT_EQ(syrk(Uplo::Upper, Op::Trans, 33, 2),
            (Log{"TN 32x32x2 A0,0 A0,0 W/128", "TN 32x1x2 A0,0 A0,32 C0,32", "TN 1x1x2 A0,32 A0,32 W/128"}));
}

}  // namespace
}  // namespace qel::test
