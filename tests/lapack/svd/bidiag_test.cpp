// The bidiagonal reduction and its factors, real and complex: ||A - Q*B*P^H|| and the
// orthogonality of the formed Q and P^H in long double, for both forms and the panel plans the
// workspace chooses; Q^H*A*P = B through the appliers and back; the threaded panel (for complex
// data both paths, by CPU type) against the one-thread bodies, on full and short teams, with more
// threads than columns and with its blocks refused; and the argument checks.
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

using test::lcomplex;

lcomplex wide(zcomplex z) { return test::widen(z); }
lcomplex wide(double x) { return {x, 0}; }
lcomplex conjugate(lcomplex z) { return {z.re, -z.im}; }
long double norm2(lcomplex z) { return z.re * z.re + z.im * z.im; }
double re(double x) { return x; }
double re(zcomplex x) { return x.re; }
double distance(double a, double b) { return std::fabs(a - b); }
double distance(zcomplex a, zcomplex b) { return std::hypot(a.re - b.re, a.im - b.im); }

/// What differs by element type: the transposing letter and the block sizes the query answers.
template <Scalar T>
struct Kind {
  static constexpr char trans = is_complex<T> ? 'C' : 'T';
  /// The reduction's block size for n columns.
  static Int nb(Int n) { return is_complex<T> ? (n < 128 ? 128 : 8) : 16; }
  /// The appliers' and generators' block size on small matrices.
  static constexpr Int factor_nb = is_complex<T> ? 32 : 16;
};

template <Scalar T>
struct Reduced {
  Int m, n, ld;
  std::vector<T> a0, a, tauq, taup;
  std::vector<double> d, e;
};

template <Scalar T>
Reduced<T> reduce(Int m, Int n, Int lwork, unsigned seed, double* work_out = nullptr) {
  const Int ld = m + 3, k = std::min(m, n);
  test::GuardedMatrix<T> g(m, n, ld);
  g.fill_random(seed);
  Reduced<T> r{m,
               n,
               ld,
               g.copy(),
               {},
               std::vector<T>(k),
               std::vector<T>(k),
               std::vector<double>(k),
               std::vector<double>(std::max<Int>(1, k - 1))};
  test::GuardedVector<T> work(std::max<Int>(1, lwork), 1);
  Int info = -99;
  gebrd<T>(m, n, g.data(), ld, r.d.data(), r.e.data(), r.tauq.data(), r.taup.data(), work.data(), lwork,
           info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(g.padding_intact());
  if constexpr (is_complex<T>) {
    EXPECT_EQ(work[0].im, 0.0);
  }
  if (work_out != nullptr) *work_out = re(work[0]);
  r.a = g.copy();
  return r;
}

/// ||A - Q B P^H|| / (max(m, n) eps ||A||) and ||I - Q^H Q||, ||I - P^H P|| / (len eps), Q
/// (m x k) and P^H (k x n) formed by orgbr from the reduction.
struct Checks {
  double residual, q, p;
};
template <Scalar T>
Checks check(const Reduced<T>& r) {
  const Int m = r.m, n = r.n, k = std::min(m, n), ld = r.ld;
  std::vector<T> q(ld * std::max(m, n)), pt(ld * n);
  for (Int j = 0; j < k; ++j)
    for (Int i = 0; i < m; ++i) q[i + j * ld] = r.a[i + j * ld];
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < k; ++i) pt[i + j * ld] = r.a[i + j * ld];
  std::vector<T> work(k * 64 + 1);
  Int info = -99;
  orgbr<T>('Q', m, k, n, q.data(), ld, r.tauq.data(), work.data(), static_cast<Int>(work.size()), info);
  EXPECT_EQ(info, 0);
  orgbr<T>('p', k, n, m, pt.data(), ld, r.taup.data(), work.data(), k, info);
  EXPECT_EQ(info, 0);
  const bool upper = m >= n;
  long double num = 0, den = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      lcomplex s{};
      for (Int l = 0; l < k; ++l) {
        // (Q B)(i, l) = Q(i, l) d(l) + Q(i, l-1) e(l-1) (upper) or Q(i, l+1) e(l) (lower).
        lcomplex qb = wide(q[i + l * ld]) * lcomplex{r.d[l], 0};
        if (upper && l > 0) qb = qb + wide(q[i + (l - 1) * ld]) * lcomplex{r.e[l - 1], 0};
        if (!upper && l + 1 < k) qb = qb + wide(q[i + (l + 1) * ld]) * lcomplex{r.e[l], 0};
        s = s + qb * wide(pt[l + j * ld]);
      }
      const lcomplex a = wide(r.a0[i + j * ld]);
      num += norm2({a.re - s.re, a.im - s.im});
      den += norm2(a);
    }
  const auto orth = [&](const std::vector<T>& x, bool rows) {
    const Int len = rows ? n : m;
    long double sum = 0;
    for (Int u = 0; u < k; ++u)
      for (Int v = 0; v < k; ++v) {
        lcomplex dot{u == v ? -1.0L : 0.0L, 0};
        for (Int p = 0; p < len; ++p) {
          const lcomplex xu = wide(rows ? x[u + p * ld] : x[p + u * ld]);
          const lcomplex xv = wide(rows ? x[v + p * ld] : x[p + v * ld]);
          dot = dot + (rows ? xu * conjugate(xv) : conjugate(xu) * xv);
        }
        sum += norm2(dot);
      }
    return static_cast<double>(std::sqrt(sum) / (std::max<Int>(1, len) * test::eps));
  };
  return {static_cast<double>(std::sqrt(num) / (std::max(m, n) * test::eps * std::sqrt(den))), orth(q, false),
          orth(pt, true)};
}

