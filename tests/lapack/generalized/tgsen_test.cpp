// Reordering with condition estimates, called directly: the selected cluster leads the pair,
// the eigenvalues are read off the result with B's diagonal made non-negative, pl and pr against
// the Sylvester solution in long double, Difu and Difl against the smallest singular value and
// the inverse 1-norm of the Sylvester operator, the quick exits, a refused swap, and the
// workspace and argument rules.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "lapack/generalized/tgsen.h"
#include "pair.h"
#include "schur_pair.h"

namespace qel {
namespace {

struct Reordered {
  Int n = 0, m = -1, info = -99;
  std::vector<double> a0, b0, a, b, q, z, alphar, alphai, beta;
  double pl = -1, pr = -1, dif[2] = {-1, -1};
  long double A(Int i, Int j) const { return a[(i - 1) + (j - 1) * n]; }
  long double B(Int i, Int j) const { return b[(i - 1) + (j - 1) * n]; }
};

// Runs dtgsen with exactly the workspace it asks for; Q and Z start from the identity.
Reordered reorder(const test::SchurPair& p, Int ijob, const std::vector<Int>& select) {
  const Int n = p.n;
  Reordered r;
  r.n = n;
  r.a0 = r.a = p.s;
  r.b0 = r.b = p.t;
  r.q.assign(static_cast<std::size_t>(n * n), 0.0);
  for (Int i = 0; i < n; ++i) r.q[i + i * n] = 1.0;
  r.z = r.q;
  r.alphar.assign(static_cast<std::size_t>(n), -9.0);
  r.alphai = r.beta = r.alphar;
  double wq = 0;
  Int iq = 0, m = 0, info = 0;
  qel_lapack_dtgsen(ijob, true, true, select.data(), n, r.a.data(), n, r.b.data(), n, r.alphar.data(),
                    r.alphai.data(), r.beta.data(), r.q.data(), n, r.z.data(), n, m, r.pl, r.pr, r.dif, &wq,
                    -1, &iq, -1, info);
  EXPECT_EQ(info, 0);
  std::vector<double> work(static_cast<std::size_t>(wq));
  std::vector<Int> iwork(static_cast<std::size_t>(iq));
  qel_lapack_dtgsen(ijob, true, true, select.data(), n, r.a.data(), n, r.b.data(), n, r.alphar.data(),
                    r.alphai.data(), r.beta.data(), r.q.data(), n, r.z.data(), n, r.m, r.pl, r.pr, r.dif,
                    work.data(), static_cast<Int>(work.size()), iwork.data(), static_cast<Int>(iwork.size()),
                    r.info);
  return r;
}

using lc = std::complex<long double>;

// Eigenvalues of the diagonal blocks of the result, and alphar, alphai, beta against them.
void expect_eigenvalues_of_the_pair(const Reordered& r) {
  for (Int k = 1; k <= r.n; ++k) {
    if (k < r.n && r.A(k + 1, k) != 0.0) {
      EXPECT_GT(r.alphai[k - 1], 0.0);
      EXPECT_EQ(r.alphai[k], -r.alphai[k - 1]);
      // det(A_kk - w B_kk) = 0 for w = (alphar + i alphai)/beta.
      const lc w = lc(r.alphar[k - 1], r.alphai[k - 1]) / static_cast<long double>(r.beta[k - 1]);
      const lc det = (r.A(k, k) - w * r.B(k, k)) * (r.A(k + 1, k + 1) - w * r.B(k + 1, k + 1)) -
                     (r.A(k, k + 1) - w * r.B(k, k + 1)) * (r.A(k + 1, k) - w * r.B(k + 1, k));
      EXPECT_LT(std::abs(det), 1e-12L * (1 + std::norm(w))) << k;
      ++k;
    } else {
      EXPECT_EQ(r.alphar[k - 1], r.A(k, k));
      EXPECT_EQ(r.alphai[k - 1], 0.0);
      EXPECT_EQ(r.beta[k - 1], r.B(k, k));
      EXPECT_GE(r.beta[k - 1], 0.0);
    }
  }
}

TEST(Tgsen, MovesTheSelectionToTheTop) {
  const Int n = 8;
  // Blocks 1, 2-3, 4, 5-6, 7, 8; the pair at 5-6 is picked through its second row only.
  const test::SchurPair p = test::schur_pair(n, {2, 5}, 31);
  const std::vector<Int> select = {0, 0, 0, 1, 0, 1, 0, 3};
  const Reordered r = reorder(p, 0, select);
  ASSERT_EQ(r.info, 0);
  EXPECT_EQ(r.m, 4);
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(n, r.q.data(), r.a0.data(), r.z.data(), r.a.data()), 30));
  EXPECT_TRUE(test::residual_ok(
      test::equivalence_residual<double>(n, r.q.data(), r.b0.data(), r.z.data(), r.b.data()), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual<double>(n, r.q.data()), 30));
  expect_eigenvalues_of_the_pair(r);
  // The cluster: S(4,4)/T(4,4), the pair of 5-6 and S(8,8)/T(8,8), in that order.
  const auto ratio = [&](Int k) { return r.alphar[k - 1] / r.beta[k - 1]; };
  EXPECT_NEAR(ratio(1), p.s[3 + 3 * n] / p.t[3 + 3 * n], 1e-12);
  EXPECT_NE(r.A(3, 2), 0.0);
  EXPECT_NEAR(r.alphai[1] / r.beta[1], std::sqrt(-p.s[4 + 5 * n] * p.s[5 + 4 * n]) / p.t[4 + 4 * n], 1e-12);
  EXPECT_NEAR(ratio(4), p.s[7 + 7 * n] / p.t[7 + 7 * n], 1e-12);
}

