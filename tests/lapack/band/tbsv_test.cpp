// The banded triangular solves of every CPU type: residuals over every case, the order of the
// partial sums, agreement between the variants, and what the band and the diagonal may hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "blas/dispatch/band.h"
#include "support/guarded.h"
#include "support/oracle.h"

namespace qel {
namespace {

using test::GuardedMatrix;
using test::GuardedVector;

struct Case {
  Uplo uplo;
  Op trans;
  Diag diag;
  Int n, k, incx;
};

/// A triangular band whose elements outside the band keep their canaries, so that reading one
/// poisons the result. The diagonal dominates; a unit diagonal holds NaN, which must not be read.
template <Scalar T>
struct TriBand {
  Int n, k, ldab;
  Uplo uplo;
  GuardedMatrix<T> ab;
  TriBand(Uplo u, Diag diag, Int n_, Int k_, Int ldab_, int phase, std::uint64_t seed)
      : n(n_), k(k_), ldab(ldab_), uplo(u), ab(ldab_, std::max<Int>(n_, 1), ldab_, phase) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> v(-1.0, 1.0);
    const double off = diag == Diag::Unit ? 0.5 / static_cast<double>(k + 1) : 1.0;
    for (Int j = 1; j <= n; ++j)
      for (Int i = std::max<Int>(1, j - k); i <= std::min(n, j + k); ++i) {
        if (u == Uplo::Upper ? i > j : i < j) continue;
        T& e = ref(i, j);
        if (i == j) {
          if (diag == Diag::Unit) {
            e = make(test::quiet_nan(), test::quiet_nan());
          } else {
            const double d = (2.0 + v(gen)) * static_cast<double>(k + 1);
            e = make(v(gen) < 0 ? -d : d, d * v(gen));
          }
        } else {
          e = make(off * v(gen), off * v(gen));
        }
      }
  }
  static T make(double re, double im) {
    if constexpr (is_complex<T>) {
      return {re, im};
    } else {
      (void)im;
      return re;
    }
  }
  T& ref(Int i, Int j) const { return ab((uplo == Uplo::Upper ? k + i - j : i - j), j - 1); }
  /// op(A)(i, j) widened, 1 on a unit diagonal, 0 outside the triangle's band.
  test::Wide<T> op(Op trans, Diag diag, Int i, Int j) const {
    if (trans != Op::NoTrans) std::swap(i, j);
    const bool inside = uplo == Uplo::Upper ? (i <= j && j - i <= k) : (i >= j && i - j <= k);
    if (!inside) return {};
    if (i == j && diag == Diag::Unit) return test::Wide<T>{1};
    test::Wide<T> w = test::widen(ref(i, j));
    if constexpr (is_complex<T>) {
      if (trans == Op::ConjTrans) w.im = -w.im;
    }
    return w;
  }
};

/// max_i |op(A)x - b|_i / (n eps max|op(A)| max|x|).
template <Scalar T>
double residual(const TriBand<T>& a, const Case& c, const GuardedVector<T>& x, const std::vector<T>& b) {
  long double err = 0, amax = 0, xmax = 0;
  for (Int i = 1; i <= c.n; ++i) {
    test::Wide<T> s{};
    for (Int j = 1; j <= c.n; ++j) {
      const test::Wide<T> aij = a.op(c.trans, c.diag, i, j);
      amax = std::max(amax, test::abs_wide(aij));
      s = s + aij * test::widen(x[j - 1]);
    }
    err = std::max(err, test::abs_diff(b[i - 1], s));
    xmax = std::max(xmax, static_cast<long double>(test::magnitude(x[i - 1])));
  }
  return static_cast<double>(err / (static_cast<long double>(c.n) * test::eps * amax * xmax));
}

template <Scalar T>
void solve(qel_cpu_type t, const Case& c, const TriBand<T>& a, GuardedVector<T>& x) {
  if constexpr (is_complex<T>) {
    qel_blas_xztbsv.variant(t)(c.uplo, c.trans, c.diag, c.n, c.k, a.ab.data(), a.ldab, x.data(), c.incx);
  } else {
    qel_blas_xdtbsv.variant(t)(c.uplo, c.trans, c.diag, c.n, c.k, a.ab.data(), a.ldab, x.data(), c.incx);
  }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(zcomplex a, zcomplex b) { return same_bits(a.re, b.re) && same_bits(a.im, b.im); }

template <class T>
class Tbsv : public testing::Test {};
using Types = testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(Tbsv, Types);

// Every case, both 16-byte phases, odd and even ldab, runs shorter and longer than a block; each
// CPU type's variant solves, and the variants that must agree to the bit do.
TYPED_TEST(Tbsv, SolvesEveryCaseOnEveryCpuType) {
  using T = TypeParam;
  std::vector<Op> ops{Op::NoTrans, Op::Trans};
  if constexpr (is_complex<T>) ops.push_back(Op::ConjTrans);
  int count = 0;
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Op trans : ops)
      for (Diag diag : {Diag::NonUnit, Diag::Unit})
        for (Int n : {1, 2, 7, 30, 51})
          for (Int k : {0, 1, 2, 9, 20, 60})
            for (Int incx : {1, -1, 2})
              for (int phase : {0, 8}) {
                const Case c{uplo, trans, diag, n, k, incx};
                const TriBand<T> a(uplo, diag, n, k, k + 1 + (count++ % 2), phase, 100 + n * 7 + k);
                GuardedVector<T> x0(n, incx, phase);
                x0.fill_random(static_cast<std::uint64_t>(n + 13 * k));
                std::vector<T> b(n);
                for (Int i = 0; i < n; ++i) b[i] = x0[i];
                std::vector<T> bits[4];
                for (int t = 0; t < 4; ++t) {
                  GuardedVector<T> x(n, incx, phase);
                  for (Int i = 0; i < n; ++i) x[i] = b[i];
                  solve<T>(static_cast<qel_cpu_type>(t), c, a, x);
                  ASSERT_TRUE(test::residual_ok(residual(a, c, x, b), 30))
                      << "type " << t << " uplo " << int(uplo) << " trans " << int(trans) << " diag "
                      << int(diag) << " n " << n << " k " << k << " incx " << incx << " phase " << phase;
                  ASSERT_TRUE(x.padding_intact());
                  for (Int i = 0; i < n; ++i) bits[t].push_back(x[i]);
                }
                // The real variants agree everywhere; the complex ones of types 1 to 3 do, and
                // type 0 differs from them only in its two double-rounding points.
                const bool type0_same =
                    !is_complex<T> ||
                    !(trans == Op::NoTrans && k > 0 &&
                      ((uplo == Uplo::Upper && incx == 1) || (uplo == Uplo::Lower && incx != 1)));
                for (int t = type0_same ? 0 : 1; t < 4; ++t)
                  for (Int i = 0; i < n; ++i) ASSERT_TRUE(same_bits(bits[t][i], bits[1][i])) << t << " " << i;
              }
}

TYPED_TEST(Tbsv, EmptyOrderTouchesNothing) {
  using T = TypeParam;
  for (int t = 0; t < 4; ++t) {
    GuardedVector<T> x(1, 1);
    const T before = x[0];
    const Case c{Uplo::Upper, Op::NoTrans, Diag::NonUnit, 0, 3, 1};
    const TriBand<T> a(Uplo::Upper, Diag::NonUnit, 0, 3, 4, 0, 1);
    solve<T>(static_cast<qel_cpu_type>(t), c, a, x);
    EXPECT_TRUE(same_bits(x[0], before));
  }
}

// A solved value of 0 still updates its column: an infinite element reaches x as NaN.
TYPED_TEST(Tbsv, ZeroMultiplierStillUpdates) {
  using T = TypeParam;
  for (int t = 0; t < 4; ++t)
    for (Int incx : {1, 2})
      for (Uplo uplo : {Uplo::Upper, Uplo::Lower}) {
        const Int n = 3, k = 2;
        TriBand<T> a(uplo, Diag::NonUnit, n, k, k + 1, 0, 5);
        // The column solved first gets x = 0 and an infinite element towards the last one solved.
        const Int first = uplo == Uplo::Upper ? 3 : 1, last = uplo == Uplo::Upper ? 1 : 3;
        a.ref(last, first) = TriBand<T>::make(INFINITY, 0.0);
        GuardedVector<T> x(n, incx);
        for (Int i = 0; i < n; ++i) x[i] = TriBand<T>::make(1.0, 0.0);
        x[first - 1] = T{};
        const Case c{uplo, Op::NoTrans, Diag::NonUnit, n, k, incx};
        solve<T>(static_cast<qel_cpu_type>(t), c, a, x);
        EXPECT_TRUE(std::isnan(test::magnitude(x[last - 1]))) << t << " " << incx;
      }
}

/// The single-column form of a dot product over terms t[0..m) after `alone` terms done singly.
double single_column_model(double rhs, const std::vector<double>& t, bool peel) {
  const Int m = static_cast<Int>(t.size());
  if (m < 9) {
    double s = rhs;
    for (double v : t) s -= v;
    return s;
  }
  const Int p = peel ? 1 : 0, blocks = (m - p) / 8;
  double s[4] = {rhs, 0, 0, 0};
  if (peel) s[0] -= t[0];
  for (Int q = 0; q < blocks; ++q)
    for (int h = 0; h < 8; ++h) s[h % 4] -= t[p + 8 * q + h];
  double v = (s[0] + s[2]) + (s[1] + s[3]);
  for (Int i = p + 8 * blocks; i < m; ++i) v -= t[i];
  return v;
}

// The last column of an upper transposed solve with k >= n is a single column over rows 1..n-1:
// its partial sums, in both 16-byte phases of x, are those of the model to the bit.
TEST(Dtbsv, PartialSumsOfTheSingleColumnForm) {
  for (int phase : {0, 8})
    for (Int n : {9, 10, 19, 28}) {
      const Int k = n + 2;
      GuardedMatrix<double> ab(k + 1, n, k + 1, phase);
      GuardedVector<double> x(n, 1, phase);
      std::mt19937_64 gen(n);
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      // Unit diagonal; the earlier columns are zero so that x(1..n-1) stay as given.
      for (Int j = 1; j <= n; ++j)
        for (Int i = 1; i < j; ++i)
          ab(k + i - j, j - 1) = j == n ? std::ldexp(u(gen), static_cast<int>(i % 5) * 20) : 0.0;
      for (Int i = 0; i < n; ++i) x[i] = std::ldexp(u(gen), static_cast<int>(i % 3) * 15);
      std::vector<double> terms;
      for (Int i = 1; i < n; ++i) terms.push_back(ab(k + i - n, n - 1) * x[i - 1]);
      const bool peel = (reinterpret_cast<std::uintptr_t>(x.data()) & 15) != 0;
      const double expect = single_column_model(x[n - 1], terms, peel);
      for (int t = 0; t < 4; ++t) {
        GuardedVector<double> y(n, 1, phase);
        for (Int i = 0; i < n; ++i) y[i] = x[i];
        qel_blas_xdtbsv.variant(static_cast<qel_cpu_type>(t))(Uplo::Upper, Op::Trans, Diag::Unit, n, k,
                                                              ab.data(), k + 1, y.data(), 1);
        EXPECT_TRUE(same_bits(y[n - 1], expect)) << phase << " " << n << " " << t;
      }
    }
}

// A no-transpose solve gives the same bits with any stride.
TEST(Dtbsv, NoTransposeBitsDoNotDependOnTheStride) {
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower}) {
    const Int n = 40, k = 17;
    const TriBand<double> a(uplo, Diag::NonUnit, n, k, k + 1, 0, 9);
    GuardedVector<double> x1(n, 1), x3(n, -3);
    x1.fill_random(4);
    for (Int i = 0; i < n; ++i) x3[i] = x1[i];
    qel_blas_xdtbsv(uplo, Op::NoTrans, Diag::NonUnit, n, k, a.ab.data(), k + 1, x1.data(), 1);
    qel_blas_xdtbsv(uplo, Op::NoTrans, Diag::NonUnit, n, k, a.ab.data(), k + 1, x3.data(), -3);
    for (Int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(x1[i], x3[i])) << i;
  }
}

