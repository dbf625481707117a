// The complex bidiagonal reduction and its factors: ||A - Q*B*P^H|| and the orthogonality of the
// formed Q and P^H in long double, for both forms and the panel plans the workspace chooses;
// Q^H*A*P = B through the appliers; the threaded complex panel (both paths, by CPU type)
// against the one-thread bodies, on full and on short teams and with more threads than columns;
// and the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lapack/svd/bidiag_factors.h"
#include "lapack/svd/gebrd.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

using test::lcomplex;

lcomplex conjugate(lcomplex z) { return {z.re, -z.im}; }
long double norm2(lcomplex z) { return z.re * z.re + z.im * z.im; }

struct Reduced {
  Int m, n, ld;
  std::vector<zcomplex> a0, a, tauq, taup;
  std::vector<double> d, e;
};

Reduced reduce(Int m, Int n, Int lwork, unsigned seed, double* work_out) {
  const Int ld = m + 3, k = std::min(m, n);
  test::GuardedMatrix<zcomplex> g(m, n, ld);
  g.fill_random(seed);
  Reduced r{m,
            n,
            ld,
            g.copy(),
            {},
            std::vector<zcomplex>(k),
            std::vector<zcomplex>(k),
            std::vector<double>(k),
            std::vector<double>(std::max<Int>(1, k - 1))};
  test::GuardedVector<zcomplex> work(std::max<Int>(1, lwork), 1);
  Int info = -99;
  qel_lapack_zgebrd(m, n, g.data(), ld, r.d.data(), r.e.data(), r.tauq.data(), r.taup.data(), work.data(),
                    lwork, info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(g.padding_intact());
  EXPECT_EQ(work[0].im, 0.0);
  *work_out = work[0].re;
  r.a = g.copy();
  return r;
}

/// ||A - Q B P^H|| / (max(m, n) eps ||A||) and the orthogonality of Q (m x k) and P^H (k x n),
/// formed by zungbr from the reduction.
struct Checks {
  double residual, q, p;
};
Checks check(const Reduced& r) {
  const Int m = r.m, n = r.n, k = std::min(m, n), ld = r.ld;
  std::vector<zcomplex> q(ld * std::max(m, n)), pt(ld * n);
  for (Int j = 0; j < k; ++j)
    for (Int i = 0; i < m; ++i) q[i + j * ld] = r.a[i + j * ld];
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < k; ++i) pt[i + j * ld] = r.a[i + j * ld];
  std::vector<zcomplex> work(k * 64 + 1);
  Int info = -99;
  qel_lapack_zungbr('Q', m, k, n, q.data(), ld, r.tauq.data(), work.data(), static_cast<Int>(work.size()),
                    info);
  EXPECT_EQ(info, 0);
  qel_lapack_zungbr('p', k, n, m, pt.data(), ld, r.taup.data(), work.data(), k, info);
  EXPECT_EQ(info, 0);
  const bool upper = m >= n;
  long double num = 0, den = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      lcomplex s{};
      for (Int l = 0; l < k; ++l) {
        lcomplex qb = test::widen(q[i + l * ld]) * lcomplex{r.d[l], 0};
        if (upper && l > 0) qb = qb + test::widen(q[i + (l - 1) * ld]) * lcomplex{r.e[l - 1], 0};
        if (!upper && l + 1 < k) qb = qb + test::widen(q[i + (l + 1) * ld]) * lcomplex{r.e[l], 0};
        s = s + qb * test::widen(pt[l + j * ld]);
      }
      const lcomplex a = test::widen(r.a0[i + j * ld]);
      num += norm2({a.re - s.re, a.im - s.im});
      den += norm2(a);
    }
  const auto orth = [&](const std::vector<zcomplex>& x, bool rows) {
    const Int len = rows ? n : m;
    long double sum = 0;
    for (Int u = 0; u < k; ++u)
      for (Int v = 0; v < k; ++v) {
        lcomplex dot{u == v ? -1.0L : 0.0L, 0};
        for (Int p = 0; p < len; ++p) {
          const lcomplex xu = test::widen(rows ? x[u + p * ld] : x[p + u * ld]);
          const lcomplex xv = test::widen(rows ? x[v + p * ld] : x[p + v * ld]);
          dot = dot + (rows ? xu * conjugate(xv) : conjugate(xu) * xv);
        }
        sum += norm2(dot);
      }
    return static_cast<double>(std::sqrt(sum) / (len * test::eps));
  };
  return {static_cast<double>(std::sqrt(num) / (std::max(m, n) * test::eps * std::sqrt(den))), orth(q, false),
          orth(pt, true)};
}