TEST(Tgsen, NegativeDiagonalOfBIsFlippedEvenWithoutAMove) {
  const Int n = 5;
  test::SchurPair p = test::schur_pair(n, {}, 8);
  p.T(3, 3) = -2.0;
  for (const std::vector<Int>& select : {std::vector<Int>(5, 0), std::vector<Int>(5, 1)}) {
    const Reordered r = reorder(p, 5, select);
    ASSERT_EQ(r.info, 0);
    EXPECT_EQ(r.B(3, 3), 2.0);
    EXPECT_EQ(r.beta[2], 2.0);
    for (Int j = 1; j <= n; ++j) {
      EXPECT_EQ(r.A(3, j), 0.0 - p.S(3, j));
      EXPECT_EQ(r.q[(j - 1) + 2 * n], j == 3 ? -1.0 : 0.0);
      EXPECT_EQ(r.z[(j - 1) + 2 * n], j == 3 ? 1.0 : 0.0);
    }
    // Nothing to separate: pl = pr = 1 and Dif the Frobenius norm of the pair.
    EXPECT_EQ(r.pl, 1.0);
    EXPECT_EQ(r.pr, 1.0);
    const double fro = static_cast<double>(std::hypot(test::frobenius<double>(n, n, p.s.data(), n),
                                                      test::frobenius<double>(n, n, p.t.data(), n)));
    EXPECT_NEAR(r.dif[0], fro, 1e-14 * fro);
    EXPECT_EQ(r.dif[1], r.dif[0]);
  }
}

TEST(Tgsen, ConditionEstimates) {
  const Int n = 7;
  const test::SchurPair p = test::schur_pair(n, {2, 5}, 61);
  const std::vector<Int> select = {1, 0, 0, 0, 1, 0, 0};  // rows 1 and 5-6: m = 3
  const Reordered base = reorder(p, 0, select);
  ASSERT_EQ(base.m, 3);
  const Int n1 = 3, n2 = n - n1, k = 2 * n1 * n2;
  const double* a = base.a.data();
  const double* b = base.b.data();
  const double *a22 = a + n1 + n1 * n, *b22 = b + n1 + n1 * n;
  // The Sylvester solution (R, L) of A11 R - L A22 = A12, B11 R - L B22 = B12.
  const auto zu = test::sylvester_operator(n1, n2, a, n, a22, n, b, n, b22, n);
  std::vector<long double> x(static_cast<std::size_t>(k));
  for (Int j = 0; j < n2; ++j)
    for (Int i = 0; i < n1; ++i) {
      x[i + j * n1] = a[i + (n1 + j) * n];
      x[n1 * n2 + i + j * n1] = b[i + (n1 + j) * n];
    }
  test::solve_wide(k, zu, x);
  long double rr = 0, ll = 0;
  for (Int i = 0; i < n1 * n2; ++i) rr += x[i] * x[i], ll += x[n1 * n2 + i] * x[n1 * n2 + i];
  const double pl = static_cast<double>(1 / std::sqrt(1 + rr)),
               pr = static_cast<double>(1 / std::sqrt(1 + ll));
  const auto zl = test::sylvester_operator(n2, n1, a22, n, a, n, b22, n, b, n);
  const double sig[2] = {static_cast<double>(test::sigma_min(k, zu)),
                         static_cast<double>(test::sigma_min(k, zl))};
  const double inv1[2] = {static_cast<double>(1 / test::inverse_one_norm(k, zu)),
                          static_cast<double>(1 / test::inverse_one_norm(k, zl))};

  for (Int ijob = 1; ijob <= 5; ++ijob) {
    const Reordered r = reorder(p, ijob, select);
    ASSERT_EQ(r.info, 0);
    EXPECT_EQ(r.a, base.a);  // the estimates do not touch the pair
    if (ijob == 1 || ijob >= 4) {
      EXPECT_NEAR(r.pl, pl, 1e-12);
      EXPECT_NEAR(r.pr, pr, 1e-12);
    } else {
      EXPECT_EQ(r.pl, -1.0);
    }
    for (int d = 0; d < 2; ++d) {
      if (ijob == 2 || ijob == 4) {
        EXPECT_GT(r.dif[d], 0.9 * sig[d]) << ijob << " " << d;
        EXPECT_LT(r.dif[d], std::sqrt(static_cast<double>(k)) * sig[d]) << ijob << " " << d;
      } else if (ijob == 3 || ijob == 5) {
        // 1 / (an estimate of ||inv(Z)||_1 from below).
        EXPECT_GE(r.dif[d], inv1[d] * (1 - 1e-12)) << ijob << " " << d;
        EXPECT_LT(r.dif[d], 3 * inv1[d]) << ijob << " " << d;
      } else {
        EXPECT_EQ(r.dif[d], -1.0);
      }
    }
  }
}

