// The real eigenvalue and Schur drivers: eigenvector residuals and normalization, Schur
// residuals, ordering by a selection function, scaled inputs, matrices that are not finite,
// workspace queries and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/real_drivers.h"
#include "service/threads.h"

namespace qel {
namespace {

using lcx = std::complex<long double>;

// Runs the parameterized tests with two threads. The plain TEST cases that share the name Drivers
// derive from testing::Test instead, so they don't get this setup.
class Drivers : public testing::TestWithParam<Int> {
 protected:
  void SetUp() override { qel_serv_set_num_threads(2); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

/// The vector of eigenvalue j from the dgeev layout.
std::vector<lcx> vector_of(Int n, const std::vector<double>& v, const std::vector<double>& wi, Int j) {
  std::vector<lcx> x(n);
  for (Int k = 0; k < n; ++k) {
    // A conjugate pair shares two columns, the real part first and the imaginary part second. The
    // member with positive wi comes first and reads columns j and j + 1; its partner reads j - 1
    // and j with the imaginary part negated. Were the order reversed, the wrong columns would be
    // read.
    if (wi[j] > 0) {
      x[k] = {v[k + j * n], v[k + (j + 1) * n]};
    } else if (wi[j] < 0) {
      x[k] = {v[k + (j - 1) * n], -v[k + j * n]};
    } else {
      x[k] = v[k + j * n];
    }
  }
  return x;
}

TEST_P(Drivers, DgeevVectorsSatisfyTheirEquations) {
  const Int n = GetParam();
  const auto a0 = test::random_square(n, 300 + static_cast<unsigned>(n));
  auto a = a0;
  std::vector<double> wr(n), wi(n), vl(n * n), vr(n * n);
  double query = 0.0;
  Int info = -1;
  // A workspace length of -1 asks only for the size, returned in the first element of work. The
  // matrix in a must survive this call, since the next one uses it as input.
  qel_lapack_dgeev('V', 'v', n, a.data(), n, wr.data(), wi.data(), vl.data(), n, vr.data(), n, &query, -1,
                   info);
  ASSERT_EQ(info, 0);
  ASSERT_GE(query, 4.0 * n);
  std::vector<double> work(static_cast<std::size_t>(std::max(1.0, query)));
  qel_lapack_dgeev('V', 'V', n, a.data(), n, wr.data(), wi.data(), vl.data(), n, vr.data(), n, work.data(),
                   static_cast<Int>(work.size()), info);
  ASSERT_EQ(info, 0);
  // The largest entry in magnitude. n times it bounds the row and column sums of the matrix, which
  // is why the residuals below are divided by n * eps * n * anorm.
  long double anorm = 0.0L;
  for (double x : a0) anorm = std::max(anorm, (long double)std::fabs(x));
  for (Int j = 0; j < n; ++j) {
    const lcx lambda(wr[j], wi[j]);
    const auto x = vector_of(n, vr, wi, j), y = vector_of(n, vl, wi, j);
    long double rr = 0.0L, rl = 0.0L, nx = 0.0L, ny = 0.0L;
    for (Int i = 0; i < n; ++i) {
      // Each sum starts from the eigenvalue term and then adds row i of A times x, or column i of
      // A times y, so both end near zero for a true eigenvector.
      lcx sr = -lambda * x[i], sl = -std::conj(lambda) * y[i];
      for (Int k = 0; k < n; ++k) {
        sr += (long double)a0[i + k * n] * x[k];
        sl += (long double)a0[k + i * n] * y[k];  // A^T y = conj(lambda) y for y^H A = lambda y^H
      }
      rr = std::max(rr, std::abs(sr)), rl = std::max(rl, std::abs(sl));
      // std::norm is the squared modulus, so nx and ny are squared lengths, and a value of 1 means
      // unit Euclidean length.
      nx += std::norm(x[i]), ny += std::norm(y[i]);
    }
    EXPECT_LT(static_cast<double>(rr / (n * test::eps * n * anorm)), 30.0) << j;
    EXPECT_LT(static_cast<double>(rl / (n * test::eps * n * anorm)), 30.0) << j;
    EXPECT_NEAR(static_cast<double>(nx), 1.0, 1e-13);
    EXPECT_NEAR(static_cast<double>(ny), 1.0, 1e-13);
    // One member is enough, because vector_of builds the other as its exact conjugate.
    if (wi[j] > 0) {
      // The component of largest modulus is real: a row with an exact zero imaginary part has it,
      // to rounding. Right and left alike.
      for (const auto& v : {x, y}) {
        // real_row starts at -1, so a vector without a single exactly real component fails the
        // comparison. The factor 1 - 1e-14 allows two components of nearly equal modulus to be
        // ranked differently by rounding.
        long double largest = 0.0L, real_row = -1.0L;
        for (Int k = 0; k < n; ++k) {
          largest = std::max(largest, std::abs(v[k]));
          if (v[k].imag() == 0.0L) real_row = std::max(real_row, std::abs(v[k]));
        }
        EXPECT_GE(static_cast<double>(real_row), static_cast<double>(largest) * (1 - 1e-14)) << j;
      }
    }
  }
}

TEST_P(Drivers, DgeesOrdersTheSchurForm) {
  const Int n = GetParam();
  const auto a0 = test::random_square(n, 400 + static_cast<unsigned>(n));
  auto a = a0;
  std::vector<double> wr(n), wi(n), vs(n * n), work(std::max<Int>(1, 40 * n));
  std::vector<Int> bwork(n);
  Int sdim = -1, info = -1;
  // Only the real part decides, so both members of a pair get the same answer and sdim can be
  // compared with a plain count of positive wr. Any nonzero result would read as true; -1 is used
  // here.
  const dselect2_body right_half = [](const double* re, const double*) -> Int { return *re > 0.0 ? -1 : 0; };
  qel_lapack_dgees('V', 'S', right_half, n, a.data(), n, sdim, wr.data(), wi.data(), vs.data(), n,
                   work.data(), static_cast<Int>(work.size()), bwork.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, a0.data(), n, vs.data(), n, a.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, vs.data(), n), 30));
  Int count = 0;
  for (Int j = 0; j < n; ++j) count += wr[j] > 0.0;
  EXPECT_EQ(sdim, count);
  // The selected eigenvalues must fill the front without gaps: with sdim = 3, entries 0 to 2 are
  // positive and none after them is.
  for (Int j = 0; j < n; ++j) EXPECT_EQ(wr[j] > 0.0, j < sdim) << j;
  // The first subdiagonal is left out because 2 x 2 blocks of complex pairs keep a nonzero entry
  // there.
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 2; i < n; ++i) ASSERT_EQ(a[i + j * n], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Orders, Drivers, testing::Values(1, 2, 3, 10, 75, 76, 150));

/// Selects the first member of each complex pair only, and records where it was asked.
std::vector<const double*> asked;
// Records the address it was given, not the value, so the test can tell which array and which
// position was passed. The list is global and keeps growing, so it must be cleared before each
// use.
Int first_of_pair(const double* wr, const double* wi) {
  asked.push_back(wr);
  return *wi > 0.0 ? -1 : 0;
}

TEST(Drivers, DgeesChecksTheSelectionAfterReordering) {
  // select runs over the eigenvalues once to choose and once more, after the reordering, to
  // check; a pair chosen through one member counts twice in sdim and leads the Schur form.
  const Int n = 8;
  auto a = test::random_square(n, 31);
  std::vector<double> wr(n), wi(n), vs(n * n), work(40 * n);
  std::vector<Int> bwork(n);
  Int sdim = -1, info = -1;
  asked.clear();
  qel_lapack_dgees('V', 'S', &first_of_pair, n, a.data(), n, sdim, wr.data(), wi.data(), vs.data(), n,
                   work.data(), 40 * n, bwork.data(), info);
  ASSERT_EQ(info, 0);
  ASSERT_EQ(static_cast<Int>(asked.size()), 2 * n);
  // The addresses must run through the caller's own wr twice in order: with n = 8, call 3 and call
  // 11 both see wr + 3.
  for (Int i = 0; i < 2 * n; ++i) EXPECT_EQ(asked[i], wr.data() + i % n) << i;
  Int pairs = 0;
  for (Int j = 0; j < n; ++j) pairs += wi[j] > 0.0;
  // Needs at least one complex pair and at least one real eigenvalue; otherwise the ordering check
  // below would hold whatever the driver did.
  ASSERT_GT(pairs, 0);
  ASSERT_LT(2 * pairs, n);
  EXPECT_EQ(sdim, 2 * pairs);
  // All complex eigenvalues lead and the real ones follow, although the selection accepted only
  // one member of each pair.
  for (Int j = 0; j < n; ++j) EXPECT_EQ(wi[j] != 0.0, j < sdim) << j;
}

// The fixed seed makes each call return the same matrix, so the eigenvalues from dgeev can be
// compared with those of the later dgees run.
std::vector<double> a0_of(Int n) { return test::random_square(n, 8); }

TEST(Drivers, ScaledInputsComeBackInTheirUnits) {
  for (double s : {1e-300, 1e300}) {
    const Int n = 5;
    auto a = a0_of(n);
    auto b = a;
    for (auto& x : b) x *= s;
    std::vector<double> wr(n), wi(n), wr2(n), wi2(n), work(40);
    Int info = -1;
    qel_lapack_dgeev('N', 'N', n, a.data(), n, wr.data(), wi.data(), nullptr, 1, nullptr, 1, work.data(), 40,
                     info);
    ASSERT_EQ(info, 0);
    qel_lapack_dgeev('N', 'N', n, b.data(), n, wr2.data(), wi2.data(), nullptr, 1, nullptr, 1, work.data(),
                     40, info);
    ASSERT_EQ(info, 0);
    for (Int j = 0; j < n; ++j) {
      // Dividing by s first brings the results back near 1, where an absolute tolerance has a
      // meaning; at 1e-300 an undivided difference would pass whatever the result.
      EXPECT_NEAR(wr2[j] / s, wr[j], 1e-12);
      EXPECT_NEAR(wi2[j] / s, wi[j], 1e-12);
    }
    // The Schur form of the scaled matrix: the same eigenvalues in its units, a similarity, and
    // each 2 x 2 block still standard once scaled back.
    auto t = a0_of(n);
    for (auto& x : t) x *= s;
    // dgees overwrites t with the Schur form, so the similarity check needs this copy.
    const auto t0 = t;
    std::vector<double> vs(n * n), ws(40);
    std::vector<Int> bwork(n);
    Int sdim = -1;
    // Without ordering no selection function is needed, so null is passed.
    qel_lapack_dgees('V', 'N', nullptr, n, t.data(), n, sdim, wr2.data(), wi2.data(), vs.data(), n, ws.data(),
                     40, bwork.data(), info);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, t0.data(), n, vs.data(), n, t.data(), n), 30));
    bool complex_pair = false;
    for (Int j = 0; j < n; ++j) {
      double best = 1e300;
      // The two drivers need not list the eigenvalues in the same order, so each is matched with
      // its nearest counterpart rather than by index.
      for (Int k = 0; k < n; ++k) best = std::min(best, std::hypot(wr2[j] / s - wr[k], wi2[j] / s - wi[k]));
      EXPECT_LT(best, 1e-12) << j;
      if (wi2[j] > 0) {
        complex_pair = true;
        EXPECT_EQ(t[j + j * n], t[(j + 1) + (j + 1) * n]);
        const double up = t[j + (j + 1) * n], down = t[(j + 1) + j * n];
        // Signs are compared instead of testing up * down < 0. For entries near 1e-300 that
        // product would underflow to zero, and near 1e300 it would overflow.
        EXPECT_TRUE(up != 0.0 && down != 0.0 && std::signbit(up) != std::signbit(down)) << j;
      } else if (wi2[j] == 0.0 && j + 1 < n) {
        // A real eigenvalue stands alone on the diagonal, so the entry beneath it must be exactly
        // zero. The second member of a pair, with negative wi, is skipped because its block was
        // checked one step earlier.
        EXPECT_EQ(t[(j + 1) + j * n], 0.0);
      }
    }
    // Makes sure the matrix had a complex pair, so that the block checks above really ran.
    EXPECT_TRUE(complex_pair);
  }
}