TEST(Zgebrd, ReducesEveryShapeAndPanelPlan) {
  struct Plan {
    Int m, n, lwork;  // lwork 0: the queried size
    double work_out;  // work(1) expected on exit
  };
  const Plan plans[] = {{100, 100, 0, 100},      // below 128 columns never blocked, yet queried 128*(m + n)
                        {200, 150, 0, 2800},     // panels of 8 (threaded where 32 columns or more remain)
                        {150, 200, 0, 2800},     // lower, panels of 8
                        {200, 160, 1080, 2880},  // panels of three columns
                        {160, 200, 300, 2880},   // too short for a panel: unblocked, answer unchanged
                        {1, 7, 0, 7},           {7, 1, 0, 7}, {1, 1, 0, 1}};
  for (const Plan& p : plans) {
    SCOPED_TRACE(testing::Message() << p.m << "x" << p.n << " lwork " << p.lwork);
    Int lwork = p.lwork;
    if (lwork == 0) {
      zcomplex w{};
      Int info = -99;
      qel_lapack_zgebrd(p.m, p.n, nullptr, std::max<Int>(1, p.m), nullptr, nullptr, nullptr, nullptr, &w, -1,
                        info);
      EXPECT_EQ(info, 0);
      lwork = static_cast<Int>(w.re);
      EXPECT_EQ(lwork, (p.n < 128 ? 128 : 8) * (p.m + p.n));
    }
    double out = 0;
    const Reduced r = reduce(p.m, p.n, lwork, 7 + static_cast<unsigned>(p.m), &out);
    EXPECT_EQ(out, p.work_out);
    // The rows of A hold the conjugated vectors of P, real bidiagonal entries stay in place.
    for (Int j = 0; j < std::min(p.m, p.n); ++j) EXPECT_EQ(r.a[j + j * r.ld].im, 0.0);
    const Checks c = check(r);
    EXPECT_TRUE(test::residual_ok(c.residual, 30)) << c.residual;
    EXPECT_TRUE(test::residual_ok(c.q, 30)) << c.q;
    EXPECT_TRUE(test::residual_ok(c.p, 30)) << c.p;
  }
}

/// Q^H A P through the appliers is the bidiagonal B; and the factors applied from the other side
/// undo it.
TEST(Zunmbr, AppliesTheFactorsFromEitherSide) {
  for (const bool tall : {true, false}) {
    const Int m = tall ? 50 : 30, n = tall ? 30 : 50, k = std::min(m, n);
    double out = 0;
    const Reduced r = reduce(m, n, 128 * (m + n), 11, &out);
    std::vector<zcomplex> c = r.a0, a = r.a;
    std::vector<zcomplex> work(64 * (m + n));
    const Int lw = static_cast<Int>(work.size());
    Int info = -99;
    qel_lapack_zunmbr('Q', 'L', 'C', m, n, n, a.data(), r.ld, r.tauq.data(), c.data(), r.ld, work.data(), lw,
                      info);
    EXPECT_EQ(info, 0);
    qel_lapack_zunmbr('P', 'r', 'n', m, n, m, a.data(), r.ld, r.taup.data(), c.data(), r.ld, work.data(), lw,
                      info);
    EXPECT_EQ(info, 0);
    double worst = 0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        double want = 0;
        if (i == j && i < k) want = r.d[i];
        if (tall && j == i + 1) want = r.e[i];
        if (!tall && i == j + 1) want = r.e[j];
        const zcomplex x = c[i + j * r.ld];
        worst = std::max(worst, std::hypot(x.re - want, x.im));
      }
    EXPECT_LT(worst, 30 * std::max(m, n) * test::eps * 4);
    // Back: Q B P^H = A.
    qel_lapack_zunmbr('Q', 'L', 'N', m, n, n, a.data(), r.ld, r.tauq.data(), c.data(), r.ld, work.data(), lw,
                      info);
    qel_lapack_zunmbr('P', 'R', 'C', m, n, m, a.data(), r.ld, r.taup.data(), c.data(), r.ld, work.data(), lw,
                      info);
    worst = 0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        const zcomplex x = c[i + j * r.ld], y = r.a0[i + j * r.ld];
        worst = std::max(worst, std::hypot(x.re - y.re, x.im - y.im));
      }
    EXPECT_LT(worst, 30 * std::max(m, n) * test::eps * 4);
  }
}

struct PanelOut {
  std::vector<zcomplex> a, tq, tp, x, y;
  std::vector<double> d, e;
};

PanelOut panel(bool threaded, Int m, Int n, Int nb, const std::vector<zcomplex>& start, Int ld) {
  PanelOut o{start,
             std::vector<zcomplex>(nb),
             std::vector<zcomplex>(nb),
             std::vector<zcomplex>(m * nb),
             std::vector<zcomplex>(n * nb),
             std::vector<double>(nb),
             std::vector<double>(nb)};
  (threaded ? qel_lapack_zlabrd : qel_lapack_zlabrd_seq)(m, n, nb, o.a.data(), ld, o.d.data(), o.e.data(),
                                                         o.tq.data(), o.tp.data(), o.x.data(), m, o.y.data(),
                                                         n);
  return o;
}

