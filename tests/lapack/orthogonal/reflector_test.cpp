// Elementary and block reflectors and the unblocked application of Q: every case against an
// explicit product of reflectors formed in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "householder.h"
#include "lapack/orthogonal/apply_unblocked.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/reflector.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::LMatrix;

// With alpha 3 and x = {4} the norm is 5, beta takes the sign opposite to alpha and is -5, and tau
// = (beta - alpha) / beta = -8 / -5 = 1.6. Starting from alpha = -3 both signs flip, so beta is 5
// and tau is again 1.6.
TEST(Larfg, ReflectsOntoTheFirstAxis) {
  struct Case {
    double alpha;
    // Holds the entries after alpha, so the order handed to the generator is one more than this
    // length, and an empty x means order 1.
    std::vector<double> x;
    double beta, tau;
  };
  const Case cases[] = {
      {-2.0, {}, -2.0, 0.0},          // n = 1: the identity, even for a negative alpha
      {-3.0, {0.0, 0.0}, -3.0, 0.0},  // a zero x keeps alpha and its sign
      {0.0, {3.0, 4.0}, -5.0, 1.0},   // a zero alpha: beta is negative, tau 1
      {-0.0, {3.0, 4.0}, -5.0, 1.0},  // either zero
      {3.0, {4.0}, -5.0, 1.6},        // beta opposes alpha
      {-3.0, {4.0}, 5.0, 1.6},
  };
  for (const Case& c : cases) {
    // Starting tau at -1 means the zero expected of the identity cases has to be written by the
    // routine; it cannot be left over from the initial value.
    double alpha = c.alpha, tau = -1.0;
    std::vector<double> x = c.x;
    qel_lapack_dlarfg(static_cast<Int>(x.size()) + 1, alpha, x.data(), 1, tau);
    // The generator returns beta in the place of alpha. The comparison allows a few units in the
    // last place, enough for the rounding of the norm and of the quotient.
    EXPECT_DOUBLE_EQ(alpha, c.beta);
    EXPECT_DOUBLE_EQ(tau, c.tau);
  }
}

TEST(Larfg, RescalesTinyVectorsExactly) {
  // All entries 1e-300: the norm is below 2^-969, one rescaling pass by 2^969 is made, and the
  // result is that of the scaled vector with beta scaled back.
  const double s = std::ldexp(1.0, 969);
  double alpha = 1e-300, tau = 0.0;
  double x[2] = {1e-300, 1e-300};
  qel_lapack_dlarfg(3, alpha, x, 1, tau);
  // Scaling by a power of two is exact here because 1e-300 and its scaled value, about 5e-9, are
  // both normal doubles. The second call therefore sees the same significands as the first, which
  // is why the comparisons below can demand equality and not just closeness.
  double alpha2 = 1e-300 * s, tau2 = 0.0;
  double x2[2] = {1e-300 * s, 1e-300 * s};
  qel_lapack_dlarfg(3, alpha2, x2, 1, tau2);
  EXPECT_EQ(tau, tau2);
  EXPECT_EQ(x[0], x2[0]);
  EXPECT_EQ(x[1], x2[1]);
  // Beta is about -1.7e-300, still a normal number, so dividing by 2^969 loses no bits. tau and
  // the tail of v do not depend on the scale and are compared as they are.
  EXPECT_EQ(alpha, alpha2 / s);
}

