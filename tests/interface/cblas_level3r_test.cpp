// cblas_dtrsm, cblas_dtrmm and their Fortran-style entries: the codes, sizes and leading
// dimensions each reports, and the row-major request computed as the column-major one on the
// transposed B with A on the other side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blas/drivers/sym_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "interface/blas_level3.h"
#include "qel/cblas.h"

namespace qel {
namespace {

// A five-letter Fortran name is passed with a trailing blank, while a six-letter one such as
// DSYR2K needs none.
std::string message(int pos, const char* name) {
  return "QEL ERROR: Parameter " + std::to_string(pos) + " was incorrect on entry to " + name + "\n";
}

using cblas_trxm_fn = void(cblas_layout, cblas_side, cblas_uplo, cblas_transpose, cblas_diag, int, int,
                           double, const double*, int, double*, int);

// A single expected position serves both functions, since dtrsm and dtrmm take the same arguments
// in the same order.
struct Call {
  int layout, side, uplo, trans, diag, m, n, lda, ldb, report;  // report 0: accepted
};

// The order of the checks is side, uplo, trans, diag (2 to 5), m, n (6, 7), then the layout (1),
// then lda and ldb (10, 12). A has order m on the left and n on the right in both layouts, but the
// bound on ldb follows the layout: for a 4 x 3 B, ldb = 3 is accepted row-major and reported as 12
// column-major.
TEST(CblasTrxm, ReportsTheFirstBadArgument) {
  const Call calls[] = {
      {CblasRowMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 4, 3, 4, 3, 0},
      {CblasRowMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 4, 3, 3, 3, 10},
      {CblasRowMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 4, 3, 4, 2, 12},
      {CblasColMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 4, 3, 4, 3, 12},
      {CblasColMajor, CblasRight, CblasLower, CblasConjTrans, CblasUnit, 4, 3, 3, 4, 0},
      {CblasColMajor, 143, 120, 110, 130, -1, -1, 0, 0, 2},
      {CblasColMajor, CblasLeft, 120, 110, 130, -1, -1, 0, 0, 3},
      {CblasColMajor, CblasLeft, CblasLower, 114, 130, -1, -1, 0, 0, 4},
      {CblasColMajor, CblasLeft, CblasLower, CblasTrans, 130, -1, -1, 0, 0, 5},
      {103, CblasLeft, CblasLower, CblasTrans, CblasUnit, -1, -1, 0, 0, 6},
      {103, CblasLeft, CblasLower, CblasTrans, CblasUnit, 1, -1, 0, 0, 7},
      {103, CblasLeft, CblasLower, CblasTrans, CblasUnit, 1, 1, 0, 0, 1},
      {CblasColMajor, CblasLeft, CblasLower, CblasTrans, CblasUnit, 0, 0, 1, 1, 0},
  };
  const std::pair<const char*, cblas_trxm_fn*> fns[] = {{"cblas_dtrsm", cblas_dtrsm},
                                                        {"cblas_dtrmm", cblas_dtrmm}};
  for (const auto& [name, f] : fns)
    for (const Call& x : calls) {
      // Allocated anew for each call, because an accepted call overwrites B in place and would
      // break the test for 2.0 after a later rejection.
      std::vector<double> a(64, 1.0), b(64, 2.0);
      testing::internal::CaptureStdout();
      f(static_cast<cblas_layout>(x.layout), static_cast<cblas_side>(x.side), static_cast<cblas_uplo>(x.uplo),
        static_cast<cblas_transpose>(x.trans), static_cast<cblas_diag>(x.diag), x.m, x.n, 1.0, a.data(),
        x.lda, b.data(), x.ldb);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), x.report ? message(x.report, name) : "")
          << name << " " << x.layout << " " << x.m << " " << x.n;
      if (x.report) {
        for (double v : b) ASSERT_EQ(v, 2.0);
      }
    }
}

