// The complex reflectors and everything built on them one reflector at a time: the generator,
// its application, the unblocked appliers of Q, the unblocked QR, LQ and RQ, the unblocked
// generation of Q and the pivoted steps. Oracles are explicit unitary matrices in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lapack/orthogonal/apply_unblocked.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/pivoted_qr.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/orthogonal/reflector.h"
#include "support/guarded.h"
#include "zhouseholder.h"

namespace qel {
namespace {

using test::CMatrix;
using test::Layout;
using test::LC;

// Hand-worked cases pin down the sign and the scaling of the generator. For alpha = 3+4i and n =
// 1, beta = -|alpha| = -5 and tau = ((beta - re) / beta, -im / beta) = (-8 / -5, -4 / -5) = (1.6,
// 0.8). In the last case |x| = 5, so beta = -5 and the tail is x / (alpha - beta) = x / 5, which
// gives 0.6 and 0.8i.
TEST(Zlarfg, KnownVectors) {
  struct Case {
    Int n;
    zcomplex alpha;
    std::vector<zcomplex> x;
    zcomplex beta, tau;
    std::vector<zcomplex> v;
  };
  const Case cases[] = {
      // n = 1 with a non-real alpha still reflects.
      {1, {3, 4}, {}, {-5, 0}, {1.6, 0.8}, {}},
      // A real alpha with a zero x is left alone, whatever its sign.
      {3, {-2, 0}, {{0, 0}, {0, 0}}, {-2, 0}, {0, 0}, {{0, 0}, {0, 0}}},
      {1, {7, 0}, {}, {7, 0}, {0, 0}, {}},
      // A zero alpha (either sign) gives beta = -|x| and tau = 1.
      {3, {-0.0, 0}, {{3, 0}, {0, 4}}, {-5, 0}, {1, 0}, {{0.6, 0}, {0, 0.8}}},
  };
  for (const Case& c : cases) {
    // The call overwrites alpha with beta and x with the tail of v, so both are copies. Starting
    // tau at 9+9i means that an expected zero passes only if the routine really stores it.
    zcomplex alpha = c.alpha, tau{9, 9};
    std::vector<zcomplex> x = c.x;
    qel_lapack_zlarfg(c.n, alpha, x.data(), 1, tau);
    SCOPED_TRACE(testing::Message() << "n " << c.n << " alpha " << c.alpha.re << "," << c.alpha.im);
    EXPECT_NEAR(alpha.re, c.beta.re, 1e-15);
    EXPECT_EQ(alpha.im, 0.0);
    EXPECT_NEAR(tau.re, c.tau.re, 1e-15);
    EXPECT_NEAR(tau.im, c.tau.im, 1e-15);
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(x[i].re, c.v[i].re, 1e-15);
      EXPECT_NEAR(x[i].im, c.v[i].im, 1e-15);
    }
  }
  // With n = 0 there is no vector at all: tau must still be set to zero, and the null x leaves
  // nothing to read.
  zcomplex alpha{1, 1}, tau{9, 9};
  qel_lapack_zlarfg(0, alpha, nullptr, 1, tau);
  EXPECT_EQ(tau, (zcomplex{0, 0}));
}

TEST(Zlarfg, MapsTheVectorToARealBetaByAUnitaryReflector) {
  for (const Int n : {2, 5, 17}) {
    for (const Int incx : {1, 3}) {
      // n entries at stride incx span 1 + (n-1)*incx slots. For n = 5 and incx = 3 that is 13,
      // with the entries at 0, 3, ..., 12. Slot 0 serves as alpha and x starts at slot incx.
      auto y =
          test::random_zmatrix(1 + (n - 1) * incx, 1, 1 + (n - 1) * incx, static_cast<unsigned>(n + incx));
      const auto y0 = y;
      zcomplex tau;
      qel_lapack_zlarfg(n, y[0], y.data() + incx, incx, tau);
      // v takes its implicit unit head plus the tail left in y, while w is the input saved in y0
      // before the call overwrote it.
      std::vector<LC> v(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n));
      v[0] = 1.0L;
      for (Int i = 1; i < n; ++i) v[i] = test::lc(y[i * incx]);
      for (Int i = 0; i < n; ++i) w[i] = test::lc(y0[i * incx]);
      // H^H w = w - conj(tau) v (v^H w) must be (beta, 0, ..., 0).
      LC d = 0.0L;
      for (Int i = 0; i < n; ++i) d += std::conj(v[i]) * w[i];
      long double err = 0.0L;
      for (Int i = 0; i < n; ++i) {
        // After the call y[0] holds beta, so it is the expected first entry; the others must
        // vanish to rounding.
        const LC target = i == 0 ? test::lc(y[0]) : LC{};
        err += std::norm(w[i] - std::conj(test::lc(tau)) * v[i] * d - target);
      }
      SCOPED_TRACE(testing::Message() << "n " << n << " incx " << incx);
      EXPECT_EQ(y[0].im, 0.0);
      EXPECT_LT(std::sqrt(err), 30 * n * test::eps);
      // Mapping one vector correctly does not make H unitary. That also needs 2 Re(tau) = |tau|^2
      // |v|^2, as in the known case tau = 1.6+0.8i, v = 1, where both sides are 3.2.
      CMatrix h = test::zidentity(n);
      test::times_zreflector(n, h, v, test::lc(tau));
      EXPECT_TRUE(test::residual_ok(test::zunitarity(n, h), 30));
    }
  }
}