TEST(Larf, AppliesFromEitherSideAndSkipsAZeroTau) {
  const Int m = 7, n = 5;
  for (Side side : {Side::Left, Side::Right}) {
    const Int nq = side == Side::Left ? m : n;
    std::vector<double> c = test::random_matrix(m, n, m, 3), v = test::random_matrix(nq, 1, nq, 4);
    // Set before the long double copy is taken, so the routine and the oracle work with the same
    // unit entry.
    v[0] = 1.0;
    std::vector<long double> lv(v.begin(), v.end());
    // An arbitrary factor, so H = I - tau v v^T is in general not orthogonal. That is enough here,
    // since the application is compared with the explicit H and needs no orthogonality.
    const double tau = 0.7;
    LMatrix h = test::identity(nq);
    test::times_reflector(nq, h, lv, tau);
    // Has to be formed before the call, which overwrites C. H has order m on the left and n on the
    // right, hence the two leading dimensions used to index it in the sum.
    LMatrix expect(static_cast<std::size_t>(m * n), 0.0L);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i)
        for (Int p = 0; p < nq; ++p)
          expect[i + j * m] += side == Side::Left ? h[i + p * m] * c[p + j * m] : c[i + p * m] * h[p + j * n];
    // The workspace holds one entry per column of C on the left and per row on the right: 5 and 7
    // here. Since m and n differ, nq == m picks out the left side.
    std::vector<double> work(nq == m ? n : m);
    qel_lapack_dlarf(side, m, n, v.data(), 1, tau, c.data(), m, work.data());
    EXPECT_LT(test::diff_norm(m, n, c.data(), m, expect, m), 20 * test::eps);

    std::vector<double> before = c;
    // A single canary entry is shorter than the 5 or 7 a real application needs. With tau = 0 the
    // routine must return before writing the workspace, so both the canary and its padding have to
    // survive, and C must stay bit for bit the same.
    test::GuardedVector<double> untouched(1, 1);
    qel_lapack_dlarf(side, m, n, v.data(), 1, 0.0, c.data(), m, untouched.data());
    EXPECT_EQ(before, c);
    EXPECT_TRUE(untouched.padding_intact() && test::is_canary(untouched[0]));
  }
}

/// k random reflectors of order n stored as `storev` and `direct` say, with factors that make
/// each H orthogonal; entries that must not be read are NaN.
struct ReflectorSet {
  Int n, k, ldv;
  Direct direct;
  Storev storev;
  std::vector<double> v, tau;
  // Vector q written out over all n positions in long double, so the oracles below need not know
  // how v is stored.
  std::vector<std::vector<long double>> full;

  ReflectorSet(Int n_, Int k_, Direct d, Storev s, unsigned seed, bool zero_tau = false)
      : n(n_), k(k_), direct(d), storev(s) {
    const bool col = s == Storev::Columnwise;
    // One more than the stored vectors need, which leaves a padding row of NaN and reveals code
    // that confuses the leading dimension with the matrix size.
    ldv = (col ? n : k) + 1;
    v.assign(static_cast<std::size_t>(ldv * (col ? k : n)), std::nan(""));
    tau.resize(static_cast<std::size_t>(k));
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (Int q = 0; q < k; ++q) {
      // Forward vectors have their unit entry at q and their free entries after it; backward
      // vectors have it at n - k + q and their free entries before it. For n = 5 and k = 3 the
      // units sit at 0, 1, 2 forward and at 2, 3, 4 backward.
      const Int unit = d == Direct::Forward ? q : n - k + q;
      // Starts at 1 to count the unit entry, which is never stored in v.
      long double norm2 = 1.0L;
      for (Int p = 0; p < n; ++p) {
        if (d == Direct::Forward ? p <= q : p >= unit) continue;
        const double x = u(gen);
        norm2 += static_cast<long double>(x) * x;
        (col ? v[p + q * ldv] : v[q + p * ldv]) = x;
      }
      // tau = 2 / ||v||^2 is the real factor that makes I - tau v v^T orthogonal. With zero_tau
      // the reflectors q = 1, 4, 7, ... become the identity while their vectors keep nonzero
      // entries, so a factor that ignores tau would show; a set with k = 1 has no such reflector.
      tau[q] = (zero_tau && q % 3 == 1) ? 0.0 : static_cast<double>(2.0L / norm2);
      full.push_back(test::vector_of(n, unit, d == Direct::Backward,
                                     [&](Int p) { return col ? v[p + q * ldv] : v[q + p * ldv]; }));
    }
  }

  /// H = H(1)...H(k) (Forward) or H(k)...H(1) (Backward), explicitly.
  LMatrix product() const {
    LMatrix h = test::identity(n);
    for (Int step = 0; step < k; ++step) {
      // The direction changes just the order of multiplication: for k = 3 the indices run 0, 1, 2
      // forward and 2, 1, 0 backward. The vectors in `full` were fixed by the constructor, which
      // lets a caller change `direct` afterwards to get the opposite order.
      const Int q = direct == Direct::Forward ? step : k - 1 - step;
      test::times_reflector(n, h, full[q], tau[q]);
    }
    return h;
  }

