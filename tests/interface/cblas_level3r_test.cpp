// cblas_dtrsm, cblas_dtrmm and their Fortran-style entries: the codes, sizes and leading
// dimensions each reports, and the row-major request computed as the column-major one on the
// transposed B with A on the other side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blas/drivers/trxm_omp.h"
#include "interface/blas_level3.h"
#include "qel/cblas.h"

namespace qel {
namespace {

std::string message(int pos, const char* name) {
  return "QEL ERROR: Parameter " + std::to_string(pos) + " was incorrect on entry to " + name + "\n";
}

using cblas_trxm_fn = void(cblas_layout, cblas_side, cblas_uplo, cblas_transpose, cblas_diag, int, int,
                           double, const double*, int, double*, int);

struct Call {
  int layout, side, uplo, trans, diag, m, n, lda, ldb, report;  // report 0: accepted
};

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
  const int m = 37, n = 23;
  for (int side : {CblasLeft, CblasRight})
    for (int uplo : {CblasUpper, CblasLower})
      for (int trans : {CblasNoTrans, CblasTrans}) {
        const int k = side == CblasLeft ? m : n, lda = k + 1, ldb = n + 2;
        std::vector<double> a(lda * k), b(ldb * m);
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0.5 + static_cast<double>((i * 7) % 11) / 20.0;
        for (int i = 0; i < k; ++i) a[i + i * lda] = 3.0;
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<double>((i * 5) % 13) - 6.0;
        for (bool solve : {true, false}) {
          std::vector<double> got = b, want = b;
          (solve ? cblas_dtrsm : cblas_dtrmm)(
              CblasRowMajor, static_cast<cblas_side>(side), static_cast<cblas_uplo>(uplo),
              static_cast<cblas_transpose>(trans), CblasNonUnit, m, n, 0.75, a.data(), lda, got.data(), ldb);
          (solve ? qel_blas_dtrsm : qel_blas_dtrmm)(
              side == CblasLeft ? Side::Right : Side::Left, uplo == CblasUpper ? Uplo::Lower : Uplo::Upper,
              trans == CblasNoTrans ? Op::NoTrans : Op::Trans, Diag::NonUnit, n, m, 0.75, a.data(), lda,
              want.data(), ldb);
          ASSERT_EQ(got, want) << side << uplo << trans << solve;
        }
      }
}

TEST(TrxmEntries, CheckThenRun) {
  const std::int32_t m = 5, n = 4, lda = 5, ldb = 5, bad = 4;
  const double alpha = 2.0;
  std::vector<double> a(25, 0.0), b(20, 1.0);
  for (int i = 0; i < 5; ++i) a[i + i * 5] = 4.0;
  testing::internal::CaptureStdout();
  dtrsm("l", "u", "n", "n", &m, &n, &alpha, a.data(), &bad, b.data(), &ldb);
  dtrmm("X", "u", "n", "n", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message(9, "DTRSM ") + message(1, "DTRMM "));
  dtrsm("l", "u", "n", "n", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);
  for (double v : b) ASSERT_EQ(v, 0.5);
  dtrmm("R", "l", "c", "u", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);  // unit: B := 2B
  for (double v : b) ASSERT_EQ(v, 1.0);
}

}  // namespace
}  // namespace qel
