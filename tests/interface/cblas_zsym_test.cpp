// cblas_zhemm, cblas_zsymm, cblas_zherk, cblas_zsyrk, cblas_zher2k, cblas_zsyr2k and their
// Fortran-style entries: the codes each accepts, the positions each reports, and the row-major
// request computed as the column-major one on the transposes (with conj(alpha) for zher2k).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "blas/drivers/zsym_omp.h"
#include "interface/blas_level3.h"
#include "qel/cblas.h"

namespace qel {
namespace {

// Builds the expected report line. The name is inserted as given, so callers add the blank that
// pads a five-letter Fortran name to six characters.
std::string message(int pos, const char* name) {
  return "QEL ERROR: Parameter " + std::to_string(pos) + " was incorrect on entry to " + name + "\n";
}

// The real part repeats every 11 elements and the imaginary part every 13, so a pair recurs only
// after 143. This makes shifted or swapped elements likely to show.
std::vector<zcomplex> filled(std::size_t size, int seed) {
  std::vector<zcomplex> x(size);
  for (std::size_t i = 0; i < size; ++i)
    x[i] = {static_cast<double>((i * 7 + seed) % 11) / 8.0 - 0.5,
            static_cast<double>((i * 5 + seed) % 13) / 6.0 - 1.0};
  return x;
}

// Bitwise comparison over x.size() elements. The sizes are not compared, so both vectors must have
// the same length, as copies of one c do.
bool same(const std::vector<zcomplex>& x, const std::vector<zcomplex>& y) {
  return std::memcmp(x.data(), y.data(), x.size() * sizeof(zcomplex)) == 0;
}

// The cases fix the order of the checks: side, triangle, M and N come first, then the layout, and
// the leading dimensions last. Thus layout 104 is reported as 1 only once M and N are valid, yet
// still ahead of the three zero leading dimensions.
TEST(CblasZsym, MultipliesReportTheFirstBadArgument) {
  struct Call {
    // The codes are held as plain integers so that illegal ones fit in the table; report is the
    // expected position, and 0 means that the call is accepted.
    int layout, side, uplo, m, n, lda, ldb, ldc, report;
  };
  // In the first row, m = 5 and n = 2 pass with leading dimensions of 2, because a row-major row
  // of B or C has n elements and a right-side A is 2 x 2. The same shape in column-major needs ldc
  // of at least 5, so 4 is reported as 13.
  const Call calls[] = {
      {CblasRowMajor, CblasRight, CblasUpper, 5, 2, 2, 2, 2, 0},
      {CblasColMajor, CblasRight, CblasUpper, 5, 2, 2, 5, 4, 13},
      {CblasColMajor, CblasLeft, CblasUpper, 5, 2, 4, 5, 5, 8},
      {CblasColMajor, CblasLeft, CblasUpper, 5, 2, 5, 4, 5, 10},
      {CblasColMajor, 140, 120, -1, -1, 0, 0, 0, 2},
      {CblasColMajor, CblasLeft, 120, -1, -1, 0, 0, 0, 3},
      {104, CblasLeft, CblasLower, -1, -1, 0, 0, 0, 4},
      {104, CblasLeft, CblasLower, 1, -1, 0, 0, 0, 5},
      {104, CblasLeft, CblasLower, 1, 1, 0, 0, 0, 1},
  };
  const zcomplex one{1.0, 0.0}, zero{};
  using symm_fn = void(cblas_layout, cblas_side, cblas_uplo, int, int, const void*, const void*, int,
                       const void*, int, const void*, void*, int);
  const std::pair<const char*, symm_fn*> fns[] = {{"cblas_zhemm", cblas_zhemm}, {"cblas_zsymm", cblas_zsymm}};
  for (const auto& [name, f] : fns)
    for (const Call& x : calls) {
      std::vector<zcomplex> a(64, one), b(64, one), c(64, zcomplex{2.0, 0.0});
      testing::internal::CaptureStdout();
      f(static_cast<cblas_layout>(x.layout), static_cast<cblas_side>(x.side), static_cast<cblas_uplo>(x.uplo),
        x.m, x.n, &one, a.data(), x.lda, b.data(), x.ldb, &zero, c.data(), x.ldc);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), x.report ? message(x.report, name) : "")
          << name << x.m;
      if (x.report) {
        // Only rejected calls must keep C; an accepted one replaces it, because beta is zero.
        for (const zcomplex& v : c) ASSERT_EQ(v, (zcomplex{2.0, 0.0}));
      }
    }
}