// Row-major B (M x N) is the column-major N x M B'; A stands on the other side with the other
// triangle, its transposition unchanged.
TEST(CblasTrxm, RowMajorIsTheColumnMajorProblemOnTheTranspose) {
  // Different sizes, so that the order of A changes with the side and swapped dimensions cannot go
  // unnoticed.
  const int m = 37, n = 23;
  for (int side : {CblasLeft, CblasRight})
    for (int uplo : {CblasUpper, CblasLower})
      for (int trans : {CblasNoTrans, CblasTrans}) {
        // A is k x k with one spare element per line. B is row-major, so its lines have n elements
        // plus two of padding, and there are m of them.
        const int k = side == CblasLeft ? m : n, lda = k + 1, ldb = n + 2;
        std::vector<double> a(lda * k), b(ldb * m);
        // Both triangles and the padding get values from 0.5 to 1.0 in a pattern that is not
        // symmetric, so using the wrong triangle changes the result.
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0.5 + static_cast<double>((i * 7) % 11) / 20.0;
        // The diagonal has the same index in both layouts. Setting it to 3 keeps it larger than
        // the other entries, which limits growth in the solve.
        for (int i = 0; i < k; ++i) a[i + i * lda] = 3.0;
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<double>((i * 5) % 13) - 6.0;
        for (bool solve : {true, false}) {
          // Both routines overwrite B, so each path needs its own copy of the same start.
          std::vector<double> got = b, want = b;
          (solve ? cblas_dtrsm : cblas_dtrmm)(
              CblasRowMajor, static_cast<cblas_side>(side), static_cast<cblas_uplo>(uplo),
              static_cast<cblas_transpose>(trans), CblasNonUnit, m, n, 0.75, a.data(), lda, got.data(), ldb);
          (solve ? qel_blas_dtrsm : qel_blas_dtrmm)(
              side == CblasLeft ? Side::Right : Side::Left, uplo == CblasUpper ? Uplo::Lower : Uplo::Upper,
              trans == CblasNoTrans ? Op::NoTrans : Op::Trans, Diag::NonUnit, n, m, 0.75, a.data(), lda,
              want.data(), ldb);
          // The comparison is exact and covers the padding of B too. It has no tolerance, so both
          // paths must arrive at identical roundings, not just at close results.
          ASSERT_EQ(got, want) << side << uplo << trans << solve;
        }
      }
}

// The entries take no layout, so positions are one lower than in the CBLAS functions: lda is 9 and
// side is 1.
TEST(TrxmEntries, CheckThenRun) {
  const std::int32_t m = 5, n = 4, lda = 5, ldb = 5, bad = 4;
  const double alpha = 2.0;
  std::vector<double> a(25, 0.0), b(20, 1.0);
  // A is 4 times the identity, which makes the results below easy to work out by hand.
  for (int i = 0; i < 5; ++i) a[i + i * 5] = 4.0;
  testing::internal::CaptureStdout();
  dtrsm("l", "u", "n", "n", &m, &n, &alpha, a.data(), &bad, b.data(), &ldb);
  dtrmm("X", "u", "n", "n", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message(9, "DTRSM ") + message(1, "DTRMM "));
  // Solves 4 * X = 2 * B with B still all ones after the two rejected calls, so X = 0.5. A
  // rejected call that had changed B would show here.
  dtrsm("l", "u", "n", "n", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);
  for (double v : b) ASSERT_EQ(v, 0.5);
  // The unit diagonal replaces the stored 4s by 1, so 0.5 becomes 2 * 0.5 = 1; using the stored
  // diagonal would give 4. On the right A has order n = 4, so lda = 5 is more than enough.
  dtrmm("R", "l", "c", "u", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);  // unit: B := 2B
  for (double v : b) ASSERT_EQ(v, 1.0);
}

