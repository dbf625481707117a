// The k blocks of the single-thread complex multiply, recorded call by call: the blocks that the
// pieces of CPU types 2 and 3 choose, and the order of the k runs of types 0 and 1 (the trailing
// run first, with beta), which no residual shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blas/kernels/common/zgemm/drivers.h"

namespace qel::test {
namespace {

std::vector<std::string> log_;
const zcomplex* b_base;
const zcomplex* c_base;
Int ldb_, ldc_;

std::string at(const zcomplex* p, const zcomplex* base, Int ld) {
  const Int off = p - base;
  return std::to_string(off % ld) + "," + std::to_string(off / ld);
}
std::string dims(Int x, Int y) { return std::to_string(x) + "x" + std::to_string(y); }

/// Pieces that only record: "b kk x cols @ row,col of B" for a B copy, "k rows x cols x kpad @
/// row,col of C" for a kernel (types 0 and 1 name theirs: x general beta, 0, 1, 64 the later
/// runs), "s rows x cols x k beta.re @ row,col of C" for the small multiply.
struct Recorder {
  static void small(Op, Op, Int m, Int n, Int k, zcomplex, const zcomplex*, Int, const zcomplex*, Int,
                    zcomplex beta, zcomplex* c, Int) {
    log_.push_back("s " + dims(m, n) + "x" + std::to_string(k) + " " + std::to_string(beta.re) + " @" +
                   at(c, c_base, ldc_));
  }
  static void scalec(Int, Int, zcomplex, zcomplex*, Int) {}
  static void zeroc(Int, Int, zcomplex*, Int) {}
  static void getbufs(Int, Int, Int, void*& raw, zcomplex*& apanel, zcomplex*& bpanel, zcomplex*& work) {
    static zcomplex area[1];
    raw = apanel = bpanel = work = area;
  }
  static void freebufs(void*) {}
  static void copya(Int, Int, const zcomplex*, Int, zcomplex*, Int, zcomplex) {}
  static void copyb(Int kk, Int cols, const zcomplex* b, Int, zcomplex*, Int) {
    log_.push_back("b " + dims(kk, cols) + " @" + at(b, b_base, ldb_));
  }
  static void kernel(Int m, Int n, Int k, const zcomplex*, Int, const zcomplex*, Int, zcomplex* c, Int,
                     zcomplex*) {
    log_.push_back("k " + dims(m, n) + "x" + std::to_string(k) + " @" + at(c, c_base, ldc_));
  }
  static void copya4(Int, Int, const zcomplex*, Int, double*, zcomplex) {}
  static void copyb4(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex*) {
    copyb(kk, cols, b, ldb, nullptr, 0);
  }
  template <char Name>
  static void kernel4(Int m, Int n, Int k, const double*, const zcomplex*, zcomplex* c, Int, double*,
                      const double*) {
    log_.push_back(std::string("k") + Name + " " + dims(m, n) + "x" + std::to_string(k) + " @" +
                   at(c, c_base, ldc_));
  }
};

/// A CPU type's own blocking (block sizes, padding, row grouping) with recording pieces.
zgemm::Path23 recording(const zgemm::Path23& shipped) {
  zgemm::Path23 p = shipped;
  p.scalec = &Recorder::scalec;
  p.small = &Recorder::small;
  p.getbufs = &Recorder::getbufs;
  p.freebufs = &Recorder::freebufs;
  p.copya_n = p.copya_t = p.copya_c = &Recorder::copya;
  p.copyb_n = p.copyb_t = p.copyb_c = &Recorder::copyb;
  p.kernel_a = p.kernel_b = &Recorder::kernel;
  return p;
}

const zgemm::Path01 recording01{&Recorder::small,        &Recorder::scalec,
                                &Recorder::zeroc,        &Recorder::copya4,
                                &Recorder::copya4,       &Recorder::copya4,
                                &Recorder::copyb4,       &Recorder::copyb4,
                                &Recorder::copyb4,       &Recorder::kernel4<'x'>,
                                &Recorder::kernel4<'0'>, &Recorder::kernel4<'1'>,
                                &Recorder::kernel4<'6'>, false};

template <class Run>
std::vector<std::string> record(Int m, Int n, Int k, Run run) {
  std::vector<zcomplex> a(static_cast<std::size_t>(m * k)), b(static_cast<std::size_t>(k * n));
  std::vector<zcomplex> c(static_cast<std::size_t>(m * n));
  b_base = b.data();
  c_base = c.data();
  ldb_ = k;
  ldc_ = m;
  log_.clear();
  run(a.data(), b.data(), c.data());
  return log_;
}

// Type 3 and the SSE4.1 path: k rounded up to 4 (at least 128) below 256, so 255 is one block of
// depth 256; 128 up to k = 1024. Type 2 without SSE4.1: halves of k between 224 and 448 (even),
// else 224 or 128 when they divide k.
TEST(ComplexMultiplyBlocks, TypesTwoAndThreeTakeTheirKBlocks) {
  struct Case {
    const zgemm::Path23* path;
    Int m, k;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {&zgemm::path_sse42, 4, 255, {"b 255x8 @0,0", "k 4x8x256 @0,0"}},
      {&zgemm::path_sse42, 4, 256, {"b 128x8 @0,0", "k 4x8x128 @0,0", "b 128x8 @128,0", "k 4x8x128 @0,0"}},
      {&zgemm::path_sse41, 4, 255, {"b 255x8 @0,0", "k 4x8x256 @0,0"}},
      {&zgemm::path_sse41, 4, 256, {"b 128x8 @0,0", "k 4x8x128 @0,0", "b 128x8 @128,0", "k 4x8x128 @0,0"}},
      {&zgemm::path_ssse3, 4, 300, {"b 150x8 @0,0", "k 4x8x150 @0,0", "b 150x8 @150,0", "k 4x8x150 @0,0"}},
      {&zgemm::path_ssse3,
       5,
       225,
       {"b 112x8 @0,0", "k 4x8x112 @0,0", "s 1x8x112 1.000000 @4,0", "b 112x8 @112,0", "k 4x8x112 @0,0",
        "s 1x8x112 1.000000 @4,0", "b 1x8 @224,0", "k 4x8x2 @0,0", "s 1x8x1 1.000000 @4,0"}},
  };
  for (const Case& e : cases) {
    const zgemm::Path23 p = recording(*e.path);
    const auto calls = record(e.m, 8, e.k, [&](const zcomplex* a, const zcomplex* b, zcomplex* c) {
      zgemm::single23(p, Op::NoTrans, Op::NoTrans, e.m, 8, e.k, {1.0, 0.0}, a, e.m, b, e.k, {1.0, 0.0}, c,
                      e.m);
    });
    EXPECT_EQ(calls, e.calls) << e.m << " " << e.k;
  }
}

// Types 0 and 1: the trailing k mod 64 run (64 when k is a multiple of 64) first, padded to 4, to
// the kernel of the caller's beta; then the full runs of 64 from the start of k. The odd row gets
// the caller's beta in the first pass and 1 afterwards.
TEST(ComplexMultiplyBlocks, TypesZeroAndOneRunTheTrailingKRunFirst) {
  struct Case {
    Int m, k;
    zcomplex beta;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {4, 65, {0.5, 0.0}, {"b 1x8 @64,0", "kx 4x8x4 @0,0", "b 64x8 @0,0", "k6 4x8x64 @0,0"}},
      {4, 64, {1.0, 0.0}, {"b 64x8 @0,0", "k1 4x8x64 @0,0"}},
      {4, 128, {0.0, 0.0}, {"b 64x8 @64,0", "k0 4x8x64 @0,0", "b 64x8 @0,0", "k6 4x8x64 @0,0"}},
      {5,
       200,
       {0.5, 0.0},
       {"b 8x8 @192,0", "kx 4x8x8 @0,0", "s 1x8x8 0.500000 @4,0", "b 64x8 @0,0", "k6 4x8x64 @0,0",
        "s 1x8x64 1.000000 @4,0", "b 64x8 @64,0", "k6 4x8x64 @0,0", "s 1x8x64 1.000000 @4,0", "b 64x8 @128,0",
        "k6 4x8x64 @0,0", "s 1x8x64 1.000000 @4,0"}},
  };
  for (const Case& e : cases) {
    const auto calls = record(e.m, 8, e.k, [&](const zcomplex* a, const zcomplex* b, zcomplex* c) {
      zgemm::single01(recording01, Op::NoTrans, Op::NoTrans, e.m, 8, e.k, {1.0, 0.0}, a, e.m, b, e.k, e.beta,
                      c, e.m);
    });
    EXPECT_EQ(calls, e.calls) << e.m << " " << e.k;
  }
}

}  // namespace
}  // namespace qel::test
