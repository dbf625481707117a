// The slabs of the threaded matrix-vector fronts, real and complex: where each starts, how wide it
// is and where its part of y begins, from the two fronts' worked examples.
#include <gtest/gtest.h>

#include <vector>

#include "blas/drivers/gemv_split.h"

namespace qel {
namespace {

TEST(GemvSplit, SlabsCutYAsTheFrontsExamplesDo) {
  struct Expected {
    Int start, width, y_offset;
  };
  struct Row {
    Op op;
    Int m, n, nthr, incy;
    std::vector<Expected> slabs;
  };
  const Row rows[] = {
      // Rows in multiples of 8, the last slab taking the rest: 1000 / 4 = 250 is cut to 248.
      {Op::NoTrans, 1000, 500, 4, 1, {{0, 248, 0}, {248, 248, 248}, {496, 248, 496}, {744, 256, 744}}},
      {Op::NoTrans, 1023, 500, 4, 1, {{0, 248, 0}, {248, 248, 248}, {496, 248, 496}, {744, 279, 744}}},
      // A negative increment: a slab's logical element 0 lies at its far end.
      {Op::NoTrans, 1000, 500, 4, -1, {{0, 248, 752}, {248, 248, 504}, {496, 248, 256}, {744, 256, 0}}},
      {Op::NoTrans, 100, 30, 4, -1, {{0, 24, 76}, {24, 24, 52}, {48, 24, 28}, {72, 28, 0}}},
      {Op::NoTrans, 100, 40, 3, 1, {{0, 32, 0}, {32, 32, 32}, {64, 36, 64}}},
      {Op::NoTrans, 64, 63, 2, -2, {{0, 32, 64}, {32, 32, 0}}},
      // Fewer than 8 rows a thread: every row goes to the last slab.
      {Op::NoTrans, 20, 30, 4, 1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 20, 0}}},
      // Columns, not rounded, for every other op.
      {Op::Trans, 100, 300, 4, 1, {{0, 75, 0}, {75, 75, 75}, {150, 75, 150}, {225, 75, 225}}},
      {Op::ConjTrans, 30, 103, 4, 2, {{0, 25, 0}, {25, 25, 50}, {50, 25, 100}, {75, 28, 150}}},
      {Op::Trans, 30, 103, 4, -3, {{0, 25, 234}, {25, 25, 159}, {50, 25, 84}, {75, 28, 0}}},
  };
  for (const Row& r : rows) {
    const Int len = r.op == Op::NoTrans ? r.m : r.n;
    const Int chunk = gemv::chunk(r.op, r.m, r.n, r.nthr);
    for (Int t = 0; t < r.nthr; ++t) {
      const gemv::Slab s = gemv::slab(len, chunk, r.nthr, t, r.incy);
      const Expected& e = r.slabs[static_cast<std::size_t>(t)];
      EXPECT_EQ(s.start, e.start) << r.m << " x " << r.n << ", slab " << t;
      EXPECT_EQ(s.width, e.width) << r.m << " x " << r.n << ", slab " << t;
      EXPECT_EQ(s.y_offset, e.y_offset) << r.m << " x " << r.n << ", incy " << r.incy << ", slab " << t;
    }
  }
}

}  // namespace
}  // namespace qel