// The symmetric exports: positions in argument order, the layout after the sizes, the leading
// dimensions against the layout.
TEST(CblasSymmetric, ReportTheFirstBadArgument) {
  // The leading dimensions are parameters 8, 10 and 13. A has the order of its side (m left, n
  // right), while B and C need m column-major and n row-major.
  struct SymmCall {
    int layout, side, uplo, m, n, lda, ldb, ldc, report;
  };
  const SymmCall symm[] = {
      {CblasRowMajor, CblasRight, CblasUpper, 5, 2, 2, 2, 2, 0},  // ka = N, rows of C' = N
      {CblasColMajor, CblasRight, CblasUpper, 5, 2, 2, 5, 4, 13},
      {CblasColMajor, CblasLeft, CblasUpper, 5, 2, 4, 5, 5, 8},
      {CblasColMajor, CblasLeft, CblasUpper, 5, 2, 5, 4, 5, 10},
      {CblasColMajor, 140, 120, -1, -1, 0, 0, 0, 2},
      {CblasColMajor, CblasLeft, 120, -1, -1, 0, 0, 0, 3},
      {104, CblasLeft, CblasLower, -1, -1, 0, 0, 0, 4},
      {104, CblasLeft, CblasLower, 1, -1, 0, 0, 0, 5},
      {104, CblasLeft, CblasLower, 1, 1, 0, 0, 0, 1},
  };
  std::vector<double> a(64, 1.0), b(64, 1.0), c(64, 2.0);
  // C is carried over from call to call without a reset, which is fine here because the captured
  // report is what gets compared.
  for (const SymmCall& x : symm) {
    testing::internal::CaptureStdout();
    cblas_dsymm(static_cast<cblas_layout>(x.layout), static_cast<cblas_side>(x.side),
                static_cast<cblas_uplo>(x.uplo), x.m, x.n, 1.0, a.data(), x.lda, b.data(), x.ldb, 0.0,
                c.data(), x.ldc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), x.report ? message(x.report, "cblas_dsymm") : "")
        << x.m;
  }
  // One row drives both updates but holds two expected positions: without B, ldc is parameter 11
  // in dsyrk; with B and ldb it is 13 in dsyr2k.
  struct UpdateCall {
    int layout, uplo, trans, n, k, lda, ldb, ldc, syrk, syr2k;
  };
  // A is n x k untransposed and k x n otherwise, and lda bounds its rows or columns by layout.
  // With n = 3, k = 5 and no transpose, row-major needs lda >= 5, so 3 reports 8; column-major
  // accepts 3. In the row with ldb = 4 dsyrk has nothing to report, while dsyr2k reports 10.
  const UpdateCall updates[] = {
      {CblasColMajor, CblasUpper, CblasConjTrans, 3, 5, 5, 5, 3, 0, 0},
      {CblasRowMajor, CblasUpper, CblasConjTrans, 3, 5, 3, 3, 3, 0, 0},
      {CblasRowMajor, CblasUpper, CblasNoTrans, 3, 5, 3, 5, 3, 8, 8},
      {CblasRowMajor, CblasUpper, CblasNoTrans, 3, 5, 5, 4, 3, 0, 10},
      {CblasColMajor, CblasLower, CblasNoTrans, 3, 5, 3, 3, 2, 11, 13},
      {CblasColMajor, 123, 110, -1, -1, 0, 0, 0, 2, 2},
      {CblasColMajor, CblasLower, 110, -1, -1, 0, 0, 0, 3, 3},
      {7, CblasLower, CblasTrans, -1, -1, 0, 0, 0, 4, 4},
      {7, CblasLower, CblasTrans, 0, -1, 0, 0, 0, 5, 5},
      {7, CblasLower, CblasTrans, 0, 0, 0, 0, 0, 1, 1},
  };
  for (const UpdateCall& x : updates) {
    // One capture spans both calls, so the expected text is the dsyrk report followed by the
    // dsyr2k report, either of which may be empty.
    testing::internal::CaptureStdout();
    cblas_dsyrk(static_cast<cblas_layout>(x.layout), static_cast<cblas_uplo>(x.uplo),
                static_cast<cblas_transpose>(x.trans), x.n, x.k, 1.0, a.data(), x.lda, 0.0, c.data(), x.ldc);
    cblas_dsyr2k(static_cast<cblas_layout>(x.layout), static_cast<cblas_uplo>(x.uplo),
                 static_cast<cblas_transpose>(x.trans), x.n, x.k, 1.0, a.data(), x.lda, b.data(), x.ldb, 0.0,
                 c.data(), x.ldc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), (x.syrk ? message(x.syrk, "cblas_dsyrk") : "") +
                                                          (x.syr2k ? message(x.syr2k, "cblas_dsyr2k") : ""))
        << x.layout << " " << x.n << " " << x.k;
  }
}

