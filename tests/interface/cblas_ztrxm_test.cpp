// cblas_ztrsm, cblas_ztrmm and their Fortran-style entries: the positions each reports, and the
// row-major request computed as the column-major one on the transposed B with A on the other
// side, the conjugate transpose kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blas/drivers/ztrxm_omp.h"
#include "interface/blas_level3.h"
#include "qel/cblas.h"

namespace qel {
namespace {

// The name is used exactly as passed, so the Fortran-style names below bring their own trailing
// blank.
std::string message(int pos, const char* name) {
  return "QEL ERROR: Parameter " + std::to_string(pos) + " was incorrect on entry to " + name + "\n";
}

using cblas_ztrxm_fn = void(cblas_layout, cblas_side, cblas_uplo, cblas_transpose, cblas_diag, int, int,
                            const void*, const void*, int, void*, int);

// As with the symmetric products, the codes and the two sizes are checked before the layout, and
// the leading dimensions after it. Layout 103 is therefore reported as 1 only when M and N are
// valid.
TEST(CblasZtrxm, ReportsTheFirstBadArgument) {
  struct Call {
    int layout, side, uplo, trans, diag, m, n, lda, ldb, report;  // report 0: accepted
  };
  // For the 4 x 3 B, ldb = 3 is enough by rows but too short by columns, where it must be at least
  // 4. The order of A follows the side: 4 on the left, so lda = 3 fails as 10, and 3 on the right,
  // where the same lda passes and ldb = 2 is reported.
  const Call calls[] = {
      {CblasRowMajor, CblasLeft, CblasUpper, CblasConjTrans, CblasNonUnit, 4, 3, 4, 3, 0},
      {CblasRowMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 4, 3, 3, 3, 10},
      {CblasRowMajor, CblasRight, CblasUpper, CblasNoTrans, CblasNonUnit, 4, 3, 3, 2, 12},
      {CblasColMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 4, 3, 4, 3, 12},
      {CblasColMajor, 143, 120, 110, 130, -1, -1, 0, 0, 2},
      {CblasColMajor, CblasLeft, 120, 110, 130, -1, -1, 0, 0, 3},
      {CblasColMajor, CblasLeft, CblasLower, 114, 130, -1, -1, 0, 0, 4},
      {CblasColMajor, CblasLeft, CblasLower, CblasTrans, 130, -1, -1, 0, 0, 5},
      {103, CblasLeft, CblasLower, CblasTrans, CblasUnit, -1, -1, 0, 0, 6},
      {103, CblasLeft, CblasLower, CblasTrans, CblasUnit, 1, -1, 0, 0, 7},
      {103, CblasLeft, CblasLower, CblasTrans, CblasUnit, 1, 1, 0, 0, 1},
  };
  const std::pair<const char*, cblas_ztrxm_fn*> fns[] = {{"cblas_ztrsm", cblas_ztrsm},
                                                         {"cblas_ztrmm", cblas_ztrmm}};
  const zcomplex alpha{1.0, 0.0};
  for (const auto& [name, f] : fns)
    for (const Call& x : calls) {
      // The ones on the diagonal of A keep the accepted solve free of division by zero.
      std::vector<zcomplex> a(64, {1.0, 0.0}), b(64, {2.0, -1.0});
      testing::internal::CaptureStdout();
      f(static_cast<cblas_layout>(x.layout), static_cast<cblas_side>(x.side), static_cast<cblas_uplo>(x.uplo),
        static_cast<cblas_transpose>(x.trans), static_cast<cblas_diag>(x.diag), x.m, x.n, &alpha, a.data(),
        x.lda, b.data(), x.ldb);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), x.report ? message(x.report, name) : "")
          << name << " " << x.layout << " " << x.m << " " << x.n;
      if (x.report) {
        // A rejected call must leave B as it was; the accepted case is checked only for printing
        // nothing.
        for (zcomplex v : b) ASSERT_EQ(v, (zcomplex{2.0, -1.0}));
      }
    }
}

