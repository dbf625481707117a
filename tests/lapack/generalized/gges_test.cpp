// The real generalized Schur driver: the Schur form and its vectors against the caller's pair in
// long double, sorting on orders 6 to 12 with selections of real and complex eigenvalues, a pair
// picked through one member, a pair whose imaginary part alone survives the scaling back, values
// at the caller's scale for the selection, non-finite entries, the workspace protocol and the
// argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "lapack/generalized/gges.h"
#include "pair.h"

namespace qel {
namespace {

struct Schur {
  Int n = 0, sdim = -1, info = -99;
  std::vector<double> s, t, vsl, vsr, alphar, alphai, beta;
  long double S(Int i, Int j) const { return s[(i - 1) + (j - 1) * n]; }
  long double T(Int i, Int j) const { return t[(i - 1) + (j - 1) * n]; }
};

Schur run(Int n, const std::vector<double>& a, const std::vector<double>& b, char sort, dselect3_body select,
          char jobvsl = 'V', char jobvsr = 'V') {
  Schur r;
  r.n = n;
  r.s = a;
  r.t = b;
  r.vsl.assign(static_cast<std::size_t>(n * n), 0.0);
  r.vsr = r.vsl;
  r.alphar.assign(static_cast<std::size_t>(n), -9.0);
  r.alphai = r.beta = r.alphar;
  std::vector<double> work(static_cast<std::size_t>(23 * n + 7));
  std::vector<Int> bwork(static_cast<std::size_t>(n));
  qel_lapack_dgges(jobvsl, jobvsr, sort, select, n, r.s.data(), n, r.t.data(), n, r.sdim, r.alphar.data(),
                   r.alphai.data(), r.beta.data(), r.vsl.data(), n, r.vsr.data(), n, work.data(),
                   static_cast<Int>(work.size()), bwork.data(), r.info);
  return r;
}

// A = VSL S VSR^T, B = VSL T VSR^T, both orthogonal; S quasi-triangular with T diagonal under
// its 2-by-2 blocks; the eigenvalues agree with the diagonal blocks.
void expect_schur_form(Int n, const std::vector<double>& a, const std::vector<double>& b, const Schur& r) {
  ASSERT_EQ(r.info, 0);
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(n, r.vsl.data(), a.data(), r.vsr.data(), r.s.data()), 50));
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(n, r.vsl.data(), b.data(), r.vsr.data(), r.t.data()), 50));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<double>(n, r.vsl.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<double>(n, r.vsr.data()), 30));
  for (Int j = 1; j <= n; ++j) {
    for (Int i = j + 1; i <= n; ++i) EXPECT_EQ(r.T(i, j), 0.0);
    for (Int i = j + 2; i <= n; ++i) EXPECT_EQ(r.S(i, j), 0.0);
  }
  for (Int k = 1; k <= n; ++k) {
    EXPECT_GE(r.beta[k - 1], 0.0);
    if (k < n && r.S(k + 1, k) != 0.0) {
      EXPECT_EQ(r.T(k, k + 1), 0.0);
      EXPECT_GT(r.alphai[k - 1], 0.0);
      EXPECT_LT(r.alphai[k], 0.0);
      ++k;
    } else {
      EXPECT_EQ(r.alphai[k - 1], 0.0);
      EXPECT_EQ(r.alphar[k - 1], r.S(k, k));
      EXPECT_EQ(r.beta[k - 1], r.T(k, k));
    }
  }
}

Int left_half(const double* ar, const double*, const double*) { return *ar < 0.0 ? 1 : 0; }
Int complex_only(const double*, const double* ai, const double*) { return *ai != 0.0 ? 1 : 0; }
Int second_member(const double*, const double* ai, const double*) { return *ai < 0.0 ? 1 : 0; }
Int everything(const double*, const double*, const double*) { return 1; }

bool picked_by(dselect3_body f, const Schur& r, Int j) {
  return (f(&r.alphar[j], &r.alphai[j], &r.beta[j]) & 1) != 0;
}

