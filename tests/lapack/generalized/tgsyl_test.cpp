// The generalized Sylvester equation, called directly: residuals of both equations and of their
// transposes in long double over shapes that meet every pairing of 1-by-1 and 2-by-2 blocks and
// the coarse blocks of the driver; the Dif estimates against the smallest singular value of the
// Kronecker operator; the two-pass mode; scaling of a huge right-hand side; argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lapack/generalized/tgsyl.h"
#include "pair.h"
#include "schur_pair.h"

namespace qel {
namespace {

struct Problem {
  Int m, n;
  test::SchurPair ad, be;  // (A, D) of order m, (B, E) of order n
  std::vector<double> c, f;
};

Problem problem(Int m, Int n, const std::vector<Int>& pa, const std::vector<Int>& pb, unsigned seed) {
  Problem p{m, n, test::schur_pair(m, pa, seed), test::schur_pair(n, pb, seed + 1), {}, {}};
  p.c = test::random_matrix<double>(m, n, seed + 2);
  p.f = test::random_matrix<double>(m, n, seed + 3);
  return p;
}

// ||residual|| / (eps (m + n) (||ops|| ||(R, L)|| + scale ||(C, F)||)) of the equation solved.
double residual(const Problem& p, char trans, const std::vector<double>& r, const std::vector<double>& l,
                double scale) {
  const Int m = p.m, n = p.n;
  const auto A = [&](Int i, Int j) -> long double { return p.ad.s[i + j * m]; };
  const auto D = [&](Int i, Int j) -> long double { return p.ad.t[i + j * m]; };
  const auto B = [&](Int i, Int j) -> long double { return p.be.s[i + j * n]; };
  const auto E = [&](Int i, Int j) -> long double { return p.be.t[i + j * n]; };
  long double res = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double e1 = -static_cast<long double>(scale) * p.c[i + j * m];
      long double e2 = (trans == 'N' ? -1.0L : 1.0L) * scale * p.f[i + j * m];
      if (trans == 'N') {
        for (Int k = 0; k < m; ++k) e1 += A(i, k) * r[k + j * m], e2 += D(i, k) * r[k + j * m];
        for (Int k = 0; k < n; ++k) e1 -= l[i + k * m] * B(k, j), e2 -= l[i + k * m] * E(k, j);
      } else {
        for (Int k = 0; k < m; ++k) e1 += A(k, i) * r[k + j * m] + D(k, i) * l[k + j * m];
        for (Int k = 0; k < n; ++k) e2 += r[i + k * m] * B(j, k) + l[i + k * m] * E(j, k);
      }
      res += e1 * e1 + e2 * e2;
    }
  const long double ops =
      test::frobenius<double>(m, m, p.ad.s.data(), m) + test::frobenius<double>(m, m, p.ad.t.data(), m) +
      test::frobenius<double>(n, n, p.be.s.data(), n) + test::frobenius<double>(n, n, p.be.t.data(), n);
  const long double sol =
      std::hypot(test::frobenius<double>(m, n, r.data(), m), test::frobenius<double>(m, n, l.data(), m));
  const long double rhs =
      std::hypot(test::frobenius<double>(m, n, p.c.data(), m), test::frobenius<double>(m, n, p.f.data(), m));
  return static_cast<double>(std::sqrt(res) / (test::eps * (m + n) * (ops * sol + scale * rhs)));
}

struct Outcome {
  std::vector<double> r, l;
  double scale = -1.0, dif = -7.0;
  Int info = -99;
};

Outcome run_tgsyl(const Problem& p, char trans, Int ijob) {
  Outcome o{p.c, p.f};
  std::vector<double> work(static_cast<std::size_t>(2 * p.m * p.n + 1), -5.0);
  std::vector<Int> iwork(static_cast<std::size_t>(p.m + p.n + 6), -5);
  qel_lapack_dtgsyl(trans, ijob, p.m, p.n, p.ad.s.data(), p.m, p.be.s.data(), p.n, o.r.data(), p.m,
                    p.ad.t.data(), p.m, p.be.t.data(), p.n, o.l.data(), p.m, o.scale, o.dif, work.data(),
                    static_cast<Int>(work.size()), iwork.data(), o.info);
  return o;
}

struct Shape {
  Int m, n;
  std::vector<Int> pa, pb;
};

// Every pairing of block orders in both sweep directions, the unblocked path of the driver
// (m, n <= 2), coarse blocks that grow to keep a 2-by-2 block whole, and a last coarse block of
// three rows.
const std::vector<Shape> shapes = {{1, 1, {}, {}},      {2, 2, {1}, {}}, {1, 2, {}, {1}},
                                   {2, 1, {1}, {}},     {3, 3, {}, {}},  {4, 4, {2}, {1, 3}},
                                   {5, 4, {1, 4}, {2}}, {5, 3, {}, {2}}, {7, 6, {2, 5}, {1, 4}}};

TEST(Tgsyl, SolvesBothEquationsOnEveryBlockShape) {
  unsigned seed = 10;
  for (const Shape& s : shapes) {
    const Problem p = problem(s.m, s.n, s.pa, s.pb, seed += 10);
    for (char trans : {'N', 'T'}) {
      const Outcome o = run_tgsyl(p, trans, 0);
      ASSERT_EQ(o.info, 0) << s.m << "x" << s.n << " " << trans;
      EXPECT_EQ(o.scale, 1.0);
      EXPECT_EQ(o.dif, -7.0);  // not written without an estimate
      EXPECT_TRUE(test::residual_ok(residual(p, trans, o.r, o.l, o.scale), 30))
          << s.m << "x" << s.n << " " << trans << " " << residual(p, trans, o.r, o.l, o.scale);
      // The unblocked solver on the whole problem.
      Outcome u{p.c, p.f};
      double rdsum = 1.0, rdscal = 0.0;
      std::vector<Int> iwork(static_cast<std::size_t>(s.m + s.n + 2));
      Int pq = -1;
      qel_lapack_dtgsy2(trans, 0, s.m, s.n, p.ad.s.data(), s.m, p.be.s.data(), s.n, u.r.data(), s.m,
                        p.ad.t.data(), s.m, p.be.t.data(), s.n, u.l.data(), s.m, u.scale, rdsum, rdscal,
                        iwork.data(), pq, u.info);
      ASSERT_EQ(u.info, 0);
      const Int p_blocks = s.m - static_cast<Int>(s.pa.size()),
                q_blocks = s.n - static_cast<Int>(s.pb.size());
      EXPECT_EQ(pq, p_blocks * q_blocks);
      EXPECT_EQ(rdscal, 0.0);
      EXPECT_TRUE(test::residual_ok(residual(p, trans, u.r, u.l, u.scale), 30)) << s.m << "x" << s.n << trans;
    }
  }
}

TEST(Tgsyl, EstimatesDifAndKeepsTheFirstSolution) {
  unsigned seed = 500;
  for (const Shape& s : shapes) {
    const Problem p = problem(s.m, s.n, s.pa, s.pb, seed += 10);
    const Int k = 2 * s.m * s.n;
    const auto z = test::sylvester_operator(s.m, s.n, p.ad.s.data(), s.m, p.be.s.data(), s.n, p.ad.t.data(),
                                            s.m, p.be.t.data(), s.n);
    const double sigma = static_cast<double>(test::sigma_min(k, z));
    const Outcome solved = run_tgsyl(p, 'N', 0);
    for (Int ijob = 1; ijob <= 4; ++ijob) {
      const Outcome o = run_tgsyl(p, 'N', ijob);
      ASSERT_EQ(o.info, 0);
      // An estimate of the smallest singular value from above, within a factor sqrt(2mn).
      EXPECT_GT(o.dif, 0.9 * sigma) << s.m << "x" << s.n << " ijob " << ijob;
      EXPECT_LT(o.dif, std::sqrt(static_cast<double>(k)) * sigma) << s.m << "x" << s.n << " ijob " << ijob;
      if (ijob <= 2) {
        // The caller gets the first pass: the solution of ijob 0, bit for bit.
        EXPECT_EQ(o.r, solved.r);
        EXPECT_EQ(o.l, solved.l);
        EXPECT_EQ(o.scale, solved.scale);
      } else {
        EXPECT_EQ(o.scale, 1.0);
        EXPECT_NE(o.r, solved.r);  // the estimator's vectors from zero right-hand sides
      }
    }
    // The transposed equation with ijob 3 solves and estimates nothing.
    const Outcome t3 = run_tgsyl(p, 'T', 3), t0 = run_tgsyl(p, 'T', 0);
    EXPECT_EQ(t3.info, 0);
    EXPECT_EQ(t3.dif, -7.0);
    EXPECT_EQ(t3.r, t0.r);
    EXPECT_EQ(t3.l, t0.l);
  }
}

TEST(Tgsyl, CoarseBlocksKeepTwoByTwoBlocksWhole) {
  // The driver leaves its coarse block starts in iwork: rows first, then columns, each list
  // closed by the order plus one. Blocks of two rows, three where a 2-by-2 block would be cut,
  // and a last block that runs to the end.
  struct Case {
    Int m, n;
    std::vector<Int> pa, pb, starts;
  };
  for (const Case& k :
       {Case{3, 3, {}, {}, {1, 4, 1, 4}}, Case{5, 3, {}, {}, {1, 3, 6, 1, 4}},
        Case{4, 5, {2}, {1, 4}, {1, 4, 5, 1, 3, 6}}, Case{6, 4, {2, 5}, {2}, {1, 4, 7, 1, 4, 5}}}) {
    const Problem p = problem(k.m, k.n, k.pa, k.pb, 300);
    Outcome o{p.c, p.f};
    std::vector<Int> iwork(static_cast<std::size_t>(k.m + k.n + 6), -5);
    double work = 0;
    qel_lapack_dtgsyl('N', 0, k.m, k.n, p.ad.s.data(), k.m, p.be.s.data(), k.n, o.r.data(), k.m,
                      p.ad.t.data(), k.m, p.be.t.data(), k.n, o.l.data(), k.m, o.scale, o.dif, &work, 1,
                      iwork.data(), o.info);
    ASSERT_EQ(o.info, 0);
    EXPECT_EQ(std::vector<Int>(iwork.begin(), iwork.begin() + static_cast<std::ptrdiff_t>(k.starts.size())),
              k.starts)
        << k.m << "x" << k.n;
    EXPECT_TRUE(test::residual_ok(residual(p, 'N', o.r, o.l, o.scale), 30)) << k.m << "x" << k.n;
  }
}

TEST(Tgsyl, ScalesInsteadOfOverflowing) {
  // A tiny operator against a huge right-hand side: R and L would overflow without the scale.
  // The whole problem in one solve, and in blocks, where each block's scale reaches the others.
  for (const Shape& s : {Shape{2, 2, {}, {}}, Shape{7, 6, {2, 5}, {1, 4}}}) {
    Problem p = problem(s.m, s.n, s.pa, s.pb, 77);
    for (double& x : p.ad.s) x *= 1e-200;
    for (double& x : p.ad.t) x *= 1e-200;
    for (double& x : p.be.s) x *= 1e-200;
    for (double& x : p.be.t) x *= 1e-200;
    for (double& x : p.c) x *= 1e200;
    for (double& x : p.f) x *= 1e200;
    for (char trans : {'N', 'T'}) {
      const Outcome o = run_tgsyl(p, trans, 0);
      EXPECT_EQ(o.info, 0);
      EXPECT_LT(o.scale, 1.0);
      EXPECT_GT(o.scale, 0.0);
      for (double v : o.r) EXPECT_TRUE(std::isfinite(v));
      for (double v : o.l) EXPECT_TRUE(std::isfinite(v));
      EXPECT_TRUE(test::residual_ok(residual(p, trans, o.r, o.l, o.scale), 30)) << s.m << "x" << s.n << trans;
    }
  }
}

TEST(Tgsyl, CommonEigenvaluesArePerturbedAndReported) {
  // (A, D) = (B, E): the operator is singular; the solve goes on with a raised pivot.
  Problem p = problem(2, 2, {}, {}, 91);
  p.be = p.ad;
  const Outcome o = run_tgsyl(p, 'N', 0);
  EXPECT_GT(o.info, 0);
  for (double v : o.r) EXPECT_TRUE(std::isfinite(v));
}

TEST(Tgsyl, ChecksArgumentsAndAnswersTheQuery) {
  const Problem p = problem(3, 2, {}, {}, 5);
  std::vector<double> c = p.c, f = p.f, work(16, 0.0);
  std::vector<Int> iwork(16);
  double scale = 0, dif = 0;
  Int info = 0;
  struct Case {
    char trans;
    Int ijob, m, n, lda, ldb, ldc, ldd, lde, ldf, lwork, info;
  };
  for (const Case& k :
       {Case{'X', 0, 3, 2, 3, 2, 3, 3, 2, 3, 16, -1}, Case{'N', 5, 3, 2, 3, 2, 3, 3, 2, 3, 16, -2},
        Case{'T', 5, 3, 2, 3, 2, 3, 3, 2, 3, 16, -2}, Case{'N', -1, 3, 2, 3, 2, 3, 3, 2, 3, 16, -2},
        Case{'N', 0, 0, 2, 3, 2, 3, 3, 2, 3, 16, -3}, Case{'N', 0, 3, 0, 3, 2, 3, 3, 2, 3, 16, -4},
        Case{'N', 0, 3, 2, 2, 2, 3, 3, 2, 3, 16, -6}, Case{'N', 0, 3, 2, 3, 1, 3, 3, 2, 3, 16, -8},
        Case{'N', 0, 3, 2, 3, 2, 2, 3, 2, 3, 16, -10}, Case{'N', 0, 3, 2, 3, 2, 3, 2, 2, 3, 16, -12},
        Case{'N', 0, 3, 2, 3, 2, 3, 3, 1, 3, 16, -14}, Case{'N', 0, 3, 2, 3, 2, 3, 3, 2, 2, 16, -16},
        Case{'N', 2, 3, 2, 3, 2, 3, 3, 2, 3, 11, -20}, Case{'N', 0, 3, 2, 3, 2, 3, 3, 2, 3, 0, -20}}) {
    work[0] = -3.0;
    qel_lapack_dtgsyl(k.trans, k.ijob, k.m, k.n, p.ad.s.data(), k.lda, p.be.s.data(), k.ldb, c.data(), k.ldc,
                      p.ad.t.data(), k.ldd, p.be.t.data(), k.lde, f.data(), k.ldf, scale, dif, work.data(),
                      k.lwork, iwork.data(), info);
    EXPECT_EQ(info, k.info) << k.info;
    EXPECT_EQ(work[0], -3.0) << k.info;  // a rejected call writes nothing, not even the size
    if (k.lwork == 16 && k.info != -20) {
      Int pq = 0;
      double rs = 1, rc = 0;
      qel_lapack_dtgsy2(k.trans, k.ijob, k.m, k.n, p.ad.s.data(), k.lda, p.be.s.data(), k.ldb, c.data(),
                        k.ldc, p.ad.t.data(), k.ldd, p.be.t.data(), k.lde, f.data(), k.ldf, scale, rs, rc,
                        iwork.data(), pq, info);
      EXPECT_EQ(info, k.info) << "dtgsy2 " << k.info;
    }
  }
  EXPECT_EQ(c, p.c);
  EXPECT_EQ(f, p.f);
  qel_lapack_dtgsyl('N', 2, 3, 2, p.ad.s.data(), 3, p.be.s.data(), 2, c.data(), 3, p.ad.t.data(), 3,
                    p.be.t.data(), 2, f.data(), 3, scale, dif, work.data(), -1, iwork.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 12.0);
  EXPECT_EQ(c, p.c);
  qel_lapack_dtgsyl('T', 2, 3, 2, p.ad.s.data(), 3, p.be.s.data(), 2, c.data(), 3, p.ad.t.data(), 3,
                    p.be.t.data(), 2, f.data(), 3, scale, dif, work.data(), -1, iwork.data(), info);
  EXPECT_EQ(work[0], 1.0);
}

}  // namespace
}  // namespace qel
