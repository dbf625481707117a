// The blocks of the CPU type 0 real multiply, recorded call by call: its k blocks and which
// kernel each one takes, and the taller row blocks of large shallow products, which no residual
// shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blas/kernels/def/dgemm_blocks.h"

namespace qel::test {
namespace {

std::vector<std::string> log_;
std::vector<Int> rows_;  // the row count of each kernel call
const double* c_base;
Int ldc_;

/// Pieces that only record what they were asked: "k128 mm x nn x kpad @ row,col of C" (or "k"
/// for the kernel of any depth), "b kk x nn" for the B copy, "s 1 x nn x kk @ row,col" for the
/// odd row.
struct Recorder {
  static std::string at(const double* c) {
    const Int off = c - c_base;
    return std::to_string(off % ldc_) + "," + std::to_string(off / ldc_);
  }
  static void copya_n(Int, Int, const double*, Int, double*, Int, double) {}
  static void copyat(Int, Int, const double*, Int, double*, Int, double) {}
  static void copyb(Int k, Int n) { log_.push_back("b " + std::to_string(k) + "x" + std::to_string(n)); }
  static void copyb_n(Int k, Int n, const double*, Int, double*) { copyb(k, n); }
  static void copyb_t(Int k, Int n, const double*, Int, double*) { copyb(k, n); }
  static void call(const char* name, Int m, Int n, Int kpad, double* c) {
    rows_.push_back(m);
    log_.push_back(std::string(name) + " " + std::to_string(m) + "x" + std::to_string(n) + "x" +
                   std::to_string(kpad) + " @" + at(c));
  }
  static void kernel(Int m, Int n, Int kpad, const double*, const double*, double* c, Int, double*) {
    call("k", m, n, kpad, c);
  }
  static void kernel_kb128(Int m, Int n, Int kpad, const double*, const double*, double* c, Int, double*) {
    call("k128", m, n, kpad, c);
  }
  static void small(Op, Op, Int m, Int n, Int k, double, const double*, Int, const double*, Int, double,
                    double* c, Int) {
    log_.push_back("s " + std::to_string(m) + "x" + std::to_string(n) + "x" + std::to_string(k) + " @" +
                   at(c));
  }
};

void run(Int m, Int n, Int k) {
  std::vector<double> a(static_cast<std::size_t>(m * k)), b(static_cast<std::size_t>(k * n));
  std::vector<double> c(static_cast<std::size_t>(m * n));
  c_base = c.data();
  ldc_ = m;
  log_.clear();
  rows_.clear();
  ASSERT_TRUE(def_dgemm::blocked<Recorder>(Op::NoTrans, Op::NoTrans, m, n, k, 1.5, a.data(), m, b.data(), k,
                                           c.data(), m));
}

// k blocks of 128, but half of k rounded down to 4 between 129 and 256; only a padded depth of
// exactly 128 takes the unrolled kernel.
TEST(TypeZeroMultiplyBlocks, KBlocksAndTheirKernels) {
  struct Case {
    Int m, n, k;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {3,
       4,
       129,
       {"b 64x4", "k 2x4x64 @0,0", "s 1x4x64 @2,0", "b 64x4", "k 2x4x64 @0,0", "s 1x4x64 @2,0", "b 1x4",
        "k 2x4x4 @0,0", "s 1x4x1 @2,0"}},
      {2, 4, 136, {"b 68x4", "k 2x4x68 @0,0", "b 68x4", "k 2x4x68 @0,0"}},
      {2, 4, 255, {"b 124x4", "k 2x4x124 @0,0", "b 124x4", "k 2x4x124 @0,0", "b 7x4", "k 2x4x8 @0,0"}},
      {2, 4, 256, {"b 128x4", "k128 2x4x128 @0,0", "b 128x4", "k128 2x4x128 @0,0"}},
      {2, 4, 257, {"b 128x4", "k128 2x4x128 @0,0", "b 128x4", "k128 2x4x128 @0,0", "b 1x4", "k 2x4x4 @0,0"}},
      {2, 4, 100, {"b 100x4", "k 2x4x100 @0,0"}},
      {2, 4, 126, {"b 126x4", "k128 2x4x128 @0,0"}},
      // Columns in chunks of 4992, each packing its own B.
      {2, 5000, 8, {"b 8x4992", "k 2x4992x8 @0,0", "b 8x8", "k 2x8x8 @0,4992"}},
  };
  for (const Case& e : cases) {
    run(e.m, e.n, e.k);
    EXPECT_EQ(log_, e.calls) << e.m << "x" << e.n << "x" << e.k;
  }
}

// Row blocks of 512, but 1536, 1024 or 768 by the depth of the first k block when k <= 256 and
// m + n >= 10000.
TEST(TypeZeroMultiplyBlocks, LargeShallowProductsTakeTallerRowBlocks) {
  // `count` blocks of mb rows and a last one, for each of `kblocks` k blocks.
  const auto blocks = [](Int mb, Int count, Int last, int kblocks = 1) {
    std::vector<Int> v;
    for (int r = 0; r < kblocks; ++r) {
      v.insert(v.end(), static_cast<std::size_t>(count), mb);
      v.push_back(last);
    }
    return v;
  };
  struct Case {
    Int m, n, k;
    std::vector<Int> rows;
  };
  const Case cases[] = {
      {9992, 8, 16, blocks(1536, 6, 776)},
      {9991, 8, 16, blocks(512, 19, 262)},  // m + n = 9999; the odd last row is the small multiply's
      {9992, 8, 17, blocks(1024, 9, 776)},
      {9992, 8, 32, blocks(1024, 9, 776)},
      {9992, 8, 33, blocks(768, 13, 8)},
      {9992, 8, 64, blocks(768, 13, 8)},
      {9992, 8, 65, blocks(512, 19, 264)},
      {9992, 8, 129, blocks(768, 13, 8, 3)},  // k blocks of 64, 64 and 1: the first decides
      {9992, 8, 256, blocks(512, 19, 264, 2)},
      {19992, 8, 300, blocks(512, 39, 24, 3)},  // k > 256
  };
  for (const Case& e : cases) {
    run(e.m, e.n, e.k);
    EXPECT_EQ(rows_, e.rows) << e.m << "x" << e.n << "x" << e.k;
  }
}

}  // namespace
}  // namespace qel::test
