// zgeru, zgerc, zher and zhpr of the running CPU type (one run per processor profile) against
// long double, with the skipped columns, the diagonal rule and the packed layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "blas/dispatch/zlevel2.h"
#include "support/guarded.h"
#include "support/oracle.h"
#include "support/profiles.h"
#include "update_model.h"

namespace qel::test {
namespace {

// Runs the rank-one updates zgeru, zgerc, zher and zhpr on guarded operands and checks the matrix
// they overwrite. The agreement tests compare each updated element with old + alpha * x * y in
// long double under a rounding bound, and the order tests compare bits with model_zger and
// model_zher. A copy of the matrix from before the call serves both as the start of the reference
// and as proof that skipped parts kept their bits. Infinities and NaNs are planted where a column
// must be skipped, since a product with zero would then leave a visible NaN. pack() ties the
// packed form to the full one.
bool same_bits(zcomplex a, zcomplex b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Both triangles include the diagonal.
bool in_triangle(Uplo uplo, Int i, Int j) { return uplo == Uplo::Upper ? i <= j : i >= j; }

TEST(Zger, AgreesWithLongDoubleAndSkipsTheColumnsOfZeroY) {
  const zcomplex alpha{0.5, -1.5};
  const double inf = std::numeric_limits<double>::infinity();
  for (bool conjugate : {false, true})
    for (auto [m, n] : {std::pair<Int, Int>{1, 1}, {3, 5}, {7, 6}, {9, 13}})
      for (auto [incx, incy] : {std::pair<Int, Int>{1, 1}, {1, -1}, {-1, 2}, {2, 1}, {0, 1}})
        for (int phase : {0, 8}) {
          // A and y start at one phase and x at the opposite one, so the operands do not share
          // their alignment.
          GuardedMatrix<zcomplex> a(m, n, m + 1, phase);
          a.fill_random(static_cast<std::uint64_t>(m * 7 + n));
          GuardedVector<zcomplex> x(m, incx, 8 - phase), y(n, incy, phase);
          x.fill_random(1);
          y.fill_random(2);
          // Column 2 is skipped even though x holds an infinity; column 3 (0, NaN) is not zero.
          Int skipped = -1, poisoned = -1;
          // The 1 x 1 case has no columns 2 and 3 and stays free of special values.
          if (n > 3) {
            skipped = 2, poisoned = 3;
            y[skipped] = {-0.0, -0.0};
            y[poisoned] = {0.0, quiet_nan()};
            // With incx 0 every x[i] is the same element, so an infinity there would spoil all
            // rows and leave nothing to check against the bound.
            if (incx != 0) x[0] = {inf, 0.0};
          }
          const std::vector<zcomplex> old = a.copy();
          (conjugate ? qel_blas_xzgerc : qel_blas_xzgeru)(m, n, alpha, x.data(), incx, y.data(), incy,
                                                          a.data(), a.ld());
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) {
              const zcomplex o = old[static_cast<std::size_t>(i + j * a.ld())];
              if (j == skipped) {
                // In row 0 this is the real test of the skip: 0 * inf is NaN, so adding the zero
                // products would change the element.
                ASSERT_TRUE(same_bits(a(i, j), o));
                continue;
              }
              // Row 0 carries the infinity and the poisoned column the NaN. Whether an element
              // ends as NaN or infinity depends on how the products combine, so either is
              // accepted.
              if (j == poisoned || (i == 0 && incx != 0 && n > 3)) {
                EXPECT_TRUE(std::isnan(a(i, j).re) || std::isnan(a(i, j).im) || std::isinf(a(i, j).re) ||
                            std::isinf(a(i, j).im));
                continue;
              }
              const zcomplex yj = conjugate ? conj(y[j]) : y[j];
              const lcomplex ref = widen(o) + widen(alpha) * widen(x[i]) * widen(yj);
              // The bound has no factor for m or n, because each element gets just one product
              // added.
              const long double bound =
                  8 * eps *
                  (abs_wide(widen(o)) + abs_wide(widen(alpha)) * abs_wide(widen(x[i])) * abs_wide(widen(yj)));
              ASSERT_LE(abs_diff(a(i, j), ref), bound) << m << " x " << n << " (" << i << ", " << j << ")";
            }
          EXPECT_TRUE(a.padding_intact());
        }
}

/// Only a zero y(j) skips a column. A column scalar that underflows to zero is handed on: the
/// vector update kernel of types 1 to 3 (unit-stride x) then returns at once, while the inline
/// loops add the zero products, so an infinity in x turns its row into NaN.
TEST(Zger, AColumnScalarThatUnderflowsToZeroReachesOnlyTheInlineColumns) {
  const bool def = current_cpu_type() == 0;
  const double inf = std::numeric_limits<double>::infinity();
  const zcomplex tiny{1e-200, 0.0};  // alpha*y(1) = (1e-400, 0) rounds to (0, 0)
  for (bool conjugate : {false, true})
    for (Int incx : {1, 2}) {
      GuardedMatrix<zcomplex> a(3, 1, 3);
      // The -0.0 in row 1 tells the two paths apart: returning at once keeps its sign, while
      // adding +0.0 turns it into +0.0.
      a(0, 0) = {1.5, -2.0}, a(1, 0) = {-0.0, -0.0}, a(2, 0) = {0.25, 3.0};
      GuardedVector<zcomplex> x(3, incx), y(1, 1);
      x[0] = {inf, 0.0}, x[1] = {1.0, 2.0}, x[2] = {-3.0, 0.5};
      // y[0] is 1e-200 and not zero, so the test for a zero y(j) does not skip the column; only
      // its product with alpha vanishes.
      y[0] = tiny;
      const std::vector<zcomplex> old = a.copy();
      (conjugate ? qel_blas_xzgerc : qel_blas_xzgeru)(3, 1, tiny, x.data(), incx, y.data(), 1, a.data(), 3);
      if (!def && incx == 1) {
        // The vector kernel must leave every bit, including the signs of the zeros and the row
        // with the infinite x.
        EXPECT_EQ(std::memcmp(old.data(), a.data(), old.size() * sizeof(zcomplex)), 0)
            << "conj " << conjugate;
      } else {
        // The scalar is (0, 0) and x[0] is (inf, 0), so the real part contains inf * 0, which is
        // NaN.
        EXPECT_TRUE(std::isnan(a(0, 0).re)) << "conj " << conjugate << " incx " << incx;
        for (Int i = 1; i < 3; ++i) {
          // Compared by value and not by bits, because adding a zero product may change -0.0 to
          // 0.0.
          EXPECT_EQ(a(i, 0).re, old[static_cast<std::size_t>(i)].re);
          EXPECT_EQ(a(i, 0).im, old[static_cast<std::size_t>(i)].im);
        }
      }
      EXPECT_TRUE(a.padding_intact());
    }
}

/// The inline columns (x strided, and for type 0 every column) against the model, bit for bit.
TEST(Zger, InlineColumnsFollowTheOrderOfSumsOfTheirCpuType) {
  const bool def = current_cpu_type() == 0;
  const zcomplex alpha{-1.25, 0.5};
  // The pairs with incx 1 run on type 0 alone; the other types skip them below.
  for (bool conjugate : {false, true})
    for (auto [incx, incy] : {std::pair<Int, Int>{2, 1}, {-1, -2}, {1, 1}, {1, 3}}) {
      if (!def && incx == 1) continue;  // those columns go to the vector update kernel
      // Nine columns are not a multiple of four, so blocks of four cannot cover them all.
      const Int m = 5, n = 9;
      GuardedMatrix<zcomplex> a(m, n, m);
      a.fill_random(61);
      GuardedVector<zcomplex> x(m, incx), y(n, incy);
      x.fill_random(62);
      y.fill_random(63);
      y[2] = {0.0, 0.0};  // breaks the first block of four of type 0
      // The model takes contiguous vectors in logical order, so strides and negative increments
      // are resolved here.
      std::vector<zcomplex> xs(static_cast<std::size_t>(m)), ys(static_cast<std::size_t>(n));
      for (Int i = 0; i < m; ++i) xs[static_cast<std::size_t>(i)] = x[i];
      for (Int i = 0; i < n; ++i) ys[static_cast<std::size_t>(i)] = y[i];
      std::vector<zcomplex> expect = a.copy();
      model_zger(def, conjugate, m, n, alpha, xs.data(), ys.data(), expect.data(), m);
      (conjugate ? qel_blas_xzgerc : qel_blas_xzgeru)(m, n, alpha, x.data(), incx, y.data(), incy, a.data(),
                                                      m);
      // The leading dimension equals m, so the copy has no padding rows and a single memcmp covers
      // the whole result.
      EXPECT_EQ(std::memcmp(expect.data(), a.data(), expect.size() * sizeof(zcomplex)), 0)
          << "conj " << conjugate << " incx " << incx << " incy " << incy;
    }
}

TEST(Zher, InlineColumnsFollowTheOrderOfSumsOfTheirCpuType) {
  const bool def = current_cpu_type() == 0;
  // Only strided and reversed x are run; the unit increment is left to the long double test below.
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int incx : {2, -1}) {
      const Int n = 7;
      GuardedMatrix<zcomplex> a(n, n, n);
      a.fill_random(71);
      GuardedVector<zcomplex> x(n, incx);
      x.fill_random(72);
      // A zero in the middle of the seven columns checks that the routine and the model treat a
      // skipped column alike.
      x[3] = {0.0, 0.0};
      std::vector<zcomplex> xs(static_cast<std::size_t>(n));
      for (Int i = 0; i < n; ++i) xs[static_cast<std::size_t>(i)] = x[i];
      std::vector<zcomplex> expect = a.copy();
      // alpha is a real double here, as a complex one would not keep the matrix Hermitian.
      model_zher(def, uplo == Uplo::Upper, n, 1.75, xs.data(), expect.data(), n);
      qel_blas_xzher(uplo, n, 1.75, x.data(), incx, a.data(), n);
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < n; ++i)
          if (in_triangle(uplo, i, j)) {
            // Diagonal elements are included, so the sign of their cleared imaginary part has to
            // match too.
            ASSERT_TRUE(same_bits(a(i, j), expect[static_cast<std::size_t>(i + j * n)]))
                << "uplo " << int(uplo) << " incx " << incx << " (" << i << ", " << j << ")";
          }
    }
}