// Huge and subnormal diagonal elements divide without overflow or underflow in the extended format.
TEST(Ztbsv, ExtendedRangeDivision) {
  for (double d : {1e300, 1e-310})
    for (int t = 0; t < 4; ++t) {
      const zcomplex ab[1] = {{d, d}};
      zcomplex x[1] = {{d, 0.0}};
      qel_blas_xztbsv.variant(static_cast<qel_cpu_type>(t))(Uplo::Upper, Op::NoTrans, Diag::NonUnit, 1, 0, ab,
                                                            1, x, 1);
      EXPECT_DOUBLE_EQ(x[0].re, 0.5) << d;
      EXPECT_DOUBLE_EQ(x[0].im, -0.5) << d;
      zcomplex y[1] = {{d, 0.0}};
      const zcomplex ab2[2] = {{0.0, 0.0}, {d, d}};  // k = 1, upper: the diagonal is row 2
      qel_blas_xztbsv.variant(static_cast<qel_cpu_type>(t))(Uplo::Upper, Op::Trans, Diag::NonUnit, 1, 1, ab2,
                                                            2, y, 1);
      EXPECT_DOUBLE_EQ(y[0].re, 0.5) << d;
      EXPECT_DOUBLE_EQ(y[0].im, -0.5) << d;
    }
}