/// The largest difference in D, E, the factors, the update blocks (rows nb+1 on) and the
/// reflector vectors (the panel's rows and columns of A).
double difference(const PanelOut& u, const PanelOut& v, Int m, Int n, Int nb, Int ld) {
  double worst = 0;
  const auto z = [&](const std::vector<zcomplex>& p, const std::vector<zcomplex>& q, Int rows, Int cols,
                     Int ldp, Int from) {
    for (Int j = 0; j < cols; ++j)
      for (Int i = from; i < rows; ++i) {
        const zcomplex a = p[i + j * ldp], b = q[i + j * ldp];
        worst = std::max(worst, std::hypot(a.re - b.re, a.im - b.im));
      }
  };
  for (Int i = 0; i < nb; ++i)
    worst = std::max({worst, std::fabs(u.d[i] - v.d[i]), std::fabs(u.e[i] - v.e[i])});
  z(u.tq, v.tq, nb, 1, nb, 0);
  z(u.tp, v.tp, nb, 1, nb, 0);
  z(u.x, v.x, m, nb, m, nb);
  z(u.y, v.y, n, nb, n, nb);
  z(u.a, v.a, m, nb, ld, 0);
  z(u.a, v.a, nb, n, ld, 0);
  return worst;
}

/// Panels of 260 x 260, 260 x 300 (lower) and 300 x 260 on several teams, against the one-thread
/// body: the type-0 path on CPU type 0, the copy path on the others; with the blocks refused, the
/// in-place body; and, with more threads than columns, the slices that hold no column. The last
/// two cases reduce the whole matrix (nb = n, nb = m), where the last diagonal entry keeps its
/// value from before its reflector.
TEST(Zlabrd, ThreadedPanelsMatchTheOneThreadBodies) {
  struct Case {
    Int m, n, nb;
    std::vector<int> teams;
  };
  const Case cases[] = {{260, 260, 16, {4, 3, 2, 1}},
                        {260, 300, 16, {4, 3}},
                        {300, 260, 16, {4, 3}},
                        {60, 40, 8, {48}},
                        {30, 40, 8, {48}},
                        {40, 40, 40, {3}},
                        {36, 40, 36, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "x" << c.n << " nb " << c.nb);
    const Int ld = c.m + 1;
    test::GuardedMatrix<zcomplex> g(c.m, c.n, ld);
    g.fill_random(3 + static_cast<unsigned>(c.m));
    const std::vector<zcomplex> start = g.copy();
    const PanelOut seq = panel(false, c.m, c.n, c.nb, start, ld);
    for (const int threads : c.teams) {
      qel_serv_set_num_threads(threads);
      EXPECT_LT(difference(seq, panel(true, c.m, c.n, c.nb, start, ld), c.m, c.n, c.nb, ld), 1e-12)
          << threads << " threads";
    }
    {
      test::HeapFailure refuse(0);
      qel_serv_set_num_threads(4);
      EXPECT_LT(difference(seq, panel(true, c.m, c.n, c.nb, start, ld), c.m, c.n, c.nb, ld), 1e-12);
      EXPECT_LT(difference(seq, panel(false, c.m, c.n, c.nb, start, ld), c.m, c.n, c.nb, ld), 1e-12);
    }
    qel_serv_set_num_threads(0);
  }
}

TEST(Zgebrd, ChecksTheArgumentsOfTheReductionAndTheFactors) {
  zcomplex w[8] = {}, a[8] = {}, v[8] = {};
  double d[8] = {};
  Int info = 0;
  qel_lapack_zgebrd(-1, 3, a, 1, d, d, v, v, w, -1, info);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(w[0].re, 256.0);  // (m + n)*nb before the check
  qel_lapack_zgebrd(2, 2, a, 1, d, d, v, v, w, 4, info);
  EXPECT_EQ(info, -4);
  qel_lapack_zgebrd(2, 3, a, 2, d, d, v, v, w, 2, info);
  EXPECT_EQ(info, -10);
  qel_lapack_zgebrd(0, 3, a, 1, d, d, v, v, w, 3, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0].re, 1.0);
  qel_lapack_zgebd2(3, 2, a, 2, d, d, v, v, w, info);
  EXPECT_EQ(info, -4);
  // The complex applier transposes with "C" only.
  qel_lapack_zunmbr('P', 'L', 'T', 4, 4, 4, nullptr, 4, nullptr, nullptr, 4, w, 4, info);
  EXPECT_EQ(info, -3);
  qel_lapack_zunmbr('Q', 'R', 'C', 4, 4, 2, nullptr, 4, nullptr, nullptr, 4, w, 3, info);
  EXPECT_EQ(info, -13);
  qel_lapack_zunmbr('Q', 'L', 'N', 40, 10, 5, nullptr, 40, nullptr, nullptr, 40, w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0].re, 10.0 * 32);
  qel_lapack_zunmbr('Q', 'L', 'N', 0, 10, 5, nullptr, 1, nullptr, nullptr, 1, w, 10, info);
  EXPECT_EQ(w[0].re, 1.0);
  qel_lapack_zungbr('Q', 4, 5, 4, nullptr, 4, nullptr, w, 4, info);
  EXPECT_EQ(info, -3);
  qel_lapack_zungbr('P', 3, 5, 3, nullptr, 3, nullptr, w, 2, info);
  EXPECT_EQ(info, -9);
  qel_lapack_zungbr('P', 3, 5, 3, nullptr, 3, nullptr, w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0].re, 3.0 * 32);
}

}  // namespace
}  // namespace qel