TEST(Drivers, ScaledSchurFormsComeBackInTheirUnits) {
  // dgees scales back the Schur form, its diagonal and the imaginary parts; the selection sees
  // the eigenvalues in the units of the input, so a threshold selects the same ones.
  for (double s : {1e-300, 1e300}) {
    const Int n = 6;
    const auto a0 = test::random_square(n, 18);
    auto a = a0, b = a0;
    for (auto& x : b) x *= s;
    std::vector<double> wr(n), wi(n), wr2(n), wi2(n), vs(n * n), vs2(n * n), work(40 * n);
    std::vector<Int> bwork(n);
    const dselect2_body above = [](const double* re, const double*) -> Int { return *re > 0.1 ? -1 : 0; };
    // A lambda without captures cannot read s, so each scale has its own copy with the threshold
    // 0.1 * s written out.
    const dselect2_body above_scaled_down = [](const double* re, const double*) -> Int {
      return *re > 0.1e-300 ? -1 : 0;
    };
    const dselect2_body above_scaled_up = [](const double* re, const double*) -> Int {
      return *re > 0.1e300 ? -1 : 0;
    };
    Int sdim = -1, sdim2 = -1, info = -1;
    qel_lapack_dgees('V', 'S', above, n, a.data(), n, sdim, wr.data(), wi.data(), vs.data(), n, work.data(),
                     40 * n, bwork.data(), info);
    ASSERT_EQ(info, 0);
    qel_lapack_dgees('V', 'S', s < 1.0 ? above_scaled_down : above_scaled_up, n, b.data(), n, sdim2,
                     wr2.data(), wi2.data(), vs2.data(), n, work.data(), 40 * n, bwork.data(), info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(sdim2, sdim);
    // The selection must split the spectrum; if it took none or all of it, equal counts would say
    // little about the threshold.
    EXPECT_GT(sdim, 0);
    EXPECT_LT(sdim, n);
    for (Int j = 0; j < n; ++j) {
      EXPECT_NEAR(wr2[j] / s, wr[j], 1e-12) << j;
      EXPECT_NEAR(wi2[j] / s, wi[j], 1e-12) << j;
      // Exact equality: after scaling back, wr must hold the very values on the diagonal, not
      // values rounded separately.
      EXPECT_EQ(wr2[j], b[j + j * n]) << j;
    }
    // Magnitudes are compared because a Schur vector may change sign between the two runs, which
    // flips the sign of off-diagonal entries.
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) EXPECT_NEAR(std::fabs(b[i + j * n] / s), std::fabs(a[i + j * n]), 1e-11);
    // The Schur vectors are those of the input, whatever its units.
    EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, vs2.data(), n), 30));
  }
}

