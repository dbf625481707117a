// Balancing and its inverse: the permutation search, the power-of-2 scaling, the record in
// scale, the inverse on vectors, and argument errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "lapack/nonsymmetric/balance.h"
#include "support/guarded.h"

namespace qel {
namespace {

TEST(Gebal, EmptyAndOrderOne) {
  Int ilo = 7, ihi = 7, info = 5;
  double a = 3.0, scale = -1.0;
  qel_lapack_dgebal('B', 0, &a, 1, ilo, ihi, &scale, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 0);
  EXPECT_EQ(scale, -1.0);
  qel_lapack_dgebal('B', 1, &a, 1, ilo, ihi, &scale, info);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 1);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(a, 3.0);
}

TEST(Gebal, TriangularMatrixIsolatesEveryRow) {
  const Int n = 4;
  std::vector<double> a(16, 0.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i <= j; ++i) a[i + j * n] = 1.0 + i + 10.0 * j;
  const auto a0 = a;
  for (char job : {'P', 'b'}) {
    a = a0;
    Int ilo = 0, ihi = 0, info = 0;
    std::vector<double> scale(n, -1.0);
    qel_lapack_dgebal(job, n, a.data(), n, ilo, ihi, scale.data(), info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ilo, 1);
    EXPECT_EQ(ihi, 1);
    for (Int j = 0; j < n; ++j) EXPECT_EQ(scale[j], j + 1.0);
    EXPECT_EQ(a, a0);
  }
}

TEST(Gebal, RowAndColumnSearchesMoveIsolatedEigenvalues) {
  // Row 4 is zero off its diagonal and goes to the bottom; in the rest, no row is isolated but
  // column 1 is, and is exchanged with itself.
  const Int n = 4;
  std::vector<double> a{5, 0, 0, 0, 1, 2, 3, 0, 1, 6, 7, 0, 1, 1, 1, 9};
  const auto a0 = a;
  Int ilo = 0, ihi = 0, info = 0;
  std::vector<double> scale(n);
  qel_lapack_dgebal('P', n, a.data(), n, ilo, ihi, scale.data(), info);
  EXPECT_EQ(scale[3], 4.0);
  EXPECT_EQ(scale[0], 1.0);
  EXPECT_EQ(scale[1], 1.0);
  EXPECT_EQ(ilo, 2);
  EXPECT_EQ(ihi, 3);
  EXPECT_EQ(a, a0);
}

TEST(Gebal, AnIsolatedRowIsExchangedToTheBottom) {
  // Row 2 is zero off its diagonal: rows and columns 2 and 3 are exchanged (scale records 2), and
  // the rest has no isolated row or column. Real and complex alike.
  const Int n = 3;
  const std::vector<double> a0{2, 0, 5, 1, 4, 1, 3, 0, 6}, want{2, 5, 0, 3, 6, 0, 1, 1, 4};
  std::vector<double> a = a0, scale(n, -1.0);
  std::vector<zcomplex> z(a0.begin(), a0.end());
  Int ilo = 0, ihi = 0, info = -1;
  qel_lapack_dgebal('P', n, a.data(), n, ilo, ihi, scale.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(a, want);
  EXPECT_EQ(scale, (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 2);
  scale.assign(n, -1.0);
  qel_lapack_zgebal('P', n, z.data(), n, ilo, ihi, scale.data(), info);
  EXPECT_EQ(info, 0);
  for (Int i = 0; i < n * n; ++i) EXPECT_EQ(z[i], (zcomplex{want[i], 0.0})) << i;
  EXPECT_EQ(scale[2], 2.0);
  EXPECT_EQ(ihi, 2);
}

// Scaling of [1 a12; a21 1], real and complex, against its record and the exact D^-1 A D. Entry 1
// scales when its off-diagonal sums c + r, after the loops, fall below 0.95 times their start:
// a12 = 2.5 gives 3.25 < 3.325 and scale 2, a12 = 2.2 gives 3.1 >= 3.04 and none. The complex
// sums are of |re| + |im|, so (1.5, 1) and (1.2, 1) act as 2.5 and 2.2. The pair 2^40, 2^-40 is
// evened in one sweep to all ones.
TEST(Gebal, ScalesWhereTheNormsFallBelowTheFactor) {
  const double big = std::ldexp(1.0, 40);
  const struct {
    zcomplex a12;
    double a21;
    char job;
    double scale0;
  } cases[] = {{{big, 0}, 1 / big, 'B', big},
               {{2.5, 0}, 1, 'S', 2},
               {{2.2, 0}, 1, 'S', 1},
               {{1.5, 1}, 1, 'S', 2},
               {{1.2, 1}, 1, 'S', 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "a12 (" << c.a12.re << ", " << c.a12.im << ")");
    const std::vector<zcomplex> z0{{1, 0}, {c.a21, 0}, c.a12, {1, 0}};
    std::vector<zcomplex> z = z0;
    Int ilo = 0, ihi = 0, info = -1;
    double scale[2] = {-1, -1};
    qel_lapack_zgebal(c.job, 2, z.data(), 2, ilo, ihi, scale, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ilo, 1);
    EXPECT_EQ(ihi, 2);
    EXPECT_EQ(scale[0], c.scale0);
    EXPECT_EQ(scale[1], 1.0);
    const zcomplex want[4] = {z0[0], z0[1] * c.scale0, z0[2] * (1 / c.scale0), z0[3]};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(z[i], want[i]) << i;
    if (c.a12.im != 0.0) continue;
    std::vector<double> a{1, c.a21, c.a12.re, 1};
    scale[0] = scale[1] = -1;
    qel_lapack_dgebal(c.job, 2, a.data(), 2, ilo, ihi, scale, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(scale[0], c.scale0);
    EXPECT_EQ(scale[1], 1.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], want[i].re) << i;
  }
}

TEST(Gebal, ScaleOnlyKeepsTheOrder) {
  const Int n = 3;
  std::vector<double> a{1, 1e6, 0, 1e-6, 1, 1e-6, 0, 1e6, 1};
  Int ilo = 0, ihi = 0, info = 0;
  std::vector<double> scale(n);
  qel_lapack_dgebal('S', n, a.data(), n, ilo, ihi, scale.data(), info);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, n);
  for (double s : scale) {
    int e = 0;
    EXPECT_EQ(std::frexp(s, &e), 0.5) << s;  // a power of 2
  }
}

TEST(Gebal, NaNEntryEndsTheSweeps) {
  // Mend: a NaN in the sums must not keep the sweeps going.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> a{1.0, 1.0, nan, 1.0};
  Int ilo = 0, ihi = 0, info = 0;
  double scale[2];
  qel_lapack_dgebal('B', 2, a.data(), 2, ilo, ihi, scale, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(scale[0], 1.0);
  EXPECT_EQ(scale[1], 1.0);
  std::vector<zcomplex> z{{1, 0}, {1, 0}, {nan, 0}, {1, 0}};
  qel_lapack_zgebal('B', 2, z.data(), 2, ilo, ihi, scale, info);
  EXPECT_EQ(info, 0);
}

TEST(Gebal, ComplexLargestEntryIsSizedByItsTrueModulus) {
  // The largest entry of column 1 has modulus 2^600.5, whose square overflows. Sized correctly it
  // lets the first loop raise column 1 by 2^9; sized as infinity it would stop all scaling.
  std::vector<zcomplex> a{
      {1, 0}, {std::ldexp(1.0, 600), std::ldexp(1.0, 600)}, {std::ldexp(1.0, 620), 0}, {1, 0}};
  Int ilo = 0, ihi = 0, info = 0;
  double scale[2];
  qel_lapack_zgebal('B', 2, a.data(), 2, ilo, ihi, scale, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(scale[0], 512.0);
  EXPECT_EQ(scale[1], 1.0);
  EXPECT_EQ(a[2].re, std::ldexp(1.0, 611));
  EXPECT_EQ(a[1].im, std::ldexp(1.0, 609));
}

TEST(Gebak, UndoesBalancingOfRightAndLeftVectors) {
  // Balance a matrix with both permutations and scaling; A*V = V*D maps back through gebak.
  const Int n = 4;
  std::vector<double> a{2, 0, 0, 0, 1e4, 3, 1e-4, 0, 5, 1e3, 4, 0, 1, 2, 3, 9};
  const auto a0 = a;
  Int ilo = 0, ihi = 0, info = 0;
  std::vector<double> scale(n);
  qel_lapack_dgebal('B', n, a.data(), n, ilo, ihi, scale.data(), info);
  ASSERT_EQ(info, 0);
  EXPECT_GT(ilo, 1);
  // With V = I, gebak 'R' gives P*D (so A0 * (PD) = (PD) * Abal), 'L' gives P*D^-1.
  std::vector<double> r(n * n, 0.0), l(n * n, 0.0);
  for (Int i = 0; i < n; ++i) r[i + i * n] = l[i + i * n] = 1.0;
  qel_lapack_dgebak('B', 'R', n, ilo, ihi, scale.data(), n, r.data(), n, info);
  qel_lapack_dgebak('B', 'l', n, ilo, ihi, scale.data(), n, l.data(), n, info);
  for (Int i = 0; i < n; ++i) {
    for (Int j = 0; j < n; ++j) {
      long double lhs = 0, rhs = 0, ortho = 0;
      for (Int k = 0; k < n; ++k) {
        lhs += static_cast<long double>(a0[i + k * n]) * r[k + j * n];
        rhs += static_cast<long double>(r[i + k * n]) * a[k + j * n];
        ortho += static_cast<long double>(l[k + i * n]) * r[k + j * n];
      }
      EXPECT_NEAR(static_cast<double>(lhs), static_cast<double>(rhs), 1e-9 * (1 + std::fabs((double)lhs)));
      EXPECT_EQ(static_cast<double>(ortho), i == j ? 1.0 : 0.0);
    }
  }
}

TEST(Gebak, PermutationOnlyWhenIloEqualsIhi) {
  const Int n = 3;
  const double scale[3] = {3.0, 5.0, 3.0};  // ilo = ihi = 2: no scaling, swaps 1<->3 only
  std::vector<zcomplex> v{{1, 1}, {2, 2}, {3, 3}};
  Int info = 0;
  qel_lapack_zgebak('B', 'R', n, 2, 2, scale, 1, v.data(), n, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(v[0].re, 3.0);
  EXPECT_EQ(v[1].re, 2.0);
  EXPECT_EQ(v[2].re, 1.0);
}

// A record entry names the row it truncates to; one that truncates to no row in 1..n (below 1,
// above n, beyond every integer, NaN, infinite) exchanges nothing. Either way the entries beside
// it, and the scaling, act exactly as in the record where that entry is the whole number of the
// row it names (or of its own row, when it names none). v fills whole pages between two
// unreadable ones, so that a swap with a row before the first or after the last faults.
template <Scalar T>
void check_record_entries() {
  const Int n = 8, ilo = 3, ihi = 6;
  const Int m = static_cast<Int>(sysconf(_SC_PAGESIZE)) / static_cast<Int>(n * sizeof(T));
  const std::vector<double> valid{4, 1, 0.5, 2, 4, 0.25, 8, 7};  // rows 1, 2, 7, 8 permuted
  const double inf = std::numeric_limits<double>::infinity();
  struct Entry {
    double value;
    Int row;  // the row it names, 0 for none
  };
  const Entry entries[] = {{2.5, 2},     {2.9999999, 2},   {1.0000001, 1}, {5.75, 5},  {n + 0.9, n},
                           {0.0, 0},     {0.9999999, 0},   {-0.5, 0},      {-3.0, 0},  {n + 1.0, 0},
                           {n + 1.5, 0}, {1e8, 0},         {0x1p63, 0},    {1e300, 0}, {inf, 0},
                           {-inf, 0},    {std::nan(""), 0}};
  for (char side : {'R', 'L'})
    for (Int at : {1, 2, 7, 8})
      for (const Entry& e : entries) {
        SCOPED_TRACE(testing::Message() << side << " row " << at << " entry " << e.value);
        std::vector<double> scale = valid, whole = valid;
        scale[at - 1] = e.value;
        whole[at - 1] = static_cast<double>(e.row == 0 ? at : e.row);
        test::GuardedMatrix<T> v(n, m, n, 0, test::Guard::both_sides), want(n, m, n);
        v.fill_random(11);
        want.fill_random(11);
        Int info = -1, want_info = -1;
        gebak<T>('B', side, n, ilo, ihi, scale.data(), m, v.data(), n, info);
        gebak<T>('B', side, n, ilo, ihi, whole.data(), m, want.data(), n, want_info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(want_info, 0);
        EXPECT_EQ(std::memcmp(v.data(), want.data(), sizeof(T) * n * m), 0);
      }
}

TEST(Gebak, RecordEntriesNameTheRowTheyTruncateTo) {
  check_record_entries<double>();
  check_record_entries<zcomplex>();
}

TEST(Balancing, ArgumentErrors) {
  double a[4] = {}, scale[2] = {}, v[4] = {};
  zcomplex zv[4] = {};
  Int ilo = 0, ihi = 0, info = 0;
  testing::internal::CaptureStdout();
  const struct {
    Int expected;
    Int got;
    std::string_view what = "";
  } cases[] = {
      {-1,
       [&] {
         qel_lapack_dgebal('X', 2, a, 2, ilo, ihi, scale, info);
         return info;
       }()},
      {-2,
       [&] {
         qel_lapack_dgebal('B', -1, a, 2, ilo, ihi, scale, info);
         return info;
       }()},
      {-4,
       [&] {
         qel_lapack_dgebal('B', 2, a, 1, ilo, ihi, scale, info);
         return info;
       }()},
      {-1,
       [&] {
         qel_lapack_dgebak('X', 'R', 2, 1, 2, scale, 2, v, 2, info);
         return info;
       }()},
      {-2,
       [&] {
         qel_lapack_dgebak('B', 'X', 2, 1, 2, scale, 2, v, 2, info);
         return info;
       }()},
      {-3,
       [&] {
         qel_lapack_dgebak('B', 'R', -1, 1, 2, scale, 2, v, 2, info);
         return info;
       }()},
      {-4,
       [&] {
         qel_lapack_dgebak('B', 'R', 2, 0, 2, scale, 2, v, 2, info);
         return info;
       }()},
      {-5,
       [&] {
         qel_lapack_dgebak('B', 'R', 2, 1, 3, scale, 2, v, 2, info);
         return info;
       }()},
      // ihi is bounded below by min(ilo, n), for both element types: one less is refused.
      {-5,
       [&] {
         qel_lapack_dgebak('B', 'R', 2, 2, 1, scale, 2, v, 2, info);
         return info;
       }(),
       "dgebak took ihi = ilo - 1"},
      {0,
       [&] {
         qel_lapack_dgebak('B', 'R', 2, 2, 2, scale, 2, v, 2, info);
         return info;
       }(),
       "dgebak refused ihi = ilo"},
      {-5,
       [&] {
         qel_lapack_zgebak('B', 'R', 2, 2, 1, scale, 2, zv, 2, info);
         return info;
       }(),
       "zgebak took ihi = ilo - 1"},
      {0,
       [&] {
         qel_lapack_zgebak('B', 'R', 2, 2, 2, scale, 2, zv, 2, info);
         return info;
       }(),
       "zgebak refused ihi = ilo"},
      {0,
       [&] {
         qel_lapack_zgebak('B', 'R', 0, 1, 0, scale, 2, zv, 1, info);
         return info;
       }(),
       "zgebak refused ihi = 0 with n = 0"},
      {-7,
       [&] {
         qel_lapack_dgebak('B', 'R', 2, 1, 2, scale, -1, v, 2, info);
         return info;
       }()},
      {-9,
       [&] {
         qel_lapack_dgebak('B', 'R', 2, 1, 2, scale, 2, v, 1, info);
         return info;
       }()},
  };
  const std::string out = testing::internal::GetCapturedStdout();
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_NE(out.find("DGEBAL"), std::string::npos);
  EXPECT_NE(out.find("Parameter 9 was incorrect on entry to DGEBAK"), std::string::npos);
  EXPECT_NE(out.find("Parameter 5 was incorrect on entry to ZGEBAK"), std::string::npos);
}

}  // namespace
}  // namespace qel