// Row-major: the column-major problem on the transposes, with the side, the triangle and (for
// the updates) the form flipped.
TEST(CblasSymmetric, RowMajorIsTheColumnMajorProblemOnTheTranspose) {
  const int m = 21, n = 13, k = 9;
  std::vector<double> a(40 * 40), b(40 * 40), c(40 * 40);
  // The entries are multiples of 1/8, 1/4 and 1, and the scalars used below are multiples of 1/2,
  // so the small sums involved are exact in a double and the comparisons do not hinge on rounding.
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<double>((i * 7) % 11) / 8.0 - 0.5;
    b[i] = static_cast<double>((i * 5) % 13) / 4.0 - 1.5;
    c[i] = static_cast<double>((i * 3) % 7);
  }
  for (int side : {CblasLeft, CblasRight})
    for (int uplo : {CblasUpper, CblasLower}) {
      std::vector<double> got = c, want = c;
      cblas_dsymm(CblasRowMajor, static_cast<cblas_side>(side), static_cast<cblas_uplo>(uplo), m, n, 1.5,
                  a.data(), 40, b.data(), 40, 0.5, got.data(), 40);
      qel_blas_dsymm(side == CblasLeft ? Side::Right : Side::Left,
                     uplo == CblasUpper ? Uplo::Lower : Uplo::Upper, n, m, 1.5, a.data(), 40, b.data(), 40,
                     0.5, want.data(), 40);
      ASSERT_EQ(got, want);
      for (int trans : {CblasNoTrans, CblasTrans, CblasConjTrans}) {
        // Read by columns, a row-major A is A', so A*A' becomes (A')'*(A') and the form flips. In
        // the real case CblasConjTrans counts as a transpose and maps to the untransposed form as
        // well.
        const Op flipped = trans == CblasNoTrans ? Op::Trans : Op::NoTrans;
        const Uplo fu = uplo == CblasUpper ? Uplo::Lower : Uplo::Upper;
        // Both results start again from c, since dsymm or the previous form has changed them.
        got = c;
        want = c;
        cblas_dsyrk(CblasRowMajor, static_cast<cblas_uplo>(uplo), static_cast<cblas_transpose>(trans), n, k,
                    0.5, a.data(), 40, 2.0, got.data(), 40);
        qel_blas_dsyrk(fu, flipped, n, k, 0.5, a.data(), 40, 2.0, want.data(), 40);
        ASSERT_EQ(got, want);
        // Starts from the dsyrk results rather than from c. The two were just found equal and beta
        // is 2, so both paths still begin from the same C.
        cblas_dsyr2k(CblasRowMajor, static_cast<cblas_uplo>(uplo), static_cast<cblas_transpose>(trans), n, k,
                     0.5, a.data(), 40, b.data(), 40, 2.0, got.data(), 40);
        qel_blas_dsyr2k(fu, flipped, n, k, 0.5, a.data(), 40, b.data(), 40, 2.0, want.data(), 40);
        ASSERT_EQ(got, want);
      }
    }
}

// The three rejected calls have beta = 0, so running one would have replaced 5s in C.
TEST(SymmetricEntries, CheckThenRun) {
  const std::int32_t n = 3, k = 2, ld = 3, bad = -1;
  const double one = 1.0, zero = 0.0;
  std::vector<double> a(9, 1.0), c(9, 5.0);
  testing::internal::CaptureStdout();
  dsyrk("U", "n", &bad, &k, &one, a.data(), &ld, &zero, c.data(), &ld);
  dsyr2k("U", "q", &n, &k, &one, a.data(), &ld, a.data(), &ld, &zero, c.data(), &ld);
  // Its sizes and the other leading dimensions are valid, so the check has to reach ldc, the last
  // parameter, to report 12.
  dsymm("L", "U", &n, &n, &one, a.data(), &ld, a.data(), &ld, &zero, c.data(), &bad);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            message(3, "DSYRK ") + message(2, "DSYR2K") + message(12, "DSYMM "));
  for (double v : c) ASSERT_EQ(v, 5.0);
  dsyrk("u", "t", &n, &k, &one, a.data(), &ld, &zero, c.data(), &ld);  // A'A of ones: k
  // Just the upper triangle is written: each element there is a sum of k = 2 ones, and the
  // elements below the diagonal keep their 5.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) ASSERT_EQ(c[i + j * 3], i <= j ? 2.0 : 5.0);
}

}  // namespace
}  // namespace qel