TEST(Drivers, MatricesThatAreNotFiniteReturnAtOnce) {
  // Mend: a NaN or an infinity answers info = n with NaN eigenvalues, no iteration.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const Int n = 100;
    auto a = test::random_square(n, 2);
    a[17] = bad;
    std::vector<double> wr(n), wi(n), vr(n * n), work(40 * n);
    std::vector<Int> bwork(n);
    // info and sdim start at values the calls must replace, so a driver that left them alone would
    // fail.
    Int info = 0, sdim = 7;
    qel_lapack_dgeev('N', 'V', n, a.data(), n, wr.data(), wi.data(), nullptr, 1, vr.data(), n, work.data(),
                     40 * n, info);
    EXPECT_EQ(info, n);
    EXPECT_TRUE(std::isnan(wr[0]) && std::isnan(wi[n - 1]));
    // The workspace size is reported even when the matrix is refused.
    EXPECT_GE(work[0], 4.0 * n);
    // The selection accepts everything, yet sdim must be 0, since no eigenvalue was computed.
    qel_lapack_dgees(
        'N', 'S', [](const double*, const double*) -> Int { return -1; }, n, a.data(), n, sdim, wr.data(),
        wi.data(), nullptr, 1, work.data(), 40 * n, bwork.data(), info);
    EXPECT_EQ(info, n);
    EXPECT_EQ(sdim, 0);
  }
}