  /// I - Y T Y^T from a computed T.
  LMatrix from_factor(const std::vector<double>& t, Int ldt) const {
    LMatrix h = test::identity(n);
    for (Int a = 0; a < k; ++a)
      for (Int b = 0; b < k; ++b) {
        // T is upper triangular for forward and lower triangular for backward products. The
        // opposite triangle is skipped and not read as zero, because the callers leave their fill
        // value there.
        const bool in = direct == Direct::Forward ? a <= b : a >= b;
        if (!in) continue;
        const long double tab = t[a + b * ldt];
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i) h[i + j * n] -= full[a][i] * tab * full[b][j];
      }
    return h;
  }
};

TEST(Larft, BlockedAndUnblockedFactorsRepresentTheProduct) {
  struct Shape {
    Int n, k;
  };
  // One block, several blocks of 16 and of 32 (k = 65, n = 100), n = k (empty couplings).
  const Shape shapes[] = {{1, 1}, {5, 3}, {20, 20}, {40, 17}, {60, 33}, {100, 65}, {70, 70}};
  for (Direct d : {Direct::Forward, Direct::Backward})
    for (Storev s : {Storev::Columnwise, Storev::Rowwise})
      for (const Shape& sh : shapes)
        for (bool zero_tau : {false, true}) {
          ReflectorSet set(sh.n, sh.k, d, s, static_cast<unsigned>(sh.n * 7 + sh.k), zero_tau);
          const LMatrix h = set.product();
          const Int ldt = sh.k + 2;
          for (bool blocked : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "fwd " << (d == Direct::Forward) << " col " << (s == Storev::Columnwise) << " n "
                         << sh.n << " k " << sh.k << " blocked " << blocked << " zero tau " << zero_tau);
            // The fill -7 marks what the routine must not write: the opposite strict triangle and
            // the two rows between k and ldt.
            std::vector<double> t(static_cast<std::size_t>(ldt * sh.k), -7.0);
            std::vector<double> v = set.v;
            if (blocked) {
              qel_lapack_dlarft(d, s, sh.n, sh.k, v.data(), set.ldv, set.tau.data(), t.data(), ldt);
            } else {
              qel_lapack_dlarft_unb(d, s, sh.n, sh.k, v.data(), set.ldv, set.tau.data(), t.data(), ldt);
            }
            const LMatrix got = set.from_factor(t, ldt);
            // The norm helper takes the computed side in double. Rounding the long double product
            // costs about one eps per entry, far below the bound of 30 n eps.
            std::vector<double> gotd(got.begin(), got.end());
            EXPECT_LT(test::diff_norm(sh.n, sh.n, gotd.data(), sh.n, h, sh.n), 30 * sh.n * test::eps);
            // The other strict triangle and the padding rows are left alone; V comes back unchanged.
            for (Int b = 0; b < sh.k; ++b)
              for (Int a = 0; a < ldt; ++a) {
                const bool in = a < sh.k && (d == Direct::Forward ? a <= b : a >= b);
                if (!in) {
                  EXPECT_EQ(t[a + b * ldt], -7.0);
                }
              }
            // NaN compares unequal to itself, so a pair of NaN has to be accepted explicitly;
            // otherwise the entries the set leaves undefined would count as changed.
            for (std::size_t p = 0; p < v.size(); ++p)
              EXPECT_TRUE(v[p] == set.v[p] || (std::isnan(v[p]) && std::isnan(set.v[p])));
          }
        }
}