TEST(Zlarfg, RescalesATinyVector) {
  // Norm below 2^-969: one rescaling pass; the result is that of the vector scaled up, with beta
  // scaled back down.
  const double up = std::ldexp(1.0, 969);
  // The whole vector has norm sqrt(15) * 1e-300, about 3.9e-300, far under the threshold of about
  // 2e-292. Multiplying by a power of two is exact here, so the scaled twin has the same
  // significands and the results can be compared bit for bit rather than within a tolerance.
  zcomplex alpha{1e-300, -2e-300}, tau;
  std::vector<zcomplex> x = {{1e-300, 0}, {0, 3e-300}};
  zcomplex alpha_up{alpha.re * up, alpha.im * up}, tau_up;
  std::vector<zcomplex> x_up = {{x[0].re * up, 0}, {0, x[1].im * up}};
  qel_lapack_zlarfg(3, alpha, x.data(), 1, tau);
  qel_lapack_zlarfg(3, alpha_up, x_up.data(), 1, tau_up);
  EXPECT_EQ(tau, tau_up);
  EXPECT_EQ(x, x_up);
  EXPECT_EQ(alpha.re, alpha_up.re / up);
  EXPECT_EQ(alpha.im, 0.0);
}

/// C (m x n) with its long double copy.
struct Operand {
  Int m, n, ld;
  std::vector<zcomplex> c;
  // Reads c at the moment of the call: before a routine runs it gives the input, afterwards the
  // result. Expected values must therefore be formed first.
  CMatrix wide() const { return test::widen(m, n, c.data(), ld); }
};

// v is fully random, head included, and tau is unrelated to it, so H = I - tau v v^H is not
// unitary here. The test checks the formula alone, with v[0] read from storage instead of being
// taken as 1.
TEST(Zlarf, AppliesFromEitherSide) {
  for (const Side side : {Side::Left, Side::Right}) {
    // H has the order of the side it acts on: 7 from the left, 5 from the right. ld = 9 exceeds m
    // and incv = 2, so mixing up a stride with a length shows up as a wrong result.
    const Int m = 7, n = 5, ld = 9, nq = side == Side::Left ? m : n, incv = 2;
    Operand c{m, n, ld, test::random_zmatrix(m, n, ld, 3)};
    auto vs = test::random_zmatrix(1 + (nq - 1) * incv, 1, 1 + (nq - 1) * incv, 4);
    const zcomplex tau{0.7, -0.4};
    std::vector<LC> v(static_cast<std::size_t>(nq));
    for (Int i = 0; i < nq; ++i) v[i] = test::lc(vs[i * incv]);
    CMatrix h = test::zidentity(nq);
    test::times_zreflector(nq, h, v, test::lc(tau));
    const CMatrix want = side == Side::Left ? test::zmul(m, n, m, h, false, c.wide(), false)
                                            : test::zmul(m, n, n, c.wide(), false, h, false);
    // Work holds one entry for each column of C when applying from the left, and one for each row
    // from the right.
    std::vector<zcomplex> work(static_cast<std::size_t>(side == Side::Left ? n : m));
    qel_lapack_zlarf(side, m, n, vs.data(), incv, tau, c.c.data(), ld, work.data());
    // The error is scaled by the norm of the expected product, since a non-unitary H can change
    // the size of C.
    EXPECT_TRUE(test::residual_ok(test::zrel(c.wide(), want, nq, want), 30));
  }
  // A zero tau touches neither C nor work.
  std::vector<zcomplex> c = test::random_zmatrix(3, 3, 3, 5), c0 = c, v(3, {1, 1});
  // The NaN is a marker: had work been filled with a product of C and v, both finite, it would be
  // gone.
  std::vector<zcomplex> work(3, {test::quiet_nan(), 0});
  qel_lapack_zlarf(Side::Left, 3, 3, v.data(), 1, {0, 0}, c.data(), 3, work.data());
  EXPECT_EQ(c, c0);
  EXPECT_TRUE(std::isnan(work[0].re));
}

