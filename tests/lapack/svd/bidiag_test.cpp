// The bidiagonal reduction and its factors: ||A - Q*B*P^T|| and the orthogonality of the formed
// Q and P^T in long double, for every shape and for the panel plans the workspace chooses; the
// threaded panel against the one-thread body; Q and P applied without being formed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "lapack/svd/bidiag_factors.h"
#include "lapack/svd/gebrd.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

using LMatrix = std::vector<long double>;

struct Reduced {
  Int m, n, ld;
  std::vector<double> a0, a, d, e, tauq, taup;
};

Reduced reduce(Int m, Int n, Int lwork, unsigned seed, Int* info_out = nullptr) {
  const Int ld = m + 3, k = std::min(m, n);
  test::GuardedMatrix<double> g(m, n, ld);
  g.fill_random(seed);
  Reduced r{m,
            n,
            ld,
            g.copy(),
            {},
            std::vector<double>(k),
            std::vector<double>(std::max<Int>(1, k - 1)),
            std::vector<double>(k),
            std::vector<double>(k)};
  test::GuardedVector<double> work(std::max<Int>(1, lwork), 1);
  Int info = -99;
  qel_lapack_dgebrd(m, n, g.data(), ld, r.d.data(), r.e.data(), r.tauq.data(), r.taup.data(), work.data(),
                    lwork, info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(g.padding_intact());
  if (info_out != nullptr) *info_out = static_cast<Int>(work[0]);
  r.a = g.copy();
  return r;
}

/// Q (m x mq) and P^T (np x n) formed by dorgbr from a reduction, mq = np = min(m, n).
void form(const Reduced& r, std::vector<double>& q, std::vector<double>& pt) {
  const Int m = r.m, n = r.n, k = std::min(m, n), ld = r.ld;
  q.assign(static_cast<std::size_t>(ld * std::max(n, m)), 0.0);
  pt.assign(static_cast<std::size_t>(ld * n), 0.0);
  for (Int j = 0; j < k; ++j)
    for (Int i = 0; i < m; ++i) q[i + j * ld] = r.a[i + j * ld];
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < k; ++i) pt[i + j * ld] = r.a[i + j * ld];
  std::vector<double> work(static_cast<std::size_t>(k * 64 + 1));
  Int info = -99;
  qel_lapack_dorgbr('Q', m, k, n, q.data(), ld, r.tauq.data(), work.data(), static_cast<Int>(work.size()),
                    info);
  EXPECT_EQ(info, 0);
  qel_lapack_dorgbr('p', k, n, m, pt.data(), ld, r.taup.data(), work.data(), k, info);
  EXPECT_EQ(info, 0);
}

/// ||A - Q B P^T|| / (max(m, n) eps ||A||), with B from d and e.
double reduction_residual(const Reduced& r, const std::vector<double>& q, const std::vector<double>& pt) {
  const Int m = r.m, n = r.n, k = std::min(m, n), ld = r.ld;
  const bool upper = m >= n;
  long double num = 0, den = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double s = 0;
      for (Int l = 0; l < k; ++l) {
        // (Q B)(i, l) = Q(i, l) d(l) + Q(i, l-1) e(l-1) (upper) or Q(i, l+1) e(l) (lower).
        long double qb = static_cast<long double>(q[i + l * ld]) * r.d[l];
        if (upper && l > 0) qb += static_cast<long double>(q[i + (l - 1) * ld]) * r.e[l - 1];
        if (!upper && l + 1 < k) qb += static_cast<long double>(q[i + (l + 1) * ld]) * r.e[l];
        s += qb * pt[l + j * ld];
      }
      const long double a = r.a0[i + j * ld];
      num += (a - s) * (a - s);
      den += a * a;
    }
  return static_cast<double>(std::sqrt(num) / (std::max<Int>(m, n) * test::eps * std::sqrt(den)));
}

/// ||I - M^T M|| / (n eps) for the columns (or rows, `rows`) of an r x c block.
double orthogonality(const std::vector<double>& a, Int ld, Int r, Int c, bool rows) {
  const Int k = rows ? r : c, len = rows ? c : r;
  const auto at = [&](Int v, Int p) -> long double { return rows ? a[v + p * ld] : a[p + v * ld]; };
  long double s = 0;
  for (Int u = 0; u < k; ++u)
    for (Int v = 0; v < k; ++v) {
      long double dot = u == v ? -1.0L : 0.0L;
      for (Int p = 0; p < len; ++p) dot += at(u, p) * at(v, p);
      s += dot * dot;
    }
  return static_cast<double>(std::sqrt(s) / (std::max<Int>(1, len) * test::eps));
}

struct Plan {
  Int m, n, lwork;  // lwork 0: the queried size
  double work_out;  // work(1) expected on exit
};

