// Band LU, band solve and the band driver: the factors reproduce A, the solutions have small
// residuals on every path (unblocked, blocked on the calling thread, threaded; the unblocked and
// blocked solves and the threaded split), zero and NaN pivots, and the argument checks.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "lapack/band/gbsv.h"
#include "lapack/band/gbtrf.h"
#include "lapack/band/gbtrs.h"
#include "lapack/base/pivot.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

using test::GuardedMatrix;

/// An m x n band matrix with random entries (no dominance, so the LU pivots), in band storage
/// with the fill-in rows holding canaries, and its dense copy.
template <Scalar T>
struct BandMatrix {
  Int m, n, kl, ku, ldab;
  GuardedMatrix<T> ab;
  std::vector<T> dense;  // m x n, column-major
  BandMatrix(Int m_, Int n_, Int kl_, Int ku_, Int ldab_, std::uint64_t seed, int phase = 0)
      : m(m_),
        n(n_),
        kl(kl_),
        ku(ku_),
        ldab(ldab_),
        ab(ldab_, std::max<Int>(n_, 1), ldab_, phase),
        dense(static_cast<std::size_t>(m_ * n_)) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (Int j = 1; j <= n; ++j)
      for (Int i = std::max<Int>(1, j - ku); i <= std::min(m, j + kl); ++i) {
        const T v = test::from_parts<T>(u(gen), u(gen));
        at(i, j) = v;
        dense[(i - 1) + (j - 1) * m] = v;
      }
  }
  T& at(Int i, Int j) const { return ab(kl + ku + i - j, j - 1); }
  /// A(i, j) := v in the band and in the dense copy.
  void set(Int i, Int j, T v) {
    at(i, j) = v;
    dense[(i - 1) + (j - 1) * m] = v;
  }
};

/// P*L*U rebuilt in long double from the factors, compared with A: max |A - PLU| / (n eps max|A|).
template <Scalar T>
double factor_error(const BandMatrix<T>& a, const std::vector<Int>& ipiv) {
  using W = test::Wide<T>;
  const Int m = a.m, n = a.n, kv = a.kl + a.ku, mn = std::min(m, n);
  std::vector<W> r(static_cast<std::size_t>(m * n));
  for (Int j = 1; j <= n; ++j)
    for (Int i = std::max<Int>(1, j - kv); i <= std::min(j, m); ++i)
      r[(i - 1) + (j - 1) * m] = test::widen(a.ab(kv + i - j, j - 1));
  for (Int j = mn; j >= 1; --j) {
    const Int km = std::min(a.kl, m - j);
    for (Int c = 1; c <= n; ++c) {
      const W top = r[(j - 1) + (c - 1) * m];
      for (Int i = 1; i <= km; ++i) {
        W& e = r[(j + i - 1) + (c - 1) * m];
        e = e + test::widen(a.ab(kv + i, j - 1)) * top;
      }
    }
    const Int p = ipiv[j - 1];
    if (p != j)
      for (Int c = 1; c <= n; ++c) std::swap(r[(j - 1) + (c - 1) * m], r[(p - 1) + (c - 1) * m]);
  }
  long double err = 0, amax = 0;
  for (std::size_t e = 0; e < r.size(); ++e) {
    err = std::max(err, test::abs_diff(a.dense[e], r[e]));
    amax = std::max(amax, static_cast<long double>(test::magnitude(a.dense[e])));
  }
  return static_cast<double>(err / (static_cast<long double>(std::max(m, n)) * test::eps * amax));
}

/// max over columns of |op(A) x - b| / (n eps |A| |x|), A the dense copy (n x n).
template <Scalar T>
double solve_error(const BandMatrix<T>& a, Op op, const GuardedMatrix<T>& x, const std::vector<T>& b,
                   Int ldb) {
  using W = test::Wide<T>;
  const Int n = a.n;
  long double amax = 0;
  for (const T& v : a.dense) amax = std::max(amax, static_cast<long double>(test::magnitude(v)));
  double worst = 0;
  for (Int c = 0; c < x.cols(); ++c) {
    long double err = 0, xmax = 0;
    for (Int i = 0; i < n; ++i) {
      W s{};
      for (Int j = 0; j < n; ++j) {
        W aij = test::widen(op == Op::NoTrans ? a.dense[i + j * n] : a.dense[j + i * n]);
        if constexpr (is_complex<T>) {
          if (op == Op::ConjTrans) aij.im = -aij.im;
        }
        s = s + aij * test::widen(x(j, c));
      }
      err = std::max(err, test::abs_diff(b[i + c * ldb], s));
      xmax = std::max(xmax, static_cast<long double>(test::magnitude(x(i, c))));
    }
    worst =
        std::max(worst, static_cast<double>(err / (static_cast<long double>(n) * test::eps * amax * xmax)));
  }
  return worst;
}