/// A random k x nq (rows) or nq x k (columns) reflector store with random factors.
struct Reflectors {
  Layout layout;
  Int nq, k, lda;
  std::vector<zcomplex> a, tau;
  // No factorization is run: random entries and factors are enough, because the appliers are
  // compared with the product of I - tau v v^H that `explicit_q` forms from the same store.
  // Entries outside the reflector vectors are random too, so reading one by mistake changes the
  // answer.
  Reflectors(Layout l, Int nq_, Int k_, unsigned seed) : layout(l), nq(nq_), k(k_) {
    const bool rows = l == Layout::LQ || l == Layout::RQ;
    // Row layouts store k rows of length nq, column layouts k columns of length nq. The extra 1
    // keeps lda above the row count, and positive when k = 0.
    lda = (rows ? k : nq) + 1;
    a = test::random_zmatrix(rows ? k : nq, rows ? nq : k, lda, seed);
    tau = test::random_zmatrix(k, 1, k, seed + 1);
  }
  CMatrix q() const { return test::explicit_q(layout, nq, k, a.data(), lda, tau.data()); }
};

TEST(Zunm2x, AppliesQOfEveryLayout) {
  const Layout layouts[] = {Layout::QR, Layout::LQ, Layout::QL, Layout::RQ};
  for (const Layout l : layouts) {
    // One upper-case and one lower-case letter per option covers both sides and both
    // transpositions while checking that case is ignored.
    for (const char side : {'L', 'r'}) {
      for (const char trans : {'N', 'c'}) {
        const Int m = 8, n = 6, nq = side == 'L' ? m : n;
        // k = 0 makes Q the identity, so C must come back unchanged; k = nq is the largest count
        // allowed.
        for (const Int k : {Int{0}, Int{3}, nq}) {
          Reflectors r(l, nq, k, static_cast<unsigned>(10 * k + nq));
          const auto a0 = r.a;
          Operand c{m, n, m + 2, test::random_zmatrix(m, n, m + 2, 7)};
          // Q and the copy of C are taken before the call, which overwrites C and may alter the
          // reflector store while it works.
          const CMatrix q = r.q(), c0 = c.wide();
          const bool h = trans != 'N';
          const CMatrix want =
              side == 'L' ? test::zmul(m, n, m, q, h, c0, false) : test::zmul(m, n, n, c0, false, q, h);
          std::vector<zcomplex> work(static_cast<std::size_t>(side == 'L' ? n : m));
          Int info = -1;
          zcomplex* a = r.a.data();
          const zcomplex* tau = r.tau.data();
          switch (l) {
            case Layout::QR:
              qel_lapack_zunm2r(side, trans, m, n, k, a, r.lda, tau, c.c.data(), c.ld, work.data(), info);
              break;
            case Layout::LQ:
              qel_lapack_zunml2(side, trans, m, n, k, a, r.lda, tau, c.c.data(), c.ld, work.data(), info);
              break;
            case Layout::QL:
              qel_lapack_zunm2l(side, trans, m, n, k, a, r.lda, tau, c.c.data(), c.ld, work.data(), info);
              break;
            case Layout::RQ:
              qel_lapack_zunmr2(side, trans, m, n, k, a, r.lda, tau, c.c.data(), c.ld, work.data(), info);
              break;
          }
          SCOPED_TRACE(testing::Message() << "layout " << static_cast<int>(l) << " side " << side << " trans "
                                          << trans << " k " << k);
          EXPECT_EQ(info, 0);
          EXPECT_TRUE(test::residual_ok(test::zrel(c.wide(), want, nq, c0), 30));
          EXPECT_EQ(r.a, a0);  // unit entries restored, conjugated rows conjugated back
        }
      }
    }
  }
}