TEST(CblasZtrxm, RowMajorIsTheColumnMajorProblemOnTheTranspose) {
  const int m = 37, n = 23;
  const zcomplex alpha{0.75, -0.25};
  for (int side : {CblasLeft, CblasRight})
    for (int uplo : {CblasUpper, CblasLower})
      for (int trans : {CblasNoTrans, CblasTrans, CblasConjTrans}) {
        // A has order m on the left and n on the right. Both leading dimensions exceed their
        // minimum, so the padding takes part in the final comparison.
        const int k = side == CblasLeft ? m : n, lda = k + 1, ldb = n + 2;
        std::vector<zcomplex> a(lda * k), b(ldb * m);
        for (std::size_t i = 0; i < a.size(); ++i)
          a[i] = {0.5 + static_cast<double>((i * 7) % 11) / 20.0, static_cast<double>((i * 3) % 5) / 10.0};
        // A diagonal entry sits at i + i * lda in either layout, so this sets the divisors of the
        // solve to a nonzero 3 + i for both readings.
        for (int i = 0; i < k; ++i) a[i + i * lda] = {3.0, 1.0};
        for (std::size_t i = 0; i < b.size(); ++i)
          b[i] = {static_cast<double>((i * 5) % 13) - 6.0, static_cast<double>(i % 3)};
        // The form is not flipped, unlike in a rank-k update: op(A)^T equals op(A^T) for all three
        // forms, so only the side, the triangle and the order of the sizes change.
        const Op op = trans == CblasNoTrans ? Op::NoTrans : trans == CblasTrans ? Op::Trans : Op::ConjTrans;
        for (bool solve : {true, false}) {
          // Solve and multiply each start from their own copies of b, so the two checks are
          // independent.
          std::vector<zcomplex> got = b, want = b;
          (solve ? cblas_ztrsm : cblas_ztrmm)(CblasRowMajor, static_cast<cblas_side>(side),
                                              static_cast<cblas_uplo>(uplo),
                                              static_cast<cblas_transpose>(trans), CblasNonUnit, m, n, &alpha,
                                              a.data(), lda, got.data(), ldb);
          (solve ? qel_blas_ztrsm : qel_blas_ztrmm)(
              side == CblasLeft ? Side::Right : Side::Left, uplo == CblasUpper ? Uplo::Lower : Uplo::Upper,
              op, Diag::NonUnit, n, m, alpha, a.data(), lda, want.data(), ldb);
          ASSERT_EQ(got, want) << side << uplo << trans << solve;
        }
      }
}

TEST(ZtrxmEntries, CheckThenRun) {
  // bad is a legal number but smaller than m = 5, so it fails only as the lda of a left-side A.
  const std::int32_t m = 5, n = 4, lda = 5, ldb = 5, bad = 4;
  const zcomplex alpha{0.0, 2.0};
  std::vector<zcomplex> a(25, {0.0, 0.0}), b(20, {1.0, 0.0});
  // A is 4i times the identity, which makes the solve a plain division of each element.
  for (int i = 0; i < 5; ++i) a[i + i * 5] = {0.0, 4.0};
  testing::internal::CaptureStdout();
  ztrsm("l", "u", "n", "n", &m, &n, &alpha, a.data(), &bad, b.data(), &ldb);
  ztrmm("X", "u", "n", "n", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message(9, "ZTRSM ") + message(1, "ZTRMM "));
  ztrsm("l", "u", "n", "n", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);  // 2i / 4i
  // Since both rejected calls left B at ones, the result is 2i / 4i = 0.5.
  for (zcomplex v : b) ASSERT_EQ(v, (zcomplex{0.5, 0.0}));
  ztrmm("R", "l", "c", "u", &m, &n, &alpha, a.data(), &lda, b.data(), &ldb);  // unit: B := 2i B
  // The unit diagonal hides the stored 4i, so A acts as the identity and 2i * 0.5 = i. Reading the
  // diagonal would give a different value.
  for (zcomplex v : b) ASSERT_EQ(v, (zcomplex{0.0, 1.0}));
}

}  // namespace
}  // namespace qel