template <class T>
class Bidiag : public testing::Test {};
using Types = testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Bidiag, Types);

struct Plan {
  Int m, n, lwork;  // lwork 0: the queried size
  double work_out;  // work(1) expected on exit
};

TYPED_TEST(Bidiag, ReducesEveryShapeAndPanelPlan) {
  using T = TypeParam;
  // Real panels are 16 wide (crossover 32); complex ones 8 wide from 128 columns on and never
  // formed below, yet the query asks for 128*(m + n) there.
  const std::vector<Plan> real_plans = {
      {40, 40, 1280, 1280},    // one panel of 16, the rest unblocked
      {33, 33, 0, 1056},       // one panel, 17 left
      {32, 100, 0, 100},       // min(m, n) = crossover: all unblocked, lower
      {200, 300, 1500, 8000},  // panels of three columns
      {100, 100, 200, 3200},   // below two columns a panel: unblocked, answer unchanged
      {90, 40, 0, 2080},       // tall, panels
      {40, 90, 0, 2080},       // wide, panels, lower
      {1, 7, 0, 7},           {7, 1, 0, 7}, {1, 1, 0, 1}};
  const std::vector<Plan> complex_plans = {
      {100, 100, 0, 100},      // below 128 columns never blocked
      {200, 150, 0, 2800},     // panels of 8 (threaded where 32 columns or more remain)
      {150, 200, 0, 2800},     // lower, panels of 8
      {200, 160, 1080, 2880},  // panels of three columns
      {160, 200, 300, 2880},   // too short for a panel: unblocked, answer unchanged
      {1, 7, 0, 7},           {7, 1, 0, 7}, {1, 1, 0, 1}};
  for (const Plan& p : is_complex<T> ? complex_plans : real_plans) {
    SCOPED_TRACE(testing::Message() << p.m << "x" << p.n << " lwork " << p.lwork);
    Int lwork = p.lwork;
    if (lwork == 0) {
      T w{};
      Int info = -99;
      gebrd<T>(p.m, p.n, nullptr, std::max<Int>(1, p.m), nullptr, nullptr, nullptr, nullptr, &w, -1, info);
      EXPECT_EQ(info, 0);
      lwork = static_cast<Int>(re(w));
      EXPECT_EQ(lwork, Kind<T>::nb(p.n) * (p.m + p.n));
    }
    double out = 0;
    const Reduced<T> r = reduce<T>(p.m, p.n, lwork, 7 + static_cast<unsigned>(p.m), &out);
    EXPECT_EQ(out, p.work_out);
    // The bidiagonal entries stay in A, real.
    if constexpr (is_complex<T>) {
      for (Int j = 0; j < std::min(p.m, p.n); ++j) EXPECT_EQ(r.a[j + j * r.ld].im, 0.0);
    }
    const Checks c = check(r);
    EXPECT_TRUE(test::residual_ok(c.residual, 30)) << c.residual;
    EXPECT_TRUE(test::residual_ok(c.q, 30)) << c.q;
    EXPECT_TRUE(test::residual_ok(c.p, 30)) << c.p;
  }
}