TEST(Zunm2x, ReportsBadArguments) {
  struct Case {
    char side, trans;
    Int m, n, k, lda, ldc, info;
  };
  // The expected info is minus the position of the bad argument: side 1, trans 2, m 3, n 4, k 5,
  // lda 7, ldc 10. 'T' is refused because the complex routines take only 'N' and 'C'. In the -5
  // case k = 3 exceeds the order of Q, which is m = 0.
  const Case cases[] = {
      {'X', 'N', 2, 2, 1, 2, 2, -1},  {'L', 'T', 2, 2, 1, 2, 2, -2},  {'L', 't', 2, 2, 1, 2, 2, -2},
      {'L', 'N', -1, 2, 0, 1, 1, -3}, {'L', 'N', 2, -1, 1, 2, 2, -4}, {'L', 'N', 0, 2, 3, 1, 1, -5},
      {'L', 'N', 3, 2, 2, 2, 3, -7},  {'L', 'N', 3, 2, 2, 3, 2, -10},
  };
  // One small buffer can play a, tau, c and work together because each case must return from the
  // argument checks before using them.
  zcomplex buf[16] = {};
  for (const Case& c : cases) {
    Int info = 0;
    qel_lapack_zunm2r(c.side, c.trans, c.m, c.n, c.k, buf, c.lda, buf, buf, c.ldc, buf, info);
    EXPECT_EQ(info, c.info) << c.side << c.trans;
  }
  // The LQ routines take lda >= max(1, k): k = 0 with lda = 1 is a quick return.
  Int info = -1;
  // From the right the order of Q is n = 4, so a check of lda against that order, as for column
  // storage, would wrongly refuse lda = 1. Starting info at -1 shows that the quick return sets
  // it.
  qel_lapack_zunml2('R', 'C', 3, 4, 0, buf, 1, buf, buf, 3, buf, info);
  EXPECT_EQ(info, 0);
}

struct Shape {
  Int m, n;
};

TEST(ZunblockedFactorizations, QrLqAndRqReproduceTheMatrix) {
  for (const Shape s : {Shape{1, 1}, Shape{1, 5}, Shape{7, 4}, Shape{4, 7}, Shape{12, 12}}) {
    const Int ld = s.m + 1, k = std::min(s.m, s.n);
    for (const Layout l : {Layout::QR, Layout::LQ, Layout::RQ}) {
      // The same seed for the three layouts gives each the same matrix; a0 keeps it, since the
      // factorization overwrites a.
      auto a = test::random_zmatrix(s.m, s.n, ld, static_cast<unsigned>(s.m * 31 + s.n)), a0 = a;
      std::vector<zcomplex> tau(static_cast<std::size_t>(k)),
          work(static_cast<std::size_t>(std::max(s.m, s.n)));
      Int info = -1;
      if (l == Layout::QR) qel_lapack_zgeqr2(s.m, s.n, a.data(), ld, tau.data(), work.data(), info);
      if (l == Layout::LQ) qel_lapack_zgelq2(s.m, s.n, a.data(), ld, tau.data(), work.data(), info);
      if (l == Layout::RQ) qel_lapack_zgerq2(s.m, s.n, a.data(), ld, tau.data(), work.data(), info);
      SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n << " layout " << static_cast<int>(l));
      EXPECT_EQ(info, 0);
      // The RQ reflector i lies in row m-k+i.
      const zcomplex* store = l == Layout::RQ ? a.data() + (s.m - k) : a.data();
      // `zfactor_residual` moves to the first RQ reflector row itself and so gets the plain a,
      // while `explicit_q` below needs the shifted store. For a 7 x 4 RQ, k = 4 and that shift is
      // 3 rows.
      EXPECT_TRUE(test::residual_ok(test::zfactor_residual(l, s.m, s.n, a0, a.data(), ld, tau.data()), 30));
      // Q multiplies from the left in QR, so its order is m; in LQ and RQ it stands on the right
      // and has order n.
      const Int nq = l == Layout::QR ? s.m : s.n;
      EXPECT_TRUE(
          test::residual_ok(test::zunitarity(nq, test::explicit_q(l, nq, k, store, ld, tau.data())), 30));
      // The diagonal of the triangular factor is real.
      for (Int i = 0; i < k; ++i) {
        // RQ puts the triangle against the bottom right corner. For 7 x 4 the diagonal runs from
        // (3, 0) to (6, 3), for 4 x 7 from (0, 3) to (3, 6). Its imaginary parts must be exactly
        // zero because each entry is a beta from the generator.
        const Int r = l == Layout::RQ ? s.m - k + i : i, c = l == Layout::RQ ? s.n - k + i : i;
        EXPECT_EQ(a[r + c * ld].im, 0.0);
      }
    }
  }
  Int info = 0;
  zcomplex one{};
  // The leading dimension must be at least max(1, m), so 0 is refused even for an empty matrix.
  qel_lapack_zgeqr2(0, 0, &one, 0, &one, &one, info);
  EXPECT_EQ(info, -4);
  qel_lapack_zgelq2(-1, 0, &one, 1, &one, &one, info);
  EXPECT_EQ(info, -1);
  qel_lapack_zgerq2(1, -2, &one, 1, &one, &one, info);
  EXPECT_EQ(info, -2);
}