// In a transposed upper pair the top row of the first column comes after the others.
TEST(Ztbsv, TopRowOfThePairsFirstColumnComesLast) {
  const Int n = 4, k = 2, ldab = 3;
  std::vector<zcomplex> ab(ldab * n, {NAN, NAN});
  const auto at = [&](Int i, Int j) -> zcomplex& { return ab[(k + i - j) + (j - 1) * ldab]; };
  at(1, 2) = {0, 0};
  at(1, 3) = {1, 0};
  at(2, 3) = {1, 0};
  at(2, 4) = {0, 0};
  at(3, 4) = {0, 0};
  const double big = std::ldexp(1.0, 70);
  for (int t = 0; t < 4; ++t) {
    zcomplex x[4] = {{1, 0}, {big, 0}, {big, 0}, {5, 0}};
    qel_blas_xztbsv.variant(static_cast<qel_cpu_type>(t))(Uplo::Upper, Op::Trans, Diag::Unit, n, k, ab.data(),
                                                          ldab, x, 1);
    EXPECT_EQ(x[0].re, 1.0);
    EXPECT_EQ(x[1].re, big);
    EXPECT_EQ(x[2].re, -1.0) << t;
    EXPECT_EQ(x[3].re, 5.0);
  }
}

TEST(Ztbsv, DiagonalPathAndZeroDiagonal) {
  const zcomplex ab[2] = {{1, 2}, {0, 0}};
  for (int t = 0; t < 4; ++t) {
    const auto f = qel_blas_xztbsv.variant(static_cast<qel_cpu_type>(t));
    zcomplex x[2] = {{5, 0}, {1, 1}};
    f(Uplo::Lower, Op::ConjTrans, Diag::NonUnit, 2, 0, ab, 1, x, 1);  // 5/(1-2i) = 1+2i
    EXPECT_DOUBLE_EQ(x[0].re, 1.0);
    EXPECT_DOUBLE_EQ(x[0].im, 2.0);
    EXPECT_TRUE(std::isnan(x[1].re) && std::isnan(x[1].im));
    zcomplex y[2] = {{5, 0}, {1, 1}};
    f(Uplo::Upper, Op::Trans, Diag::NonUnit, 1, 0, ab, 1, y, 1);  // 5/(1+2i) = 1-2i
    EXPECT_DOUBLE_EQ(y[0].re, 1.0);
    EXPECT_DOUBLE_EQ(y[0].im, -2.0);
    zcomplex z[1] = {{3, 4}};
    f(Uplo::Upper, Op::NoTrans, Diag::Unit, 1, 0, ab, 1, z, 1);
    EXPECT_EQ(z[0].re, 3.0);
    EXPECT_EQ(z[0].im, 4.0);
  }
}

}  // namespace
}  // namespace qel
