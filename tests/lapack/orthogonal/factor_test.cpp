// QR, LQ and RQ factorizations and the generation of Q: scaled residuals against the explicit
// product of the returned reflectors, at the minimum and at the queried workspace, with a guard
// behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "householder.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::LMatrix;

/// P = H(1)...H(k) (order nq) from reflectors stored as `rowwise` (LQ) or columnwise (QR), forward.
LMatrix forward_product(Int nq, Int k, const double* a, Int lda, const double* tau, bool rowwise) {
  LMatrix p = test::identity(nq);
  for (Int i = 0; i < k; ++i) {
    auto v = test::vector_of(nq, i, false, [&](Int r) { return rowwise ? a[i + r * lda] : a[r + i * lda]; });
    test::times_reflector(nq, p, v, tau[i]);
  }
  return p;
}

/// x := H x for the reflector of column (or row, `rowwise`) i, unit entry at i, order nq.
void apply_reflector(Int nq, Int i, const double* a, Int lda, double tau, bool rowwise, long double* x,
                     Int incx) {
  const auto v = [&](Int r) -> long double {
    return r == i ? 1.0L : (rowwise ? a[i + r * lda] : a[r + i * lda]);
  };
  long double d = 0.0L;
  for (Int r = i; r < nq; ++r) d += v(r) * x[r * incx];
  for (Int r = i; r < nq; ++r) x[r * incx] -= tau * d * v(r);
}

/// ||A - H(1)...H(k)*R|| / (n eps ||A||) for a QR result (R in the upper trapezoid of f).
double qr_residual(Int m, Int n, const std::vector<double>& a0, const double* f, Int ldf, const double* tau) {
  const Int k = std::min(m, n);
  LMatrix pr(static_cast<std::size_t>(m * n), 0.0L);
  for (Int j = 0; j < n; ++j) {
    long double* col = pr.data() + j * m;
    for (Int l = 0; l <= std::min(j, m - 1); ++l) col[l] = f[l + j * ldf];
    for (Int i = k - 1; i >= 0; --i) apply_reflector(m, i, f, ldf, tau[i], false, col, 1);
  }
  const long double r = test::diff_norm(m, n, a0.data(), ldf, pr, m);
  return static_cast<double>(r / (std::max<Int>(1, n) * test::eps * test::frobenius(m, n, a0.data(), ldf)));
}

/// ||A - L*H(k)...H(1)|| / (n eps ||A||) for an LQ result.
double lq_residual(Int m, Int n, const std::vector<double>& a0, const double* f, Int ldf, const double* tau) {
  const Int k = std::min(m, n);
  LMatrix lq(static_cast<std::size_t>(m * n), 0.0L);
  for (Int i = 0; i < m; ++i) {
    long double* row = lq.data() + i;
    for (Int l = 0; l <= std::min(i, n - 1); ++l) row[l * m] = f[i + l * ldf];
    for (Int r = k - 1; r >= 0; --r) apply_reflector(n, r, f, ldf, tau[r], true, row, m);
  }
  const long double r = test::diff_norm(m, n, a0.data(), ldf, lq, m);
  return static_cast<double>(r / (std::max<Int>(1, n) * test::eps * test::frobenius(m, n, a0.data(), ldf)));
}

struct Shape {
  Int m, n;
};

TEST(Geqr2, FactorsAndChecksItsArguments) {
  for (const Shape s : {Shape{1, 1}, Shape{6, 4}, Shape{4, 6}, Shape{30, 30}}) {
    const Int ld = s.m + 1;
    std::vector<double> a = test::random_matrix(s.m, s.n, ld, 11), a0 = a, tau(std::min(s.m, s.n)), work(s.n);
    Int info = -1;
    qel_lapack_dgeqr2(s.m, s.n, a.data(), ld, tau.data(), work.data(), info);
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(qr_residual(s.m, s.n, a0, a.data(), ld, tau.data()), 30));
  }
  Int info = 0;
  double one = 0;
  qel_lapack_dgeqr2(0, 0, &one, 0, &one, &one, info);  // lda must be at least 1 even for m = 0
  EXPECT_EQ(info, -4);
  qel_lapack_dgeqr2(2, -1, &one, 2, &one, &one, info);
  EXPECT_EQ(info, -2);
}