TEST(Zger, LeavesTheMatrixForEmptySizesAndAZeroAlpha) {
  GuardedMatrix<zcomplex> a(4, 4, 4);
  a.fill_random(3);
  GuardedVector<zcomplex> x(4, 1), y(4, 1);
  x.fill_random(4);
  y.fill_random(5);
  const std::vector<zcomplex> old = a.copy();
  // Each call has one reason to do nothing: no rows, no columns, a negative row count, and an
  // alpha of negative zero. One copy of A is enough for all eight calls, since none may change it.
  for (auto* f : {&qel_blas_xzgeru, &qel_blas_xzgerc}) {
    (*f)(0, 4, {1, 0}, x.data(), 1, y.data(), 1, a.data(), 4);
    (*f)(4, 0, {1, 0}, x.data(), 1, y.data(), 1, a.data(), 4);
    (*f)(-1, 4, {1, 0}, x.data(), 1, y.data(), 1, a.data(), 4);
    (*f)(4, 4, {-0.0, 0.0}, x.data(), 1, y.data(), 1, a.data(), 4);
  }
  EXPECT_EQ(std::memcmp(old.data(), a.data(), old.size() * sizeof(zcomplex)), 0);
  // NaN does not compare equal to zero, so this alpha must not take the early return and has to
  // reach the matrix.
  qel_blas_xzgerc(4, 4, {quiet_nan(), 0}, x.data(), 1, y.data(), 1, a.data(), 4);
  EXPECT_TRUE(std::isnan(a(1, 1).re));
}

