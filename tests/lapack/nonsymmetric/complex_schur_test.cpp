// The complex reordering and Sylvester solve: unitary similarity and the exact permutation of
// the diagonal, residuals of every option pair, the perturbed solve, and argument errors.
#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/complex_schur.h"

namespace qel {
namespace {

using lcx = std::complex<long double>;

// Fills a column-major matrix of order n on and above the diagonal only, with real and imaginary
// parts drawn from [-1, 1). The strict lower triangle stays an exact zero, which later checks
// compare with ==. A fixed seed gives the same matrix on each run.
std::vector<zcomplex> upper_triangular(Int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<zcomplex> t(static_cast<std::size_t>(n * n), zcomplex{});
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i <= j; ++i) t[i + j * n] = zcomplex{u(gen), u(gen)};
  return t;
}

// Widens to long double so that the residual sums add little rounding of their own where that type
// is wider than double.
lcx L(zcomplex z) { return {z.re, z.im}; }

TEST(Ztrexc, MovesADiagonalEntryByAUnitarySimilarity) {
  const Int n = 7;
  // Positions are 1-based. The pairs cover a move down, a move up, no move at all and a swap of
  // neighbours.
  for (auto [ifst, ilst] : {std::pair<Int, Int>{2, 6}, {7, 1}, {4, 4}, {1, 2}}) {
    auto t = upper_triangular(n, 3);
    const auto t0 = t;
    std::vector<zcomplex> q(n * n, zcomplex{});
    // Q enters as the identity, so what comes back in it is the whole transformation, as the T0 =
    // Q T Q^H check needs.
    for (Int i = 0; i < n; ++i) q[i + i * n] = zcomplex{1.0, 0.0};
    Int info = -1;
    qel_lapack_ztrexc('v', n, t.data(), n, q.data(), n, ifst, ilst, info);
    ASSERT_EQ(info, 0);
    // The diagonal is the input's, permuted bit for bit.
    std::vector<zcomplex> d0, d;
    for (Int i = 0; i < n; ++i) d0.push_back(t0[i + i * n]), d.push_back(t[i + i * n]);
    // The entry is read before the erase drops it. For ifst = 2, ilst = 6 the expected order is d1
    // d3 d4 d5 d6 d2 d7: the entries passed over shift by one place and keep their order.
    const zcomplex moved = d0[ifst - 1];
    d0.erase(d0.begin() + (ifst - 1));
    d0.insert(d0.begin() + (ilst - 1), moved);
    for (Int i = 0; i < n; ++i) EXPECT_TRUE(d[i].re == d0[i].re && d[i].im == d0[i].im) << i;
    // T0 = Q T Q^H and Q^H Q = I.
    long double res = 0.0L, orth = 0.0L;
    for (Int i = 0; i < n; ++i)
      for (Int j = 0; j < n; ++j) {
        lcx s = 0.0L, o = 0.0L;
        for (Int k = 0; k < n; ++k) {
          o += std::conj(L(q[k + i * n])) * L(q[k + j * n]);
          // The sum starts at l = k because T is upper triangular, so anything left below the
          // diagonal would go unnoticed here; the exact zero test on i > j covers it.
          for (Int l = k; l < n; ++l) s += L(q[i + k * n]) * L(t[k + l * n]) * std::conj(L(q[j + l * n]));
        }
        res = std::max(res, std::abs(s - L(t0[i + j * n])));
        orth = std::max(orth, std::abs(o - (i == j ? 1.0L : 0.0L)));
        if (i > j) {
          EXPECT_TRUE(t[i + j * n].re == 0.0 && t[i + j * n].im == 0.0);
        }
      }
    // With n = 7 both bounds are 210 eps, absolute, which suits entries whose parts are at most 1
    // in magnitude.
    EXPECT_LT(static_cast<double>(res), 30 * n * test::eps);
    EXPECT_LT(static_cast<double>(orth), 30 * n * test::eps);
  }
}

TEST(Ztrexc, ErrorsAndEqualEntries) {
  zcomplex t[4] = {{1, 1}, {0, 0}, {2, 0}, {1, 1}}, q[4] = {{1, 0}, {0, 0}, {0, 0}, {1, 0}};
  Int info = 0;
  qel_lapack_ztrexc('V', 2, t, 2, q, 2, 1, 2, info);  // equal entries: cs = 1, sn = 0
  EXPECT_EQ(info, 0);
  // t[2] is the entry above the diagonal in column-major order. The identity rotation must leave
  // it, and Q, as they were.
  EXPECT_EQ(t[2].re, 2.0);
  EXPECT_EQ(q[0].re, 1.0);
  // The messages go to stdout, so one capture spans the four failing calls and is searched
  // afterwards for the last one's text.
  testing::internal::CaptureStdout();
  qel_lapack_ztrexc('X', 2, t, 2, q, 2, 1, 2, info);
  EXPECT_EQ(info, -1);
  // info is minus the position of the bad argument. An order of 0 is itself accepted, but position
  // 1 then lies outside the matrix, so ifst, the seventh argument, is reported.
  qel_lapack_ztrexc('N', 0, t, 1, q, 1, 1, 1, info);
  EXPECT_EQ(info, -7);
  qel_lapack_ztrexc('V', 2, t, 2, q, 1, 1, 2, info);
  EXPECT_EQ(info, -6);
  qel_lapack_ztrexc('V', 2, t, 2, q, 2, 1, 3, info);
  EXPECT_EQ(info, -8);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 8 was incorrect on entry to ZTREXC"),
            std::string::npos);
  // The positions the real routine reports too: n, then ldt before ldq.
  const struct { Int n, ldt, ldq, expected; } more[] = {{-1, 1, 1, -2}, {2, 1, 1, -4}};
  // Each row has its own capture, so the message found must come from that call and not from an
  // earlier one.
  for (const auto& k : more) {
    testing::internal::CaptureStdout();
    qel_lapack_ztrexc('V', k.n, t, k.ldt, q, k.ldq, 1, 1, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, k.expected);
    EXPECT_NE(out.find("Parameter " + std::to_string(-k.expected) + " was incorrect on entry to ZTREXC"),
              std::string::npos);
  }
}

