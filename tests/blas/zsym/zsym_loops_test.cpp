// The block loops of the single-thread symmetric multiply, recorded call by call: the chunks of
// the other dimension, the blocks along A and type 0's halving of a right-side A, which no
// residual shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blas/kernels/common/zsym/symm.h"

namespace qel::test {
namespace {

std::vector<std::string> log_;
const zcomplex* a_base;
const zcomplex* b_base;
const zcomplex* c_base;
Int lda_, ldb_, ldc_;

std::string at(const zcomplex* p, const zcomplex* base, Int ld) {
  const Int off = p - base;
  return std::to_string(off % ld) + "," + std::to_string(off / ld);
}

/// A CPU type whose multiply and expansions only record what they were asked: "g m x n x k @
/// row,col of C" and "e order @ row,col of A".
struct Recorder {
  static void gemm(Op, Op, Int m, Int n, Int k, zcomplex, const zcomplex*, Int, const zcomplex*, Int,
                   zcomplex, zcomplex* c, Int) {
    log_.push_back("g " + std::to_string(m) + "x" + std::to_string(n) + "x" + std::to_string(k) + " @" +
                   at(c, c_base, ldc_));
  }
  static void scalec(Int, Int, zcomplex, zcomplex*, Int) { log_.push_back("s"); }
  static void expand(Int n, const zcomplex* a) {
    log_.push_back("e " + std::to_string(n) + " @" + at(a, a_base, lda_));
  }
  static void expand_u(Int n, const zcomplex* a, Int, zcomplex*, zcomplex) { expand(n, a); }
  static void expand_l(Int n, const zcomplex* a, Int, zcomplex*, zcomplex) { expand(n, a); }
};

template <bool Def>
std::vector<std::string> run(Side side, Uplo uplo, Int m, Int n, Int nb) {
  const Int order = side == Side::Left ? m : n;
  std::vector<zcomplex> a(static_cast<std::size_t>(order * order)), b(static_cast<std::size_t>(m * n));
  std::vector<zcomplex> c(b.size()), w(static_cast<std::size_t>(nb * nb));
  a_base = a.data();
  b_base = b.data();
  c_base = c.data();
  lda_ = order;
  ldb_ = ldc_ = m;
  log_.clear();
  zsym::symm_body<Recorder, Def>(side, uplo, m, n, {1.0, 0.0}, a.data(), lda_, w.data(), nb, b.data(), ldb_,
                                 {0.5, 0.0}, c.data(), ldc_);
  return log_;
}

// Type 0, side R, order 513: halves of 257 and 256 after two coupling products, each half then
// blocked by 256 (the first as 256 and 1).
TEST(SymmetricLoops, TypeZeroHalvesARightSideAAbove512) {
  const std::vector<std::string> upper = {"s",
                                          "g 2x256x257 @0,257",
                                          "g 2x257x256 @0,0",
                                          "e 256 @0,0",
                                          "g 2x256x256 @0,0",
                                          "g 2x1x256 @0,256",
                                          "g 2x256x1 @0,0",
                                          "e 1 @256,256",
                                          "g 2x1x1 @0,256",
                                          "e 256 @257,257",
                                          "g 2x256x256 @0,257"};
  EXPECT_EQ(run<true>(Side::Right, Uplo::Upper, 2, 513, 256), upper);
  const std::vector<std::string> lower = {"s",
                                          "g 2x257x256 @0,0",
                                          "g 2x256x257 @0,257",
                                          "e 256 @0,0",
                                          "g 2x256x256 @0,0",
                                          "e 1 @256,256",
                                          "g 2x1x1 @0,256",
                                          "g 2x1x256 @0,256",
                                          "g 2x256x1 @0,0",
                                          "e 256 @257,257",
                                          "g 2x256x256 @0,257"};
  EXPECT_EQ(run<true>(Side::Right, Uplo::Lower, 2, 513, 256), lower);
  // 512 is blocked without halving.
  const std::vector<std::string> flat = {"s",
                                         "e 256 @0,0",
                                         "g 2x256x256 @0,0",
                                         "g 2x256x256 @0,256",
                                         "g 2x256x256 @0,0",
                                         "e 256 @256,256",
                                         "g 2x256x256 @0,256"};
  EXPECT_EQ(run<true>(Side::Right, Uplo::Upper, 2, 512, 256), flat);
}

// Type 0, side L: columns in chunks of 1000 for the lower triangle, one chunk of any width for
// the upper one.
TEST(SymmetricLoops, TypeZeroChunksLowerLeftColumnsBy1000) {
  const std::vector<std::string> lower = {"s", "e 3 @0,0", "g 3x1000x3 @0,0", "e 3 @0,0", "g 3x1x3 @0,1000"};
  EXPECT_EQ(run<true>(Side::Left, Uplo::Lower, 3, 1001, 256), lower);
  const std::vector<std::string> upper = {"s", "e 3 @0,0", "g 3x1001x3 @0,0"};
  EXPECT_EQ(run<true>(Side::Left, Uplo::Upper, 3, 1001, 256), upper);
}

// Types 1 to 3: chunks of 5000 on either side, each running every diagonal block again with its
// coupling products before and after it.
TEST(SymmetricLoops, OtherTypesChunkBy5000) {
  std::vector<std::string> left = {"s"};
  for (Int q : {0, 5000}) {
    const std::string cw = q == 0 ? "5000" : "1", col = std::to_string(q);
    left.insert(left.end(), {"e 192 @0,0", "g 192x" + cw + "x192 @0," + col, "g 8x" + cw + "x192 @192," + col,
                             "g 192x" + cw + "x8 @0," + col, "e 8 @192,192", "g 8x" + cw + "x8 @192," + col});
  }
  EXPECT_EQ(run<false>(Side::Left, Uplo::Lower, 200, 5001, 192), left);
  std::vector<std::string> right = {"s"};
  for (Int q : {0, 5000}) {
    const std::string cw = q == 0 ? "5000" : "1", row = std::to_string(q);
    right.insert(right.end(), {"e 2 @0,0", "g " + cw + "x2x2 @" + row + ",0"});
  }
  EXPECT_EQ(run<false>(Side::Right, Uplo::Upper, 5001, 2, 128), right);
}

}  // namespace
}  // namespace qel::test
