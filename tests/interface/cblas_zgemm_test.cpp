// cblas_zgemm and the Fortran-style zgemm entry: the positions each reports, the row-major request
// computed as its column-major transpose (a conjugated operand stays conjugated), and the
// entry's checks before the multiply.
#include <gtest/gtest.h>

#include <string>

#include "blas/zgemm_check.h"
#include "interface/blas_level3.h"
#include "qel/cblas.h"

namespace qel {
namespace {

// Pads nothing itself: the blank in "ZGEMM " comes from the caller.
std::string message(int pos, const char* name) {
  return "QEL ERROR: Parameter " + std::to_string(pos) + " was incorrect on entry to " + name + "\n";
}

// The positions and their order match cblas_dgemm: codes, sizes, layout, then leading dimensions.
// A conjugate transpose swaps dimensions like a plain one: with n = 4 and k = 3 the stored B is 4
// x 3, so column-major ldb = 3 reports 11.
TEST(CblasZgemm, ReportsTheFirstBadArgument) {
  struct Call {
    int layout, ta, tb, m, n, k, lda, ldb, ldc, report;  // report 0: accepted
  };
  const Call calls[] = {{CblasRowMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 2, 2, 2, 9},
                        {CblasColMajor, CblasConjTrans, CblasConjTrans, 2, 2, 3, 3, 2, 2, 0},
                        {CblasColMajor, 114, CblasNoTrans, -1, 2, 3, 2, 3, 2, 2},
                        {CblasColMajor, CblasTrans, 110, 2, 2, 3, 3, 3, 2, 3},
                        {103, CblasNoTrans, CblasNoTrans, -1, 2, 3, 2, 3, 2, 4},
                        {103, CblasNoTrans, CblasNoTrans, 2, -1, 3, 2, 3, 2, 5},
                        {103, CblasNoTrans, CblasNoTrans, 2, 2, -1, 2, 3, 2, 6},
                        {103, CblasNoTrans, CblasNoTrans, 2, 2, 3, 0, 0, 0, 1},
                        {CblasColMajor, CblasNoTrans, CblasConjTrans, 2, 4, 3, 2, 3, 2, 11},
                        {CblasColMajor, CblasNoTrans, CblasNoTrans, 3, 2, 3, 3, 3, 2, 14},
                        {CblasRowMajor, CblasNoTrans, CblasNoTrans, 3, 2, 3, 3, 2, 2, 0}};
  zcomplex a[64], b[64], c[64];
  // The complex scalars are passed by address, unlike the real ones of cblas_dgemm.
  const zcomplex alpha{1.0, 0.0}, beta{0.0, 0.0};
  for (const Call& x : calls) {
    // Reset because accepted rows overwrite c. With beta = 0, a product that ran with k = 3 would
    // store 3 * (1 + i) * 2 = 6 + 6i, which differs from the 3 + 3i checked below.
    for (auto& v : a) v = {1.0, 1.0};
    for (auto& v : b) v = {2.0, 0.0};
    for (auto& v : c) v = {3.0, 3.0};
    testing::internal::CaptureStdout();
    cblas_zgemm(static_cast<cblas_layout>(x.layout), static_cast<cblas_transpose>(x.ta),
                static_cast<cblas_transpose>(x.tb), x.m, x.n, x.k, &alpha, a, x.lda, b, x.ldb, &beta, c,
                x.ldc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), x.report == 0 ? "" : message(x.report, "cblas_zgemm"))
        << x.layout << " " << x.m << " " << x.n;
    if (x.report != 0) {
      // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
      // the comma in {3.0, 3.0} would split the macro argument.
      for (const zcomplex v : c) ASSERT_EQ(v, (zcomplex{3.0, 3.0}));
    }
  }
}

TEST(CblasZgemm, RowMajorIsTheTransposedColumnMajorProduct) {
  // For complex data the two transposes differ, so ConjTrans keeps its own Op instead of being
  // folded into Trans as in the real test.
  const auto op = [](int t) {
    return t == CblasNoTrans ? Op::NoTrans : (t == CblasTrans ? Op::Trans : Op::ConjTrans);
  };
  for (int ta : {CblasNoTrans, CblasTrans, CblasConjTrans})
    for (int tb : {CblasNoTrans, CblasTrans, CblasConjTrans}) {
      const Int m = 37, n = 23, k = 19;
      // The column-major problem C' = op(B)' op(A)': its A is the caller's B and its B the caller's A.
      const test::ZProduct p{op(tb), op(ta), n, m, k, {1.25, -0.5}, {0.5, 1.0}, 8, 2};
      test::ZOperands o(p);
      // The codes pass through unchanged even when conjugating. Let S = A' be what the row-major A
      // looks like by columns: the transpose of A^H is conj(A), and S^H is conj(A) too. The
      // scalars have nonzero imaginary parts, so conjugating one by mistake would change the
      // result.
      cblas_zgemm(CblasRowMajor, static_cast<cblas_transpose>(ta), static_cast<cblas_transpose>(tb), m, n, k,
                  &p.alpha, o.b.data(), static_cast<int>(o.b.ld()), o.a.data(), static_cast<int>(o.a.ld()),
                  &p.beta, o.c.data(), static_cast<int>(o.c.ld()));
      EXPECT_EQ(test::check_product(p, o), 0);
    }
}

TEST(ZgemmEntry, ChecksThenMultiplies) {
  // Since op(A) is 30 x 10, the stored A is 10 x 30 and its lda is bounded by k, not m.
  const test::ZProduct p{Op::ConjTrans, Op::NoTrans, 30, 20, 10, {-1.0, 0.5}, {2.0, 0.0}, 0, 1};
  test::ZOperands o(p);
  const std::int32_t m = 30, n = 20, k = 10, lda = static_cast<std::int32_t>(o.a.ld()),
                     ldb = static_cast<std::int32_t>(o.b.ld()), ldc = static_cast<std::int32_t>(o.c.ld());
  const std::int32_t bad_m = -1;
  testing::internal::CaptureStdout();
  // The first call differs from the second in m alone, so the report can be put down to parameter
  // 3.
  zgemm("c", "N", &bad_m, &n, &k, &p.alpha, o.a.data(), &lda, o.b.data(), &ldb, &p.beta, o.c.data(), &ldc);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message(3, "ZGEMM "));
  // C must be intact here, because beta = 2 makes the accepted call below add twice its old
  // values.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) ASSERT_EQ(o.c(i, j), o.c_before(i, j));
  zgemm("c", "N", &m, &n, &k, &p.alpha, o.a.data(), &lda, o.b.data(), &ldb, &p.beta, o.c.data(), &ldc);
  EXPECT_EQ(test::check_product(p, o), 0);
}

}  // namespace
}  // namespace qel
