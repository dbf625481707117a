// cblas_dgemm and the Fortran-style dgemm entry: the codes, sizes and leading dimensions each
// reports, and the row-major request computed as its column-major transpose.
#include <gtest/gtest.h>

#include <string>

#include "blas/gemm_check.h"
#include "interface/blas_level3.h"
#include "qel/cblas.h"

namespace qel {
namespace {

// Codes are plain ints so that a row can hold values outside the enums, such as layout 103 or
// transpose 114.
struct Call {
  int layout, ta, tb, m, n, k, lda, ldb, ldc;
  std::string report;  // empty when accepted
};

// The name is inserted verbatim, so the caller supplies the blank that pads a five-letter Fortran
// name to six characters, as in "DGEMM ".
std::string message(int pos, const char* name) {
  return "QEL ERROR: Parameter " + std::to_string(pos) + " was incorrect on entry to " + name + "\n";
}

// Rows with several bad arguments pin the order of the checks: the transposes (2, 3), then m, n, k
// (4 to 6), then the layout (1), then lda, ldb, ldc (9, 11, 14). Layout 103 with m = -1 therefore
// reports 4, but reports 1 once the sizes are valid, even with zero leading dimensions. The first
// row fails because a row-major 2 x 3 A needs lda >= k = 3 and gets 2, which would do for
// column-major.
TEST(CblasDgemm, ReportsTheFirstBadArgument) {
  const Call calls[] = {
      {CblasRowMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 2, 2, 2, message(9, "cblas_dgemm")},
      {CblasColMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 2, 3, 2, ""},
      {CblasColMajor, 114, CblasNoTrans, -1, 2, 3, 2, 3, 2, message(2, "cblas_dgemm")},
      {CblasColMajor, CblasTrans, 110, 2, 2, 3, 3, 3, 2, message(3, "cblas_dgemm")},
      {103, CblasNoTrans, CblasNoTrans, -1, 2, 3, 2, 3, 2, message(4, "cblas_dgemm")},
      {103, CblasNoTrans, CblasNoTrans, 2, -1, 3, 2, 3, 2, message(5, "cblas_dgemm")},
      {103, CblasNoTrans, CblasNoTrans, 2, 2, -1, 2, 3, 2, message(6, "cblas_dgemm")},
      {103, CblasNoTrans, CblasNoTrans, 2, 2, 3, 0, 0, 0, message(1, "cblas_dgemm")},
      {CblasColMajor, CblasNoTrans, CblasConjTrans, 2, 4, 3, 2, 3, 2, message(11, "cblas_dgemm")},
      {CblasColMajor, CblasNoTrans, CblasNoTrans, 3, 2, 3, 3, 3, 2, message(14, "cblas_dgemm")},
      {CblasRowMajor, CblasNoTrans, CblasNoTrans, 3, 2, 3, 3, 2, 2, ""},  // ldc = N suffices
      {CblasRowMajor, CblasTrans, CblasTrans, 2, 3, 4, 2, 4, 2, message(14, "cblas_dgemm")},
      {CblasColMajor, CblasNoTrans, CblasNoTrans, 0, 0, 0, 1, 1, 1, ""},
      {CblasRowMajor, CblasNoTrans, CblasNoTrans, 0, 0, 0, 1, 1, 1, ""},
  };
  double a[64], b[64], c[64];
  for (const Call& x : calls) {
    // Refilled per call, because an accepted call overwrites c. With beta = 0, a multiply that ran
    // with k = 3 would store 3 * 1 * 2 = 6 over the 3s.
    for (double& v : a) v = 1.0;
    for (double& v : b) v = 2.0;
    for (double& v : c) v = 3.0;
    testing::internal::CaptureStdout();
    cblas_dgemm(static_cast<cblas_layout>(x.layout), static_cast<cblas_transpose>(x.ta),
                static_cast<cblas_transpose>(x.tb), x.m, x.n, x.k, 1.0, a, x.lda, b, x.ldb, 0.0, c, x.ldc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), x.report) << x.layout << " " << x.m << " " << x.n;
    if (!x.report.empty()) {
      for (double v : c) ASSERT_EQ(v, 3.0);
    }
  }
}

TEST(CblasDgemm, RowMajorIsTheTransposedColumnMajorProduct) {
  // Row-major C (m x n) is the column-major n x m matrix C'; op(A) row-major is op(A)' stored.
  for (int ta : {CblasNoTrans, CblasTrans, CblasConjTrans})
    for (int tb : {CblasNoTrans, CblasTrans}) {
      // Three different sizes, so that a mix-up of m, n and k changes the shape of the problem.
      const Int m = 37, n = 23, k = 19;
      // The data is real, so CblasConjTrans has to give the same result as a plain transpose.
      const Op opa = ta == CblasNoTrans ? Op::NoTrans : Op::Trans,
               opb = tb == CblasNoTrans ? Op::NoTrans : Op::Trans;
      // The column-major problem C' = op(B)' op(A)': its A is the caller's B and its B the caller's A.
      const test::Product p{opb, opa, n, m, k, 1.25, 0.5, 8, 2};
      test::Operands o(p);
      // The transpose codes stay with their operands: a row-major A read by columns is already A',
      // so op(A)' is op applied to what is stored.
      cblas_dgemm(CblasRowMajor, static_cast<cblas_transpose>(ta), static_cast<cblas_transpose>(tb), m, n, k,
                  p.alpha, o.b.data(), static_cast<int>(o.b.ld()), o.a.data(), static_cast<int>(o.a.ld()),
                  p.beta, o.c.data(), static_cast<int>(o.c.ld()));
      EXPECT_EQ(test::check_product(p, o), 0);
    }
}

TEST(DgemmEntry, ChecksThenMultiplies) {
  const test::Product p{Op::Trans, Op::NoTrans, 30, 20, 10, -1.0, 2.0, 0, 1};
  test::Operands o(p);
  const std::int32_t m = 30, n = 20, k = 10, lda = static_cast<std::int32_t>(o.a.ld()),
                     ldb = static_cast<std::int32_t>(o.b.ld()), ldc = static_cast<std::int32_t>(o.c.ld());
  const std::int32_t bad_m = -1;
  testing::internal::CaptureStdout();
  // There is no layout argument here, so m is parameter 3.
  dgemm("t", "N", &bad_m, &n, &k, &p.alpha, o.a.data(), &lda, o.b.data(), &ldb, &p.beta, o.c.data(), &ldc);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message(3, "DGEMM "));
  // With beta = 2 the accepted call below reads C, so the rejected call must leave the starting
  // values in place.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) ASSERT_EQ(o.c(i, j), o.c_before(i, j));
  dgemm("t", "N", &m, &n, &k, &p.alpha, o.a.data(), &lda, o.b.data(), &ldb, &p.beta, o.c.data(), &ldc);
  EXPECT_EQ(test::check_product(p, o), 0);
}

}  // namespace
}  // namespace qel