// The symmetric updates take the codes 111 and 112, the Hermitian ones 111 and 113.
TEST(CblasZsym, UpdatesReportTheFirstBadArgument) {
  struct Call {
    // A negative entry marks an error that only the rank-2k routines can report, because it
    // concerns ldb.
    int layout, uplo, trans, n, k, lda, ldb, ldc, sym, herm;  // report positions, 0: accepted
  };
  // Read by rows without transposition, A has k = 5 elements per row, so lda = 3 fails as position
  // 8. Column-major without transposition needs only n = 3. The last three rows show the bad
  // layout waiting until n and k are valid.
  const Call calls[] = {
      {CblasColMajor, CblasUpper, CblasTrans, 3, 5, 5, 5, 3, 0, 3},
      {CblasColMajor, CblasUpper, CblasConjTrans, 3, 5, 5, 5, 3, 3, 0},
      {CblasRowMajor, CblasUpper, CblasNoTrans, 3, 5, 3, 5, 3, 8, 8},
      {CblasRowMajor, CblasUpper, CblasNoTrans, 3, 5, 5, 4, 3, -10, -10},  // syr2k and her2k only
      {CblasColMajor, CblasLower, CblasNoTrans, 3, 5, 3, 3, 2, 11, 11},
      {CblasColMajor, 123, 110, -1, -1, 0, 0, 0, 2, 2},
      {CblasColMajor, CblasLower, 110, -1, -1, 0, 0, 0, 3, 3},
      {7, CblasLower, CblasNoTrans, -1, -1, 0, 0, 0, 4, 4},
      {7, CblasLower, CblasNoTrans, 0, -1, 0, 0, 0, 5, 5},
      {7, CblasLower, CblasNoTrans, 0, 0, 0, 0, 0, 1, 1},
  };
  const zcomplex one{1.0, 0.0};
  for (const Call& x : calls) {
    std::vector<zcomplex> a(64, one), b(64, one), c(64, zcomplex{2.0, 0.0});
    const auto layout = static_cast<cblas_layout>(x.layout);
    const auto uplo = static_cast<cblas_uplo>(x.uplo);
    const auto trans = static_cast<cblas_transpose>(x.trans);
    // zsyrk and zherk have no B, so the cases marked negative are valid calls for them and print
    // nothing.
    const auto rank_k = [&](int p) { return p > 0 ? p : 0; };
    // Strips the mark from -10, and moves ldc from 11 to 13 because B and ldb come before beta in
    // the rank-2k argument lists.
    const auto rank_2k = [&](int p) { return p < 0 ? -p : (p == 11 ? 13 : p); };
    // One capture spans the four calls, so the expected text has to join their messages in the
    // same order. An accepted call adds an empty string.
    testing::internal::CaptureStdout();
    cblas_zsyrk(layout, uplo, trans, x.n, x.k, &one, a.data(), x.lda, &one, c.data(), x.ldc);
    // The Hermitian rank-k update takes alpha and beta as real values, while the Hermitian rank-2k
    // one below takes a complex alpha and a real beta.
    cblas_zherk(layout, uplo, trans, x.n, x.k, 1.0, a.data(), x.lda, 1.0, c.data(), x.ldc);
    cblas_zsyr2k(layout, uplo, trans, x.n, x.k, &one, a.data(), x.lda, b.data(), x.ldb, &one, c.data(),
                 x.ldc);
    cblas_zher2k(layout, uplo, trans, x.n, x.k, &one, a.data(), x.lda, b.data(), x.ldb, 1.0, c.data(), x.ldc);
    const auto say = [&](int p, const char* name) { return p ? message(p, name) : std::string(); };
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              say(rank_k(x.sym), "cblas_zsyrk") + say(rank_k(x.herm), "cblas_zherk") +
                  say(rank_2k(x.sym), "cblas_zsyr2k") + say(rank_2k(x.herm), "cblas_zher2k"))
        << x.layout << " " << x.trans << " " << x.n;
  }
}