TEST(Ztrsyl, SolvesEveryOptionPair) {
  const Int m = 5, n = 4;
  const auto a = upper_triangular(m, 7);
  auto b = upper_triangular(n, 9);
  // Moves the real parts of B's diagonal into [2, 4) while those of A stay in [-1, 1). Each sum or
  // difference of two diagonal entries is then at least 1 in modulus, conjugated or not, so no
  // pivot needs perturbing and info = 0 can be demanded.
  for (Int j = 0; j < n; ++j) b[j + j * n].re += 3.0;
  const auto c0 = upper_triangular(std::max(m, n), 11);  // any values will do as a right-hand side
  for (char ta : {'N', 'c'}) {
    for (char tb : {'n', 'C'}) {
      for (Int isgn : {1, -1}) {
        // c0 has order 5, so its first 20 entries are four full columns of five rows. Adding 0.5
        // below turns the zeros under its diagonal into nonzero data.
        std::vector<zcomplex> c(c0.begin(), c0.begin() + m * n);
        for (auto& z : c) z.re += 0.5;
        // The solver overwrites c with the solution, so the right-hand side is kept for the
        // residual.
        const auto rhs = c;
        double scale = 0.0;
        Int info = -1;
        qel_lapack_ztrsyl(ta, tb, isgn, m, n, a.data(), m, b.data(), n, c.data(), m, scale, info);
        ASSERT_EQ(info, 0);
        // The residual below compares with the unscaled right-hand side, which is right only when
        // scale is 1.
        EXPECT_EQ(scale, 1.0);
        // These give the elements of op(A) and op(B): for the conjugate transpose the indices swap
        // and the value is conjugated. The comparisons match the exact letter case used in the
        // loops above.
        const auto A = [&](Int i, Int j) { return ta == 'N' ? L(a[i + j * m]) : std::conj(L(a[j + i * m])); };
        const auto B = [&](Int i, Int j) { return tb == 'n' ? L(b[i + j * n]) : std::conj(L(b[j + i * n])); };
        long double worst = 0.0L;
        for (Int i = 0; i < m; ++i)
          for (Int j = 0; j < n; ++j) {
            // Accumulates one entry of op(A) X + isgn X op(B) - C, which is zero for an exact
            // solution.
            lcx s = -L(rhs[i + j * m]);
            for (Int k = 0; k < m; ++k) s += A(i, k) * L(c[k + j * m]);
            for (Int k = 0; k < n; ++k) s += (long double)isgn * L(c[i + k * m]) * B(k, j);
            worst = std::max(worst, std::abs(s));
          }
        EXPECT_LT(static_cast<double>(worst), 1e3 * test::eps) << ta << tb << isgn;
      }
    }
  }
}

TEST(Ztrsyl, PerturbedSolveAndErrors) {
  // a + b is exactly zero, so the only pivot vanishes. The solve must still return a finite value,
  // with info = 1 as a warning that the pivot was perturbed.
  zcomplex a{2.0, 1.0}, b{-2.0, -1.0}, c{1.0, 0.0};
  double scale = 0.0;
  Int info = 0;
  qel_lapack_ztrsyl('N', 'N', 1, 1, 1, &a, 1, &b, 1, &c, 1, scale, info);
  EXPECT_EQ(info, 1);
  EXPECT_TRUE(std::isfinite(c.re));
  testing::internal::CaptureStdout();
  qel_lapack_ztrsyl('T', 'N', 1, 1, 1, &a, 1, &b, 1, &c, 1, scale, info);
  EXPECT_EQ(info, -1);  // "T" is not a complex option
  qel_lapack_ztrsyl('N', 'T', 1, 1, 1, &a, 1, &b, 1, &c, 1, scale, info);
  EXPECT_EQ(info, -2);
  qel_lapack_ztrsyl('N', 'N', 0, 1, 1, &a, 1, &b, 1, &c, 1, scale, info);
  EXPECT_EQ(info, -3);
  // m = 2 makes lda = 1 too small while ldc = 2 is large enough, so position 7 is the only fault.
  qel_lapack_ztrsyl('N', 'N', 1, 2, 1, &a, 1, &b, 1, &c, 2, scale, info);
  EXPECT_EQ(info, -7);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 7 was incorrect on entry to ZTRSYL"),
            std::string::npos);
  // The remaining positions, shared with the real routine; "c" is the lower-case conjugate transpose.
  const struct {
    char ta, tb;
    Int m, n, lda, ldb, ldc, expected;
  } more[] = {{'c', 'N', -1, 1, 1, 1, 1, -4},
              {'N', 'c', 1, -1, 1, 1, 1, -5},
              {'N', 'N', 1, 2, 1, 1, 1, -9},
              {'N', 'N', 2, 1, 2, 1, 1, -11}};
  // a, b and c are single elements although m or n may be 2, so the rows rely on the call
  // returning before it touches the matrices.
  for (const auto& k : more) {
    testing::internal::CaptureStdout();
    qel_lapack_ztrsyl(k.ta, k.tb, 1, k.m, k.n, &a, k.lda, &b, k.ldb, &c, k.ldc, scale, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, k.expected);
    EXPECT_NE(out.find("Parameter " + std::to_string(-k.expected) + " was incorrect on entry to ZTRSYL"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace qel