TEST(ZunblockedGeneration, Ung2rAndUngl2FormTheExplicitQ) {
  for (const Shape s : {Shape{1, 1}, Shape{9, 5}, Shape{6, 6}}) {
    // The factorization always yields n reflectors, but only the first k enter Q. With k < n the
    // remaining columns are still those of the k-reflector product, not of the full one.
    for (const Int k : {Int{0}, s.n / 2, s.n}) {
      // QR: m x n Q from k reflectors of an m x n factorization.
      const Int ld = s.m + 1;
      auto a = test::random_zmatrix(s.m, s.n, ld, static_cast<unsigned>(k + 3 * s.m));
      std::vector<zcomplex> tau(static_cast<std::size_t>(s.n)), work(static_cast<std::size_t>(s.m));
      Int info = -1;
      qel_lapack_zgeqr2(s.m, s.n, a.data(), ld, tau.data(), work.data(), info);
      // This has to come before the generation call, which overwrites the reflectors in a with Q.
      const CMatrix q = test::explicit_q(Layout::QR, s.m, k, a.data(), ld, tau.data());
      qel_lapack_zung2r(s.m, s.n, k, a.data(), ld, tau.data(), work.data(), info);
      SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n << " k " << k);
      EXPECT_EQ(info, 0);
      // Storage by columns makes the first n columns of the m x m Q its first m*n entries, so one
      // range copy is enough.
      CMatrix q1(q.begin(), q.begin() + s.m * s.n);
      EXPECT_TRUE(test::residual_ok(test::zrel(test::widen(s.m, s.n, a.data(), ld), q1, s.m, q1), 30));

      // LQ: the transposed shape, n x m Q with orthonormal rows.
      const Int lt = s.n + 1;
      auto b = test::random_zmatrix(s.n, s.m, lt, static_cast<unsigned>(k + 5 * s.m));
      // The shapes have n <= m, so the n x m matrix also has n reflectors, and the tau and work
      // sized for the QR half can be reused.
      qel_lapack_zgelq2(s.n, s.m, b.data(), lt, tau.data(), work.data(), info);
      const CMatrix p = test::explicit_q(Layout::LQ, s.m, k, b.data(), lt, tau.data());
      qel_lapack_zungl2(s.n, s.m, k, b.data(), lt, tau.data(), work.data(), info);
      EXPECT_EQ(info, 0);
      CMatrix p1(static_cast<std::size_t>(s.n * s.m));
      // The first n rows are not contiguous in the m x m product, so they are copied entry by
      // entry from leading dimension m to n.
      for (Int j = 0; j < s.m; ++j)
        for (Int i = 0; i < s.n; ++i) p1[i + j * s.n] = p[i + j * s.m];
      EXPECT_TRUE(test::residual_ok(test::zrel(test::widen(s.n, s.m, b.data(), lt), p1, s.m, p1), 30));
    }
  }
  Int info = 0;
  zcomplex z{};
  // Q cannot have more columns than rows here (4 > 3), nor, in the next call, more reflectors than
  // rows (k = 4 > 3).
  qel_lapack_zung2r(3, 4, 1, &z, 3, &z, &z, info);
  EXPECT_EQ(info, -2);
  qel_lapack_zungl2(3, 4, 4, &z, 3, &z, &z, info);
  EXPECT_EQ(info, -3);
}

