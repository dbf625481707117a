// The single-thread complex multiply of every CPU type, called by name, and the dispatcher of the
// profile's CPU type: all nine operation pairs over a table of shapes that enters every blocked
// path, small path and edge path, against the long double oracle; without work memory as well.
#include <gtest/gtest.h>

#include <vector>

#include "blas/dispatch/zgemm.h"
#include "blas/zgemm_check.h"
#include "support/heap.h"

namespace qel {
namespace {

using test::ZOperands;
using test::ZProduct;

constexpr Op N = Op::NoTrans, T = Op::Trans, C = Op::ConjTrans;
constexpr zcomplex z(double re, double im) { return {re, im}; }

struct Variant {
  const char* name;
  zgemm_fn* f;
};
const Variant variants[] = {{"def", &qel_blas_zgemm_def},
                            {"sse3", &qel_blas_zgemm_sse3},
                            {"ssse3", &qel_blas_zgemm_ssse3},
                            {"sse41", &qel_blas_sse41_zgemm},
                            {"sse42", &qel_blas_zgemm_sse42}};

template <class F>
void run(const F& f, const ZProduct& p, const char* name) {
  ZOperands o(p);
  f(p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), p.beta, o.c.data(),
    o.c.ld());
  EXPECT_EQ(test::check_product(p, o), 0) << name;
}

// Shapes (m, n, k, C phase): the smallest blocked products of each type, odd m, n mod 4 = 1..3,
// k blocks of 65, 127, 300 and 1025, more than one row block, a C 8 bytes off a 16-byte boundary.
struct Shape {
  Int m, n, k;
  int phase;
};
const Shape shapes[] = {{3, 5, 5, 0},  {4, 8, 8, 8},    {5, 9, 65, 0},    {7, 10, 127, 8},
                        {6, 11, 3, 0}, {9, 13, 300, 8}, {2, 7, 9, 0},     {33, 6, 17, 8},
                        {8, 3, 40, 0}, {12, 16, 64, 8}, {11, 12, 128, 0}, {6, 4, 256, 8}};

TEST(ZgemmSingle, EveryTypeMeetsTheOracleOnEveryOperationPair) {
  for (const Variant& v : variants)
    for (Op ta : {N, T, C})
      for (Op tb : {N, T, C})
        for (const Shape& s : shapes)
          run(v.f, ZProduct{ta, tb, s.m, s.n, s.k, z(0.75, -1.25), z(0.5, 2.0), s.phase, 1}, v.name);
}

TEST(ZgemmSingle, LargeShapesCrossEveryBlock) {
  // m > 512 (row blocks of 256, 320 and 512), n > 2000 (column blocks), k = 1025 (kb 256).
  const ZProduct table[] = {{N, N, 517, 9, 40, z(1, 0.5), z(0, 0), 8, 1, true},
                            {T, C, 6, 2003, 20, z(-1, 2), z(1, 0), 0},
                            {C, T, 10, 7, 1025, z(0.5, 0.5), z(2, -1), 8},
                            {N, C, 9, 4005, 8, z(1, 0), z(0.5, 0), 0},
                            {T, N, 4, 5003, 6, z(0, 1), z(1, 0), 8},
                            // a short odd k with many rows: the row block of CPU type 2 fits its panel
                            {N, N, 16001, 4, 3, z(1, 0), z(1, 0), 8}};
  for (const Variant& v : variants)
    for (const ZProduct& p : table) run(v.f, p, v.name);
}

TEST(ZgemmSingle, BetaAndAlphaCases) {
  const double nan = test::quiet_nan();
  // beta 0 never reads C (even for k = 0); alpha 0 reads neither A nor B; NaN parts are neither 0
  // nor 1; k = 0 does only the beta step.
  const ZProduct table[] = {
      {N, T, 21, 17, 30, z(1, 1), z(0, 0), 0, 1, true}, {C, N, 21, 17, 30, z(0, 0), z(0, 0), 8, 1, true},
      {N, N, 21, 17, 30, z(0, 0), z(1, 0), 0},          {T, T, 21, 17, 30, z(0, 0), z(-2, 0.5), 8},
      {N, C, 21, 17, 30, z(nan, 0), z(1, 0), 0},        {C, C, 21, 17, 30, z(1, 0), z(1, nan), 8},
      {T, N, 21, 17, 0, z(1, 0), z(0, 0), 0, 1, true},  {N, N, 21, 17, 0, z(1, 0), z(3, 1), 8},
      {N, N, 21, 17, 30, z(0, 1), z(1, 0.5), 0}};
  for (const Variant& v : variants)
    for (const ZProduct& p : table) run(v.f, p, v.name);
}

TEST(ZgemmSingle, TheDispatcherRunsTheProfilesType) {
  for (Op ta : {N, T, C})
    for (Op tb : {N, T, C}) run(qel_blas_xzgemm, ZProduct{ta, tb, 37, 29, 70, z(1, -1), z(0.5, 0.5), 8}, "x");
}

TEST(ZgemmSingle, WithoutWorkMemoryTheSmallMultiplyTakesOver) {
  const test::HeapFailure refuse(0);
  for (const Variant& v : variants)
    for (const ZProduct& p : {ZProduct{N, T, 37, 29, 70, z(1, -1), z(0.5, 0.5), 8},
                              ZProduct{C, N, 20, 12, 9, z(2, 0), z(0, 0), 0, 1, true}})
      run(v.f, p, v.name);
}

}  // namespace
}  // namespace qel