TEST(Tgsen, RefusedSwapStopsWithZeroEstimates) {
  // A NaN coupling the first two 1-by-1 blocks makes the swap refuse.
  test::SchurPair p = test::schur_pair(5, {}, 12);
  p.S(1, 2) = std::nan("");
  const Reordered r = reorder(p, 5, {0, 1, 0, 0, 0});
  EXPECT_EQ(r.info, 1);
  EXPECT_EQ(r.m, 1);
  EXPECT_EQ(r.pl, 0.0);
  EXPECT_EQ(r.pr, 0.0);
  EXPECT_EQ(r.dif[0], 0.0);
  EXPECT_EQ(r.dif[1], 0.0);
  for (Int k = 3; k <= 5; ++k) EXPECT_EQ(r.alphar[k - 1], p.S(k, k));  // still recomputed
}

TEST(Tgsen, WorkspaceAndArguments) {
  const Int n = 10;
  const test::SchurPair p = test::schur_pair(n, {}, 4);
  std::vector<double> a = p.s, b = p.t, q(100), z(100), w(10), work(200);
  std::vector<Int> select = {1, 0, 1, 0, 1, 0, 1, 0, 0, 0}, iwork(100);
  double pl, pr, dif[2];
  Int m = 0, info = 0;
  // m = 4: 2m(n-m) = 48, 4m(n-m) = 96, each with one entry more for the Sylvester solves.
  const Int lw[6] = {56, 56, 56, 97, 56, 97}, liw[6] = {1, 16, 16, 64, 16, 64};
  for (Int ijob = 0; ijob <= 5; ++ijob) {
    for (auto [lwork, liwork] : {std::pair<Int, Int>{-1, 0}, std::pair<Int, Int>{0, -1}}) {
      work[0] = iwork[0] = 0;
      qel_lapack_dtgsen(ijob, true, true, select.data(), n, a.data(), n, b.data(), n, w.data(), w.data(),
                        w.data(), q.data(), n, z.data(), n, m, pl, pr, dif, work.data(), lwork, iwork.data(),
                        liwork, info);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(m, 4);
      EXPECT_EQ(work[0], static_cast<double>(lw[ijob])) << ijob;
      EXPECT_EQ(iwork[0], liw[ijob]) << ijob;
    }
  }
  EXPECT_EQ(a, p.s);
  struct Case {
    Int ijob, n, lda, ldb, ldq, ldz, lwork, liwork, info;
  };
  for (const Case& c :
       {Case{6, 10, 10, 10, 10, 10, 200, 100, -1}, Case{0, -1, 10, 10, 10, 10, 200, 100, -5},
        Case{0, 10, 9, 10, 10, 10, 200, 100, -7}, Case{0, 10, 10, 9, 10, 10, 200, 100, -9},
        Case{0, 10, 10, 10, 9, 10, 200, 100, -14}, Case{0, 10, 10, 10, 10, 9, 200, 100, -16},
        Case{0, 10, 10, 10, 10, 10, 0, 100, -22}, Case{3, 10, 10, 10, 10, 10, 96, 100, -22},
        Case{3, 10, 10, 10, 10, 10, 200, 63, -24}, Case{1, 10, 10, 10, 10, 10, 200, 15, -24}}) {
    qel_lapack_dtgsen(c.ijob, true, true, select.data(), c.n, a.data(), c.lda, b.data(), c.ldb, w.data(),
                      w.data(), w.data(), q.data(), c.ldq, z.data(), c.ldz, m, pl, pr, dif, work.data(),
                      c.lwork, iwork.data(), c.liwork, info);
    EXPECT_EQ(info, c.info);
  }
  EXPECT_EQ(a, p.s);
  // ijob 0 needs a single integer.
  for (Int i = 0; i < 100; ++i) q[i] = z[i] = (i % 11 == 0) ? 1.0 : 0.0;
  qel_lapack_dtgsen(0, true, true, select.data(), n, a.data(), n, b.data(), n, w.data(), w.data(), w.data(),
                    q.data(), n, z.data(), n, m, pl, pr, dif, work.data(), 56, iwork.data(), 1, info);
  EXPECT_EQ(info, 0);
}

}  // namespace
}  // namespace qel