TEST(Dgges, SortsTheSchurFormOnOrders6To12) {
  for (Int n = 6; n <= 12; n += 3) {
    const std::vector<double> a = test::random_matrix<double>(n, n, 700 + static_cast<unsigned>(n));
    const std::vector<double> b = test::random_matrix<double>(n, n, 800 + static_cast<unsigned>(n));
    const Schur plain = run(n, a, b, 'N', nullptr);
    expect_schur_form(n, a, b, plain);
    EXPECT_EQ(plain.sdim, 0);
    for (dselect3_body select : {&left_half, &complex_only, &second_member}) {
      const Schur r = run(n, a, b, 'S', select);
      expect_schur_form(n, a, b, r);
      Int expected = 0;
      for (Int j = 0; j < n; ++j) {
        const bool pair = plain.alphai[j] != 0.0;
        if (pair) {
          if (picked_by(select, plain, j) || picked_by(select, plain, j + 1)) expected += 2;
          ++j;
        } else if (picked_by(select, plain, j)) {
          ++expected;
        }
      }
      EXPECT_EQ(r.sdim, expected) << n;
      // The selected eigenvalues lead: a pair counts through either member.
      for (Int j = 0; j < n; ++j) {
        const bool pair = r.alphai[j] != 0.0;
        const bool picked = picked_by(select, r, j) || (pair && picked_by(select, r, j + 1));
        EXPECT_EQ(picked, j < r.sdim) << n << " " << j;
        if (pair) ++j;
      }
    }
    // Everything selected: no swap, the same form as unsorted.
    const Schur all = run(n, a, b, 'S', &everything);
    EXPECT_EQ(all.sdim, n);
    EXPECT_EQ(all.s, plain.s);
    // Without Schur vectors the form is the same.
    const Schur bare = run(n, a, b, 's', &left_half, 'N', 'N');
    EXPECT_EQ(bare.s, run(n, a, b, 'S', &left_half).s);
  }
}

TEST(Dgges, PermutedBlockTriangularPairSorts) {
  // Rows and columns that the permutation isolates, around a coupled middle block.
  const Int n = 10;
  std::vector<double> u = test::random_matrix<double>(n, n, 21), w = test::random_matrix<double>(n, n, 22);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i)
      if (!(i >= 3 && i <= 6 && j >= 3)) u[i + j * n] = w[i + j * n] = 0.0;
  std::vector<Int> perm(n);
  for (Int k = 0; k < n; ++k) perm[k] = k;
  std::shuffle(perm.begin(), perm.end(), std::mt19937(5));
  std::vector<double> a(n * n), b(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      a[perm[i] + perm[j] * n] = u[i + j * n];
      b[perm[i] + perm[j] * n] = w[i + j * n];
    }
  const Schur r = run(n, a, b, 'S', &left_half);
  expect_schur_form(n, a, b, r);
  for (Int j = 0; j < n; ++j) EXPECT_EQ(picked_by(&left_half, r, j), j < r.sdim) << j;
}

TEST(Dgges, ImaginaryPartThatAloneSurvivesTheScalingBack) {
  // A = 1e-200 [0 1; -1 0], B = I: eigenvalues +-1e-200 i. The real part is zero, so the test that
  // would divide by it is skipped and no factor 0/0 reaches the eigenvalues.
  const std::vector<double> a = {0.0, -1e-200, 1e-200, 0.0}, b = {1.0, 0.0, 0.0, 1.0};
  for (char sort : {'N', 'S'}) {
    const Schur r = run(2, a, b, sort, &complex_only);
    ASSERT_EQ(r.info, 0);
    EXPECT_EQ(r.sdim, sort == 'S' ? 2 : 0);
    for (Int j = 0; j < 2; ++j) {
      EXPECT_EQ(r.alphar[j], 0.0);
      EXPECT_NEAR(std::fabs(r.alphai[j]) / r.beta[j], 1e-200, 1e-213);
    }
    EXPECT_GT(r.alphai[0], 0.0);
  }
}

std::vector<double> seen_alpha, seen_beta, seen_imag;
Int record(const double* ar, const double* ai, const double* be) {
  seen_alpha.push_back(std::hypot(*ar, *ai));
  seen_beta.push_back(*be);
  seen_imag.push_back(*ai);
  return *ar < 0.0 ? 1 : 0;
}