// Row-major: the column-major problem on the transposes with the side, the triangle and the
// form flipped; the Hermitian rank-2k update takes conj(alpha), its imaginary part 0 - im.
TEST(CblasZsym, RowMajorIsTheColumnMajorProblemOnTheTranspose) {
  // The three sizes differ, so an exchange of m and n, or of n and k, changes the result. ld = 40
  // exceeds them all, so one set of arrays serves either orientation.
  const int m = 21, n = 13, k = 9, ld = 40;
  const std::vector<zcomplex> a = filled(ld * ld, 1), b = filled(ld * ld, 2), c = filled(ld * ld, 3);
  const zcomplex alpha{1.5, -0.5}, beta{0.5, 0.25};
  for (int uplo : {CblasUpper, CblasLower}) {
    // Transposing the storage turns the caller's upper triangle into the lower one.
    const Uplo fu = uplo == CblasUpper ? Uplo::Lower : Uplo::Upper;
    const auto cu = static_cast<cblas_uplo>(uplo);
    for (int side : {CblasLeft, CblasRight}) {
      // Because (A*B)^T = B^T * A^T, the matrix on the left moves to the right, and the driver
      // call below also takes n before m.
      const Side fs = side == CblasLeft ? Side::Right : Side::Left;
      const auto cs = static_cast<cblas_side>(side);
      std::vector<zcomplex> got = c, want = c;
      cblas_zhemm(CblasRowMajor, cs, cu, m, n, &alpha, a.data(), ld, b.data(), ld, &beta, got.data(), ld);
      qel_blas_zhemm(fs, fu, n, m, alpha, a.data(), ld, b.data(), ld, beta, want.data(), ld);
      // Bitwise equality is fair here, since the request should reach the same driver with the
      // same arguments. It covers the padding and the unused parts of C as well.
      ASSERT_TRUE(same(got, want));
      // got and want carry over from the zhemm step, which was just shown to leave them identical,
      // so zsymm also starts from equal contents.
      cblas_zsymm(CblasRowMajor, cs, cu, m, n, &alpha, a.data(), ld, b.data(), ld, &beta, got.data(), ld);
      qel_blas_zsymm(fs, fu, n, m, alpha, a.data(), ld, b.data(), ld, beta, want.data(), ld);
      ASSERT_TRUE(same(got, want));
    }
    for (int trans : {CblasNoTrans, CblasTrans}) {
      // The n x k row-major A is B = A^T by columns, so A * A^T becomes B^T * B and the two forms
      // change places.
      const Op flipped = trans == CblasNoTrans ? Op::Trans : Op::NoTrans;
      std::vector<zcomplex> got = c, want = c;
      cblas_zsyrk(CblasRowMajor, cu, static_cast<cblas_transpose>(trans), n, k, &alpha, a.data(), ld, &beta,
                  got.data(), ld);
      qel_blas_zsyrk(fu, flipped, n, k, alpha, a.data(), ld, beta, want.data(), ld);
      ASSERT_TRUE(same(got, want));
      cblas_zsyr2k(CblasRowMajor, cu, static_cast<cblas_transpose>(trans), n, k, &alpha, a.data(), ld,
                   b.data(), ld, &beta, got.data(), ld);
      qel_blas_zsyr2k(fu, flipped, n, k, alpha, a.data(), ld, b.data(), ld, beta, want.data(), ld);
      ASSERT_TRUE(same(got, want));
    }
    for (int trans : {CblasNoTrans, CblasConjTrans}) {
      // For the Hermitian update, C^T = conj(A) * A^T = B^H * B with B = A^T, so no transposition
      // becomes the conjugate transpose. The real scalars pass through unchanged.
      const Op flipped = trans == CblasNoTrans ? Op::ConjTrans : Op::NoTrans;
      std::vector<zcomplex> got = c, want = c;
      cblas_zherk(CblasRowMajor, cu, static_cast<cblas_transpose>(trans), n, k, 0.75, a.data(), ld, 0.5,
                  got.data(), ld);
      qel_blas_zherk(fu, flipped, n, k, 0.75, a.data(), ld, 0.5, want.data(), ld);
      ASSERT_TRUE(same(got, want));
      // The second value has a zero imaginary part, where 0.0 - im gives +0.0 and a plain negation
      // would give -0.0.
      for (const zcomplex al : {alpha, zcomplex{1.0, 0.0}}) {
        const zcomplex saved = al;
        cblas_zher2k(CblasRowMajor, cu, static_cast<cblas_transpose>(trans), n, k, &al, a.data(), ld,
                     b.data(), ld, 0.5, got.data(), ld);
        // Transposing alpha*A*B^H + conj(alpha)*B*A^H puts alpha on the term that the driver's
        // conjugate-transposed form multiplies by conj(alpha). Passing the conjugate restores the
        // match.
        qel_blas_zher2k(fu, flipped, n, k, zcomplex{al.re, 0.0 - al.im}, a.data(), ld, b.data(), ld, 0.5,
                        want.data(), ld);
        ASSERT_TRUE(same(got, want));
        // The caller's scalar must not be conjugated in place, so its bits are compared with a
        // copy taken before the call.
        EXPECT_TRUE(std::memcmp(&al, &saved, sizeof al) == 0);
      }
      // Column-major passes the caller's alpha.
      got = c;
      want = c;
      cblas_zher2k(CblasColMajor, cu, static_cast<cblas_transpose>(trans), n, k, &alpha, a.data(), ld,
                   b.data(), ld, 0.5, got.data(), ld);
      // The control case: for column-major neither the triangle, the form nor alpha is altered.
      qel_blas_zher2k(uplo == CblasUpper ? Uplo::Upper : Uplo::Lower,
                      trans == CblasNoTrans ? Op::NoTrans : Op::ConjTrans, n, k, alpha, a.data(), ld,
                      b.data(), ld, 0.5, want.data(), ld);
      ASSERT_TRUE(same(got, want));
    }
  }
}