TEST(Laqrf, PanelsReturnTheirTriangularFactor) {
  // Short panels factored whole, tall ones (m > 350) in blocks of 16 merged, a panel wider than
  // 256 in blocks of 256, and a panel with fewer rows than columns.
  for (const Shape s : {Shape{350, 40}, Shape{351, 40}, Shape{400, 37}, Shape{300, 300}, Shape{20, 33}}) {
    const Int ld = s.m + 2, k = std::min(s.m, s.n), ldt = s.n;
    std::vector<double> a = test::random_matrix(s.m, s.n, ld, 21), a0 = a, tau(k);
    std::vector<double> t(static_cast<std::size_t>(ldt * k), std::nan(""));
    qel_lapack_dlaqrf(s.m, s.n, a.data(), ld, tau.data(), t.data(), ldt);
    SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n);
    EXPECT_TRUE(test::residual_ok(qr_residual(s.m, s.n, a0, a.data(), ld, tau.data()), 30));
    // I - V T V^T equals H(1)...H(k): check it on k random vectors rather than in full.
    const LMatrix p = forward_product(s.m, k, a.data(), ld, tau.data(), false);
    std::vector<double> x = test::random_matrix(s.m, 1, s.m, 5);
    std::vector<long double> y(k, 0.0L), ty(k, 0.0L);
    auto vij = [&](Int i, Int j) -> long double { return i == j ? 1.0L : (i > j ? a[i + j * ld] : 0.0L); };
    for (Int j = 0; j < k; ++j)
      for (Int i = 0; i < s.m; ++i) y[j] += vij(i, j) * x[i];
    for (Int i = 0; i < k; ++i)
      for (Int j = i; j < k; ++j) ty[i] += t[i + j * ldt] * y[j];
    long double err = 0.0L, size = 0.0L;
    for (Int i = 0; i < s.m; ++i) {
      long double hx = x[i], px = 0.0L;
      for (Int j = 0; j < k; ++j) hx -= vij(i, j) * ty[j];
      for (Int j = 0; j < s.m; ++j) px += p[i + j * s.m] * x[j];
      err += (hx - px) * (hx - px);
      size += px * px;
    }
    EXPECT_LT(std::sqrt(err / size), 30 * s.m * test::eps);
  }
}