TEST(Larfb, EveryCaseAppliesTheBlockReflectorOrItsTranspose) {
  for (Side side : {Side::Left, Side::Right})
    for (Op trans : {Op::NoTrans, Op::Trans})
      for (Direct d : {Direct::Forward, Direct::Backward})
        for (Storev s : {Storev::Columnwise, Storev::Rowwise})
          for (Int k : {1, 4, 9}) {
            // C is 13 x 5 on the left and 6 x 11 on the right, so the reflectors have order 13 or
            // 11 and k = 9 still leaves a rectangular part in both.
            const Int m = side == Side::Left ? 13 : 6, n = side == Side::Left ? 5 : 11;
            const Int nq = side == Side::Left ? m : n;
            for (Int kk : {k, nq}) {  // kk = nq: no rectangular part
              ReflectorSet set(nq, kk, d, s, static_cast<unsigned>(kk * 31 + m));
              // The unblocked factor fills one triangle and the other stays NaN, so an application
              // that read the wrong half of T would spread NaN into C and fail the norm check.
              std::vector<double> t(static_cast<std::size_t>(kk * kk), std::nan(""));
              std::vector<double> v = set.v;
              qel_lapack_dlarft_unb(d, s, nq, kk, v.data(), set.ldv, set.tau.data(), t.data(), kk);
              LMatrix h = set.product();
              // The oracle is transposed explicitly, which keeps it independent of how the routine
              // obtains H^T, for instance by transposing T.
              if (trans == Op::Trans) {
                LMatrix ht(h.size());
                for (Int j = 0; j < nq; ++j)
                  for (Int i = 0; i < nq; ++i) ht[i + j * nq] = h[j + i * nq];
                h = ht;
              }
              const Int ldc = m + 3;
              std::vector<double> c = test::random_matrix(m, n, ldc, 9);
              LMatrix expect(static_cast<std::size_t>(m * n), 0.0L);
              for (Int j = 0; j < n; ++j)
                for (Int i = 0; i < m; ++i)
                  for (Int p = 0; p < nq; ++p)
                    expect[i + j * m] +=
                        side == Side::Left ? h[i + p * m] * c[p + j * ldc] : c[i + p * ldc] * h[p + j * n];
              // The workspace has a row for each column of C on the left and for each row of C on
              // the right, and kk columns. Its leading dimension is one larger, so the padding
              // check also covers the gap between columns.
              const Int rows = side == Side::Left ? n : m;
              test::GuardedMatrix<double> w(rows, kk, rows + 1);
              qel_lapack_dlarfb(side, trans, d, s, m, n, kk, v.data(), set.ldv, t.data(), kk, c.data(), ldc,
                                w.data(), w.ld());
              SCOPED_TRACE(testing::Message()
                           << "left " << (side == Side::Left) << " trans " << (trans == Op::Trans) << " fwd "
                           << (d == Direct::Forward) << " col " << (s == Storev::Columnwise) << " k " << kk);
              EXPECT_LT(test::diff_norm(m, n, c.data(), ldc, expect, m), 30 * nq * test::eps);
              EXPECT_TRUE(w.padding_intact());
            }
          }
}

