// The single-thread complex multiply of every CPU type, called by name, and the dispatcher of the
// profile's CPU type: all nine operation pairs over a table of shapes that enters every blocked
// path, small path and edge path, against the long double oracle; without work memory as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "blas/dispatch/zgemm.h"
#include "blas/drivers/zgemv_omp.h"
#include "blas/zgemm_check.h"
#include "support/heap.h"
#include "support/profiles.h"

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
      {T, C, 21, 17, 0, z(nan, 1), z(3, 1), 0},         {C, N, 21, 17, 0, z(INFINITY, 0), z(1, 0), 8},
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

TEST(ZgemmSingle, TypeZeroLastColumnsKeepTheMatrixVectorBits) {
  // On CPU type 0 the n mod 4 last columns of a product with A not transposed and B not
  // conjugated share one pass over A; each must still carry the bits of the matrix-vector product
  // on its own column, beta step included.
  if (test::current_cpu_type() != 0) GTEST_SKIP() << "type 0 only";
  for (Op tb : {N, T})
    for (Int n : {9, 10, 11})
      for (zcomplex beta : {z(1, 0), z(0.5, 2.0), z(0, 0)}) {
        const ZProduct p{N, tb, 7, n, 70, z(0.75, -1.25), beta, 8, 1};
        ZOperands o(p), want(p);
        qel_blas_zgemm_def(N, tb, p.m, n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), beta,
                           o.c.data(), o.c.ld());
        for (Int j = n - n % 4; j < n; ++j) {
          const zcomplex* x = tb == N ? &want.b(0, j) : &want.b(j, 0);
          qel_blas_zgemv(N, p.m, p.k, p.alpha, want.a.data(), want.a.ld(), x, tb == N ? 1 : want.b.ld(), beta,
                         &want.c(0, j), 1);
          for (Int i = 0; i < p.m; ++i)
            ASSERT_TRUE(std::memcmp(&o.c(i, j), &want.c(i, j), sizeof(zcomplex)) == 0)
                << test::describe(p) << " at (" << i << ", " << j << ")";
        }
      }
}

}  // namespace
}  // namespace qel
