// The complex Cholesky family on full and packed storage: factorizations on every path, solves,
// inverses, and the packed triangular inverse and solve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lapack/linear/cholesky.h"
#include "lapack/linear/packed.h"
#include "lapack/linear/potf2.h"
#include "support/heap.h"
#include "zcheck.h"

namespace qel {
namespace {

using test::Threads;
using test::zvec;

/// The `upper` (or lower) triangle of the Hermitian a in a matrix of ld rows whose other strict
/// triangle and padding hold a canary, and whose diagonal carries imaginary parts that must be
/// ignored.
zvec load(bool upper, Int n, const zvec& a, Int ld) {
  // The fill covers every row of all n columns, padding included. Off-diagonal entries of a test
  // matrix have parts in [-1, 1) and its diagonal is real, so a canary of -5 + 5i is never
  // mistaken for input data.
  zvec g(static_cast<std::size_t>(ld * n), zcomplex{-5.0, 5.0});
  for (Int j = 0; j < n; ++j)
    for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) g[i + j * ld] = a[i + j * n];
  // The matrix a keeps its real diagonal and the residuals compare against a, so a routine that
  // let this 0.25 into its arithmetic would show up as a wrong factor.
  for (Int j = 0; j < n; ++j) g[j + j * ld].im = 0.25;
  return g;
}

// Expects a matrix filled by load or with the same canary, and compares exactly. With upper, n = 2
// and ld = 3 it checks (1, 0), (2, 0) and (2, 1), counted from 0: one entry below the diagonal and
// two of padding.
bool others_untouched(bool upper, Int n, const zvec& g, Int ld) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < ld; ++i) {
      const bool stored = i < n && (upper ? i <= j : i >= j);
      if (!stored && !(g[i + j * ld] == zcomplex{-5.0, 5.0})) return false;
    }
  return true;
}

TEST(ZPotrf, FactorsOnEveryPath) {
  // 40 and 127: the unblocked kernel; 128 and one thread: the blocked body; more: the tiles.
  for (const int t : {1, 2, 4, 8})
    for (const bool upper : {true, false})
      for (const Int n : {1, 40, 127, 128, 129, 300, 520}) {
        SCOPED_TRACE(std::to_string(t) + " threads, " + (upper ? "upper " : "lower ") + std::to_string(n));
        const Threads threads(t);
        const zvec a = test::zhpd(n, 100 + n);
        const Int ld = n + 3;
        zvec g = load(upper, n, a, ld);
        // Starting at -1 means that a routine which never sets info fails the check for 0.
        Int info = -1;
        qel_lapack_zpotrf(upper ? 'U' : 'l', n, g.data(), ld, info);
        EXPECT_EQ(info, 0);
        // The residual takes a with leading dimension n and the factor with ld. It reads only the
        // factor's own triangle, so the canaries beside it do not enter the sums.
        EXPECT_TRUE(test::residual_ok(test::zfactor_residual(upper, n, a, g.data(), ld), 30.0));
        EXPECT_TRUE(others_untouched(upper, n, g, ld));
        for (Int j = 0; j < n; ++j) ASSERT_EQ(g[j + j * ld].im, 0.0) << "the factor's diagonal is real";
      }
}