TEST(ZsymEntries, CheckThenRun) {
  const std::int32_t n = 3, k = 2, ld = 3, bad = -1;
  const zcomplex one{1.0, 0.0}, zero{};
  const double rone = 1.0, rzero = 0.0;
  std::vector<zcomplex> a(9, one), c(9, zcomplex{5.0, 1.0});
  testing::internal::CaptureStdout();
  // The Hermitian update refuses a plain transpose and the symmetric one below refuses a conjugate
  // transpose; both are position 2, since these entries have no layout argument.
  zherk("U", "t", &n, &k, &rone, a.data(), &ld, &rzero, c.data(), &ld);
  zsyrk("U", "c", &n, &k, &one, a.data(), &ld, &zero, c.data(), &ld);
  zher2k("U", "n", &bad, &k, &one, a.data(), &ld, a.data(), &ld, &rzero, c.data(), &ld);
  zsyr2k("U", "n", &n, &k, &one, a.data(), &ld, a.data(), &ld, &zero, c.data(), &bad);
  zhemm("L", "U", &n, &n, &one, a.data(), &ld, a.data(), &bad, &zero, c.data(), &ld);
  zsymm("Q", "U", &n, &n, &one, a.data(), &ld, a.data(), &ld, &zero, c.data(), &ld);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message(2, "ZHERK ") + message(2, "ZSYRK ") +
                                                        message(3, "ZHER2K") + message(12, "ZSYR2K") +
                                                        message(9, "ZHEMM ") + message(1, "ZSYMM "));
  // None of the six rejected calls may write to C, although they were given a zero beta that would
  // have cleared it.
  for (const zcomplex& v : c) ASSERT_EQ(v, (zcomplex{5.0, 1.0}));
  // A valid call: C := A*A^H on the upper triangle of ones, k = 2, the diagonal real.
  zherk("u", "n", &n, &k, &rone, a.data(), &ld, &rzero, c.data(), &ld);
  // A row of A holds two ones, so each entry is 1*1 + 1*1 = 2, and the zero beta removes the old 5
  // + i.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i <= j; ++i) EXPECT_EQ(c[i + j * 3], (zcomplex{2.0, 0.0})) << i << " " << j;
  // Row 1 of column 0 lies below the diagonal, outside the requested triangle, so it keeps its old
  // value.
  EXPECT_EQ(c[1], (zcomplex{5.0, 1.0}));
}

}  // namespace
}  // namespace qel