TEST(Dgges, SelectionSeesTheCallersScale) {
  // Both matrices far below the safe range, A more so: both are scaled inside, and the
  // selection is given the eigenvalues at the caller's scale in both passes: a real one as
  // A(k,k)/B(k,k) of the caller's pair, a complex one as a ratio of that size.
  const Int n = 6;
  std::vector<double> a = test::random_matrix<double>(n, n, 5), b = test::random_matrix<double>(n, n, 6);
  const Schur ref = run(n, a, b, 'S', &left_half);
  for (double& x : a) x *= 1e-180;
  for (double& x : b) x *= 1e-160;
  seen_alpha.clear();
  seen_beta.clear();
  seen_imag.clear();
  const Schur r = run(n, a, b, 'S', &record);
  expect_schur_form(n, a, b, r);
  EXPECT_EQ(r.sdim, ref.sdim);
  ASSERT_EQ(seen_alpha.size(), static_cast<std::size_t>(2 * n));  // each eigenvalue twice
  int real = 0;
  for (std::size_t k = 0; k < seen_alpha.size(); ++k) {
    EXPECT_GT(seen_alpha[k] / seen_beta[k], 1e-23);
    EXPECT_LT(seen_alpha[k] / seen_beta[k], 1e-17);
    if (seen_imag[k] != 0.0) continue;
    ++real;
    EXPECT_LT(seen_alpha[k], 1e-178);
    EXPECT_GT(seen_alpha[k], 1e-183);
    EXPECT_LT(seen_beta[k], 1e-158);
    EXPECT_GT(seen_beta[k], 1e-163);
  }
  EXPECT_GT(real, 0);
  for (Int j = 0; j < n; ++j)
    EXPECT_NEAR(r.alphar[j] / r.beta[j], 1e-20 * ref.alphar[j] / ref.beta[j],
                1e-10 * 1e-20 * (1 + std::fabs(ref.alphar[j] / ref.beta[j])));
}

// Selects the real eigenvalues for the reordering, then (calls n + 1 on) what `second` says.
Int calls = 0, order = 0;
dselect3_body second = nullptr;
Int changes_its_mind(const double* ar, const double* ai, const double* be) {
  return calls++ < order ? (*ai == 0.0 ? 1 : 0) : second(ar, ai, be);
}
Int last_real(const double*, const double* ai, const double* be) { return *ai == 0.0 && *be == 4.0 ? 1 : 0; }

TEST(Dgges, SelectionThatChangesAfterTheReorderingIsFlagged) {
  // A complex pair above two real eigenvalues, B diagonal: the reordering brings the real ones
  // to the top. If the final pass then picks something behind an unpicked eigenvalue, info is
  // n + 2 and sdim counts what the final pass picked, a pair through either member.
  const Int n = 4;
  const std::vector<double> a = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 5},
                            b = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4};
  struct Case {
    dselect3_body second;
    Int sdim, info;
  };
  for (const Case& c :
       {Case{&second_member, 2, n + 2}, Case{&last_real, 1, n + 2}, Case{&everything, n, 0}}) {
    calls = 0, order = n, second = c.second;
    const Schur r = run(n, a, b, 'S', &changes_its_mind);
    EXPECT_EQ(calls, 2 * n);
    EXPECT_EQ(r.info, c.info);
    EXPECT_EQ(r.sdim, c.sdim);
    // The reordering did move the real eigenvalues to the top.
    EXPECT_EQ(r.alphai[0], 0.0);
    EXPECT_EQ(r.alphai[1], 0.0);
    EXPECT_NE(r.alphai[2], 0.0);
  }
}

TEST(Dgges, BadlyScaledPairIsNotSortedAtTheCostOfA) {
  // A 1e-100 times smaller than B: a swap that is accurate only on B's scale is refused, and
  // the Schur form stays exact for A as well; the refusal is reported.
  const Int n = 6;
  std::vector<double> a = test::random_matrix<double>(n, n, 5), b = test::random_matrix<double>(n, n, 6);
  for (double& x : a) x *= 1e-100;
  Schur r = run(n, a, b, 'S', &left_half);
  EXPECT_TRUE(r.info == n + 2 || r.info == n + 3) << r.info;
  r.info = 0;
  expect_schur_form(n, a, b, r);
}