/// Packs the `uplo` triangle of a column by column.
std::vector<zcomplex> pack(const GuardedMatrix<zcomplex>& a, Uplo uplo) {
  // For n = 3 the order is a00, a01, a11, a02, a12, a22 for Upper and a00, a10, a20, a11, a21, a22
  // for Lower, n(n+1)/2 = 6 elements in all.
  std::vector<zcomplex> ap;
  for (Int j = 0; j < a.cols(); ++j)
    for (Int i = 0; i < a.rows(); ++i)
      if (in_triangle(uplo, i, j)) ap.push_back(a(i, j));
  return ap;
}

TEST(Zher, FullAndPackedStorageAgreeWithLongDouble) {
  const double alpha = -0.75;
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int n : {1, 2, 3, 5, 6, 9})
      for (Int incx : {1, -1, 2, 0}) {
        GuardedMatrix<zcomplex> a(n, n, n + 2, static_cast<int>(n & 1) * 8);
        a.fill_random(static_cast<std::uint64_t>(n + 20));
        // NaN in the unstored half would reach the result if the routine read it, and its bits are
        // compared afterwards to show it was not written.
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i)
            if (!in_triangle(uplo, i, j)) a(i, j) = {quiet_nan(), quiet_nan()};
        GuardedVector<zcomplex> x(n, incx, 8);
        x.fill_random(11);
        // A zero x(j) (not with incx 0, which repeats x(0)) keeps its column, NaN included.
        const Int e = (incx != 0 && n > 2) ? 1 : -1;
        if (e >= 0) {
          x[e] = {0.0, -0.0};
          // Only the off-diagonal part of the column is poisoned; the diagonal needs a finite real
          // part for the check below.
          for (Int i = 0; i < n; ++i)
            if (i != e && in_triangle(uplo, i, e)) a(i, e) = {quiet_nan(), 2.0};
        }
        // Packed after the NaNs are planted, so both routines start from the same values and one
        // old copy serves as reference for both.
        std::vector<zcomplex> ap = pack(a, uplo);
        const std::vector<zcomplex> old = a.copy();
        qel_blas_xzher(uplo, n, alpha, x.data(), incx, a.data(), a.ld());
        qel_blas_xzhpr(uplo, n, alpha, x.data(), incx, ap.data());
        // The packed result, element by element in the same order as pack() lays it out.
        std::size_t k = 0;
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i) {
            const zcomplex o = old[static_cast<std::size_t>(i + j * a.ld())];
            if (!in_triangle(uplo, i, j)) {
              // Unstored elements leave k alone, since pack() did not store them either.
              ASSERT_TRUE(same_bits(a(i, j), o));
              continue;
            }
            // The list is built once per stored element, before the inner loop starts, so k moves
            // on by exactly one even when the body continues early.
            for (const zcomplex got : {a(i, j), ap[k++]}) {
              if (j == e) {
                // A skipped column still has its diagonal made real, with +0.0 and not -0.0.
                ASSERT_TRUE(same_bits(got, i == j ? zcomplex{o.re, 0.0} : o));
                continue;
              }
              // x[i] repeats x(0) for incx 0, so the same formula holds for that increment.
              lcomplex ref = widen(o) + lcomplex{alpha, 0} * widen(x[i]) * widen(conj(x[j]));
              if (i == j) {
                // x(j) * conj(x(j)) is real and so is alpha, so only the old imaginary part is
                // discarded here.
                ref.im = 0;
                ASSERT_TRUE(same_bits(zcomplex{0, got.im}, zcomplex{0, 0.0}));
              }
              const long double bound =
                  8 * eps *
                  (abs_wide(widen(o)) + std::fabs(alpha) * abs_wide(widen(x[i])) * abs_wide(widen(x[j])));
              ASSERT_LE(abs_diff(got, ref), bound)
                  << "uplo " << int(uplo) << " n " << n << " incx " << incx << " (" << i << ", " << j << ")";
            }
          }
        EXPECT_TRUE(a.padding_intact());
      }
}