/// Runs with the library's team at `threads` and puts the default back after.
struct Threads {
  int saved = omp_get_max_threads();
  explicit Threads(int t) { omp_set_num_threads(t); }
  ~Threads() { omp_set_num_threads(saved); }
};

struct Shape {
  Int m, n, kl, ku;
};

template <class T>
class BandLu : public testing::Test {};
using Types = testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(BandLu, Types);

// Narrow and wide bands, square and rectangular; the wide ones (kl >= 32, ku >= 65) take the
// blocked path on one thread and the threaded one on several, with rows below the band's edge
// pivoting into the block's work array. At 131 = 4*32 + 3 the block before the last has only 3
// columns to its right, fewer than the slabs of its triangular solve.
TYPED_TEST(BandLu, FactorsReproduceTheMatrixOnEveryPath) {
  using T = TypeParam;
  const Shape shapes[] = {{1, 1, 0, 0},       {7, 7, 0, 3},       {40, 40, 3, 0},     {50, 30, 5, 7},
                          {30, 50, 6, 4},     {200, 200, 32, 65}, {131, 131, 32, 65}, {150, 260, 40, 70},
                          {260, 150, 33, 66}, {100, 100, 31, 80}, {100, 100, 40, 64}, {90, 90, 64, 100}};
  for (const Shape& s : shapes)
    for (int threads : {1, 4}) {
      Threads team(threads);
      const Int ldab = 2 * s.kl + s.ku + 1 + (s.m % 2);
      BandMatrix<T> a(s.m, s.n, s.kl, s.ku, ldab, 17 + s.m + s.kl);
      std::vector<Int> ipiv(std::max<Int>(1, std::min(s.m, s.n)), -1);
      Int info = -99;
      gbtrf<T>(s.m, s.n, s.kl, s.ku, a.ab.data(), ldab, ipiv.data(), info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(test::residual_ok(factor_error(a, ipiv), 30))
          << s.m << "x" << s.n << " kl " << s.kl << " ku " << s.ku << " threads " << threads;
      EXPECT_TRUE(a.ab.padding_intact());
      bool pivoted = false;
      for (Int j = 0; j < std::min(s.m, s.n); ++j) pivoted |= ipiv[j] != j + 1;
      if (s.kl > 0) {
        EXPECT_TRUE(pivoted);
      }
    }
}

// The blocked factorization on the calling thread and the unblocked one give the same pivots
// and both reproduce A; so does the threaded one with a short team.
TYPED_TEST(BandLu, BlockedUnblockedAndThreadedAgree) {
  using T = TypeParam;
  const Int n = 230, kl = 36, ku = 70, ldab = 2 * kl + ku + 1;
  BandMatrix<T> seq(n, n, kl, ku, ldab, 5), unb(n, n, kl, ku, ldab, 5), thr(n, n, kl, ku, ldab, 5);
  std::vector<Int> p1(n), p2(n), p3(n);
  Int i1 = 0, i2 = 0, i3 = 0;
  gbtrf_seq<T>(n, n, kl, ku, seq.ab.data(), ldab, p1.data(), i1);
  gbtf2<T>(n, n, kl, ku, unb.ab.data(), ldab, p2.data(), i2);
  {
    Threads team(8);
    ASSERT_GE(qel_serv_get_max_threads(), 2);  // the team path, not the calling thread's
    gbtrf<T>(n, n, kl, ku, thr.ab.data(), ldab, p3.data(), i3);
  }
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1, p3);
  EXPECT_EQ(i1 + i2 + i3, 0);
  EXPECT_TRUE(test::residual_ok(factor_error(seq, p1), 30));
  EXPECT_TRUE(test::residual_ok(factor_error(unb, p2), 30));
  EXPECT_TRUE(test::residual_ok(factor_error(thr, p3), 30));
}