TEST(Dgges, NonFiniteEntriesAreRejected) {
  const Int n = 4;
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")})
    for (int which = 0; which < 2; ++which) {
      std::vector<double> a = test::random_matrix<double>(n, n, 1), b = test::random_matrix<double>(n, n, 2);
      (which == 0 ? a : b)[6] = bad;
      const Schur r = run(n, a, b, 'S', &left_half);
      EXPECT_EQ(r.info, which == 0 ? -6 : -8);
      EXPECT_EQ(r.sdim, Schur{}.sdim);  // reported as a bad argument: left as the caller set it
    }
}

TEST(Dgges, WorkspaceAndArguments) {
  const Int n = 4;
  std::vector<double> a(16, 1.0), b(16, 1.0), v(16), w(4), work(64);
  std::vector<Int> bwork(4);
  Int sdim = -5, info = -99;
  const auto call = [&](char jobvsl, char jobvsr, char sort, Int nn, Int lda, Int ldb, Int ldvsl, Int ldvsr,
                        Int lwork) {
    qel_lapack_dgges(jobvsl, jobvsr, sort, &left_half, nn, a.data(), lda, b.data(), ldb, sdim, w.data(),
                     w.data(), w.data(), v.data(), ldvsl, v.data(), ldvsr, work.data(), lwork, bwork.data(),
                     info);
    return info;
  };
  EXPECT_EQ(call('V', 'V', 'S', n, n, n, n, n, -1), 0);
  EXPECT_EQ(work[0], 99.0);  // 23n + 7
  EXPECT_EQ(call('N', 'V', 'S', n, n, n, 1, n, -1), 0);
  EXPECT_EQ(work[0], 55.0);  // 8n + 23
  EXPECT_EQ(sdim, -5);       // a query writes nothing but work(1)
  EXPECT_EQ(a, std::vector<double>(16, 1.0));
  struct Case {
    char jobvsl, jobvsr, sort;
    Int n, lda, ldb, ldvsl, ldvsr, lwork, info;
  };
  for (const Case& c :
       {Case{'X', 'V', 'S', 4, 4, 4, 4, 4, 64, -1}, Case{'X', 'V', 'S', 4, 4, 4, 4, 4, 0, -19},
        Case{'V', 'X', 'S', 4, 4, 4, 4, 4, 64, -2}, Case{'V', 'V', 'X', 4, 4, 4, 4, 4, 64, -3},
        Case{'V', 'V', 'N', -1, 4, 4, 4, 4, 64, -5}, Case{'V', 'V', 'N', 4, 3, 4, 4, 4, 64, -7},
        Case{'V', 'V', 'N', 4, 4, 3, 4, 4, 64, -9}, Case{'V', 'V', 'N', 4, 4, 4, 3, 4, 64, -15},
        Case{'N', 'V', 'N', 4, 4, 4, 0, 4, 64, -15}, Case{'V', 'V', 'N', 4, 4, 4, 4, 3, 64, -17},
        Case{'V', 'V', 'N', 4, 4, 4, 4, 4, 7 * 4 + 22, -19}, Case{'V', 'V', 'N', 0, 1, 1, 1, 1, 22, -19}}) {
    sdim = 7;
    EXPECT_EQ(call(c.jobvsl, c.jobvsr, c.sort, c.n, c.lda, c.ldb, c.ldvsl, c.ldvsr, c.lwork), c.info)
        << c.info;
    EXPECT_EQ(sdim, 7) << c.info;  // a bad argument changes nothing but info
  }
  EXPECT_EQ(a, std::vector<double>(16, 1.0));
  EXPECT_EQ(call('V', 'V', 'N', 0, 1, 1, 1, 1, 23), 0);
  EXPECT_EQ(sdim, 0);
  a = test::random_matrix<double>(n, n, 3);
  b = test::random_matrix<double>(n, n, 4);
  EXPECT_EQ(call('V', 'V', 'S', n, n, n, n, n, 7 * n + 23), 0);
}

}  // namespace
}  // namespace qel