/// Q^H A P = B through the appliers on both sides, and back to A from the other sides.
TYPED_TEST(Bidiag, AppliesTheFactorsWithoutFormingThem) {
  using T = TypeParam;
  for (const auto& [m, n] : {std::pair<Int, Int>{30, 20}, {20, 30}, {50, 30}, {30, 50}, {1, 6}, {6, 1}}) {
    SCOPED_TRACE(testing::Message() << m << "x" << n);
    const Reduced<T> r = reduce<T>(m, n, Kind<T>::nb(n) * (m + n), 5);
    const Int ld = r.ld, k = std::min(m, n);
    std::vector<T> c = r.a0, a = r.a, work(static_cast<std::size_t>(64 * (m + n)));
    const Int lw = static_cast<Int>(work.size());
    Int info = -99;
    ormbr<T>('Q', 'L', Kind<T>::trans, m, n, n, a.data(), ld, r.tauq.data(), c.data(), ld, work.data(), lw,
             info);
    EXPECT_EQ(info, 0);
    ormbr<T>('P', 'r', 'n', m, n, m, a.data(), ld, r.taup.data(), c.data(), ld, work.data(),
             std::max<Int>(1, m), info);
    EXPECT_EQ(info, 0);
    double err = 0, norm = 0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        double b = 0;
        if (i == j && i < k) b = r.d[i];
        if (m >= n && j == i + 1) b = r.e[i];
        if (m < n && i == j + 1) b = r.e[j];
        err = std::max(err, distance(c[i + j * ld], T{b}));
        norm = std::max(norm, distance(r.a0[i + j * ld], T{}));
      }
    EXPECT_LT(err / (norm * test::eps * std::max(m, n)), 30.0);
    ormbr<T>('Q', 'L', 'N', m, n, n, a.data(), ld, r.tauq.data(), c.data(), ld, work.data(), lw, info);
    ormbr<T>('P', 'R', Kind<T>::trans, m, n, m, a.data(), ld, r.taup.data(), c.data(), ld, work.data(), lw,
             info);
    err = 0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) err = std::max(err, distance(c[i + j * ld], r.a0[i + j * ld]));
    EXPECT_LT(err / (norm * test::eps * std::max(m, n)), 30.0);
  }
}

template <Scalar T>
struct PanelOut {
  std::vector<T> a, tq, tp, x, y;
  std::vector<double> d, e;
};

template <Scalar T>
PanelOut<T> panel(bool threaded, Int m, Int n, Int nb, const std::vector<T>& start, Int ld) {
  PanelOut<T> o{start,
                std::vector<T>(nb),
                std::vector<T>(nb),
                std::vector<T>(m * nb),
                std::vector<T>(n * nb),
                std::vector<double>(nb),
                std::vector<double>(nb)};
  (threaded ? labrd<T> : labrd_seq<T>)(m, n, nb, o.a.data(), ld, o.d.data(), o.e.data(), o.tq.data(),
                                       o.tp.data(), o.x.data(), m, o.y.data(), n);
  return o;
}

/// The largest difference in D, E, the factors, the update blocks (rows nb+1 on) and the
/// reflector vectors (the panel's rows and columns of A).
template <Scalar T>
double difference(const PanelOut<T>& u, const PanelOut<T>& v, Int m, Int n, Int nb, Int ld) {
  double worst = 0;
  const auto cmp = [&](const std::vector<T>& p, const std::vector<T>& q, Int rows, Int cols, Int ldp,
                       Int from) {
    for (Int j = 0; j < cols; ++j)
      for (Int i = from; i < rows; ++i) worst = std::max(worst, distance(p[i + j * ldp], q[i + j * ldp]));
  };
  for (Int i = 0; i < nb; ++i)
    worst = std::max({worst, std::fabs(u.d[i] - v.d[i]), std::fabs(u.e[i] - v.e[i])});
  cmp(u.tq, v.tq, nb, 1, nb, 0);
  cmp(u.tp, v.tp, nb, 1, nb, 0);
  cmp(u.x, v.x, m, nb, m, nb);
  cmp(u.y, v.y, n, nb, n, nb);
  cmp(u.a, v.a, m, nb, ld, nb);
  cmp(u.a, v.a, nb, n, ld, 0);
  return worst;
}

template <Scalar T>
bool same_bits(const std::vector<T>& u, const std::vector<T>& v) {
  return u.size() == v.size() && std::memcmp(u.data(), v.data(), u.size() * sizeof(T)) == 0;
}

