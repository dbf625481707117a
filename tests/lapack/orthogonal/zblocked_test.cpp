// The complex block reflectors and everything built on them: the triangular factor (also
// without its work memory), the eight cases of the block application, the panel, blocked and
// threaded QR, the blocked LQ, the blocked application and generation of Q and the pivoted QR.
// Oracles are explicit unitary matrices in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/pivoted_qr.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/orthogonal/reflector.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "zhouseholder.h"

namespace qel {
namespace {

using test::CMatrix;
using test::Layout;
using test::LC;

/// k unitary reflectors of order nq stored as `l` lays them out, made by the generator from
/// random vectors; the unit-entry positions hold junk that nobody may read.
struct Store {
  // Fixes whether the vectors lie in rows or columns and at which end the unit entries sit; the
  // generator loop and the explicit Q both go by it.
  Layout layout;
  Int nq, k, lda;
  std::vector<zcomplex> a, tau;
  Store(Layout l, Int nq_, Int k_, unsigned seed) : layout(l), nq(nq_), k(k_) {
    // LQ and RQ keep a vector along a row, QL and RQ end a vector at its unit entry. These two
    // flags decide all the addressing below.
    const bool rows = l == Layout::LQ || l == Layout::RQ, backward = l == Layout::QL || l == Layout::RQ;
    lda = (rows ? k : nq) + 3;
    a = test::random_zmatrix(rows ? k : nq, rows ? nq : k, lda, seed);
    tau.resize(static_cast<std::size_t>(std::max<Int>(1, k)));
    for (Int i = 0; i < k; ++i) {
      // A forward vector runs from its unit entry to the end, a backward one from the start to its
      // unit entry. With nq = 12 and k = 5, i = 4 gives unit 4 and length 8 forward, unit 11 and
      // length 12 backward.
      const Int unit = backward ? nq - k + i : i, len = backward ? unit + 1 : nq - i;
      const Int step = rows ? lda : 1;
      zcomplex* at_unit = rows ? &a[i + unit * lda] : &a[unit + i * lda];
      // Start of the entries other than the unit one: just after it for forward vectors, at the
      // beginning of the row or column for backward ones. When len is 1 there are none, and the
      // pointer is not read.
      zcomplex* first = backward ? (rows ? &a[i] : &a[i * lda]) : at_unit + step;
      // The generator works on a copy, so beta is dropped and the random value stays at the unit
      // position. That is the junk which a routine reading the unit entry would pick up.
      zcomplex alpha = *at_unit;
      qel_lapack_zlarfg(len, alpha, first, step, tau[i]);
      // The generator returns v itself, but rowwise storage holds its conjugate, so the tail is
      // conjugated after the call. The factor tau is left as it is.
      if (rows) {
        for (Int t = 0; t < len - 1; ++t) first[t * step] = conj(first[t * step]);
      }
    }
  }
  CMatrix q() const { return test::explicit_q(layout, nq, k, a.data(), lda, tau.data()); }
};

/// The product P of the reflectors in the order of `direct` (H(1)...H(k) forward, H(k)...H(1)
/// backward), rowwise complex storage holding the conjugated vectors.
CMatrix product(Direct direct, Storev storev, Int n, Int k, const zcomplex* v, Int ldv, const zcomplex* tau) {
  // Translates direction and storage into the layout whose vectors look the same, which lets one
  // helper expand all four cases: backward and rowwise, for example, is read as RQ.
  const Layout l = direct == Direct::Forward ? (storev == Storev::Columnwise ? Layout::QR : Layout::LQ)
                                             : (storev == Storev::Columnwise ? Layout::QL : Layout::RQ);
  CMatrix p = test::zidentity(n);
  for (Int s = 0; s < k; ++s) {
    // For k = 3 the reflectors are taken as 0, 1, 2 forward and 2, 1, 0 backward, each multiplied
    // onto the product so far.
    const Int i = direct == Direct::Forward ? s : k - 1 - s;
    test::times_zreflector(n, p, test::zreflector(l, n, k, i, v, ldv), test::lc(tau[i]));
  }
  return p;
}

/// I - Y T Y^H from the stored V and T.
CMatrix compact(Direct direct, Storev storev, Int n, Int k, const zcomplex* v, Int ldv, const zcomplex* t,
                Int ldt) {
  const Layout l = direct == Direct::Forward ? (storev == Storev::Columnwise ? Layout::QR : Layout::LQ)
                                             : (storev == Storev::Columnwise ? Layout::QL : Layout::RQ);
  // The entries of tt start at zero and stay zero outside the triangle copied below, so the
  // general product sees a truly triangular T.
  CMatrix y(static_cast<std::size_t>(n * k)), tt(static_cast<std::size_t>(k * k));
  for (Int i = 0; i < k; ++i) {
    const auto yi = test::zreflector(l, n, k, i, v, ldv);
    for (Int p = 0; p < n; ++p) y[p + i * n] = yi[p];
  }
  // Copies the upper triangle for forward and the lower one for backward products. Callers may
  // leave NaN in the other half of t, and reading it would spoil the whole result.
  for (Int j = 0; j < k; ++j)
    for (Int i = 0; i < k; ++i)
      if (direct == Direct::Forward ? i <= j : i >= j) tt[i + j * k] = test::lc(t[i + j * ldt]);
  const CMatrix yt = test::zmul(n, k, k, y, false, tt, false);
  // Forms (Y T) Y^H; the last flag asks for the conjugate transpose of y. The sign change and the
  // added unit diagonal then turn it into I - Y T Y^H.
  CMatrix h = test::zmul(n, n, k, yt, false, y, true);
  for (auto& x : h) x = -x;
  for (Int i = 0; i < n; ++i) h[i + i * n] += 1.0L;
  return h;
}

struct FactorCase {
  Direct direct;
  Storev storev;
  Int n, k;
};

// The four combinations of direction and storage at a small size, then two sizes with many
// reflectors, then k = n, where the vectors have no rectangular part beyond their triangle.
const FactorCase factor_cases[] = {
    {Direct::Forward, Storev::Columnwise, 10, 4},   {Direct::Forward, Storev::Rowwise, 10, 4},
    {Direct::Backward, Storev::Columnwise, 10, 4},  {Direct::Backward, Storev::Rowwise, 10, 4},
    {Direct::Forward, Storev::Columnwise, 100, 65}, {Direct::Backward, Storev::Rowwise, 100, 65},
    {Direct::Forward, Storev::Rowwise, 40, 40},     {Direct::Backward, Storev::Columnwise, 40, 40},
};

// The same mapping that `product` and `compact` use inside, so a Store built from it is read back
// by them with the layout it was generated in.
Layout layout_of(Direct d, Storev s) {
  return d == Direct::Forward ? (s == Storev::Columnwise ? Layout::QR : Layout::LQ)
                              : (s == Storev::Columnwise ? Layout::QL : Layout::RQ);
}

TEST(Zlarft, FormsTheTriangularFactorOfEveryCase) {
  for (const FactorCase& c : factor_cases) {
    Store s(layout_of(c.direct, c.storev), c.n, c.k, static_cast<unsigned>(c.n + c.k));
    // Changed after the set is built and before the factor is formed, so the routine and the
    // oracle product see the same tau. The vector keeps its nonzero entries, and T has to cancel
    // them by itself.
    if (c.k > 2) s.tau[1] = {0, 0};  // a reflector that is the identity
    const Int ldt = c.k + 1;
    // NaN in the real part marks an entry as unwritten; the loop at the end looks for it in the
    // opposite strict triangle.
    std::vector<zcomplex> t(static_cast<std::size_t>(ldt * c.k), {test::quiet_nan(), 0});
    qel_lapack_zlarft(c.direct, c.storev, c.n, c.k, s.a.data(), s.lda, s.tau.data(), t.data(), ldt);
    SCOPED_TRACE(testing::Message() << "n " << c.n << " k " << c.k << " direct " << static_cast<int>(c.direct)
                                    << " storev " << static_cast<int>(c.storev));
    // Two independent routes to the same matrix: the reflectors multiplied one by one, and the
    // compact form built from the computed T. They agree only if T couples the vectors in the
    // right order.
    const CMatrix p = product(c.direct, c.storev, c.n, c.k, s.a.data(), s.lda, s.tau.data());
    const CMatrix h = compact(c.direct, c.storev, c.n, c.k, s.a.data(), s.lda, t.data(), ldt);
    EXPECT_TRUE(test::residual_ok(test::zrel(h, p, c.n, p), 30));
    // The other strict triangle is not touched.
    bool untouched = true;
    for (Int j = 0; j < c.k; ++j)
      for (Int i = 0; i < c.k; ++i)
        if ((c.direct == Direct::Forward ? i > j : i < j) && !std::isnan(t[i + j * ldt].re))
          untouched = false;
    EXPECT_TRUE(untouched);
  }
}

TEST(Zlarft, WithoutWorkMemoryFormsTheSameFactor) {
  for (const FactorCase& c : {FactorCase{Direct::Forward, Storev::Columnwise, 100, 16},
                              FactorCase{Direct::Backward, Storev::Rowwise, 200, 12},
                              FactorCase{Direct::Backward, Storev::Rowwise, 300, 20},
                              FactorCase{Direct::Forward, Storev::Rowwise, 600, 70}}) {
    Store s(layout_of(c.direct, c.storev), c.n, c.k, 77);
    const Int ldt = c.k;
    // Both buffers start as zeros, so the triangle that is not written is equal in them and the
    // exact comparison below can take whole vectors.
    std::vector<zcomplex> t(static_cast<std::size_t>(ldt * c.k)), t_local = t;
    qel_lapack_zlarft(c.direct, c.storev, c.n, c.k, s.a.data(), s.lda, s.tau.data(), t.data(), ldt);
    {
      // Makes heap requests fail from the first one on. The braces end the failure before the
      // oracles are formed, since those allocate matrices themselves.
      test::HeapFailure fail(0);
      qel_lapack_zlarft(c.direct, c.storev, c.n, c.k, s.a.data(), s.lda, s.tau.data(), t_local.data(), ldt);
      // At least one request must have been made, otherwise the call would not have gone through
      // the path without memory and the case would prove nothing.
      EXPECT_GE(fail.requests(), 1);
    }
    SCOPED_TRACE(testing::Message() << "n " << c.n << " k " << c.k);
    // Holds for the cases 100 x 16 and 200 x 12. The two larger ones may round differently and are
    // judged by the residual alone.
    if (c.n <= 256 && c.k <= 16) {
      // One block (no multiply, whose own path may change without memory) and one piece of the
      // vector: the very same products.
      EXPECT_EQ(t_local, t);
    }
    const CMatrix p = product(c.direct, c.storev, c.n, c.k, s.a.data(), s.lda, s.tau.data());
    const CMatrix h = compact(c.direct, c.storev, c.n, c.k, s.a.data(), s.lda, t_local.data(), ldt);
    EXPECT_TRUE(test::residual_ok(test::zrel(h, p, c.n, p), 30));
  }
}

TEST(Zlarfb, AppliesTheBlockReflectorInEveryCase) {
  for (const Side side : {Side::Left, Side::Right}) {
    for (const Op trans : {Op::NoTrans, Op::ConjTrans}) {
      for (const Direct direct : {Direct::Forward, Direct::Backward}) {
        for (const Storev storev : {Storev::Columnwise, Storev::Rowwise}) {
          const Int m = 9, n = 7, nq = side == Side::Left ? m : n;
          // k = nq leaves the vectors no rectangular part, so the triangular steps have to do all
          // the work; k = 3 has both parts.
          for (const Int k : {Int{3}, nq}) {
            Store s(layout_of(direct, storev), nq, k, static_cast<unsigned>(k * 7 + nq));
            std::vector<zcomplex> t(static_cast<std::size_t>(k * k));
            qel_lapack_zlarft(direct, storev, nq, k, s.a.data(), s.lda, s.tau.data(), t.data(), k);
            const CMatrix h = product(direct, storev, nq, k, s.a.data(), s.lda, s.tau.data());
            const Int ldc = m + 1;
            auto c = test::random_zmatrix(m, n, ldc, 9);
            // The wide copy is taken before the call because C is updated in place. It serves both
            // as the factor of the expected product and as the scale of the residual.
            const CMatrix c0 = test::widen(m, n, c.data(), ldc);
            const bool ht = trans != Op::NoTrans;
            const CMatrix want = side == Side::Left ? test::zmul(m, n, m, h, ht, c0, false)
                                                    : test::zmul(m, n, n, c0, false, h, ht);
            // Sized exactly n x k on the left and m x k on the right, with the matching leading
            // dimension passed to the call.
            std::vector<zcomplex> work(static_cast<std::size_t>((side == Side::Left ? n : m) * k));
            qel_lapack_zlarfb(side, trans, direct, storev, m, n, k, s.a.data(), s.lda, t.data(), k, c.data(),
                              ldc, work.data(), side == Side::Left ? n : m);
            SCOPED_TRACE(testing::Message()
                         << "side " << static_cast<int>(side) << " trans " << static_cast<int>(trans)
                         << " direct " << static_cast<int>(direct) << " storev " << static_cast<int>(storev)
                         << " k " << k);
            EXPECT_TRUE(test::residual_ok(test::zrel(test::widen(m, n, c.data(), ldc), want, nq, c0), 30));
          }
        }
      }
    }
  }
}

// For complex data a plain transpose is a different operation from the conjugate one, yet on the
// left both values must give the same result, bit for bit.
TEST(Zlarfb, TakesTransposeOnTheLeftAsTheConjugateTranspose) {
  Store s(Layout::QR, 12, 5, 3);
  std::vector<zcomplex> t(25);
  qel_lapack_zlarft(Direct::Forward, Storev::Columnwise, 12, 5, s.a.data(), s.lda, s.tau.data(), t.data(), 5);
  // d copies c after c has been filled, so the two calls start from the same matrix.
  auto c = test::random_zmatrix(12, 4, 12, 4), d = c;
  std::vector<zcomplex> work(20);
  qel_lapack_zlarfb(Side::Left, Op::Trans, Direct::Forward, Storev::Columnwise, 12, 4, 5, s.a.data(), s.lda,
                    t.data(), 5, c.data(), 12, work.data(), 4);
  qel_lapack_zlarfb(Side::Left, Op::ConjTrans, Direct::Forward, Storev::Columnwise, 12, 4, 5, s.a.data(),
                    s.lda, t.data(), 5, d.data(), 12, work.data(), 4);
  EXPECT_EQ(c, d);
}

struct Shape {
  Int m, n;
};

TEST(Zlaqrf, PanelsReturnTheirTriangularFactor) {
  // Covers tall panels with an even and an odd row count, a nearly square one, and a wide one
  // whose 13 columns beyond the 20 reflectors are only updated.
  for (const Shape s : {Shape{350, 40}, Shape{351, 40}, Shape{300, 260}, Shape{20, 33}}) {
    const Int ld = s.m + 2, k = std::min(s.m, s.n), ldt = s.n;
    auto a = test::random_zmatrix(s.m, s.n, ld, 21), a0 = a;
    std::vector<zcomplex> tau(static_cast<std::size_t>(k)), t(static_cast<std::size_t>(ldt * k));
    qel_lapack_zlaqrf(s.m, s.n, a.data(), ld, tau.data(), t.data(), ldt);
    SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n);
    EXPECT_TRUE(
        test::residual_ok(test::zfactor_residual(Layout::QR, s.m, s.n, a0, a.data(), ld, tau.data()), 30));
    // The explicit check builds m x m matrices in long double, so it is limited to m <= 350; the
    // panel of 351 rows is covered by the factorization residual alone.
    if (s.m <= 350) {
      const CMatrix p = product(Direct::Forward, Storev::Columnwise, s.m, k, a.data(), ld, tau.data());
      const CMatrix h = compact(Direct::Forward, Storev::Columnwise, s.m, k, a.data(), ld, t.data(), ldt);
      EXPECT_TRUE(test::residual_ok(test::zrel(h, p, s.m, p), 30));
    }
  }
}

TEST(ZgeqrfSeq, BlockedAndShortWorkspace) {
  for (const Shape s : {Shape{400, 120}, Shape{150, 300}, Shape{90, 90}}) {
    const Int ld = s.m + 1, k = std::min(s.m, s.n);
    zcomplex q{};
    Int info = -1;
    // A query with lwork = -1 may pass null for the matrix and tau. Only the first workspace entry
    // receives a value, the optimal size.
    qel_lapack_zgeqrf_seq(s.m, s.n, nullptr, ld, nullptr, &q, -1, info);
    EXPECT_EQ(q.im, 0.0);
    const Int lwkopt = static_cast<Int>(q.re);
    // Runs once with the optimal size and once with the minimum n, where the routine has to manage
    // with less room than its block size asks for.
    for (const Int lwork : {lwkopt, s.n}) {
      auto a = test::random_zmatrix(s.m, s.n, ld, 31), a0 = a;
      std::vector<zcomplex> tau(static_cast<std::size_t>(k));
      test::GuardedVector<zcomplex> work(lwork, 1);
      qel_lapack_zgeqrf_seq(s.m, s.n, a.data(), ld, tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      // Even after a run with the minimum workspace the first entry reports the optimal size, not
      // the size that was used.
      EXPECT_EQ(work[0], (zcomplex{static_cast<double>(lwkopt), 0}));
      EXPECT_TRUE(work.padding_intact());
      EXPECT_TRUE(
          test::residual_ok(test::zfactor_residual(Layout::QR, s.m, s.n, a0, a.data(), ld, tau.data()), 30));
    }
  }
}

class ZthreadedQr : public testing::TestWithParam<int> {
 protected:
  // Sets the thread count from the test parameter before each case; the teardown passes 0, so the
  // count does not carry over into the tests that follow.
  void SetUp() override { qel_serv_set_num_threads(GetParam()); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(ZthreadedQr, FactorsLikeOneThread) {
  // Square, wide and tall shapes, and one with just 6 columns, where there is little to share
  // among the threads.
  for (const Shape s : {Shape{300, 300}, Shape{120, 300}, Shape{400, 150}, Shape{200, 6}}) {
    const Int ld = s.m + 1, k = std::min(s.m, s.n);
    zcomplex q{};
    Int info = -1;
    qel_lapack_zgeqrf(s.m, s.n, nullptr, ld, nullptr, &q, -1, info);
    for (const Int lwork : {static_cast<Int>(q.re), s.n}) {
      auto a = test::random_zmatrix(s.m, s.n, ld, 13), a0 = a;
      std::vector<zcomplex> tau(static_cast<std::size_t>(k));
      // Exactly lwork entries with guarded surroundings, so a thread that writes beyond its share
      // of the workspace is caught even when the factorization comes out right.
      test::GuardedVector<zcomplex> work(lwork, 1, 8);
      qel_lapack_zgeqrf(s.m, s.n, a.data(), ld, tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message()
                   << s.m << " x " << s.n << " lwork " << lwork << " threads " << GetParam());
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(work.padding_intact());
      EXPECT_TRUE(
          test::residual_ok(test::zfactor_residual(Layout::QR, s.m, s.n, a0, a.data(), ld, tau.data()), 30));
    }
  }
}

TEST_P(ZthreadedQr, WithoutItsBuffersStillFactors) {
  const Int m = 300, n = 300, ld = m;
  auto a = test::random_zmatrix(m, n, ld, 17), a0 = a;
  std::vector<zcomplex> tau(n), work(n);
  Int info = -1;
  {
    // With the minimum workspace and failing heap requests the routine has to fall back on what it
    // was given. The failure ends with the braces, before the residual allocates its own matrices.
    test::HeapFailure fail(0);
    qel_lapack_zgeqrf(m, n, a.data(), ld, tau.data(), work.data(), n, info);
  }
  // Lack of memory is not reported as an error: info stays for bad arguments, and the
  // factorization still has to be complete.
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(test::zfactor_residual(Layout::QR, m, n, a0, a.data(), ld, tau.data()), 30));
}

// The threaded cases run at each of these counts; 1 checks that the same entry point also works
// without a team.
INSTANTIATE_TEST_SUITE_P(Threads, ZthreadedQr, testing::Values(1, 2, 3, 4));

TEST(ZthreadedQrArgs, QueriesAndErrors) {
  // Set by hand because this test does not use the fixture, and the optimal size depends on the
  // count; the last line resets it.
  qel_serv_set_num_threads(4);
  zcomplex q{}, x{};
  Int info = 0;
  qel_lapack_zgeqrf(1000, 1000, nullptr, 1000, nullptr, &q, -1, info);
  // The size is nb (n + 2 nb threads) = 40 * (1000 + 320) = 52800.
  EXPECT_EQ(q, (zcomplex{40.0 * (1000 + 2 * 40 * 4), 0}));  // nb = 40 on 4 threads
  // A query still checks the other arguments: lda = 2 is less than m = 3, which is the fourth
  // argument.
  qel_lapack_zgeqrf(3, 3, &x, 2, &x, &q, -1, info);
  EXPECT_EQ(info, -4);
  // The workspace length must be at least 1 even for n = 0, and this check comes before the return
  // for an empty matrix. The next call has m = 0 with enough workspace and gets the quick return,
  // reporting a size of 1.
  qel_lapack_zgeqrf(0, 0, &x, 1, &x, &q, 0, info);
  EXPECT_EQ(info, -7);
  qel_lapack_zgeqrf(0, 5, &x, 1, &x, &q, 5, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(q, (zcomplex{1, 0}));
  qel_serv_set_num_threads(0);
}

TEST(Zgelqf, FactorsAtTheQueryAndTheMinimumAndReportsErrors) {
  // The smaller dimensions are 70, 40 and 10, so the last shape stays below the block size of 32
  // and is factored unblocked at both workspace sizes.
  for (const Shape s : {Shape{100, 70}, Shape{40, 120}, Shape{10, 50}}) {
    const Int ld = s.m + 1, k = std::min(s.m, s.n);
    zcomplex q{};
    Int info = -1;
    qel_lapack_zgelqf(s.m, s.n, nullptr, ld, nullptr, &q, -1, info);
    // The query gives 32 m whatever the number of reflectors, so for the 10 x 50 shape it
    // announces 320 although the run later reports 10.
    EXPECT_EQ(q, (zcomplex{32.0 * s.m, 0}));
    for (const Int lwork : {32 * s.m, s.m}) {
      auto a = test::random_zmatrix(s.m, s.n, ld, 41), a0 = a;
      std::vector<zcomplex> tau(static_cast<std::size_t>(k));
      test::GuardedVector<zcomplex> work(lwork, 1);
      qel_lapack_zgelqf(s.m, s.n, a.data(), ld, tau.data(), work.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(work.padding_intact());
      // work(1) is m*32 after a blocked plan, m after an unblocked one (k <= 32).
      EXPECT_EQ(work[0].re, static_cast<double>(k > 32 ? 32 * s.m : s.m));
      EXPECT_TRUE(
          test::residual_ok(test::zfactor_residual(Layout::LQ, s.m, s.n, a0, a.data(), ld, tau.data()), 30));
    }
  }
  zcomplex z{}, w{};
  Int info = 0;
  // lda = 2 is too small for m = 3, but the size 32 * 3 = 96 is written all the same. In the
  // second call lwork = 2 is below the minimum m = 3 and gives -7.
  qel_lapack_zgelqf(3, 3, &z, 2, &z, &w, -1, info);
  EXPECT_EQ(info, -4);
  EXPECT_EQ(w, (zcomplex{96, 0}));
  qel_lapack_zgelqf(3, 3, &z, 3, &z, &w, 2, info);
  EXPECT_EQ(info, -7);
}

/// One blocked application: `body` is the routine under test, the oracle the explicit Q.
template <class Body>
void check_apply(Layout l, Body body, int threads) {
  qel_serv_set_num_threads(threads);
  for (const char side : {'L', 'R'}) {
    for (const char trans : {'N', 'C'}) {
      // k = 45 exceeds the block size of 32, so Q is applied in more than one block, and it is
      // less than nq = 70. The other dimension of 300 gives the threads something to divide.
      const Int nq = 70, k = 45, other = 300;
      const Int m = side == 'L' ? nq : other, n = side == 'L' ? other : nq;
      Store s(l, nq, k, 61);
      // Kept to show that the reflectors come back unchanged; the junk at the unit positions is
      // part of the comparison.
      const auto a0 = s.a;
      const Int ldc = m + 1;
      auto c = test::random_zmatrix(m, n, ldc, 62);
      const CMatrix c0 = test::widen(m, n, c.data(), ldc), q = s.q();
      const bool h = trans == 'C';
      const CMatrix want =
          side == 'L' ? test::zmul(m, n, m, q, h, c0, false) : test::zmul(m, n, n, c0, false, q, h);
      zcomplex size{};
      Int info = -1;
      body(side, trans, m, n, k, s.a.data(), s.lda, s.tau.data(), c.data(), ldc, &size, Int{-1}, info);
      const Int nw = side == 'L' ? n : m;
      SCOPED_TRACE(testing::Message() << "layout " << static_cast<int>(l) << " side " << side << " trans "
                                      << trans << " threads " << threads);
      // One triangular factor of 32 x k plus a buffer of 32 x nw per thread: 32 * (45 + 300) =
      // 11040 on one thread and 32 * (45 + 600) = 20640 on two.
      EXPECT_EQ(size.re, static_cast<double>(32 * (k + nw * std::max(1, threads))));
      // The optimal size and then the minimum nw. Each run takes a new copy of c, because the
      // application overwrites it.
      for (const Int lwork : {static_cast<Int>(size.re), nw}) {
        auto cc = c;
        test::GuardedVector<zcomplex> work(lwork, 1);
        body(side, trans, m, n, k, s.a.data(), s.lda, s.tau.data(), cc.data(), ldc, work.data(), lwork, info);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(work.padding_intact());
        EXPECT_TRUE(test::residual_ok(test::zrel(test::widen(m, n, cc.data(), ldc), want, nq, c0), 30));
        EXPECT_EQ(s.a, a0);
      }
    }
  }
  qel_serv_set_num_threads(0);
}

// Expects the size for one thread, so the count passed along is 1.
TEST(Zunmxx, OneThreadBodiesApplyEveryLayout) {
  check_apply(Layout::QR, qel_lapack_zunmqr_seq, 1);
  check_apply(Layout::LQ, qel_lapack_zunmlq_seq, 1);
  check_apply(Layout::QL, qel_lapack_zunmql_seq, 1);
}

// The same check with 2 and 3 threads; the expected workspace grows with the count, and the result
// must still match the explicit Q.
TEST(Zunmxx, ThreadedRoutinesApplyEveryLayout) {
  for (const int threads : {2, 3}) {
    check_apply(Layout::QR, qel_lapack_zunmqr, threads);
    check_apply(Layout::LQ, qel_lapack_zunmlq, threads);
    check_apply(Layout::QL, qel_lapack_zunmql, threads);
  }
}

// Complex routines take N and C only. The plain transpose T is refused as the second argument,
// with the side letter still accepted.
TEST(Zunmxx, RejectsTheTransposeLetter) {
  zcomplex z[4] = {};
  Int info = 0;
  qel_lapack_zunmqr_seq('L', 'T', 1, 1, 1, z, 1, z, z, 1, z, 1, info);
  EXPECT_EQ(info, -2);
  qel_lapack_zunmlq('R', 'T', 1, 1, 1, z, 1, z, z, 1, z, 1, info);
  EXPECT_EQ(info, -2);
}

TEST(ZungqrZunglq, GenerateTheExplicitQ) {
  // The block size is 32, so k = 70 goes through the blocked path and k = 20 stays within a single
  // block. Both are less than n = 80, so the last columns of Q must be generated from unit
  // vectors.
  for (const Int k : {Int{70}, Int{20}}) {
    const Int m = 120, n = 80, ld = m + 1;
    auto a = test::random_zmatrix(m, n, ld, static_cast<unsigned>(k));
    std::vector<zcomplex> tau(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(m));
    Int info = -1;
    // The unblocked factorization makes 80 reflectors, of which only the first k are passed on.
    // Entries of `a` beyond them are ordinary data that the generator has to overwrite.
    qel_lapack_zgeqr2(m, n, a.data(), ld, tau.data(), work.data(), info);
    const CMatrix q = test::explicit_q(Layout::QR, m, k, a.data(), ld, tau.data());
    zcomplex size{};
    qel_lapack_zungqr(m, n, k, a.data(), ld, tau.data(), &size, -1, info);
    EXPECT_EQ(size, (zcomplex{32.0 * n, 0}));
    for (const Int lwork : {32 * n, n}) {
      // Generation replaces the reflectors with Q, so each workspace size starts from a new copy.
      auto g = a;
      test::GuardedVector<zcomplex> w(lwork, 1);
      qel_lapack_zungqr(m, n, k, g.data(), ld, tau.data(), w.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << "QR k " << k << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(w.padding_intact());
      // The explicit Q is m x m and stored by columns, so its first m n entries are exactly the n
      // columns being generated.
      const CMatrix q1(q.begin(), q.begin() + m * n);
      EXPECT_TRUE(test::residual_ok(test::zrel(test::widen(m, n, g.data(), ld), q1, m, q1), 30));
    }

    // LQ: the n x m transposed shape, with orthonormal rows.
    const Int lt = n + 1;
    auto b = test::random_zmatrix(n, m, lt, static_cast<unsigned>(k + 1));
    qel_lapack_zgelq2(n, m, b.data(), lt, tau.data(), work.data(), info);
    const CMatrix p = test::explicit_q(Layout::LQ, m, k, b.data(), lt, tau.data());
    for (const Int lwork : {32 * n, n}) {
      auto g = b;
      test::GuardedVector<zcomplex> w(lwork, 1, 8);
      qel_lapack_zunglq(n, m, k, g.data(), lt, tau.data(), w.data(), lwork, info);
      SCOPED_TRACE(testing::Message() << "LQ k " << k << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(w.padding_intact());
      CMatrix p1(static_cast<std::size_t>(n * m));
      // The rows of the explicit matrix are not contiguous, so the first n of them are copied
      // entry by entry into an n x m array.
      for (Int j = 0; j < m; ++j)
        for (Int i = 0; i < n; ++i) p1[i + j * n] = p[i + j * m];
      EXPECT_TRUE(test::residual_ok(test::zrel(test::widen(n, m, g.data(), lt), p1, m, p1), 30));
    }
  }
  zcomplex z{}, w{};
  Int info = 0;
  // lwork = 2 is less than n = 3 and is the eighth argument. The LQ call after it asks for 3
  // orthonormal rows of length 2, which cannot exist, so its second argument is refused.
  qel_lapack_zungqr(3, 3, 1, &z, 3, &z, &w, 2, info);
  EXPECT_EQ(info, -8);
  qel_lapack_zunglq(3, 2, 1, &z, 3, &z, &w, 3, info);
  EXPECT_EQ(info, -2);
}

/// ||A P - Q R|| / (n eps ||A||) with P from jpvt.
double pivoted_residual(Int m, Int n, const std::vector<zcomplex>& a0, const std::vector<zcomplex>& f, Int ld,
                        const std::vector<Int>& jpvt, const zcomplex* tau) {
  std::vector<zcomplex> ap(a0.size());
  // jpvt counts from 1: column j of A P is column jpvt[j] - 1 of the original. With jpvt starting
  // 2, 4 the first two columns are the original ones at indices 1 and 3.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) ap[i + j * ld] = a0[i + (jpvt[j] - 1) * ld];
  return test::zfactor_residual(Layout::QR, m, n, ap, f.data(), ld, tau);
}

TEST(Zgeqp3, FreeFixedAndMixedColumnsAtTheQueryAndTheMinimum) {
  struct Case {
    Int m, n, fixed;  // the first `fixed` odd columns are fixed
  };
  // All columns free, some fixed, and a small wide matrix. For 60 x 40 there are just 20 odd
  // columns, so the value 40 fixes all of them.
  for (const Case c : {Case{200, 200, 0}, Case{150, 180, 40}, Case{60, 40, 40}, Case{5, 8, 2}}) {
    const Int ld = c.m + 1, k = std::min(c.m, c.n);
    zcomplex size{};
    Int info = -1;
    std::vector<Int> jpvt(static_cast<std::size_t>(c.n), 0);
    std::vector<double> rwork(static_cast<std::size_t>(2 * c.n));
    qel_lapack_zgeqp3(c.m, c.n, nullptr, ld, jpvt.data(), nullptr, &size, -1, rwork.data(), info);
    // The size is 32 (n + 1), for example 32 * 201 = 6432 for n = 200, and the minimum tried below
    // is n + 1.
    EXPECT_EQ(size, (zcomplex{32.0 * (c.n + 1), 0}));
    for (const Int lwork : {static_cast<Int>(size.re), c.n + 1}) {
      auto a = test::random_zmatrix(c.m, c.n, ld, static_cast<unsigned>(c.m + c.n)), a0 = a;
      // Set anew for each run because the routine replaces the marks with the permutation. Odd
      // refers to the index from 0: fixed = 2 marks j = 1 and j = 3, which jpvt must then report
      // as 2 and 4 in its first two places.
      for (Int j = 0; j < c.n; ++j) jpvt[j] = (j % 2 == 1 && j / 2 < c.fixed) ? 1 : 0;
      std::vector<zcomplex> tau(static_cast<std::size_t>(k));
      test::GuardedVector<zcomplex> work(lwork, 1);
      qel_lapack_zgeqp3(c.m, c.n, a.data(), ld, jpvt.data(), tau.data(), work.data(), lwork, rwork.data(),
                        info);
      SCOPED_TRACE(testing::Message() << c.m << " x " << c.n << " fixed " << c.fixed << " lwork " << lwork);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(work.padding_intact());
      EXPECT_EQ(work[0].im, 0.0);
      EXPECT_TRUE(test::residual_ok(pivoted_residual(c.m, c.n, a0, a, ld, jpvt, tau.data()), 30));
      // The fixed columns come first, in their order.
      Int f = 0;
      // Walks the marked columns in their original order while f counts the leading places of
      // jpvt, so both their position at the front and their relative order are checked.
      for (Int j = 0; j < c.n; ++j)
        if (j % 2 == 1 && j / 2 < c.fixed) {
          EXPECT_EQ(jpvt[f++], j + 1);
        }
    }
  }
  zcomplex z{}, w{};
  Int info = 0, piv = 0;
  double rw = 0;
  // For n = 1 the minimum is n + 1 = 2, so lwork = 1 is refused as the eighth argument; the size
  // written is 32 * 2 = 64.
  qel_lapack_zgeqp3(2, 1, &z, 2, &piv, &z, &w, 1, &rw, info);
  EXPECT_EQ(info, -8);
  EXPECT_EQ(w, (zcomplex{64, 0}));  // the query value is written before the check
}

/// A numerically rank-r m x n matrix: a random rank-r product plus noise of size `noise`.
std::vector<zcomplex> low_rank(Int m, Int n, Int r, double noise, unsigned seed) {
  // The three random matrices take different seeds, so the two factors and the noise are unrelated
  // and the product has rank r in practice.
  const auto b = test::random_zmatrix(m, r, m, seed), c = test::random_zmatrix(r, n, r, seed + 1);
  auto a = test::random_zmatrix(m, n, m, seed + 2);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      // Each entry begins as scaled noise and then gathers the r terms of the product, so the
      // singular values beyond the first r are of the order of the noise, not zero.
      zcomplex s = a[i + j * m] * noise;
      for (Int p = 0; p < r; ++p) s += b[i + p * m] * c[p + j * r];
      a[i + j * m] = s;
    }
  return a;
}

TEST(Zgeqp3, RecomputesCollapsedNormsAndRevealsTheRank) {
  // After 40 steps every partial norm has collapsed to the noise: the blocks end at the flagged
  // columns and their norms are recomputed, so the pivots keep decreasing down to the noise.
  const Int m = 200, n = 200, r = 40;
  auto a = low_rank(m, n, r, 1e-10, 5), a0 = a;
  // Zero leaves all columns free, so pivoting alone decides the order and the diagonal of R can
  // show the rank.
  std::vector<Int> jpvt(n, 0);
  std::vector<double> rwork(2 * n);
  std::vector<zcomplex> tau(n), work(static_cast<std::size_t>((n + 1) * 32));
  Int info = -1;
  qel_lapack_zgeqp3(m, n, a.data(), m, jpvt.data(), tau.data(), work.data(), static_cast<Int>(work.size()),
                    rwork.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(test::residual_ok(pivoted_residual(m, n, a0, a, m, jpvt, tau.data()), 30));
  // Modulus of the diagonal entry of R at index i from 0; i (m + 1) is i + i m because the leading
  // dimension is m.
  const auto diag = [&](Int i) { return std::hypot(a[i * (m + 1)].re, a[i * (m + 1)].im); };
  // Index r - 1 = 39 is the last pivot of the rank 40 part and must stay within a factor 1000 of
  // the first, while index 40 is the first noise pivot and must lie at least seven orders below
  // it.
  EXPECT_GT(diag(r - 1), 1e-3 * diag(0));
  EXPECT_LT(diag(r), 1e-7 * diag(0));
  // The noise pivots are held to ten times the first of them and not to strict decrease. Choosing
  // columns by stale norms would let a much larger pivot turn up late and break this bound.
  for (Int i = r + 1; i < n; ++i) EXPECT_LE(diag(i), diag(r) * 10) << i;
}

}  // namespace
}  // namespace qel