TEST(GeqrfSeq, BlockedAndShortWorkspaceFactorizations) {
  for (const Shape s :
       {Shape{1000, 120}, Shape{400, 400}, Shape{10000, 50}, Shape{150, 400}, Shape{90, 90}}) {
    const Int ld = s.m + 1, k = std::min(s.m, s.n);
    double q = 0;
    Int info = -1;
    qel_lapack_dgeqrf_seq(s.m, s.n, nullptr, ld, nullptr, &q, -1, info);
    const Int lwkopt = static_cast<Int>(q);
    for (Int lwork : {lwkopt, s.n}) {
      std::vector<double> a = test::random_matrix(s.m, s.n, ld, 31), a0 = a, tau(k);
      test::GuardedVector<double> work(lwork, 1);
      qel_lapack_dgeqrf_seq(s.m, s.n, a.data(), ld, tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(work[0], static_cast<double>(lwkopt));
      EXPECT_TRUE(work.padding_intact());
      if (s.m <= 1000) {
        EXPECT_TRUE(test::residual_ok(qr_residual(s.m, s.n, a0, a.data(), ld, tau.data()), 30));
      }
    }
  }
  double q = 0;
  Int info = 0;
  qel_lapack_dgeqrf_seq(1000, 1000, nullptr, 1000, nullptr, &q, -1, info);
  EXPECT_EQ(q, 64000.0);
  qel_lapack_dgeqrf_seq(100, 100, nullptr, 100, nullptr, &q, -1, info);  // m*k <= 12500: unblocked
  EXPECT_EQ(q, 100.0);
}

TEST(Gelqf, FactorsAtTheMinimumAndTheQueriedWorkspace) {
  for (const Shape s : {Shape{10, 40}, Shape{200, 300}, Shape{300, 200}, Shape{97, 97}}) {
    const Int ld = s.m + 3, k = std::min(s.m, s.n);
    double q = 0;
    Int info = -1;
    qel_lapack_dgelqf(s.m, s.n, nullptr, ld, nullptr, &q, -1, info);
    EXPECT_EQ(q, static_cast<double>(32 * s.m));
    for (Int lwork : {32 * s.m, s.m}) {
      std::vector<double> a = test::random_matrix(s.m, s.n, ld, 41), a0 = a, tau(k);
      test::GuardedVector<double> work(lwork, 1);
      qel_lapack_dgelqf(s.m, s.n, a.data(), ld, tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(work[0], k > 32 ? 32.0 * s.m : static_cast<double>(s.m));
      EXPECT_TRUE(work.padding_intact());
      EXPECT_TRUE(test::residual_ok(lq_residual(s.m, s.n, a0, a.data(), ld, tau.data()), 30));
    }
  }
  double w = 0, a = 0;
  Int info = 0;
  qel_lapack_dgelqf(3, 3, &a, 2, &a, &w, -1, info);  // a query still checks lda, and says m*32
  EXPECT_EQ(info, -4);
  EXPECT_EQ(w, 96.0);
  qel_lapack_dgelqf(0, 0, &a, 1, &a, &w, 0, info);
  EXPECT_EQ(info, -7);
}

TEST(GeqrfAndGelqf, CheckTheShapeAndEachItsOwnMinimumWorkspace) {
  // QR needs max(1, n) elements of work and LQ max(1, m): the shapes 5 x 2 and 2 x 5 with two
  // elements tell them apart.
  const struct {
    Int m, n, lda, lwork, qr, lq;
  } cases[] = {{-1, 2, 1, 2, -1, -1},
               {2, -1, 2, 2, -2, -2},
               {3, 2, 2, 3, -4, -4},
               {5, 2, 5, 2, 0, -7},
               {2, 5, 2, 2, -7, 0}};
  for (const auto& c : cases) {
    for (const bool lq : {false, true}) {
      std::vector<double> a = test::random_matrix(5, 5, 5, 61), tau(5), work(2);
      Int info = 9;
      testing::internal::CaptureStdout();
      (lq ? qel_lapack_dgelqf : qel_lapack_dgeqrf)(c.m, c.n, a.data(), c.lda, tau.data(), work.data(),
                                                   c.lwork, info);
      const std::string out = testing::internal::GetCapturedStdout();
      const Int expected = lq ? c.lq : c.qr;
      EXPECT_EQ(info, expected) << (lq ? "LQ " : "QR ") << c.m << " x " << c.n;
      EXPECT_EQ(out.find(lq ? "DGELQF" : "DGEQRF") != std::string::npos, expected != 0) << out;
    }
  }
}

TEST(Gerq2, FactorsFromTheBottomUp) {
  for (const Shape s : {Shape{5, 9}, Shape{9, 5}, Shape{7, 7}}) {
    const Int m = s.m, n = s.n, k = std::min(m, n), ld = m + 1;
    std::vector<double> a = test::random_matrix(m, n, ld, 51), a0 = a, tau(k), work(m);
    Int info = -1;
    qel_lapack_dgerq2(m, n, a.data(), ld, tau.data(), work.data(), info);
    EXPECT_EQ(info, 0);
    // A = R*Q with Q = H(1)...H(k); reflector i: row m-k+i, unit at column n-k+i, vector before it.
    LMatrix q = test::identity(n);
    for (Int i = 0; i < k; ++i) {
      auto v = test::vector_of(n, n - k + i, true, [&](Int c) { return a[(m - k + i) + c * ld]; });
      test::times_reflector(n, q, v, tau[i]);
    }
    LMatrix rq(static_cast<std::size_t>(m * n), 0.0L);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i)
        for (Int l = 0; l < n; ++l)
          if (l - i >= n - m) rq[i + j * m] += a[i + l * ld] * q[l + j * n];
    const double r = static_cast<double>(test::diff_norm(m, n, a0.data(), ld, rq, m) /
                                         (n * test::eps * test::frobenius(m, n, a0.data(), ld)));
    EXPECT_TRUE(test::residual_ok(r, 30)) << m << " x " << n;
  }
}

TEST(Orgqr, FormsOrthonormalColumnsThatReproduceA) {
  struct Case {
    Int m, n, k;
  };
  // Blocked with a short first block, the worked examples, k <= nx, k = 0, and k = n - 1 under
  // blocks of 64 (m*n at least 256000), whose last block ends one column short of Q's last.
  for (const Case c : {Case{100, 100, 100}, Case{600, 600, 100}, Case{300, 200, 150}, Case{50, 40, 20},
                       Case{30, 10, 0}, Case{2613, 98, 97}}) {
    const Int ld = c.m + 1;
    std::vector<double> a = test::random_matrix(c.m, c.n, ld, 61), a0 = a, tau(std::max<Int>(1, c.k));
    std::vector<double> w(static_cast<std::size_t>(std::max<Int>(1, c.k)));
    Int info = -1;
    qel_lapack_dgeqr2(c.m, c.k, a.data(), ld, tau.data(), w.data(), info);
    const std::vector<double> factored = a;
    double q = 0;
    qel_lapack_dorgqr(c.m, c.n, c.k, a.data(), ld, tau.data(), &q, -1, info);
    for (Int lwork : {static_cast<Int>(q), c.n, Int{1000}}) {
      std::vector<double> g = factored;
      test::GuardedVector<double> work(lwork, 1);
      qel_lapack_dorgqr(c.m, c.n, c.k, g.data(), ld, tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << "m " << c.m << " n " << c.n << " k " << c.k << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(work.padding_intact());
      EXPECT_TRUE(test::residual_ok(test::orthogonality(c.m, c.n, g.data(), ld), 30));
      // The first k columns of Q times R give back A.
      long double err = 0.0L;
      for (Int j = 0; j < c.k; ++j)
        for (Int i = 0; i < c.m; ++i) {
          long double s = 0.0L;
          for (Int l = 0; l <= j; ++l) s += static_cast<long double>(g[i + l * ld]) * factored[l + j * ld];
          err += (s - a0[i + j * ld]) * (s - a0[i + j * ld]);
        }
      const double r =
          c.k == 0 ? 0.0
                   : static_cast<double>(std::sqrt(err) /
                                         (c.n * test::eps * test::frobenius(c.m, c.k, a0.data(), ld)));
      EXPECT_TRUE(test::residual_ok(r, 30));
      if (c.k == 0) {
        EXPECT_EQ(g[0], 1.0);
      }
    }
  }
  double q = 0, a = 0;
  Int info = 0;
  qel_lapack_dorgqr(5, 0, 0, &a, 5, &a, &q, -1, info);  // n = 0: the query answers nb, not 1
  EXPECT_EQ(q, 16.0);
  qel_lapack_dorgqr(100, 100, 100, &a, 100, &a, &q, 99, info);
  EXPECT_EQ(info, -8);
  EXPECT_EQ(q, 3200.0);
  qel_lapack_dorgqr(5, 6, 0, &a, 5, &a, &q, 10, info);
  EXPECT_EQ(info, -2);
}

TEST(OrgqrAndOrglq, CheckTheShapeOfQTheirWay) {
  // QR wants k <= n <= m, LQ k <= m <= n: the shapes 4 x 3 and 3 x 4 tell them apart.
  const struct {
    Int m, n, k, lda, qr, lq;
  } cases[] = {{-1, 0, 0, 1, -1, -1}, {4, 3, 0, 4, 0, -2},  {3, 4, 0, 3, -2, 0},
               {4, 3, 4, 4, -3, -2},  {3, 4, 4, 3, -2, -3}, {4, 4, 1, 3, -5, -5}};
  for (const auto& c : cases) {
    for (const bool lq : {false, true}) {
      std::vector<double> a(16, 0.0), tau(4, 0.0), work(64);
      Int info = 9;
      testing::internal::CaptureStdout();
      (lq ? qel_lapack_dorglq : qel_lapack_dorgqr)(c.m, c.n, c.k, a.data(), c.lda, tau.data(), work.data(),
                                                   64, info);
      const std::string out = testing::internal::GetCapturedStdout();
      const Int expected = lq ? c.lq : c.qr;
      EXPECT_EQ(info, expected) << (lq ? "LQ " : "QR ") << c.m << " " << c.n << " " << c.k << " " << c.lda;
      EXPECT_EQ(out.find(lq ? "DORGLQ" : "DORGQR") != std::string::npos, expected != 0) << out;
    }
  }
}

TEST(Orglq, FormsOrthonormalRows) {
  struct Case {
    Int m, n, k;
  };
  for (const Case c : {Case{100, 100, 100}, Case{200, 300, 150}, Case{40, 50, 20}, Case{10, 30, 0}}) {
    const Int ld = c.m + 1;
    std::vector<double> a = test::random_matrix(c.k, c.n, ld, 71), tau(std::max<Int>(1, c.k)), w(ld);
    Int info = -1;
    qel_lapack_dgelq2(c.k, c.n, a.data(), ld, tau.data(), w.data(), info);
    double q = 0;
    qel_lapack_dorglq(c.m, c.n, c.k, a.data(), ld, tau.data(), &q, -1, info);
    for (Int lwork : {static_cast<Int>(q), c.m}) {
      std::vector<double> g = a;
      test::GuardedVector<double> work(lwork, 1);
      qel_lapack_dorglq(c.m, c.n, c.k, g.data(), ld, tau.data(), work.data(), lwork, info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(work.padding_intact());
      EXPECT_TRUE(test::residual_ok(test::orthogonality(c.m, c.n, g.data(), ld, true), 30))
          << c.m << " " << c.n << " " << c.k << " " << lwork;
      // The first k rows are those of P^T = H(k)...H(1), the product the reflectors define.
      const LMatrix p = forward_product(c.n, c.k, a.data(), ld, tau.data(), true);
      long double err = 0.0L;
      for (Int i = 0; i < c.k; ++i)
        for (Int j = 0; j < c.n; ++j)
          err += (g[i + j * ld] - p[j + i * c.n]) * (g[i + j * ld] - p[j + i * c.n]);
      EXPECT_LT(std::sqrt(err), 30 * c.n * test::eps);
    }
  }
}

TEST(Org2xRq, FormsTheLastRowsOfTheRqProduct) {
  const Int m = 4, n = 7, k = 3, ld = m;
  std::vector<double> a = test::random_matrix(m, n, ld, 81), tau(std::min(m, n)), work(m);
  Int info = -1;
  qel_lapack_dgerq2(m, n, a.data(), ld, tau.data(), work.data(), info);
  // The last k rows carry the last k reflectors; Q (m x n) has orthonormal rows.
  std::vector<double> g = a;
  qel_lapack_dorgr2(m, n, k, g.data(), ld, tau.data() + (m - k), work.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(test::orthogonality(m, n, g.data(), ld, true), 30));
  qel_lapack_dorgr2(m, 3, k, g.data(), ld, tau.data(), work.data(), info);
  EXPECT_EQ(info, -2);
}

}  // namespace
}  // namespace qel