TEST(Drivers, QueriesAndArgumentErrors) {
  // w stands in for both wr and wi, and a for the vectors too. That works only because each call
  // here has order 0, is a query or fails its argument check.
  double a[4] = {}, w[4], work[16];
  Int info = 0, sdim = 0;
  qel_lapack_dgeev('N', 'N', 0, a, 1, w, w, nullptr, 1, nullptr, 1, work, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 1.0);
  testing::internal::CaptureStdout();
  // Even for order 0 the workspace must hold one element, and 0 is not the query value -1, so
  // position 13 is reported.
  qel_lapack_dgeev('N', 'N', 0, a, 1, w, w, nullptr, 1, nullptr, 1, work, 0, info);
  EXPECT_EQ(info, -13);
  qel_lapack_dgeev('X', 'N', 2, a, 2, w, w, nullptr, 1, nullptr, 1, work, 16, info);
  EXPECT_EQ(info, -1);
  qel_lapack_dgeev('N', 'V', 2, a, 2, w, w, nullptr, 1, a, 1, work, 16, info);
  EXPECT_EQ(info, -11);
  qel_lapack_dgeev('N', 'V', 2, a, 2, w, w, nullptr, 1, a, 2, work, 7, info);  // 4n - 1
  EXPECT_EQ(info, -13);
  // A query and a bad argument leave sdim as the caller set it.
  sdim = 7;
  // A query succeeds with a null selection and a null bwork although sorting is requested.
  qel_lapack_dgees('V', 'S', nullptr, 2, a, 2, sdim, w, w, a, 2, work, -1, nullptr, info);
  EXPECT_EQ(info, 0);
  qel_lapack_dgees('N', 'X', nullptr, 2, a, 2, sdim, w, w, nullptr, 1, work, 16, nullptr, info);
  EXPECT_EQ(info, -2);
  qel_lapack_dgees('V', 'N', nullptr, 2, a, 2, sdim, w, w, a, 1, work, 16, nullptr, info);
  EXPECT_EQ(info, -11);
  EXPECT_EQ(sdim, 7);
  // Ends the capture that spans the failing calls of both drivers, so each driver's message is
  // looked for under its own name.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 13 was incorrect on entry to DGEEV"), std::string::npos);
  EXPECT_NE(out.find("Parameter 11 was incorrect on entry to DGEES"), std::string::npos);
  // Order 0 is a completed run, not an error, so here sdim is set to 0 instead of keeping the 7.
  qel_lapack_dgees('N', 'N', nullptr, 0, a, 1, sdim, w, w, nullptr, 1, work, 1, nullptr, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(sdim, 0);
}

}  // namespace
}  // namespace qel