/// Reflectors as a factorization of `layout` leaves them in an nq x k (or k x nq) array, with
/// distinct values at the unit entries that the appliers must restore.
TEST(Orm2x, EveryLayoutSideAndTransposeMatchesTheExplicitQ) {
  struct Layout {
    ReflectorLayout layout;
    Direct d;
    Storev s;
  };
  const Layout layouts[] = {{ReflectorLayout::QR, Direct::Forward, Storev::Columnwise},
                            {ReflectorLayout::LQ, Direct::Forward, Storev::Rowwise},
                            {ReflectorLayout::QL, Direct::Backward, Storev::Columnwise},
                            {ReflectorLayout::RQ, Direct::Backward, Storev::Rowwise}};
  // The side and transpose letters are given in mixed case on purpose, so both upper and lower
  // case have to be accepted.
  for (const Layout& l : layouts)
    for (char side : {'L', 'r'})
      for (char trans : {'n', 'T'}) {
        const bool left = side == 'L';
        const Int m = 9, n = 7, nq = left ? m : n, k = 5;
        ReflectorSet set(nq, k, l.d, l.s, 77);
        // Q = H(1)...H(k) for QR and RQ, H(k)...H(1) for LQ and QL: the product of the set, whose
        // direction already orders it that way for QR and QL; LQ and RQ take the other order.
        ReflectorSet order = set;
        // Changes the multiplication order of the copy alone; `set` keeps the direction that
        // matches its storage. For LQ the vectors are stored forward but Q is H(5)...H(1), and for
        // RQ they are stored backward but Q is H(1)...H(5).
        order.direct = (l.layout == ReflectorLayout::QR || l.layout == ReflectorLayout::RQ)
                           ? Direct::Forward
                           : Direct::Backward;
        LMatrix q = order.product();
        if (trans == 'T') {
          LMatrix qt(q.size());
          for (Int j = 0; j < nq; ++j)
            for (Int i = 0; i < nq; ++i) qt[i + j * nq] = q[j + i * nq];
          q = qt;
        }
        std::vector<double> a = set.v;
        for (Int i = 0; i < k; ++i) {
          // Puts 100 + i where the implicit 1 belongs. An applier that used the stored value would
          // miss the oracle by far, and one that wrote a 1 there without putting the value back
          // would fail the comparison with a0.
          const Int unit = l.d == Direct::Forward ? i : nq - k + i;
          (l.s == Storev::Columnwise ? a[unit + i * set.ldv] : a[i + unit * set.ldv]) = 100.0 + i;
        }
        const std::vector<double> a0 = a;
        std::vector<double> c = test::random_matrix(m, n, m, 5);
        LMatrix expect(static_cast<std::size_t>(m * n), 0.0L);
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i)
            for (Int p = 0; p < nq; ++p)
              expect[i + j * m] += left ? q[i + p * m] * c[p + j * m] : c[i + p * m] * q[p + j * n];
        std::vector<double> work(left ? n : m);
        // Starts at -1 so that the zero expected below has to be set by the applier.
        Int info = -1;
        switch (l.layout) {
          case ReflectorLayout::QR:
            qel_lapack_dorm2r(side, trans, m, n, k, a.data(), set.ldv, set.tau.data(), c.data(), m,
                              work.data(), info);
            break;
          case ReflectorLayout::LQ:
            qel_lapack_dorml2(side, trans, m, n, k, a.data(), set.ldv, set.tau.data(), c.data(), m,
                              work.data(), info);
            break;
          case ReflectorLayout::QL:
            qel_lapack_dorm2l(side, trans, m, n, k, a.data(), set.ldv, set.tau.data(), c.data(), m,
                              work.data(), info);
            break;
          case ReflectorLayout::RQ:
            qel_lapack_dormr2(side, trans, m, n, k, a.data(), set.ldv, set.tau.data(), c.data(), m,
                              work.data(), info);
            break;
        }
        SCOPED_TRACE(testing::Message()
                     << "layout " << static_cast<int>(l.layout) << " side " << side << " trans " << trans);
        EXPECT_EQ(info, 0);
        EXPECT_LT(test::diff_norm(m, n, c.data(), m, expect, m), 30 * nq * test::eps);
        for (std::size_t p = 0; p < a.size(); ++p)
          EXPECT_TRUE(a[p] == a0[p] || (std::isnan(a[p]) && std::isnan(a0[p])));
      }
}

TEST(Orm2x, ReportsTheFirstBadArgument) {
  struct Case {
    char side, trans;
    // The expected info is minus the position of the bad argument in the call: k is the fifth, lda
    // the seventh and ldc the tenth.
    Int m, n, k, lda, ldc, info;
  };
  const Case cases[] = {
      {'X', 'N', 3, 3, 1, 3, 3, -1},  {'L', 'C', 3, 3, 1, 3, 3, -2}, {'L', 'N', -1, 3, 1, 3, 3, -3},
      {'L', 'N', 3, -1, 1, 3, 3, -4}, {'L', 'N', 0, 3, 3, 1, 1, -5},  // m = 0 < k: not a quick return
      {'L', 'N', 3, 3, 4, 3, 3, -5},  {'L', 'N', 3, 3, 1, 2, 3, -7}, {'L', 'N', 3, 3, 1, 3, 2, -10},
  };
  double a[16] = {}, tau[4] = {}, c[16] = {}, work[4] = {};
  for (const Case& cs : cases) {
    Int info = 0;
    qel_lapack_dorm2r(cs.side, cs.trans, cs.m, cs.n, cs.k, a, cs.lda, tau, c, cs.ldc, work, info);
    EXPECT_EQ(info, cs.info);
  }
  // The LQ routines compare lda with k only.
  Int info = -1;
  // With k = 0 an lda of 1 is accepted although Q has order 3; the column-stored routine above
  // rejects an lda of 2 for the same order, because its vectors run down the columns.
  qel_lapack_dorml2('L', 'N', 3, 3, 0, a, 1, tau, c, 3, work, info);
  EXPECT_EQ(info, 0);
}

}  // namespace
}  // namespace qel