TEST(ZPotrf, ReportsTheFirstMinorThatIsNotPositiveDefinite) {
  // With 4 threads order 300 has tiles of 32: column 53 lies in the second diagonal tile.
  for (const int t : {1, 4})
    for (const bool upper : {true, false})
      for (const Int bad : {Int{1}, Int{53}, Int{300}}) {
        const Threads threads(t);
        const Int n = 300;
        zvec a = test::zhpd(n, 7);
        // This is the diagonal entry of column bad, as columns are n apart: bad = 53 gives index
        // 52 * 301 = 15652. The block before it is unchanged and still positive definite, while
        // the pivot here is -1 minus a sum of squares, so bad is the first minor to fail.
        a[(bad - 1) * (n + 1)] = {-1.0, 0.0};
        zvec g = load(upper, n, a, n);
        Int info = -1;
        qel_lapack_zpotrf(upper ? 'U' : 'L', n, g.data(), n, info);
        EXPECT_EQ(info, bad) << t << upper;
        // The leading block of order info - 1 holds its factor.
        zvec lead(static_cast<std::size_t>((bad - 1) * (bad - 1)));
        // zfactor_residual reads its reference matrix with a leading dimension equal to the order,
        // so the block is copied to columns of length bad - 1. The factor stays in g, with its own
        // leading dimension 300.
        for (Int j = 0; j < bad - 1; ++j)
          for (Int i = 0; i < bad - 1; ++i) lead[i + j * (bad - 1)] = a[i + j * n];
        // For bad = 1 the leading block is empty, and the residual would divide by an order of
        // zero.
        if (bad > 1) {
          EXPECT_TRUE(test::residual_ok(test::zfactor_residual(upper, bad - 1, lead, g.data(), n), 30.0));
        }
      }
}

TEST(ZPotrf, WithoutItsTableRunsTheSequentialBody) {
  const Threads threads(4);
  for (const bool upper : {true, false}) {
    const Int n = 400;
    const zvec a = test::zhpd(n, 2);
    zvec g = load(upper, n, a, n);
    Int info = -1;
    {
      // The guard lives for the factorization alone: the test's own vectors are allocated before
      // it, and the residual is formed after it has gone. The expected info is 0, so a failed
      // allocation must not reach the caller as an error.
      const test::HeapFailure fail(0);
      qel_lapack_zpotrf(upper ? 'U' : 'L', n, g.data(), n, info);
    }
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(test::zfactor_residual(upper, n, a, g.data(), n), 30.0));
  }
}

