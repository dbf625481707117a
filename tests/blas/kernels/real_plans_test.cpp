// The blocking plans of the real triangular solve and multiply of CPU types 2 and 3 and the level
// each recursion starts at, for the sizes where a level or a block changes.
#include <gtest/gtest.h>

#include <vector>

#include "blas/kernels/common/trxm/real_plans.h"

namespace qel {
namespace {

/// One level as "row_block col_block order b_work_ld" with the areas it was handed: 'a' for the
/// A area, 'b' for the B area, 'x' for the auxiliary area, '-' for none.
struct Level {
  Int rows, cols, order, ld;
  const char* areas;
  bool operator==(const Level&) const = default;
};
void PrintTo(const Level& l, std::ostream* os) {
  *os << l.rows << " " << l.cols << " " << l.order << " " << l.ld << " " << l.areas;
}

double area_a[1], area_b[1];
Level seen(const trxm_plan_level& p) {
  const bool a = p.a_work == area_a, b = p.b_work == area_b, x = p.aux_work == area_b;
  const char* areas = a && b ? "ab" : a && x ? "ax" : !p.a_work && !p.b_work && !p.aux_work ? "-" : "?";
  return {p.row_block, p.col_block, p.order, p.b_work_ld, areas};
}

struct Plan {
  Int start;
  std::vector<Level> levels;
  bool operator==(const Plan&) const = default;
};
void PrintTo(const Plan& p, std::ostream* os) {
  *os << "start " << p.start << ":";
  for (const Level& l : p.levels) *os << " [", PrintTo(l, os), *os << "]";
}
template <std::size_t L>
Plan seen(Int start, const trxm_plan_level (&plan)[L]) {
  Plan p{start, {}};
  for (const trxm_plan_level& l : plan) p.levels.push_back(seen(l));
  return p;
}

constexpr Side L = Side::Left, R = Side::Right;

// Type 3 solve: 128 then 32 rows on the left; on the right 128 columns (256 from n = 2000) then 32.
TEST(RealTriangularPlans, TypeThreeSolve) {
  struct Case {
    Side side;
    bool notrans;
    Int m, n;
    Plan want;
  };
  const Case cases[] = {
      {L, true, 200, 5, {0, {{128, 1000, 0, 0, "ab"}, {32, 1000, 0, 0, "ab"}}}},
      {L, false, 100, 5, {1, {{128, 1000, 1, 0, "ab"}, {32, 1000, 1, 0, "ab"}}}},
      {L, true, 128, 5, {0, {{128, 1000, 0, 0, "ab"}, {32, 1000, 0, 0, "ab"}}}},
      {L, true, 32, 5, {1, {{128, 1000, 0, 0, "ab"}, {32, 1000, 0, 0, "ab"}}}},
      {L, true, 20, 5, {0, {{128, 1000, 0, 0, "ab"}, {32, 1000, 0, 0, "ab"}}}},
      {R, true, 5, 1999, {0, {{512, 128, 1, 1024, "ab"}, {512, 32, 1, 1024, "ab"}}}},
      {R, false, 5, 2000, {0, {{512, 256, 0, 1024, "ab"}, {512, 32, 0, 1024, "ab"}}}},
      {R, true, 5, 128, {1, {{512, 128, 1, 1024, "ab"}, {512, 32, 1, 1024, "ab"}}}},
      {R, true, 5, 129, {0, {{512, 128, 1, 1024, "ab"}, {512, 32, 1, 1024, "ab"}}}},
      {R, true, 5, 100, {1, {{512, 128, 1, 1024, "ab"}, {512, 32, 1, 1024, "ab"}}}},
      {R, true, 5, 33, {1, {{512, 128, 1, 1024, "ab"}, {512, 32, 1, 1024, "ab"}}}},
      {R, true, 5, 32, {0, {{512, 128, 1, 1024, "ab"}, {512, 32, 1, 1024, "ab"}}}},
  };
  for (const Case& e : cases) {
    trxm_plan_level plan[2];
    const Int start = trxm::dtrsm_plan_sse42(e.side, e.notrans, e.m, e.n, area_a, area_b, plan);
    EXPECT_EQ(seen(start, plan), e.want) << e.m << "x" << e.n;
  }
}

// Type 2 solve: the left side's columns by 512 below m = 500, else 1000; the right side's rows by
// 1000 with SSE4.1, else 512; levels and starts otherwise as on type 3.
TEST(RealTriangularPlans, TypeTwoSolve) {
  struct Case {
    Side side;
    bool notrans, sse41;
    Int m, n;
    Plan want;
  };
  const Case cases[] = {
      {L, true, false, 499, 5, {0, {{128, 512, 0, 0, "ab"}, {32, 512, 0, 0, "ab"}}}},
      {L, false, true, 500, 5, {0, {{128, 1000, 1, 0, "ab"}, {32, 1000, 1, 0, "ab"}}}},
      {L, true, true, 100, 5, {1, {{128, 512, 0, 0, "ab"}, {32, 512, 0, 0, "ab"}}}},
      {L, true, false, 32, 5, {1, {{128, 512, 0, 0, "ab"}, {32, 512, 0, 0, "ab"}}}},
      {L, true, false, 20, 5, {0, {{128, 512, 0, 0, "ab"}, {32, 512, 0, 0, "ab"}}}},
      {R, true, true, 5, 2000, {0, {{1000, 256, 1, 1024, "ab"}, {1000, 32, 1, 1024, "ab"}}}},
      {R, false, false, 5, 1999, {0, {{512, 128, 0, 1024, "ab"}, {512, 32, 0, 1024, "ab"}}}},
      {R, true, false, 5, 100, {1, {{512, 128, 1, 1024, "ab"}, {512, 32, 1, 1024, "ab"}}}},
      {R, true, true, 5, 32, {0, {{1000, 128, 1, 1024, "ab"}, {1000, 32, 1, 1024, "ab"}}}},
  };
  for (const Case& e : cases) {
    trxm_plan_level plan[2];
    const Int start = trxm::dtrsm_plan_ssse3(e.side, e.notrans, e.sse41, e.m, e.n, area_a, area_b, plan);
    EXPECT_EQ(seen(start, plan), e.want) << e.m << "x" << e.n;
  }
}

// Type 3 multiply: 256, 128, 64 rows by 1000 columns on the left, with the A and auxiliary areas;
// all rows by 256, 64, 16 columns on the right, with none.
TEST(RealTriangularPlans, TypeThreeMultiply) {
  const std::vector<Level> left = {{256, 1000, 0, 0, "ax"}, {128, 1000, 0, 0, "ax"}, {64, 1000, 0, 0, "ax"}};
  const std::vector<Level> left_t = {
      {256, 1000, 1, 0, "ax"}, {128, 1000, 1, 0, "ax"}, {64, 1000, 1, 0, "ax"}};
  const std::vector<Level> right = {{-1, 256, 1, 0, "-"}, {-1, 64, 1, 0, "-"}, {-1, 16, 1, 0, "-"}};
  const std::vector<Level> right_t = {{-1, 256, 0, 0, "-"}, {-1, 64, 0, 0, "-"}, {-1, 16, 0, 0, "-"}};
  struct Case {
    Side side;
    bool notrans;
    Int m, n;
    Plan want;
  };
  const Case cases[] = {
      {L, true, 256, 5, {0, left}},  {L, false, 255, 5, {1, left_t}},  {L, true, 128, 5, {1, left}},
      {L, true, 127, 5, {2, left}},  {L, true, 64, 5, {2, left}},      {L, true, 63, 5, {0, left}},
      {R, true, 5, 257, {0, right}}, {R, false, 5, 256, {1, right_t}}, {R, true, 5, 65, {1, right}},
      {R, true, 5, 64, {2, right}},  {R, true, 5, 17, {2, right}},     {R, true, 5, 16, {0, right}},
  };
  for (const Case& e : cases) {
    trxm_plan_level plan[3];
    const bool left_side = e.side == L;
    const Int start = trxm::dtrmm_plan_sse42(e.side, e.notrans, e.m, e.n, left_side ? area_a : nullptr,
                                             left_side ? area_b : nullptr, plan);
    EXPECT_EQ(seen(start, plan), e.want) << e.m << "x" << e.n;
  }
}

}  // namespace
}  // namespace qel
