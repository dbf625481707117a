// Rotation sequences: the side-left kernels of every CPU type against the element rules, `lasr`
// on both sides, and the multi-sweep applier against sweep-by-sweep application on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "lapack/symmetric/eigen_check.h"
#include "lapack/symmetric/lasr.h"
#include "service/threads.h"

namespace qel {
namespace {

// The seed fixes the sequence, so two calls with the same length and seed return the same entries
// in [-1, 1).
std::vector<double> random_vector(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (auto& x : v) x = u(gen);
  return v;
}

/// Rotations with c^2 + s^2 = 1 from random angles, every fifth one the identity.
void random_rotations(Int count, std::uint64_t seed, double* c, double* s) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  for (Int j = 0; j < count; ++j) {
    // The angle is drawn even for j = 4, 9, 14, whose rotation is then replaced by the identity,
    // so the other rotations do not depend on where the identities sit.
    const double t = u(gen);
    c[j] = j % 5 == 4 ? 1.0 : std::cos(t);
    s[j] = j % 5 == 4 ? 0.0 : std::sin(t);
  }
}

/// The element rules of side L, rotation by rotation, on doubles.
void reference_left(char pivot, char direct, Int m, Int n, const double* c, const double* s, double* a,
                    Int lda) {
  for (Int step = 0; step < m - 1; ++step) {
    // m rows take m - 1 rotations. With m = 11, 'F' uses j = 0 to 9 and another letter uses j = 9
    // down to 0. Neighbouring rotations share a row, so the order changes the result.
    const Int j = direct == 'F' ? step : m - 2 - step;
    for (Int i = 0; i < n; ++i) {
      double* col = a + i * lda;
      if (pivot == 'V') {
        // V turns rows j and j + 1. The old row j + 1 is kept in t because the next line
        // overwrites it before row j is formed.
        const double t = col[j + 1];
        col[j + 1] = c[j] * t - s[j] * col[j];
        col[j] = s[j] * t + c[j] * col[j];
      } else if (pivot == 'T') {
        // T pairs row 0 with row j + 1, so row 0 carries the result of the earlier rotations into
        // the later ones.
        const double t = col[j + 1];
        col[j + 1] = c[j] * t - s[j] * col[0];
        col[0] = s[j] * t + c[j] * col[0];
      } else {
        // B pairs row j with the last row. Here col[j] is overwritten first, so its old value is
        // the one saved, and col[m - 1] is still old when the next line reads it.
        const double t = col[j];
        col[j] = s[j] * col[m - 1] + c[j] * t;
        col[m - 1] = c[j] * col[m - 1] - s[j] * t;
      }
    }
  }
}

using DKernel = Dispatcher<dlasr_left_fn>;
using ZKernel = Dispatcher<zlasr_left_fn>;
// The kernels take no pivot or direction letters, so this ties two dispatchers to the letters the
// reference needs to follow the same rule.
struct KernelCase {
  char pivot, direct;
  const DKernel* real;
  const ZKernel* complex;
};
const KernelCase kernel_cases[] = {
    {'V', 'F', &qel_lapack_xdlasr_lvf, &qel_lapack_xzlasr_lvf},
    {'V', 'B', &qel_lapack_xdlasr_lvb, &qel_lapack_xzlasr_lvb},
    {'T', 'F', &qel_lapack_xdlasr_ltf, &qel_lapack_xzlasr_ltf},
    {'T', 'B', &qel_lapack_xdlasr_ltb, &qel_lapack_xzlasr_ltb},
    {'B', 'F', &qel_lapack_xdlasr_lbf, &qel_lapack_xzlasr_lbf},
    {'B', 'B', &qel_lapack_xdlasr_lbb, &qel_lapack_xzlasr_lbb},
};

// Runs one random problem per kernel pair and column count through the reference, then through the
// variants of CPU types 0 to 3, picked by variant(t) rather than by the running machine. The
// column counts include odd ones, so a kernel that takes columns in groups also meets remainders.
TEST(LeftKernels, EveryCpuTypeFollowsTheElementRulesBitForBit) {
  for (const KernelCase& kc : kernel_cases) {
    for (const Int n : {1, 2, 3, 4, 5, 7, 9}) {
      // lda exceeds m by two, and the reference leaves those two rows as they were, so comparing
      // the full buffers also catches writes below row m.
      const Int m = 11, lda = 13;
      std::vector<double> c(m), s(m);
      random_rotations(m - 1, 5 + n, c.data(), s.data());
      const std::vector<double> a0 = random_vector(lda * n, 17 + n);
      std::vector<double> ref = a0;
      reference_left(kc.pivot, kc.direct, m, n, c.data(), s.data(), ref.data(), lda);
      // The complex matrix whose real parts are a0 and imaginary parts a0 reversed.
      std::vector<double> im(a0.rbegin(), a0.rend()), ref_im = im;
      // c and s are real, so the real and imaginary parts turn independently and two real
      // reference runs give the complex answer.
      reference_left(kc.pivot, kc.direct, m, n, c.data(), s.data(), ref_im.data(), lda);
      for (const qel_cpu_type t : {qel_cpu_type{0}, qel_cpu_type{1}, qel_cpu_type{2}, qel_cpu_type{3}}) {
        std::vector<double> a = a0;
        kc.real->variant(t)(m, n, c.data(), s.data(), a.data(), lda);
        // memcmp compares representations, so a zero of the wrong sign fails here too, which ==
        // would let through.
        EXPECT_EQ(std::memcmp(a.data(), ref.data(), a.size() * sizeof(double)), 0)
            << kc.pivot << kc.direct << " n " << n << " type " << static_cast<int>(t);
        std::vector<zcomplex> z(a0.size());
        for (std::size_t i = 0; i < z.size(); ++i) z[i] = {a0[i], im[i]};
        kc.complex->variant(t)(m, n, c.data(), s.data(), z.data(), lda);
        bool same = true;
        for (std::size_t i = 0; i < z.size(); ++i) same = same && z[i].re == ref[i] && z[i].im == ref_im[i];
        EXPECT_TRUE(same) << "complex " << kc.pivot << kc.direct << " n " << n << " type "
                          << static_cast<int>(t);
      }
    }
  }
}

TEST(Lasr, RightSideMatchesTheTransposedLeftSide) {
  // A*P^T on the columns equals (P*A^T)^T on the rows: the same rules on the transpose.
  for (const char pivot : {'V', 'T', 'B'}) {
    for (const char direct : {'F', 'B'}) {
      const Int m = 6, n = 9;
      std::vector<double> c(n), s(n);
      random_rotations(n - 1, 3, c.data(), s.data());
      const std::vector<double> a0 = random_vector(m * n, 8);
      std::vector<double> a = a0, at(n * m);
      // Element (i, j) of the 6 by 9 matrix moves to (j, i) of a 9 by 6 one: (2, 3) goes from
      // index 2 + 3 * 6 = 20 to 3 + 2 * 9 = 21.
      for (Int i = 0; i < m; ++i)
        for (Int j = 0; j < n; ++j) at[j + i * n] = a0[i + j * m];
      qel_lapack_dlasr('R', pivot, direct, m, n, c.data(), s.data(), a.data(), m);
      // m and n swap roles: the transpose has n = 9 rows, hence the n - 1 = 8 rotations generated
      // above.
      reference_left(pivot, direct, n, m, c.data(), s.data(), at.data(), n);
      double worst = 0;
      for (Int i = 0; i < m; ++i)
        for (Int j = 0; j < n; ++j) worst = std::max(worst, std::fabs(a[i + j * m] - at[j + i * n]));
      // The allowance is just under two units of 2^-52, for entries that start below 1 in
      // magnitude; equality to the bit is not asked of this side.
      EXPECT_LE(worst, 4e-16) << pivot << direct;
    }
  }
}

TEST(Lasr, IdentityRotationsAreAppliedAndArgumentsChecked) {
  const double inf = std::numeric_limits<double>::infinity();
  double c[2] = {1.0, 1.0}, s[2] = {0.0, 0.0};
  // With c = 1 and s = 0 the first rotation forms a[0] = 0 * inf + 1 * 1, which is NaN. A routine
  // that skipped identity rotations would leave 1, inf, 2 unchanged.
  double a[3] = {1.0, inf, 2.0};
  qel_lapack_dlasr('l', 'v', 'f', 3, 1, c, s, a, 3);
  EXPECT_TRUE(std::isnan(a[0]) || std::isnan(a[2]));  // 0 * inf in the partner row
  double b[4] = {1, 2, 3, 4};
  qel_lapack_dlasr('L', 'V', 'F', 0, 2, c, s, b, 1);  // nothing, no report
  EXPECT_EQ(b[0], 1.0);
  // Each tuple spoils one argument: side, pivot, direct, a negative m, and lda = 1 below m = 2.
  for (const auto& [side, pivot, direct, m, lda] :
       {std::tuple{'X', 'V', 'F', Int{2}, Int{2}}, std::tuple{'L', 'X', 'F', Int{2}, Int{2}},
        std::tuple{'L', 'V', 'X', Int{2}, Int{2}}, std::tuple{'L', 'V', 'F', Int{-1}, Int{2}},
        std::tuple{'L', 'V', 'F', Int{2}, Int{1}}}) {
    qel_lapack_dlasr(side, pivot, direct, m, 2, c, s, b, lda);
    EXPECT_EQ(b[1], 2.0);
  }
}

/// k sweeps of random rotations, with identities padded at both ends of some sweeps as the
/// QL/QR solver stores them.
std::vector<double> sweep_store(Int rows, Int k, std::uint64_t seed) {
  // Column 2j of this rows by 2k array holds the cosines of sweep j and column 2j + 1 its sines.
  // With rows = 29, sweep 1 has its cosines from index 58 and its sines from index 87.
  std::vector<double> cs(rows * 2 * k);
  for (Int j = 0; j < k; ++j) {
    random_rotations(rows, seed + j, cs.data() + 2 * j * rows, cs.data() + (2 * j + 1) * rows);
    // Sweeps 1, 4, 7 and so on get identities in their first two places; min keeps the write
    // inside the column when a sweep has a single rotation.
    if (j % 3 == 1) {
      for (Int i = 0; i < std::min<Int>(2, rows); ++i) {
        cs[i + 2 * j * rows] = 1.0;
        cs[i + (2 * j + 1) * rows] = 0.0;
      }
    }
  }
  return cs;
}

struct SweepCase {
  char side;
  Int m, n, k;
  int threads;
};

class MultiSweep : public ::testing::TestWithParam<SweepCase> {
 protected:
  // Runs after each case, even when an ASSERT has left the body early, so the thread setting is
  // reset in one place.
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(MultiSweep, EqualsOneSequenceAfterAnother) {
  const SweepCase sc = GetParam();
  const test::Team team(sc.threads);
  const bool left = sc.side == 'L';
  // A sweep has one rotation fewer than the dimension it turns: 29 for side R with n = 30, 19 for
  // side L with m = 20.
  const Int rows = (left ? sc.m : sc.n) - 1;
  const std::vector<double> cs = sweep_store(rows, sc.k, 31 + sc.m + sc.n);
  const Int lda = sc.m + 3;
  const std::vector<double> a0 = random_vector(lda * sc.n, 4);
  for (const char direct : {'F', 'B'}) {
    std::vector<double> ref = a0;
    // The reference applies the sweeps one by one through qel_lapack_dlasr, so this test leans on
    // the Lasr tests for the rules themselves.
    for (Int j = 0; j < sc.k; ++j) {
      qel_lapack_dlasr(sc.side, 'V', direct, sc.m, sc.n, cs.data() + 2 * j * rows,
                       cs.data() + (2 * j + 1) * rows, ref.data(), lda);
    }
    for (const bool seq : {false, true}) {
      std::vector<double> a = a0;
      // Room for 4k^2 + k * max(m, n) values: 4 * 36 + 6 * 300 = 1944 for the 300 by 64 case with
      // k = 6.
      std::vector<double> work(4 * sc.k * sc.k + sc.k * std::max(sc.m, sc.n));
      // 77 is a marker: a valid call is expected to leave info as it was, so a routine that wrote
      // 0 on success would fail.
      Int info = 77;
      if (seq) {
        qel_lapack_dlasr3_seq(sc.side, 'V', direct, sc.m, sc.n, sc.k, cs.data(), rows, a.data(), lda,
                              work.data(), 0, info);
      } else {
        qel_lapack_dlasr3(sc.side, 'V', direct, sc.m, sc.n, sc.k, cs.data(), rows, a.data(), lda, work.data(),
                          0, info);
      }
      EXPECT_EQ(info, 77);
      double worst = 0;
      for (Int j = 0; j < sc.n; ++j)
        for (Int i = 0; i < sc.m; ++i) worst = std::max(worst, std::fabs(a[i + j * lda] - ref[i + j * lda]));
      // Combining sweeps can change the order of the arithmetic and so its rounding, which is why
      // agreement is asked to 1e-13 and not to the bit.
      EXPECT_LE(worst, 1e-13) << sc.side << direct << " m " << sc.m << " n " << sc.n << " k " << sc.k
                              << (seq ? " one thread" : " entry");
      // Padding rows below m are never touched.
      for (Int j = 0; j < sc.n; ++j)
        for (Int i = sc.m; i < lda; ++i) ASSERT_EQ(a[i + j * lda], a0[i + j * lda]);
    }
  }
}

// For side L, widths 100 and 200 stay within the 230 columns of the column-block path and 231 lies
// just above it; side R has the pair 230 and 231 in m.
INSTANTIATE_TEST_SUITE_P(Paths, MultiSweep,
                         ::testing::Values(SweepCase{'R', 40, 30, 4, 1}, SweepCase{'R', 40, 7, 4, 1},
                                           SweepCase{'R', 50, 9, 4, 1}, SweepCase{'R', 230, 60, 6, 4},
                                           SweepCase{'R', 231, 60, 6, 1}, SweepCase{'R', 300, 6, 6, 4},
                                           SweepCase{'R', 300, 7, 6, 4}, SweepCase{'R', 300, 12, 6, 4},
                                           SweepCase{'R', 300, 13, 6, 3}, SweepCase{'R', 300, 19, 6, 4},
                                           SweepCase{'R', 300, 64, 6, 4}, SweepCase{'R', 260, 50, 1, 2},
                                           SweepCase{'R', 213, 41, 5, 64}, SweepCase{'L', 20, 100, 3, 1},
                                           SweepCase{'L', 20, 200, 3, 1}, SweepCase{'L', 6, 300, 6, 4},
                                           SweepCase{'L', 7, 300, 6, 4}, SweepCase{'L', 12, 300, 6, 4},
                                           SweepCase{'L', 13, 231, 6, 1}, SweepCase{'L', 19, 300, 6, 3},
                                           SweepCase{'L', 64, 250, 7, 4}, SweepCase{'L', 41, 215, 5, 64}));

TEST(MultiSweep, OtherPivotsAndLowerCaseAreNoOpsExceptInTheColumnBlocks) {
  const Int m = 240, n = 20, k = 2;
  const std::vector<double> cs = sweep_store(n - 1, k, 1);
  const std::vector<double> a0 = random_vector(m * n, 2);
  std::vector<double> work(4 * k * k + m * k);
  Int info = 0;
  // 'T' is a pivot that lasr accepts and 'v' a lower-case 'V', yet both must leave the matrix
  // exactly as it was: letters are not folded to upper case on this path.
  for (const char pivot : {'T', 'v'}) {
    std::vector<double> a = a0;
    qel_lapack_dlasr3('R', pivot, 'F', m, n, k, cs.data(), n - 1, a.data(), m, work.data(), 0, info);
    EXPECT_EQ(a, a0);
  }
  std::vector<double> a = a0;
  qel_lapack_dlasr3('R', 'V', 'f', m, n, k, cs.data(), n - 1, a.data(), m, work.data(), 0, info);
  EXPECT_EQ(a, a0);
  // The column blocks (side L, n <= 230) hand the letter to lasr, which reads "f" as "F".
  const Int rows = 20, cols = 100;
  const std::vector<double> cl = sweep_store(rows - 1, k, 3), b0 = random_vector(rows * cols, 4);
  std::vector<double> lower = b0, upper = b0;
  // This path gets a null workspace of length 0, so it must run without one.
  qel_lapack_dlasr3('L', 'V', 'f', rows, cols, k, cl.data(), rows - 1, lower.data(), rows, nullptr, 0, info);
  qel_lapack_dlasr3('L', 'V', 'F', rows, cols, k, cl.data(), rows - 1, upper.data(), rows, nullptr, 0, info);
  // Without this check, two runs that both did nothing would compare equal below.
  EXPECT_NE(lower, b0);
  EXPECT_EQ(lower, upper);
}

}  // namespace
}  // namespace qel