// A zero or NaN pivot column is reported once (the first), is neither scaled nor swapped, and the
// factorization goes on to its end; the driver then leaves B as it was.
TYPED_TEST(BandLu, ZeroAndNanPivotsAreReportedAndLeaveBUntouched) {
  using T = TypeParam;
  for (double bad : {0.0, std::nan("")})
    for (const Shape& s : {Shape{12, 12, 2, 3}, Shape{160, 160, 32, 65}})
      for (int threads : {1, 3}) {
        Threads team(threads);
        const Int n = s.n, ldab = 2 * s.kl + s.ku + 1;
        BandMatrix<T> a(n, n, s.kl, s.ku, ldab, 3);
        // Column 5 and the later column 9 have no usable candidate: rows 5.. of the band are cut
        // to `bad` there. Columns to their left must not bring a usable value in, so column 5 is
        // made the first column of a block of zeros below row 4.
        for (Int c : {5, 9})
          for (Int i = std::max<Int>(1, c - s.ku); i <= std::min(n, c + s.kl); ++i)
            if (i >= 5) a.at(i, c) = test::from_parts<T>(bad, 0.0);
        for (Int c = 1; c <= 4; ++c)
          for (Int i = 5; i <= std::min(n, c + s.kl); ++i) a.at(i, c) = T{};
        GuardedMatrix<T> b(n, 2, n);
        b.fill_random(1);
        const std::vector<T> before = b.copy();
        std::vector<Int> ipiv(n);
        Int info = -99;
        gbsv<T>(n, s.kl, s.ku, 2, a.ab.data(), ldab, ipiv.data(), b.data(), n, info);
        EXPECT_EQ(info, 5) << bad << " " << s.kl << " " << threads;
        // All-zero candidates give the first; which NaN the search names is its own affair.
        if (bad == 0.0) {
          EXPECT_EQ(ipiv[4], 5);
        } else {
          EXPECT_TRUE(ipiv[4] >= 5 && ipiv[4] <= 5 + s.kl);
        }
        EXPECT_EQ(std::memcmp(b.copy().data(), before.data(), before.size() * sizeof(T)), 0);
        EXPECT_GT(ipiv[n - 2], 0);  // the last columns were still factored
      }
}

/// v * 2^e, part by part.
template <Scalar T>
T times_power_of_two(T v, int e) {
  if constexpr (is_complex<T>) {
    return {std::ldexp(v.re, e), std::ldexp(v.im, e)};
  } else {
    return std::ldexp(v, e);
  }
}

