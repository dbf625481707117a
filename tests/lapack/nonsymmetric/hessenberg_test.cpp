// Hessenberg reduction and its orthogonal factor: similarity and orthogonality residuals over
// the blocked, short-workspace and unblocked paths, the workspace answers, the untouched parts,
// argument errors; and the Hessenberg norms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/hessenberg.h"
#include "lapack/nonsymmetric/hessenberg_norm.h"

namespace qel {
namespace {

// NaN serves as filler and sentinel: arithmetic that reads it gives NaN, and a check for a number
// fails if the slot was never written.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ilo and ihi are 1-based and bound the active block, whose order is ihi - ilo + 1; lda above n
// adds padding rows under the matrix.
struct Reduction {
  Int n, ilo, ihi, lda, lwork;  // lwork 0: the optimum
};

/// A matrix upper triangular outside ilo..ihi, as balancing leaves it; NaN in the padding.
template <Scalar T>
std::vector<T> balanced_shape(Int n, Int ilo, Int ihi, Int lda, unsigned seed) {
  const auto r = test::random_entries<T>(n * n, seed);
  std::vector<T> a(static_cast<std::size_t>(lda * n), T{nan});
  for (Int j = 1; j <= n; ++j)
    for (Int i = 1; i <= n; ++i) {
      // With n = 12, ilo = 3, ihi = 9, entries (3,2) and (10,9) are zeroed while (9,3) keeps its
      // random value. The reduction relies on this shape outside the active block.
      const bool below = i > j && (j < ilo || i > ihi);
      a[(i - 1) + (j - 1) * lda] = below ? T{} : r[(i - 1) + (j - 1) * n];
    }
  return a;
}

// Comparing bytes instead of values lets an untouched NaN equal itself and tells -0.0 from 0.0,
// which == would not do.
bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }
bool same_bits(zcomplex x, zcomplex y) { return same_bits(x.re, y.re) && same_bits(x.im, y.im); }

/// Reduces a matrix of the shape with the optimal or the given workspace, forms Q with the
/// minimal and the optimal workspace, and checks A = Q H Q^H, Q^H Q = I, the workspace answers
/// (real numbers in work(1)), the zero factors and every entry that must stay as it was.
template <Scalar T>
void check_reduction(const Reduction& s) {
  SCOPED_TRACE(is_complex<T> ? "complex" : "real");
  auto a = balanced_shape<T>(s.n, s.ilo, s.ihi, s.lda, 11 + static_cast<unsigned>(s.n));
  const auto a0 = a;
  // The length is at least 1 so that n = 1 still has storage; the NaN filling exposes a factor
  // that gehrd leaves unset.
  std::vector<T> tau(static_cast<std::size_t>(std::max<Int>(1, s.n - 1)), T{nan});
  T query{};
  Int info = 9;
  // lwork = -1 asks for the workspace size alone; the answer comes back in query, and A must
  // survive because the real call below starts from the same a.
  gehrd<T>(s.n, s.ilo, s.ihi, a.data(), s.lda, tau.data(), &query, -1, info);
  ASSERT_EQ(info, 0);
  EXPECT_TRUE(same_bits(query, T{32.0 * s.n}));
  const Int lwork = s.lwork ? s.lwork : static_cast<Int>(real(query));
  std::vector<T> work(static_cast<std::size_t>(std::max<Int>(1, lwork)));
  gehrd<T>(s.n, s.ilo, s.ihi, a.data(), s.lda, tau.data(), work.data(), lwork, info);
  ASSERT_EQ(info, 0);
  // The answer left by the real call depends on the active order, not on n: ilo = 3, ihi = 9 gives
  // order 7 and 1.0, while ilo = 7, ihi = 80 with n = 90 gives order 74 and 2880. A short lwork
  // does not lower it.
  const bool blocked_sizes = s.ihi - s.ilo + 1 > 32;
  EXPECT_TRUE(same_bits(work[0], T{blocked_sizes ? 32.0 * s.n : 1.0}));
  for (Int i = 1; i < s.n; ++i) {
    // Reflectors exist for ilo..ihi-1 only, so with n = 12, ilo = 3, ihi = 9 the factors 1, 2, 9,
    // 10 and 11 must be exactly +0.0.
    if (i < s.ilo || i >= s.ihi) {
      EXPECT_TRUE(same_bits(tau[i - 1], T{})) << i;
    }
  }
  // Nothing below the subdiagonal outside columns ilo..ihi-1 is written, nor the padding.
  for (Int j = 1; j <= s.n; ++j) {
    // Starting at j + 2 skips the subdiagonal, and running to lda takes in padding rows. Columns
    // ilo..ihi-1 hold reflector vectors there, so in those columns just the rows past n are
    // compared.
    for (Int i = j + 2; i <= s.lda; ++i) {
      if (j < s.ilo || j >= s.ihi || i > s.n) {
        EXPECT_TRUE(same_bits(a[(i - 1) + (j - 1) * s.lda], a0[(i - 1) + (j - 1) * s.lda])) << i << "," << j;
      }
    }
  }

  // gehrd leaves H and the reflector vectors in one array. h gets the vectors cleared to become a
  // true Hessenberg matrix, while q must keep them because orghr builds Q from them.
  std::vector<T> h = a, q = a;
  for (Int j = 1; j <= s.n; ++j)
    for (Int i = j + 2; i <= s.n; ++i) h[(i - 1) + (j - 1) * s.lda] = T{};
  T oq{};
  orghr<T>(s.n, s.ilo, s.ihi, q.data(), s.lda, tau.data(), &oq, -1, info);
  ASSERT_EQ(info, 0);
  const Int nh = s.ihi - s.ilo;
  const Int lq = std::max<Int>(1, nh);  // the minimum: the generator's unblocked path
  // One buffer serves both calls below, so it takes the larger of the minimal and the optimal
  // size.
  std::vector<T> qwork(static_cast<std::size_t>(std::max<Int>(lq, static_cast<Int>(real(oq)))));
  for (Int l : {lq, static_cast<Int>(real(oq))}) {
    // orghr overwrites the reflectors with Q, so each workspace size has to start again from the
    // reduced a.
    q = a;
    orghr<T>(s.n, s.ilo, s.ihi, q.data(), s.lda, tau.data(), qwork.data(), l, info);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(same_bits(qwork[0], oq));
    EXPECT_TRUE(test::residual_ok(
        test::unitary_similarity_residual(s.n, a0.data(), s.lda, q.data(), s.lda, h.data(), s.lda), 30))
        << "lwork " << l;
    EXPECT_TRUE(test::residual_ok(test::unitarity_residual(s.n, q.data(), s.lda), 30));
    for (Int j = 1; j <= s.n; ++j) {
      for (Int i = 1; i <= s.n; ++i) {
        // The reflectors act on rows and columns ilo+1..ihi, so elsewhere Q is exactly the
        // identity: with ilo = 3, ihi = 9 this covers indices up to 3 and from 10 on.
        if (i <= s.ilo || i > s.ihi || j <= s.ilo || j > s.ihi) {
          EXPECT_TRUE(same_bits(q[(i - 1) + (j - 1) * s.lda], T{i == j ? 1.0 : 0.0}));
        }
      }
    }
  }
}

class GehrdShapes : public testing::TestWithParam<Reduction> {};

TEST_P(GehrdShapes, ReducesBySimilarityAndFormsQ) {
  check_reduction<double>(GetParam());
  check_reduction<zcomplex>(GetParam());
}

// The orders 33 and 34 sit just above the 32 threshold of the workspace answer. For n = 100 the
// optimum is 3200, so 1000 and 150 force the short-workspace path; the cases with ilo above 1
// leave parts on both sides of the active block.
INSTANTIATE_TEST_SUITE_P(Paths, GehrdShapes,
                         testing::Values(Reduction{1, 1, 1, 1, 0}, Reduction{2, 1, 2, 3, 0},
                                         Reduction{10, 1, 10, 10, 0}, Reduction{12, 3, 9, 13, 0},
                                         Reduction{33, 1, 33, 33, 0}, Reduction{34, 1, 34, 35, 0},
                                         Reduction{100, 1, 100, 100, 0}, Reduction{100, 1, 100, 100, 1000},
                                         Reduction{100, 1, 100, 101, 150}, Reduction{90, 7, 80, 91, 0},
                                         Reduction{75, 1, 75, 75, 0}, Reduction{150, 1, 150, 150, 0}));

// Reduces the same random matrix by gehrd and gehd2 and returns the largest entrywise difference.
// As the arrays also hold the reflector vectors, agreement covers those and tau as well as H.
template <Scalar T>
double blocked_unblocked_difference(Int n) {
  auto a = test::random_entries<T>(n * n, 5);
  auto b = a;
  std::vector<T> ta(n - 1), tb(n - 1), work(32 * n);
  Int info = 0;
  gehrd<T>(n, 1, n, a.data(), n, ta.data(), work.data(), 32 * n, info);
  gehd2<T>(n, 1, n, b.data(), n, tb.data(), work.data(), info);
  // std::max returns its first argument when the comparison is false, so a NaN seeded here
  // survives both loops and makes EXPECT_LT fail.
  double diff = info == 0 ? 0.0 : nan;
  for (Int k = 0; k < n * n; ++k) diff = std::max(diff, test::magnitude(a[k] - b[k]));
  for (Int k = 0; k < n - 1; ++k) diff = std::max(diff, test::magnitude(ta[k] - tb[k]));
  return diff;
}

TEST(Gehrd, BlockedAndUnblockedAgree) {
  const Int n = 100;
  EXPECT_LT(blocked_unblocked_difference<double>(n), 1e3 * test::eps * n);
  EXPECT_LT(blocked_unblocked_difference<zcomplex>(n), 1e3 * test::eps * n);
}

TEST(Gehrd, QuickReturnsAndQueries) {
  Int info = 1;
  double work[4] = {nan, nan, nan, nan}, a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, tau[2] = {nan, nan};
  // An empty matrix is passed as n = 0, ilo = 1, ihi = 0, and lda and lwork must still be at least
  // 1.
  qel_lapack_dgehrd(0, 1, 0, a, 1, tau, work, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 1.0);
  qel_lapack_dgehrd(0, 1, 0, a, 1, tau, work, -1, info);
  EXPECT_EQ(work[0], 1.0);                               // the minimum, not n * 32
  qel_lapack_dgehrd(3, 2, 2, a, 3, tau, work, 3, info);  // ilo = ihi: A untouched, tau zero
  EXPECT_EQ(work[0], 1.0);
  EXPECT_EQ(tau[0], 0.0);
  EXPECT_EQ(tau[1], 0.0);
  EXPECT_EQ(a[2], 3.0);
  qel_lapack_dorghr(0, 1, 0, a, 1, tau, work, 1, info);
  EXPECT_EQ(work[0], 1.0);
  // For n = 0 the query and the real call answer differently: the query gives 16, the real call
  // above gives 1.
  qel_lapack_dorghr(0, 1, 0, a, 1, tau, work, -1, info);
  EXPECT_EQ(work[0], 16.0);
  qel_lapack_dorghr(3, 2, 2, a, 3, tau, work, 1, info);  // nh = 0: the identity
  // In a 3 by 3 column-major array the diagonal sits at 0, 4 and 8. The old contents 1..9 must be
  // overwritten, not merely left alone.
  for (Int k = 0; k < 9; ++k) EXPECT_EQ(a[k], k % 4 == 0 ? 1.0 : 0.0);
  EXPECT_EQ(work[0], 16.0);
}

TEST(Hessenberg, ArgumentErrors) {
  double a[16] = {}, tau[3] = {}, work[16] = {};
  Int info = 0;
  testing::internal::CaptureStdout();
  struct Case {
    Int expected, got;
  };
  const auto hrd = [&](Int n, Int ilo, Int ihi, Int lda, Int lwork) {
    // NaN is put back before each call so that an answer left by an earlier call cannot pass the
    // check. The expected value is not clamped: n = -1 gives -32.
    work[0] = nan;
    qel_lapack_dgehrd(n, ilo, ihi, a, lda, tau, work, lwork, info);
    EXPECT_EQ(work[0], 32.0 * n);  // the answer precedes the error report
    return info;
  };
  const auto ghr = [&](Int n, Int ilo, Int ihi, Int lda, Int lwork) {
    qel_lapack_dorghr(n, ilo, ihi, a, lda, tau, work, lwork, info);
    return info;
  };
  // Each code is minus the position of the offending argument. ilo = 5 exceeds n = 4, ihi = 1 lies
  // below ilo = 2, dgehrd needs lwork of at least n = 4, and dorghr needs at least ihi - ilo = 3.
  // Braced initializers run left to right, so sharing info is well defined.
  const Case cases[] = {
      {-1, hrd(-1, 1, 0, 1, 1)}, {-2, hrd(4, 0, 4, 4, 16)}, {-2, hrd(4, 5, 4, 4, 16)},
      {-3, hrd(4, 2, 1, 4, 16)}, {-3, hrd(4, 1, 5, 4, 16)}, {-5, hrd(4, 1, 4, 3, 16)},
      {-8, hrd(4, 1, 4, 4, 3)},  {-8, hrd(4, 1, 4, 4, 0)},  {-1, ghr(-1, 1, 0, 1, 1)},
      {-2, ghr(4, 0, 4, 4, 16)}, {-3, ghr(4, 2, 1, 4, 16)}, {-5, ghr(4, 1, 4, 3, 16)},
      {-8, ghr(4, 1, 4, 4, 2)},
  };
  qel_lapack_dgehd2(4, 1, 4, a, 3, tau, work, info);
  const Case hd2 = {-5, info};
  // Capture ends before the table is compared, so failure messages from those comparisons do not
  // land in out.
  const std::string out = testing::internal::GetCapturedStdout();
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(hd2.got, hd2.expected);
  EXPECT_NE(out.find("Parameter 8 was incorrect on entry to DGEHRD"), std::string::npos);
  EXPECT_NE(out.find("Parameter 8 was incorrect on entry to DORGHR"), std::string::npos);
  EXPECT_NE(out.find("DGEHD2"), std::string::npos);
}

TEST(Hessenberg, ComplexAnswersAndErrorNames) {
  zcomplex a[16] = {}, tau[3] = {}, work[64] = {};
  Int info = 1;
  qel_lapack_zgehrd(0, 1, 0, a, 1, tau, work, -1, info);
  EXPECT_TRUE(same_bits(work[0], zcomplex{1.0, 0.0}));  // the minimum, not n * 32
  qel_lapack_zunghr(0, 1, 0, a, 1, tau, work, -1, info);
  EXPECT_TRUE(same_bits(work[0], zcomplex{32.0, 0.0}));  // the complex generator's block is 32
  qel_lapack_zunghr(4, 1, 4, a, 4, tau, work, -1, info);
  // The size is the block 32 times the ihi - ilo = 3 reflectors.
  EXPECT_TRUE(same_bits(work[0], zcomplex{96.0, 0.0}));
  testing::internal::CaptureStdout();
  work[0] = zcomplex{nan, nan};
  // lwork = 3 is one short of n = 4, yet work(1) must still receive 32 * 4 = 128.
  qel_lapack_zgehrd(4, 1, 4, a, 4, tau, work, 3, info);
  EXPECT_EQ(info, -8);
  EXPECT_TRUE(same_bits(work[0], zcomplex{128.0, 0.0}));  // the answer precedes the report
  qel_lapack_zunghr(4, 1, 5, a, 4, tau, work, 16, info);
  EXPECT_EQ(info, -3);
  qel_lapack_zgehd2(4, 0, 4, a, 4, tau, work, info);
  EXPECT_EQ(info, -2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 8 was incorrect on entry to ZGEHRD"), std::string::npos);
  EXPECT_NE(out.find("Parameter 3 was incorrect on entry to ZUNGHR"), std::string::npos);
  EXPECT_NE(out.find("Parameter 2 was incorrect on entry to ZGEHD2"), std::string::npos);
}

TEST(Lanhs, NormsReadOnlyTheHessenbergPart) {
  // Rows (1 -2 3), (4 -5 6), (NaN 8 -9): the NaN lies below the subdiagonal.
  const double a[9] = {1, 4, nan, -2, -5, 8, 3, 6, -9};
  double work[3] = {};
  // The column sums are 5, 15 and 18, the row sums 6, 15 and 17, and the squares add up to 236.
  // Reading the NaN at (3,1) would spoil these sums.
  EXPECT_EQ(qel_lapack_dlanhs(Norm::Max, 3, a, 3, work), 9.0);
  EXPECT_EQ(qel_lapack_dlanhs(Norm::One, 3, a, 3, work), 18.0);
  EXPECT_EQ(qel_lapack_dlanhs(Norm::Inf, 3, a, 3, work), 17.0);
  EXPECT_NEAR(qel_lapack_dlanhs(Norm::Frobenius, 3, a, 3, work), std::sqrt(236.0), 1e-14 * 16);
  const zcomplex z[4] = {{3, 4}, {0, 1}, {0, 0}, {6, 8}};
  // The moduli are 5 and 1 in column one, 0 and 10 in column two. Adding |re| and |im| would give
  // 14 instead of 10; the second row gives 1 + 10 = 11.
  EXPECT_EQ(qel_lapack_zlanhs(Norm::One, 2, z, 2, work), 10.0);  // moduli, not |re| + |im|
  EXPECT_EQ(qel_lapack_zlanhs(Norm::Inf, 2, z, 2, work), 11.0);
  EXPECT_EQ(qel_lapack_zlanhs(Norm::Max, 2, z, 2, work), 10.0);
  EXPECT_NEAR(qel_lapack_zlanhs(Norm::Frobenius, 2, z, 2, work), std::sqrt(126.0),
              4 * test::eps * std::sqrt(126.0));
  // A negative order is an empty matrix; the infinity norm writes its row sums even when they are 0.
  for (const Norm norm : {Norm::Max, Norm::One, Norm::Inf, Norm::Frobenius})
    EXPECT_EQ(qel_lapack_dlanhs(norm, -2, a, 3, work), 0.0) << static_cast<int>(norm);
  const double zeros[9] = {0, 0, nan, 0, 0, 0, 0, 0, 0};
  // The sevens show that the row sums are really stored, since a zero result alone would not prove
  // it.
  double sums[3] = {7, 7, 7};
  EXPECT_EQ(qel_lapack_dlanhs(Norm::Inf, 3, zeros, 3, sums), 0.0);
  for (double x : sums) EXPECT_EQ(x, 0.0);
}

TEST(Lanhs, ANaNCandidateReplacesTheRunningValueAndIsReplacedByTheNext) {
  // In column order, last ends on the NaN, which stays. In first, Max passes through 1, NaN, 2, 3
  // and ends at 3; One sees the column sums NaN and then 5 and ends at 5.
  const double last[4] = {1, 2, 3, nan}, first[4] = {1, nan, 2, 3};
  double work[2];
  EXPECT_TRUE(std::isnan(qel_lapack_dlanhs(Norm::Max, 2, last, 2, work)));
  EXPECT_TRUE(std::isnan(qel_lapack_dlanhs(Norm::One, 2, last, 2, work)));
  EXPECT_EQ(qel_lapack_dlanhs(Norm::Max, 2, first, 2, work), 3.0);
  EXPECT_EQ(qel_lapack_dlanhs(Norm::One, 2, first, 2, work), 5.0);
}

}  // namespace
}  // namespace qel