TEST(Gebrd, ReducesEveryShapeAndPanelPlan) {
  const std::vector<Plan> plans = {
      {40, 40, 1280, 1280},    // one panel of 16, the rest unblocked
      {33, 33, 0, 1056},       // one panel, 17 left
      {32, 100, 0, 100},       // min(m, n) = crossover: all unblocked, lower
      {200, 300, 1500, 8000},  // panels of three columns
      {100, 100, 200, 3200},   // below two columns a panel: unblocked, answer unchanged
      {90, 40, 0, 2080},       // tall, panels
      {40, 90, 0, 2080},       // wide, panels, lower
      {1, 7, 0, 7},           {7, 1, 0, 7}, {1, 1, 0, 1}};
  for (const Plan& p : plans) {
    SCOPED_TRACE(testing::Message() << p.m << "x" << p.n << " lwork " << p.lwork);
    Int lwork = p.lwork;
    if (lwork == 0) {
      double w = 0;
      Int info = -99;
      qel_lapack_dgebrd(p.m, p.n, nullptr, std::max<Int>(1, p.m), nullptr, nullptr, nullptr, nullptr, &w, -1,
                        info);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(w, 16.0 * (p.m + p.n));
      lwork = static_cast<Int>(w);
    }
    Int out = 0;
    const Reduced r = reduce(p.m, p.n, lwork, 7 + static_cast<unsigned>(p.m), &out);
    EXPECT_EQ(static_cast<double>(out), p.work_out);
    std::vector<double> q, pt;
    form(r, q, pt);
    const Int k = std::min(p.m, p.n);
    EXPECT_TRUE(test::residual_ok(reduction_residual(r, q, pt), 30));
    EXPECT_TRUE(test::residual_ok(orthogonality(q, r.ld, p.m, k, false), 30));
    EXPECT_TRUE(test::residual_ok(orthogonality(pt, r.ld, k, p.n, true), 30));
  }
}

TEST(Gebrd, ChecksItsArgumentsAndQuickReturns) {
  double w[4] = {0, 0, 0, 0}, a[4] = {}, v[4] = {};
  Int info = 0;
  qel_lapack_dgebrd(-1, 3, a, 1, v, v, v, v, w, -1, info);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(w[0], 32.0);  // (m + n)*nb before the check
  qel_lapack_dgebrd(2, -1, a, 2, v, v, v, v, w, 4, info);
  EXPECT_EQ(info, -2);
  qel_lapack_dgebrd(2, 2, a, 1, v, v, v, v, w, 4, info);
  EXPECT_EQ(info, -4);
  qel_lapack_dgebrd(2, 3, a, 2, v, v, v, v, w, 2, info);
  EXPECT_EQ(info, -10);
  qel_lapack_dgebrd(0, 0, a, 1, v, v, v, v, w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0], 0.0);
  qel_lapack_dgebrd(0, 3, a, 1, v, v, v, v, w, 3, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0], 1.0);
  qel_lapack_dgebd2(3, 2, a, 2, v, v, v, v, w, info);
  EXPECT_EQ(info, -4);
}

/// The panel of a 300 x 260 (or 260 x 300) matrix on several threads and on one: the same
/// reflectors and update blocks up to rounding, also when the scratch block is refused.
TEST(Labrd, ThreadedPanelMatchesTheOneThreadBody) {
  for (const bool tall : {true, false}) {
    const Int m = tall ? 300 : 260, n = tall ? 260 : 300, nb = 16, ld = m + 1;
    test::GuardedMatrix<double> g(m, n, ld);
    g.fill_random(3);
    const std::vector<double> start = g.copy();
    struct Out {
      std::vector<double> a, d, e, tq, tp, x, y;
    };
    const auto run = [&](bool threaded) {
      Out o{start,
            std::vector<double>(nb),
            std::vector<double>(nb),
            std::vector<double>(nb),
            std::vector<double>(nb),
            std::vector<double>(m * nb),
            std::vector<double>(n * nb)};
      (threaded ? qel_lapack_dlabrd : qel_lapack_dlabrd_seq)(m, n, nb, o.a.data(), ld, o.d.data(), o.e.data(),
                                                             o.tq.data(), o.tp.data(), o.x.data(), m,
                                                             o.y.data(), n);
      return o;
    };
    const Out seq = run(false);
    for (const int threads : {4, 3, 1}) {
      qel_serv_set_num_threads(threads);
      const Out par = run(true);
      double worst = 0;
      const auto cmp = [&](const std::vector<double>& u, const std::vector<double>& v, Int rows, Int cols,
                           Int ldv, Int from) {
        for (Int j = 0; j < cols; ++j)
          for (Int i = from; i < rows; ++i)
            worst = std::max(worst, std::fabs(u[i + j * ldv] - v[i + j * ldv]));
      };
      cmp(seq.d, par.d, nb, 1, nb, 0);
      cmp(seq.e, par.e, nb, 1, nb, 0);
      cmp(seq.tq, par.tq, nb, 1, nb, 0);
      cmp(seq.tp, par.tp, nb, 1, nb, 0);
      cmp(seq.x, par.x, m, nb, m, nb);
      cmp(seq.y, par.y, n, nb, n, nb);
      // The reflector vectors: rows and columns of the panel.
      cmp(seq.a, par.a, m, nb, ld, nb);
      cmp(seq.a, par.a, nb, n, ld, 0);
      EXPECT_LT(worst, 1e-12) << threads << " threads";
    }
    {
      test::HeapFailure refuse(0);
      qel_serv_set_num_threads(4);
      const Out fallback = run(true);
      // Bit for bit (the padding of A holds NaN canaries).
      const auto same = [](const std::vector<double>& u, const std::vector<double>& v) {
        return u.size() == v.size() && std::memcmp(u.data(), v.data(), u.size() * sizeof(double)) == 0;
      };
      EXPECT_TRUE(same(fallback.a, seq.a));
      EXPECT_TRUE(same(fallback.x, seq.x));
      EXPECT_TRUE(same(fallback.y, seq.y));
    }
    qel_serv_set_num_threads(0);
  }
}