// Below a pivot whose reciprocal overflows (0 < |p| <= 2^-1024, where 0 * inf would be NaN) the
// multipliers are quotients; below a pivot under the safe minimum 2^-1022 whose reciprocal is
// finite they are still products with it, as everywhere else. Pivots of both signs lie on either
// side of that point, on the real and the imaginary axis and off them, where a complex reciprocal
// may overflow in one part only: 1/(2^-1026 - 3*2^-1026 i) = (0.4 + 1.2 i) * 2^1024. Column 1 is
// the first factored on every path, so its multipliers follow from the input alone.
TYPED_TEST(BandLu, PivotsTooSmallToInvertDivideTheirMultipliers) {
  using T = TypeParam;
  const double tiny = 0x1p-1024, small = 0x1.2345p-1024;
  struct Pivot {
    double re, im;
    bool divides;
  };
  const Pivot pivots[] = {{tiny, 0.0, true},
                          {small, 0.0, false},
                          {-tiny, 0.0, true},
                          {-small, 0.0, false},
                          {0.0, tiny, true},
                          {0.0, -small, false},
                          {0x1p-1026, -0x1.8p-1025, true},
                          {-0x1.8p-1025, 0x1p-1026, true},
                          {0x1.2345p-1025, -0x1.2345p-1025, false}};
  for (const Shape& s : {Shape{9, 9, 4, 2}, Shape{140, 140, 33, 66}})
    for (int threads : {1, 4})
      for (const Pivot& p : pivots) {
        if (!is_complex<T> && p.im != 0.0) continue;
        SCOPED_TRACE("pivot " + std::to_string(p.re / tiny) + " + " + std::to_string(p.im / tiny) +
                     " i times 2^-1024, kl " + std::to_string(s.kl) + ", threads " + std::to_string(threads));
        Threads team(threads);
        const Int ldab = 2 * s.kl + s.ku + 1, kv = s.kl + s.ku;
        BandMatrix<T> a(s.m, s.n, s.kl, s.ku, ldab, 31);
        // Subnormal candidates below the pivot, each smaller than it in the search's measure.
        std::mt19937_64 gen(7);
        std::uniform_int_distribution<std::int64_t> third(-(std::int64_t{1} << 50) / 3,
                                                          (std::int64_t{1} << 50) / 3);
        const auto sub = [&] { return std::ldexp(static_cast<double>(third(gen)), -1074); };
        const T pivot = test::from_parts<T>(p.re, p.im);
        a.set(1, 1, pivot);
        std::vector<T> below;
        for (Int i = 2; i <= 1 + s.kl; ++i) below.push_back(a.at(i, 1) = test::from_parts<T>(sub(), sub()));
        std::vector<Int> ipiv(s.n);
        Int info = -1;
        gbtrf<T>(s.m, s.n, s.kl, s.ku, a.ab.data(), ldab, ipiv.data(), info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(ipiv[0], 1);
        int products_differ = 0;
        for (Int i = 0; i < s.kl; ++i) {
          const T divided = test::quotient(below[i], pivot), multiplied = below[i] * reciprocal(pivot);
          products_differ += !test::bitwise_equal(divided, multiplied);
          EXPECT_TRUE(test::bitwise_equal(a.ab(kv + 1 + i, 0), p.divides ? divided : multiplied))
              << "row " << i + 2;
        }
        EXPECT_GT(products_differ, 0);  // the two ways are told apart
      }
}

// A column scaled below the range (by 2^-1040) is pivoted as the unscaled one is, since partial
// pivoting does not see column scales; its pivot's reciprocal overflows, and the factors must stay
// finite, report no false zero pivot and reproduce A. Column 45 lies in the second block of the
// blocked paths.
TYPED_TEST(BandLu, AColumnBelowTheRangeFactorsLikeItsUnscaledCopy) {
  using T = TypeParam;
  for (const Shape& s : {Shape{60, 60, 2, 3}, Shape{200, 200, 40, 70}, Shape{150, 260, 40, 70}})
    for (int threads : {1, 4}) {
      Threads team(threads);
      const Int ldab = 2 * s.kl + s.ku + 1, c = 45;
      BandMatrix<T> plain(s.m, s.n, s.kl, s.ku, ldab, 13), scaled(s.m, s.n, s.kl, s.ku, ldab, 13);
      for (Int i = std::max<Int>(1, c - s.ku); i <= std::min(s.m, c + s.kl); ++i)
        scaled.set(i, c, times_power_of_two(scaled.at(i, c), -1040));
      std::vector<Int> p1(std::min(s.m, s.n)), p2(std::min(s.m, s.n));
      Int i1 = -1, i2 = -1;
      gbtrf<T>(s.m, s.n, s.kl, s.ku, plain.ab.data(), ldab, p1.data(), i1);
      gbtrf<T>(s.m, s.n, s.kl, s.ku, scaled.ab.data(), ldab, p2.data(), i2);
      EXPECT_EQ(i1, 0);
      EXPECT_EQ(i2, 0) << s.kl << " threads " << threads;
      EXPECT_EQ(p1, p2);
      EXPECT_TRUE(test::residual_ok(factor_error(scaled, p2), 30)) << s.kl << " threads " << threads;
    }
}

// A row and a column that are zero but for a diagonal of 1e-310: the multipliers below it are
// 0 / 1e-310 = 0, not 0 * inf, and the solution, x(k, c) = 1 + c there, is finite and right on the
// unblocked, blocked and threaded factorizations and solves.
TYPED_TEST(BandLu, SolvesWithARowAndColumnBelowTheRange) {
  using T = TypeParam;
  struct Case {
    Int n, kl, ku, k;
  };
  for (const Case& cs :
       {Case{2, 1, 0, 1}, Case{60, 2, 3, 17}, Case{300, 30, 20, 271}, Case{300, 40, 70, 100}})
    for (Int nrhs : {1, 12})
      for (int threads : {1, 4}) {
        Threads team(threads);
        const Int n = cs.n, ldab = 2 * cs.kl + cs.ku + 1;
        BandMatrix<T> a(n, n, cs.kl, cs.ku, ldab, 19);
        for (Int j = 1; j <= n; ++j)
          for (Int i = std::max<Int>(1, j - cs.ku); i <= std::min(n, j + cs.kl); ++i)
            if (i == cs.k || j == cs.k) a.set(i, j, test::from_parts<T>(i == j ? 1e-310 : 0.0, 0.0));
        std::vector<T> b(static_cast<std::size_t>(n * nrhs));
        for (Int c = 0; c < nrhs; ++c)
          for (Int i = 0; i < n; ++i) {
            const test::Wide<T> xc = test::widen(test::from_parts<T>(1.0 + c, 0.0));
            test::Wide<T> sum{};
            for (Int j = 0; j < n; ++j) sum = sum + test::widen(a.dense[i + j * n]) * xc;
            b[i + c * n] = test::narrow<T>(sum);
          }
        GuardedMatrix<T> x(n, nrhs, n);
        std::copy(b.begin(), b.end(), x.data());
        std::vector<Int> ipiv(n);
        Int info = -1;
        gbsv<T>(n, cs.kl, cs.ku, nrhs, a.ab.data(), ldab, ipiv.data(), x.data(), n, info);
        EXPECT_EQ(info, 0) << n << " nrhs " << nrhs << " threads " << threads;
        EXPECT_TRUE(test::residual_ok(solve_error(a, Op::NoTrans, x, b, n), 30)) << n << " nrhs " << nrhs;
        for (Int c = 0; c < nrhs; ++c)
          EXPECT_LE(test::magnitude(x(cs.k - 1, c) - test::from_parts<T>(1.0 + c, 0.0)),
                    4 * test::eps * (1 + c));
      }
}

TYPED_TEST(BandLu, SolvesOnEveryPathAndFactorsWithoutRightHandSides) {
  using T = TypeParam;
  const Shape shapes[] = {{1, 1, 0, 0}, {9, 9, 1, 1}, {60, 60, 4, 9}, {300, 300, 32, 65}, {180, 180, 50, 90}};
  for (const Shape& s : shapes)
    for (Int nrhs : {0, 1, 3, 12})
      for (int threads : {1, 4}) {
        Threads team(threads);
        const Int n = s.n, ldab = 2 * s.kl + s.ku + 2, ldb = n + 3;
        BandMatrix<T> a(n, n, s.kl, s.ku, ldab, 11 + n);
        GuardedMatrix<T> x(n, nrhs, ldb, 8);
        x.fill_random(static_cast<std::uint64_t>(nrhs + n));
        const std::vector<T> b = x.copy();
        std::vector<Int> ipiv(n, -1);
        Int info = -99;
        gbsv<T>(n, s.kl, s.ku, nrhs, a.ab.data(), ldab, ipiv.data(), x.data(), ldb, info);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(test::residual_ok(factor_error(a, ipiv), 30)) << n << " " << nrhs;
        if (nrhs > 0) {
          EXPECT_TRUE(test::residual_ok(solve_error(a, Op::NoTrans, x, b, ldb), 30)) << n << " " << nrhs;
        }
        EXPECT_TRUE(x.padding_intact());
      }
}

/// A factored band, ready for solves.
template <Scalar T>
struct Factored {
  BandMatrix<T> a;
  std::vector<Int> ipiv;
  Factored(Int n, Int kl, Int ku, Int ldab, std::uint64_t seed) : a(n, n, kl, ku, ldab, seed), ipiv(n) {
    const BandMatrix<T> copy(n, n, kl, ku, ldab, seed);
    Int info = -1;
    gbtf2(n, n, kl, ku, a.ab.data(), ldab, ipiv.data(), info);
    EXPECT_EQ(info, 0);
  }
};

template <Scalar T>
void solve_with(int path, char trans, Int n, Int kl, Int ku, Int nrhs, const Factored<T>& f, T* b, Int ldb,
                Int& info) {
  const auto fn = path == 0 ? gbtrs_unb<T> : path == 1 ? gbtrs_seq<T> : gbtrs<T>;
  fn(trans, n, kl, ku, nrhs, f.a.ab.data(), f.a.ldab, f.ipiv.data(), b, ldb, info);
}

template <class T>
class Gbtrs : public testing::Test {};
TYPED_TEST_SUITE(Gbtrs, Types);

// Every trans on the unblocked, blocked and threaded solves, with band widths whose block sizes
// cut corner triangles at the matrix edges (kv = 15 gives blocks of 12; kv = 130 blocks of 128,
// or 64 with many columns), also without the blocked solve's work block.
TYPED_TEST(Gbtrs, SolvesEveryOperationOnEveryPath) {
  using T = TypeParam;
  struct Band {
    Int n, kl, ku, nrhs;
  };
  const Band bands[] = {{1, 0, 0, 1},    {30, 0, 1, 9},     {50, 5, 10, 9}, {70, 0, 15, 10},
                        {61, 5, 10, 20}, {300, 40, 90, 17}, {140, 3, 4, 44}};
  std::vector<char> ops{'N', 't', 'C'};
  for (const Band& bd : bands)
    for (char trans : ops)
      for (int path : {0, 1, 2})
        for (bool no_memory : {false, true}) {
          Threads team(path == 2 ? 4 : 1);
          const Int ldab = 2 * bd.kl + bd.ku + 1 + (bd.n % 2), ldb = bd.n + 1;
          const Factored<T> f(bd.n, bd.kl, bd.ku, ldab, 21 + bd.n);
          const BandMatrix<T> a(bd.n, bd.n, bd.kl, bd.ku, ldab, 21 + bd.n);
          GuardedMatrix<T> x(bd.n, bd.nrhs, ldb, 8);
          x.fill_random(3);
          const std::vector<T> b = x.copy();
          Int info = -99;
          {
            test::HeapFailure fail(no_memory ? 0 : -1);
            solve_with<T>(path, trans, bd.n, bd.kl, bd.ku, bd.nrhs, f, x.data(), ldb, info);
          }
          EXPECT_EQ(info, 0);
          const Op op = trans == 'N'                      ? Op::NoTrans
                        : (trans == 'C' && is_complex<T>) ? Op::ConjTrans
                                                          : Op::Trans;
          EXPECT_TRUE(test::residual_ok(solve_error(a, op, x, b, ldb), 30))
              << bd.n << " " << bd.kl << " " << bd.ku << " " << trans << " path " << path << " " << no_memory;
          EXPECT_TRUE(x.padding_intact());
        }
}

// Each routine's error positions, in the order they are checked; nothing is touched.
TEST(BandErrors, PositionsInOrder) {
  double ab[4] = {7, 7, 7, 7}, b[2] = {9, 9};
  Int ipiv[2] = {-3, -3};
  struct Row {
    const char* what;
    Int expect;
    Int info;
  };
  Int info = 0;
  std::vector<Row> rows;
  const auto gbsv = [&](Int n, Int kl, Int ku, Int nrhs, Int ldab, Int ldb) {
    qel_lapack_dgbsv(n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb, info);
    return info;
  };
  testing::internal::CaptureStdout();
  rows.push_back({"gbsv n", -1, gbsv(-1, -1, -1, -1, 0, 0)});
  rows.push_back({"gbsv kl", -2, gbsv(1, -1, -1, -1, 0, 0)});
  rows.push_back({"gbsv ku", -3, gbsv(1, 0, -1, -1, 0, 0)});
  rows.push_back({"gbsv nrhs", -4, gbsv(1, 0, 0, -1, 0, 0)});
  rows.push_back({"gbsv ldab", -6, gbsv(1, 1, 1, 1, 3, 1)});
  rows.push_back({"gbsv ldb", -9, gbsv(2, 0, 0, 1, 1, 1)});
  const auto gbtrf = [&](auto fn, Int m, Int n, Int kl, Int ku, Int ldab) {
    fn(m, n, kl, ku, ab, ldab, ipiv, info);
    return info;
  };
  for (auto fn : {qel_lapack_dgbtrf, qel_lapack_dgbtf2}) {
    rows.push_back({"gbtrf m", -1, gbtrf(fn, -1, -1, -1, -1, 0)});
    rows.push_back({"gbtrf n", -2, gbtrf(fn, 0, -1, -1, -1, 0)});
    rows.push_back({"gbtrf kl", -3, gbtrf(fn, 0, 0, -1, -1, 0)});
    rows.push_back({"gbtrf ku", -4, gbtrf(fn, 0, 0, 0, -1, 0)});
    rows.push_back({"gbtrf ldab", -6, gbtrf(fn, 1, 1, 1, 0, 2)});
  }
  for (auto fn : {qel_lapack_dgbtrs, qel_lapack_dgbtrs_seq, qel_lapack_dgbtrs_unb}) {
    const auto gbtrs = [&](char t, Int n, Int kl, Int ku, Int nrhs, Int ldab, Int ldb) {
      fn(t, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb, info);
      return info;
    };
    rows.push_back({"gbtrs trans", -1, gbtrs('x', 0, 0, 0, 0, 1, 1)});
    rows.push_back({"gbtrs n", -2, gbtrs('n', -1, -1, -1, -1, 0, 0)});
    rows.push_back({"gbtrs kl", -3, gbtrs('T', 0, -1, -1, -1, 0, 0)});
    rows.push_back({"gbtrs ku", -4, gbtrs('c', 0, 0, -1, -1, 0, 0)});
    rows.push_back({"gbtrs nrhs", -5, gbtrs('N', 0, 0, 0, -1, 0, 0)});
    rows.push_back({"gbtrs ldab", -7, gbtrs('N', 1, 1, 0, 1, 2, 1)});
    rows.push_back({"gbtrs ldb", -10, gbtrs('N', 2, 0, 0, 1, 1, 1)});
  }
  const std::string out = testing::internal::GetCapturedStdout();
  for (const Row& r : rows) EXPECT_EQ(r.info, r.expect) << r.what;
  EXPECT_NE(out.find("Parameter 9 was incorrect on entry to DGBSV"), std::string::npos);
  EXPECT_NE(out.find("Parameter 6 was incorrect on entry to DGBTRF"), std::string::npos);
  EXPECT_NE(out.find("Parameter 6 was incorrect on entry to DGBTF2"), std::string::npos);
  EXPECT_NE(out.find("Parameter 10 was incorrect on entry to DGBTRS"), std::string::npos);
  for (double v : ab) EXPECT_EQ(v, 7.0);
  EXPECT_EQ(b[0], 9.0);
  EXPECT_EQ(ipiv[0], -3);
  // Valid arguments with nothing to do: info 0, nothing touched.
  qel_lapack_dgbtrf(0, 5, 1, 1, ab, 4, ipiv, info);
  EXPECT_EQ(info, 0);
  qel_lapack_dgbtrs('N', 3, 0, 0, 0, ab, 1, ipiv, b, 3, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipiv[0], -3);
}

TEST(Zgbtf2, FactorsReproduceTheMatrixAndNanPivotsCount) {
  for (const Shape& s : {Shape{40, 40, 3, 5}, Shape{30, 45, 7, 2}, Shape{45, 30, 2, 6}}) {
    BandMatrix<zcomplex> a(s.m, s.n, s.kl, s.ku, 2 * s.kl + s.ku + 1, 8);
    std::vector<Int> ipiv(std::min(s.m, s.n));
    Int info = -1;
    qel_lapack_zgbtf2(s.m, s.n, s.kl, s.ku, a.ab.data(), a.ldab, ipiv.data(), info);
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(factor_error(a, ipiv), 30)) << s.m << "x" << s.n;
  }
  // Column 1 holds (0, NaN) and (NaN, 0): both count as zero.
  BandMatrix<zcomplex> a(3, 3, 1, 1, 4, 2);
  a.at(1, 1) = {0.0, std::nan("")};
  a.at(2, 1) = {std::nan(""), 0.0};
  std::vector<Int> ipiv(3);
  Int info = -1;
  qel_lapack_zgbtf2(3, 3, 1, 1, a.ab.data(), 4, ipiv.data(), info);
  EXPECT_EQ(info, 1);
}

}  // namespace
}  // namespace qel