// A zero alpha returns before the diagonal is touched, unlike a zero x(j), which still clears its
// imaginary part. The random imaginary parts on the diagonal make the difference visible.
TEST(Zher, LeavesEvenTheDiagonalForAZeroAlpha) {
  GuardedMatrix<zcomplex> a(3, 3, 3);
  a.fill_random(8);
  GuardedVector<zcomplex> x(3, 1);
  x.fill_random(9);
  const std::vector<zcomplex> old = a.copy();
  qel_blas_xzher(Uplo::Upper, 3, -0.0, x.data(), 1, a.data(), 3);
  // alpha is nonzero here, so only the zero order can stop the update.
  qel_blas_xzher(Uplo::Lower, 0, 1.0, x.data(), 1, a.data(), 3);
  std::vector<zcomplex> ap = pack(a, Uplo::Lower);
  const std::vector<zcomplex> ap_old = ap;
  qel_blas_xzhpr(Uplo::Lower, 3, 0.0, x.data(), 1, ap.data());
  EXPECT_EQ(std::memcmp(old.data(), a.data(), old.size() * sizeof(zcomplex)), 0);
  // The packed array holds just stored elements, so this comparison covers all of it, the diagonal
  // included.
  EXPECT_EQ(std::memcmp(ap_old.data(), ap.data(), ap.size() * sizeof(zcomplex)), 0);
}

}  // namespace
}  // namespace qel::test