TEST(ZPosv, SolvesOrLeavesTheRightHandSides) {
  const Threads threads(4);
  for (const bool upper : {true, false})
    for (const Int n : {5, 200}) {
      const Int nrhs = 7, ldb = n + 1;
      const zvec a = test::zhpd(n, 4);
      const zvec b = test::zrandom(n, nrhs, ldb, 6);
      zvec g = load(upper, n, a, n), x = b;
      Int info = -1;
      qel_lapack_zposv(upper ? 'U' : 'L', n, nrhs, g.data(), n, x.data(), ldb, info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(
          test::residual_ok(test::zsolve_residual('N', n, nrhs, a.data(), n, x.data(), b.data(), ldb), 30.0));
      zvec bad = a;
      // Column 5 gets a negative diagonal, so the factorization must stop with info = 5. For n = 5
      // that is the very last pivot, for n = 200 an early one.
      bad[4 * (n + 1)] = {-2.0, 0.0};
      // The first call left its factor in g and its solution in x, so both are loaded afresh
      // before the failing call.
      g = load(upper, n, bad, n);
      x = b;
      qel_lapack_zposv(upper ? 'U' : 'L', n, nrhs, g.data(), n, x.data(), ldb, info);
      EXPECT_EQ(info, 5);
      // All bytes are compared, including the padding row that ldb = n + 1 adds to each column, so
      // a solve that had started before the failure was noticed would be seen.
      EXPECT_EQ(std::memcmp(x.data(), b.data(), x.size() * sizeof(zcomplex)), 0);
    }
}

TEST(ZPosvAndPotrs, CheckTheirArgumentsInOrder) {
  struct Case {
    char uplo;
    Int n, nrhs, lda, ldb, info;
  };
  zcomplex a[4] = {{4, 0}, {}, {}, {4, 0}}, b[2] = {{1, 0}, {1, 0}};
  // Info is minus the position of the first wrong argument. The first case has every value wrong
  // and must give -1; later cases mend the leading ones in turn. The matrix is argument 4 and the
  // right-hand side argument 6, hence -5 for lda and -7 for ldb. The last case shows that ldb = 0
  // is refused even when n = 0.
  for (const Case& c : {Case{'Q', -1, -1, 0, 0, -1}, Case{'U', -1, -1, 1, 1, -2}, Case{'L', 2, -1, 2, 2, -3},
                        Case{'U', 2, 1, 1, 2, -5}, Case{'U', 0, 1, 1, 0, -7}}) {
    Int info = 3;
    testing::internal::CaptureStdout();
    qel_lapack_zposv(c.uplo, c.n, c.nrhs, a, c.lda, b, c.ldb, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ZPOSV "), std::string::npos);
    EXPECT_EQ(info, c.info);
    testing::internal::CaptureStdout();
    qel_lapack_zpotrs(c.uplo, c.n, c.nrhs, a, c.lda, b, c.ldb, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ZPOTRS"), std::string::npos);
    EXPECT_EQ(info, c.info);
  }
  for (const char uplo : {'x', 'U'}) {
    Int info = 0;
    testing::internal::CaptureStdout();
    qel_lapack_zpotrf(uplo, uplo == 'x' ? 2 : -1, a, 2, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ZPOTRF"), std::string::npos);
    EXPECT_EQ(info, uplo == 'x' ? -1 : -2);
  }
  Int info = -1;
  qel_lapack_zposv('U', 2, 0, a, 2, b, 2, info);  // nrhs = 0 still factors
  EXPECT_EQ(info, 0);
  // The rejected calls above left a as diag(4, 4), so the factor's first entry is sqrt(4) = 2
  // exactly. This check depends on those calls not writing to a.
  EXPECT_TRUE(a[0] == (zcomplex{2.0, 0.0}));
}

TEST(ZPotf2AndPotrf, CheckTheirArgumentsInOrder) {
  // Both routines must agree on these rows. An order of zero does not excuse a bad lda: 'l' with n
  // = 0 and lda = 0 gives -4, while n = 0 with lda = 1 is valid, returns 0 and prints nothing.
  const struct {
    char uplo;
    Int n, lda, info;
  } cases[] = {{'x', -1, 0, -1}, {'u', -1, 1, -2}, {'L', 2, 1, -4}, {'l', 0, 0, -4}, {'U', 0, 1, 0}};
  for (const auto& c : cases) {
    for (const bool blocked : {false, true}) {
      zcomplex a[4] = {{4, 0}, {}, {}, {4, 0}};
      Int info = 7;
      testing::internal::CaptureStdout();
      (blocked ? qel_lapack_zpotrf : qel_lapack_zpotf2)(c.uplo, c.n, a, c.lda, info);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(info, c.info) << c.uplo << " " << c.n << " " << c.lda;
      // Two truth values are compared, so the routine's name must be printed when info is nonzero
      // and must be absent when it is 0.
      EXPECT_EQ(out.find(blocked ? "ZPOTRF" : "ZPOTF2") != std::string::npos, c.info != 0) << out;
      EXPECT_TRUE(a[0] == (zcomplex{4, 0}));
    }
  }
}

TEST(ZLauum, FormsTheProductOfTheTriangleWithItsConjugateTranspose) {
  for (const bool upper : {true, false})
    for (const Int n : {1, 30, 64, 65, 150}) {
      SCOPED_TRACE(std::to_string(upper) + " " + std::to_string(n));
      // The product of a triangle with its conjugate transpose exists for any triangle, so plain
      // random entries serve here and no positive definite matrix has to be factored first.
      const zvec t = test::zrandom(n, n, n, 8);
      zvec g(static_cast<std::size_t>(n * n), zcomplex{-5.0, 5.0});
      for (Int j = 0; j < n; ++j)
        for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) g[i + j * n] = t[i + j * n];
      for (Int j = 0; j < n; ++j) g[j + j * n].im = 0.0;  // a factor's diagonal is real
      // The routine overwrites the triangle with the product, so the input is kept to form the
      // reference sums.
      const zvec f = g;
      Int info = -1;
      (n == 30 ? qel_lapack_zlauu2 : qel_lapack_zlauum)(upper ? 'U' : 'L', n, g.data(), n, info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(others_untouched(upper, n, g, n));
      long double worst = 0, scale = 0;
      for (Int j = 0; j < n; ++j)
        for (Int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) {
          // upper: (U*U^H)(i, j) = sum_k U(i, k) conj(U(j, k)); lower: (L^H*L)(i, j) = sum_k conj(L(k, i))
          // L(k, j).
          test::lcomplex s;
          // Both products start at the larger index because the triangle's entries before it are
          // zero. For i = 1, j = 3 and n = 5 the sum runs over k = 3 and 4, which also keeps it
          // off the canaries.
          for (Int k = std::max(i, j); k < n; ++k)
            s = s + (upper ? test::widen(f[i + k * n]) * test::lconj(test::widen(f[j + k * n]))
                           : test::lconj(test::widen(f[k + i * n])) * test::widen(f[k + j * n]));
          worst = std::max(worst, test::abs_diff(g[i + j * n], s));
          scale = std::max(scale, test::abs_wide(s));
        }
      // Both parts of an entry are at most 1 in size, so a product of two has modulus at most 2
      // and a sum of up to n of them at most 2n. That bound stands in for the size of the result,
      // next to the usual 30 * n * eps.
      EXPECT_LT(static_cast<double>(worst), 30.0 * n * test::eps * 2.0 * n);
    }
}

TEST(ZPotri, InvertsFromTheFactorOrStopsAtAZeroDiagonal) {
  const Threads threads(4);
  for (const bool upper : {true, false})
    for (const Int n : {1, 40, 130}) {
      const zvec a = test::zhpd(n, 12);
      zvec g = load(upper, n, a, n);
      Int info = -1;
      qel_lapack_zpotrf(upper ? 'U' : 'L', n, g.data(), n, info);
      qel_lapack_zpotri(upper ? 'U' : 'L', n, g.data(), n, info);
      EXPECT_EQ(info, 0);
      EXPECT_TRUE(others_untouched(upper, n, g, n));
      // The inverse comes back in one triangle only, with canaries in the other, while the
      // residual multiplies full matrices. The missing half is therefore filled with conjugates
      // first.
      const zvec x = test::zmirror(upper, n, g.data(), n);
      EXPECT_TRUE(test::residual_ok(test::zinverse_residual(n, a.data(), n, x.data(), n), 30.0))
          << upper << n;
    }
  // Stored by columns, the rows of U are (2, 1+i, 1), (0, 3, 1-i) and (0, 0, 0). The first two
  // pivots are usable, so a routine that inverted while it searched would have changed them before
  // reaching the third.
  zcomplex f[9] = {{2, 0}, {}, {}, {1, 1}, {3, 0}, {}, {1, 0}, {1, -1}, {0, 0}};  // U(3,3) = 0
  const zcomplex f0[9] = {{2, 0}, {}, {}, {1, 1}, {3, 0}, {}, {1, 0}, {1, -1}, {0, 0}};
  Int info = 0;
  qel_lapack_zpotri('U', 3, f, 3, info);
  EXPECT_EQ(info, 3);
  EXPECT_EQ(std::memcmp(f, f0, sizeof f), 0);  // the factor stays as it was
  testing::internal::CaptureStdout();
  qel_lapack_zpotri('U', 3, f, 2, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ZPOTRI"), std::string::npos);
  EXPECT_EQ(info, -4);
}

TEST(ZPptrf, FactorsOnEveryPath) {
  // 50: unblocked; above: the blocked "Memory" path, or without memory the "No Memory" forms.
  for (const int t : {1, 4})
    for (const bool memory : {true, false})
      for (const bool upper : {true, false})
        for (const Int n : {1, 50, 51, 130, 300}) {
          SCOPED_TRACE(std::to_string(t) + " threads " + (memory ? "memory " : "none ") +
                       (upper ? "U " : "L ") + std::to_string(n));
          const Threads threads(t);
          const zvec a = test::zhpd(n, 30 + n);
          zvec ap = test::zpack(upper, n, a);
          Int info = -1;
          {
            const test::HeapFailure fail(memory ? -1 : 0);
            qel_lapack_zpptrf(upper ? 'U' : 'L', n, ap.data(), info);
          }
          EXPECT_EQ(info, 0);
          // Packed storage has no room for canaries. The factor is spread over a full matrix with
          // zeros in the other triangle, which the residual does not read.
          const zvec f = test::zunpack(upper, n, ap, false);
          EXPECT_TRUE(test::residual_ok(test::zfactor_residual(upper, n, a, f.data(), n), 30.0));
        }
}

TEST(ZPptrf, ReportsAFailingMinorOnEveryPath) {
  // Order 20 is factored by the unblocked algorithm. A zero put on the diagonal of column 17 makes
  // its pivot negative; the semidefinite matrix makes it exactly zero, through exact updates.
  for (const bool memory : {true, false})
    for (const bool upper : {true, false})
      for (const bool exact_zero : {false, true})
        for (const Int n : {20, 200}) {
          const Threads threads(4);
          zvec a = exact_zero ? test::zero_pivot_at<zcomplex>(n, 17, 3) : test::zhpd(n, 3);
          // With the diagonal of column 17 set to 0, its pivot becomes 0 minus the squared moduli
          // of the factor's entries beside it, which is negative. The other matrix gives a pivot
          // of exactly 0, which a test for negative values alone would let through.
          if (!exact_zero) a[16 * (n + 1)] = {0.0, 0.0};
          zvec ap = test::zpack(upper, n, a);
          Int info = -1;
          {
            const test::HeapFailure fail(memory ? -1 : 0);
            qel_lapack_zpptrf(upper ? 'U' : 'L', n, ap.data(), info);
          }
          EXPECT_EQ(info, 17) << (exact_zero ? "an exactly zero" : "a negative")
                              << " pivot was passed; memory " << memory << ", upper " << upper << ", n " << n;
        }
  Int info = 0;
  testing::internal::CaptureStdout();
  qel_lapack_zpptrf('Z', 3, nullptr, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ZPPTRF"), std::string::npos);
  EXPECT_EQ(info, -1);
}

TEST(ZPptrsAndPptri, SolveAndInvertWithThePackedFactor) {
  // n > 50 and nrhs >= 12 reach the blocked solve; without memory its level-1 form. 13 columns
  // make the row block its floor of 16, counted from the bottom in the backward sweep: 65 leaves
  // a top block one row high.
  for (const int t : {1, 4})
    for (const bool memory : {true, false})
      for (const bool upper : {true, false})
        for (const Int n : {10, 65, 120})
          for (const Int nrhs : {1, 13}) {
            SCOPED_TRACE(std::to_string(t) + (memory ? " memory " : " none ") + (upper ? "U " : "L ") +
                         std::to_string(n) + " x " + std::to_string(nrhs));
            const Threads threads(t);
            const zvec a = test::zhpd(n, 50 + n);
            zvec ap = test::zpack(upper, n, a);
            Int info = -1;
            qel_lapack_zpptrf(upper ? 'U' : 'L', n, ap.data(), info);
            // The solve and the inverse below both need a valid factor, so the test stops here if
            // there is none. The factorization ran with memory in every case; only the solve is
            // put under the failing heap.
            ASSERT_EQ(info, 0);
            const Int ldb = n + 2;
            const zvec b = test::zrandom(n, nrhs, ldb, 9);
            zvec x = b;
            {
              const test::HeapFailure fail(memory ? -1 : 0);
              qel_lapack_zpptrs(upper ? 'u' : 'l', n, nrhs, ap.data(), x.data(), ldb, info);
            }
            EXPECT_EQ(info, 0);
            const double res = test::zsolve_residual('N', n, nrhs, a.data(), n, x.data(), b.data(), ldb);
            EXPECT_TRUE(test::residual_ok(res, 30.0)) << "solve residual " << res;
            // This replaces the factor in ap by the inverse, so it has to come after the solve
            // that reads the factor.
            qel_lapack_zpptri(upper ? 'U' : 'L', n, ap.data(), info);
            EXPECT_EQ(info, 0);
            const zvec inv = test::zunpack(upper, n, ap, true);
            EXPECT_TRUE(test::residual_ok(test::zinverse_residual(n, a.data(), n, inv.data(), n), 30.0));
          }
  Int info = 0;
  testing::internal::CaptureStdout();
  // With n = 2 an ldb of 1 is too small. The arrays are null, so the call also relies on the
  // arguments being checked before any array is read.
  qel_lapack_zpptrs('U', 2, 1, nullptr, nullptr, 1, info);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 6 was incorrect on entry to ZPPTRS"),
            std::string::npos);
  EXPECT_EQ(info, -6);
}

/// A packed well-conditioned triangle of order n.
zvec packed_triangle(bool upper, Int n, std::uint64_t seed) {
  zvec t = test::zrandom(n, n, n, seed);
  // The diagonal's real part lies in [1, 3), and off-diagonal parts are below 0.5 / n in size. A
  // column's off-diagonal moduli thus sum to less than 0.71, so the diagonal dominates, even when
  // a caller treats it as 1.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
      t[i + j * n] = i == j ? zcomplex{2.0 + t[i + j * n].re, t[i + j * n].im} : 0.5 / n * t[i + j * n];
  return test::zpack(upper, n, t);
}

TEST(ZTptri, InvertsOrFindsAZeroDiagonal) {
  for (const bool upper : {true, false})
    for (const bool unit : {false, true})
      for (const Int n : {1, 7, 60}) {
        zvec ap = packed_triangle(upper, n, 70 + n);
        zvec t = test::zunpack(upper, n, ap, false);
        // The packed diagonal keeps its random values, which a unit triangle must ignore. Only the
        // reference gets ones here, and the result gets them below, so a routine that used the
        // stored diagonal would fail the residual.
        if (unit)
          for (Int i = 0; i < n; ++i) t[i + i * n] = {1.0, 0.0};
        Int info = -1;
        qel_lapack_ztptri(upper ? 'U' : 'L', unit ? 'U' : 'n', n, ap.data(), info);
        EXPECT_EQ(info, 0);
        zvec x = test::zunpack(upper, n, ap, false);
        if (unit)
          for (Int i = 0; i < n; ++i) x[i + i * n] = {1.0, 0.0};
        EXPECT_TRUE(test::residual_ok(test::zinverse_residual(n, t.data(), n, x.data(), n), 30.0))
            << upper << unit << n;
      }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const zcomplex d : {zcomplex{0, 0}, zcomplex{nan, 0}, zcomplex{0, nan}}) {
    zvec ap = packed_triangle(true, 3, 5);
    // Packed by columns, the upper triangle runs (1,1), (1,2), (2,2), so index 2 is the second
    // diagonal entry. A NaN in either part must be reported like a zero.
    ap[2] = d;  // the diagonal of column 2
    const zvec before = ap;
    Int info = -1;
    qel_lapack_ztptri('U', 'N', 3, ap.data(), info);
    EXPECT_EQ(info, 2);
    // The comparison is by bytes because a NaN is not equal to itself.
    EXPECT_EQ(std::memcmp(ap.data(), before.data(), ap.size() * sizeof(zcomplex)), 0);
  }
  zcomplex one[1] = {{0.0, 2.0}}, big[1] = {{1e300, 1e300}};
  Int info = -1;
  qel_lapack_ztptri('L', 'N', 1, one, info);
  EXPECT_TRUE(one[0] == (zcomplex{0.0, -0.5}));
  // The reciprocal of 1e300 * (1 + i) is 5e-301 * (1 - i), an ordinary number. Dividing by the
  // squared modulus would overflow on the way, since 1e300 squared is beyond double. The checks
  // divide by the expected value, so their tolerance is relative.
  qel_lapack_ztptri('U', 'N', 1, big, info);
  EXPECT_NEAR(big[0].re / 5e-301, 1.0, 1e-15);
  EXPECT_NEAR(big[0].im / -5e-301, 1.0, 1e-15);
}

TEST(ZTptrs, SolvesWithEachOptionOnEveryPath) {
  // Row blocks of min(n, 256), or a quarter of that without memory, counted from the bottom in
  // the backward sweeps (upper "N", lower "T" and "C"): 257 leaves a top block one row high.
  for (const int t : {1, 4})
    for (const bool memory : {true, false})
      for (const bool upper : {true, false})
        for (const char trans : {'N', 'T', 'c'})
          for (const Int n : {9, 130, 257}) {
            const Threads threads(t);
            const Int nrhs = 14, ldb = n + 1;
            const zvec ap = packed_triangle(upper, n, 80 + n);
            const zvec a = test::zunpack(upper, n, ap, false);
            const zvec b = test::zrandom(n, nrhs, ldb, 81);
            zvec x = b;
            Int info = -1;
            {
              const test::HeapFailure fail(memory ? -1 : 0);
              qel_lapack_ztptrs(upper ? 'U' : 'L', trans, 'N', n, nrhs, ap.data(), x.data(), ldb, info);
            }
            EXPECT_EQ(info, 0);
            // The residual recognizes only capital letters, and a 'c' would be taken for a plain
            // transpose. The function needs its namespace because the loop's bool of the same name
            // hides it.
            EXPECT_TRUE(test::residual_ok(test::zsolve_residual(static_cast<char>(qel::upper(trans)), n, nrhs,
                                                                a.data(), n, x.data(), b.data(), ldb),
                                          30.0))
                << t << memory << upper << trans << n;
          }
  // A zero diagonal entry (both parts): info, B untouched; (0, 1) is no zero.
  zvec ap = packed_triangle(false, 4, 3);
  ap[4] = {0.0, 1.0};  // L(2, 2)
  zvec b(4, zcomplex{1.0, 1.0});
  Int info = -1;
  qel_lapack_ztptrs('L', 'N', 'N', 4, 1, ap.data(), b.data(), 4, info);
  EXPECT_EQ(info, 0);
  ap[4] = {};
  // The solve with the entry i succeeded and overwrote b, so b is set again before the call that
  // must leave it alone.
  b.assign(4, zcomplex{1.0, 1.0});
  qel_lapack_ztptrs('L', 'N', 'N', 4, 1, ap.data(), b.data(), 4, info);
  EXPECT_EQ(info, 2);
  EXPECT_TRUE(b[0] == (zcomplex{1.0, 1.0}));
}

TEST(ZPacked, BlockCopiesRoundTrip) {
  for (const bool upper : {true, false}) {
    const Int n = 9;
    const zvec a = test::zrandom(n, n, n, 1);
    zvec ap = test::zpack(upper, n, a);
    zvec w(static_cast<std::size_t>(n * n), zcomplex{-1.0, -1.0});
    // The block starts at row 3 and column 2, counted from 1, and has 5 rows and 6 columns: rows 3
    // to 7 of columns 2 to 7. It crosses the diagonal, so both stored and unstored positions occur
    // in it.
    qel_lapack_zpp_unpack(upper ? 'U' : 'L', ap.data(), n, 3, 2, 5, 6, w.data(), n);
    for (Int j = 2; j <= 7; ++j)
      for (Int i = 3; i <= 7; ++i) {
        const bool stored = upper ? i <= j : i >= j;
        const zcomplex want = stored ? a[(i - 1) + (j - 1) * n] : zcomplex{-1.0, -1.0};
        ASSERT_TRUE(w[(i - 3) + (j - 2) * n] == want) << upper << i << j;
      }
    zvec back(ap.size());
    qel_lapack_zpp_pack(upper ? 'U' : 'L', back.data(), n, 3, 2, 5, 6, w.data(), n);
    // The packed copy starts as zeros and w is written again from it. An entry that the pack step
    // missed would therefore come back as zero and fail the comparison with a.
    qel_lapack_zpp_unpack(upper ? 'U' : 'L', back.data(), n, 3, 2, 5, 6, w.data(), n);
    for (Int j = 2; j <= 7; ++j)
      for (Int i = 3; i <= 7; ++i) {
        const bool stored = upper ? i <= j : i >= j;
        ASSERT_TRUE(!stored || w[(i - 3) + (j - 2) * n] == a[(i - 1) + (j - 1) * n]);
      }
  }
}

}  // namespace
}  // namespace qel