/// Panels on several teams against the one-thread body: the real panel is threaded from 250
/// columns, the complex one from 32, by its type-0 path on CPU type 0 and its copy path on the
/// others. With the blocks refused the real front runs the one-thread body bit for bit, the
/// complex one its in-place body; with more threads than columns some slices hold no column; the
/// last two cases reduce the whole matrix (nb = n, nb = m), where the last diagonal entry keeps
/// its value from before its reflector.
TYPED_TEST(Bidiag, ThreadedPanelsMatchTheOneThreadBodies) {
  using T = TypeParam;
  struct Case {
    Int m, n, nb;
    std::vector<int> teams;
  };
  const Case cases[] = {{300, 260, 16, {4, 3, 2, 1}},
                        {260, 300, 16, {4, 3, 1}},
                        {260, 260, 16, {4, 3}},
                        {60, 40, 8, {48}},
                        {30, 40, 8, {48}},
                        {40, 40, 40, {3}},
                        {36, 40, 36, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "x" << c.n << " nb " << c.nb);
    const Int ld = c.m + 1;
    test::GuardedMatrix<T> g(c.m, c.n, ld);
    g.fill_random(3 + static_cast<unsigned>(c.m));
    const std::vector<T> start = g.copy();
    const PanelOut<T> seq = panel(false, c.m, c.n, c.nb, start, ld);
    for (const int threads : c.teams) {
      qel_serv_set_num_threads(threads);
      EXPECT_LT(difference(seq, panel(true, c.m, c.n, c.nb, start, ld), c.m, c.n, c.nb, ld), 1e-12)
          << threads << " threads";
    }
    {
      test::HeapFailure refuse(0);
      qel_serv_set_num_threads(4);
      const PanelOut<T> fallback = panel(true, c.m, c.n, c.nb, start, ld);
      if constexpr (is_complex<T>) {
        EXPECT_LT(difference(seq, fallback, c.m, c.n, c.nb, ld), 1e-12);
        EXPECT_LT(difference(seq, panel(false, c.m, c.n, c.nb, start, ld), c.m, c.n, c.nb, ld), 1e-12);
      } else {
        // Bit for bit (the padding of A holds NaN canaries).
        EXPECT_TRUE(same_bits(fallback.a, seq.a));
        EXPECT_TRUE(same_bits(fallback.x, seq.x));
        EXPECT_TRUE(same_bits(fallback.y, seq.y));
      }
    }
    qel_serv_set_num_threads(0);
  }
}

TYPED_TEST(Bidiag, ChecksTheArgumentsOfTheReductionAndTheFactors) {
  using T = TypeParam;
  T w[8] = {}, a[8] = {}, v[8] = {};
  double d[8] = {};
  const T* none = nullptr;
  Int info = 0;
  gebrd<T>(-1, 3, a, 1, d, d, v, v, w, -1, info);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(re(w[0]), 2.0 * Kind<T>::nb(3));  // (m + n)*nb before the check
  gebrd<T>(2, -1, a, 2, d, d, v, v, w, 4, info);
  EXPECT_EQ(info, -2);
  gebrd<T>(2, 2, a, 1, d, d, v, v, w, 4, info);
  EXPECT_EQ(info, -4);
  gebrd<T>(2, 3, a, 2, d, d, v, v, w, 2, info);
  EXPECT_EQ(info, -10);
  gebrd<T>(0, 0, a, 1, d, d, v, v, w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(re(w[0]), 0.0);
  gebrd<T>(0, 3, a, 1, d, d, v, v, w, 3, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(re(w[0]), 1.0);
  gebd2<T>(3, 2, a, 2, d, d, v, v, w, info);
  EXPECT_EQ(info, -4);
  ormbr<T>('Q', 'L', 'N', 40, 10, 5, nullptr, 40, none, nullptr, 40, w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(re(w[0]), 10.0 * Kind<T>::factor_nb);
  ormbr<T>('Q', 'L', 'N', 0, 10, 5, nullptr, 1, none, nullptr, 1, w, 10, info);
  EXPECT_EQ(re(w[0]), 1.0);
  ormbr<T>('X', 'L', 'N', 4, 4, 4, nullptr, 4, none, nullptr, 4, w, 4, info);
  EXPECT_EQ(info, -1);
  // The real applier transposes with "T" only, the complex one with "C" only.
  ormbr<T>('P', 'L', is_complex<T> ? 'T' : 'C', 4, 4, 4, nullptr, 4, none, nullptr, 4, w, 4, info);
  EXPECT_EQ(info, -3);
  ormbr<T>('P', 'R', 'N', 4, 4, 2, nullptr, 1, none, nullptr, 4, w, 4, info);
  EXPECT_EQ(info, -8);
  ormbr<T>('Q', 'R', 'N', 4, 4, 2, nullptr, 4, none, nullptr, 4, w, 3, info);
  EXPECT_EQ(info, -13);
  orgbr<T>('X', 4, 4, 4, nullptr, 4, none, w, 4, info);
  EXPECT_EQ(info, -1);
  orgbr<T>('Q', 4, 5, 4, nullptr, 4, none, w, 4, info);
  EXPECT_EQ(info, -3);
  orgbr<T>('P', 3, 5, 3, nullptr, 3, none, w, 2, info);
  EXPECT_EQ(info, -9);
  orgbr<T>('P', 3, 5, 3, nullptr, 3, none, w, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(re(w[0]), 3.0 * Kind<T>::factor_nb);
}

}  // namespace
}  // namespace qel