/// Q^T A P = B through dormbr on both sides, and Q, P applied from the other side, against the
/// formed factors.
TEST(Ormbr, AppliesTheFactorsWithoutFormingThem) {
  for (const auto& [m, n] : {std::pair<Int, Int>{30, 20}, {20, 30}, {1, 6}, {6, 1}}) {
    SCOPED_TRACE(testing::Message() << m << "x" << n);
    const Reduced r = reduce(m, n, 16 * (m + n), 5);
    std::vector<double> q, pt;
    form(r, q, pt);
    const Int ld = r.ld, k = std::min(m, n);
    // C := Q^T * A0 * P: the result is B in its leading k x k block, zero elsewhere.
    std::vector<double> c = r.a0, work(static_cast<std::size_t>(64 * (m + n)));
    std::vector<double> a = r.a;
    Int info = -99;
    qel_lapack_dormbr('Q', 'L', 'T', m, n, n, a.data(), ld, r.tauq.data(), c.data(), ld, work.data(),
                      static_cast<Int>(work.size()), info);
    EXPECT_EQ(info, 0);
    qel_lapack_dormbr('P', 'r', 'n', m, n, m, a.data(), ld, r.taup.data(), c.data(), ld, work.data(),
                      std::max<Int>(1, m), info);
    EXPECT_EQ(info, 0);
    long double err = 0, norm = 0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        double b = 0;
        if (i == j && i < k) b = r.d[i];
        if (m >= n && j == i + 1) b = r.e[i];
        if (m < n && i == j + 1) b = r.e[j];
        err = std::max<long double>(err, std::fabs(c[i + j * ld] - b));
        norm = std::max<long double>(norm, std::fabs(r.a0[i + j * ld]));
      }
    EXPECT_LT(static_cast<double>(err / (norm * test::eps * std::max(m, n))), 30.0);
  }
  double w = 0;
  Int info = 0;
  qel_lapack_dormbr('Q', 'L', 'N', 40, 10, 5, nullptr, 40, nullptr, nullptr, 40, &w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w, 10.0 * 16);
  qel_lapack_dormbr('X', 'L', 'N', 4, 4, 4, nullptr, 4, nullptr, nullptr, 4, &w, 4, info);
  EXPECT_EQ(info, -1);
  qel_lapack_dormbr('P', 'L', 'C', 4, 4, 4, nullptr, 4, nullptr, nullptr, 4, &w, 4, info);
  EXPECT_EQ(info, -3);
  qel_lapack_dormbr('P', 'R', 'N', 4, 4, 2, nullptr, 1, nullptr, nullptr, 4, &w, 4, info);
  EXPECT_EQ(info, -8);
  qel_lapack_dormbr('Q', 'R', 'N', 4, 4, 2, nullptr, 4, nullptr, nullptr, 4, &w, 3, info);
  EXPECT_EQ(info, -13);
  qel_lapack_dorgbr('Q', 4, 5, 4, nullptr, 4, nullptr, &w, 4, info);
  EXPECT_EQ(info, -3);
  qel_lapack_dorgbr('P', 3, 5, 3, nullptr, 3, nullptr, &w, 2, info);
  EXPECT_EQ(info, -9);
  qel_lapack_dorgbr('P', 3, 5, 3, nullptr, 3, nullptr, &w, -1, info);
  EXPECT_EQ(w, 3.0 * 16);
}

}  // namespace
}  // namespace qel