/// ||A P - Q R|| / (n eps ||A||) with P from jpvt (1-based, column j of A P is column jpvt(j) of A).
double pivoted_residual(Int m, Int n, const std::vector<zcomplex>& a0, const std::vector<zcomplex>& f, Int ld,
                        const std::vector<Int>& jpvt, const zcomplex* tau) {
  // The permuted copy keeps the padding and leading dimension of a0, because the residual reads it
  // and the factors with one shared ld.
  std::vector<zcomplex> ap(a0.size());
  // With jpvt[0] = 3, for example, column 2 counted from zero is copied to the front.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) ap[i + j * ld] = a0[i + (jpvt[j] - 1) * ld];
  return test::zfactor_residual(Layout::QR, m, n, ap, f.data(), ld, tau);
}

TEST(ZpivotedSteps, Laqp2AndGeqpfPivotByDecreasingNorms) {
  for (const Shape s : {Shape{1, 1}, Shape{8, 5}, Shape{5, 8}, Shape{20, 20}}) {
    const Int ld = s.m + 1, k = std::min(s.m, s.n);
    auto a = test::random_zmatrix(s.m, s.n, ld, static_cast<unsigned>(s.m + 7 * s.n));
    // A nearly dependent column: its partial norm collapses and must be recomputed.
    if (s.n >= 3)
      for (Int i = 0; i < s.m; ++i) a[i + 2 * ld] = a[i] * zcomplex{1.0, 1.0} + zcomplex{1e-9 * i, 0};
    // Saved only after the dependent column is planted, so the residuals refer to the matrix that
    // is actually factored.
    const auto a0 = a;
    std::vector<Int> jpvt(static_cast<std::size_t>(s.n));
    std::vector<double> vn1(static_cast<std::size_t>(s.n)), vn2(static_cast<std::size_t>(s.n));
    std::vector<zcomplex> tau(static_cast<std::size_t>(k)), work(static_cast<std::size_t>(s.n));
    // zlaqp2 does not compute the starting norms: the caller supplies them in both vn1 and vn2,
    // along with an identity permutation counted from 1.
    for (Int j = 0; j < s.n; ++j) {
      jpvt[j] = j + 1;
      double sq = 0;
      for (Int i = 0; i < s.m; ++i)
        sq += a[i + j * ld].re * a[i + j * ld].re + a[i + j * ld].im * a[i + j * ld].im;
      vn1[j] = vn2[j] = std::sqrt(sq);
    }
    qel_lapack_zlaqp2(s.m, s.n, 0, a.data(), ld, jpvt.data(), tau.data(), vn1.data(), vn2.data(),
                      work.data());
    SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n);
    EXPECT_TRUE(test::residual_ok(pivoted_residual(s.m, s.n, a0, a, ld, jpvt, tau.data()), 30));
    // Choosing the largest remaining column at each step makes |R(i,i)| non-increasing. The
    // diagonal lies at i*(ld+1), so with ld = 9 entry 2 is at 20; the 1e-12 slack allows for
    // rounding in the norms.
    for (Int i = 1; i < k; ++i) {
      const double prev = std::hypot(a[(i - 1) * (ld + 1)].re, a[(i - 1) * (ld + 1)].im);
      EXPECT_LE(std::hypot(a[i * (ld + 1)].re, a[i * (ld + 1)].im), prev * (1 + 1e-12));
    }

    // The older driver with columns 2 and 4 fixed (jpvt = 0, 5, 0, -1, ...).
    auto b = a0;
    std::vector<Int> piv(static_cast<std::size_t>(s.n), 0);
    // Only zero or nonzero matters on entry: 5 and -1 both mark their column as fixed, whatever
    // the value. Fixed columns move to the front in their original order, hence the expected 2 and
    // 4 below, and the free ones are pivoted after them.
    if (s.n >= 4) piv[1] = 5, piv[3] = -1;
    std::vector<double> rwork(static_cast<std::size_t>(2 * s.n));
    Int info = -1;
    qel_lapack_zgeqpf(s.m, s.n, b.data(), ld, piv.data(), tau.data(), work.data(), rwork.data(), info);
    EXPECT_EQ(info, 0);
    if (s.n >= 4) {
      EXPECT_EQ(piv[0], 2);
      EXPECT_EQ(piv[1], 4);
    }
    EXPECT_TRUE(test::residual_ok(pivoted_residual(s.m, s.n, a0, b, ld, piv, tau.data()), 30));
  }
  Int info = 0;
  zcomplex z{};
  Int piv = 0;
  double rw = 0;
  // lda = 1 is less than m = 2, so the call must return before touching the one-element buffers.
  qel_lapack_zgeqpf(2, 2, &z, 1, &piv, &z, &z, &rw, info);
  EXPECT_EQ(info, -4);
}

}  // namespace
}  // namespace qel
