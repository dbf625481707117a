// zhemv and zher2 of the running CPU type (one run per processor profile) against long double,
// with the rules on the diagonal, the unstored triangle and the quick returns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "blas/dispatch/zlevel2.h"
#include "hermitian_model.h"
#include "support/guarded.h"
#include "support/oracle.h"
#include "support/profiles.h"
#include "update_model.h"

namespace qel::test {
namespace {

// Runs qel_blas_xzhemv and qel_blas_xzher2 on guarded operands and holds the results to two kinds
// of reference. One is a long double value formed here with an error bound, the other a scalar
// model, HemvModel or model_zher2, that must match bit for bit. The routines overwrite y or A in
// place, so the references or copies of the old values are taken before the call. make_hermitian
// puts NaN in the unstored triangle and full() reads the matrix through the stored one. same_bits
// uses memcmp because == would reject identical NaNs and accept -0.0 for 0.0.
bool same_bits(zcomplex a, zcomplex b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// The diagonal counts as stored for either uplo.
bool in_triangle(Uplo uplo, Int i, Int j) { return uplo == Uplo::Upper ? i <= j : i >= j; }

/// An n x n matrix with random values in the `uplo` triangle and NaN in the other, whose bits
/// must come back unchanged.
void make_hermitian(GuardedMatrix<zcomplex>& a, Uplo uplo, std::uint64_t seed) {
  const Int n = a.rows();
  a.fill_random(seed);
  // Only elements strictly outside the triangle are overwritten, so the diagonal keeps the
  // imaginary part fill_random gave it, which zhemv must ignore and zher2 must clear.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
      if (!in_triangle(uplo, i, j)) a(i, j) = {quiet_nan(), quiet_nan()};
}
/// Element (i, j) of the Hermitian matrix the stored triangle stands for.
lcomplex full(const GuardedMatrix<zcomplex>& a, Uplo uplo, Int i, Int j) {
  // The stored imaginary part of the diagonal is dropped, as a Hermitian matrix has a real
  // diagonal.
  if (i == j) return {a(i, i).re, 0};
  if (in_triangle(uplo, i, j)) return widen(a(i, j));
  // With i != j and (i, j) unstored, (j, i) is stored, so the NaN half is never read. For Upper,
  // element (2, 0) is conj(a(0, 2)).
  return widen(conj(a(j, i)));
}
// The comparison is by bits, so even a NaN written back with another sign or payload counts as a
// change. The padding is checked only once the whole triangle has passed.
bool other_triangle_intact(const GuardedMatrix<zcomplex>& a, Uplo uplo) {
  for (Int j = 0; j < a.cols(); ++j)
    for (Int i = 0; i < a.rows(); ++i)
      if (!in_triangle(uplo, i, j) && !same_bits(a(i, j), zcomplex{quiet_nan(), quiet_nan()})) return false;
  return a.padding_intact();
}

// The sizes lie around multiples of four, the block width of HemvModel::sweep: 1 to 3 have only
// single columns, 4 and 8 only blocks, and 13 has three blocks and one column over.
const Int kSizes[] = {1, 2, 3, 4, 5, 7, 8, 13};

TEST(Zhemv, AgreesWithLongDoubleInBothTrianglesAndForms) {
  const zcomplex alpha{0.75, -1.25};
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int n : kSizes)
      for (auto [incx, incy] : {std::pair<Int, Int>{1, 1}, {1, -1}, {-2, 3}})
        for (zcomplex beta : {zcomplex{0, 0}, zcomplex{1, 0}, zcomplex{-0.5, 2}}) {
          // Odd orders start A at phase 8 and even ones at phase 0, so both alignments are met
          // without another loop.
          GuardedMatrix<zcomplex> a(n, n, n + 1, static_cast<int>(n & 1) * 8);
          make_hermitian(a, uplo, static_cast<std::uint64_t>(n));
          GuardedVector<zcomplex> x(n, incx, 8), y(n, incy);
          x.fill_random(1);
          y.fill_random(2);
          // The reference has to be finished before the call, because it needs the old y.
          std::vector<lcomplex> ref(static_cast<std::size_t>(n));
          std::vector<long double> bound(static_cast<std::size_t>(n));
          for (Int i = 0; i < n; ++i) {
            lcomplex s{};
            long double mag = 0;
            for (Int k = 0; k < n; ++k) {
              s = s + full(a, uplo, i, k) * widen(x[k]);
              mag += abs_wide(full(a, uplo, i, k)) * abs_wide(widen(x[k]));
            }
            ref[static_cast<std::size_t>(i)] = widen(alpha) * s + widen(beta) * widen(y[i]);
            // The bound grows with the length of the row sum and is scaled by the magnitudes of
            // the terms, not by the result, so cancellation in the sum does not make it too tight.
            bound[static_cast<std::size_t>(i)] =
                8 * (n + 4) * eps *
                (abs_wide(widen(alpha)) * mag + abs_wide(widen(beta)) * abs_wide(widen(y[i])));
          }
          qel_blas_xzhemv(uplo, n, alpha, a.data(), a.ld(), x.data(), incx, beta, y.data(), incy);
          // y[i] is element i in logical order whatever the increment, so the reference needs no
          // case for negative strides.
          for (Int i = 0; i < n; ++i)
            ASSERT_LE(abs_diff(y[i], ref[static_cast<std::size_t>(i)]), bound[static_cast<std::size_t>(i)])
                << "uplo " << int(uplo) << " n " << n << " incx " << incx << " incy " << incy << " row " << i;
          EXPECT_TRUE(y.padding_intact());
        }
}

TEST(Zhemv, FollowsTheOrderOfSumsOfItsCpuType) {
  // Type 0 gets the order that adds terms one at a time; the other types get the one that forms
  // each product whole.
  const HemvModel model{current_cpu_type() == 0};
  // sweep() expects beta to be applied already; with beta 1 the untouched copy of y is the right
  // start for it.
  const zcomplex alpha{0.3, -1.1}, beta{1, 0};
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int n : {1, 3, 4, 5, 8, 11})
      for (bool contig : {true, false}) {
        // The non-contiguous run changes both increments, since the model has just one flag for
        // the two vectors.
        const Int incx = contig ? 1 : -1, incy = contig ? 1 : 2;
        GuardedMatrix<zcomplex> a(n, n, n + 1);
        make_hermitian(a, uplo, static_cast<std::uint64_t>(n * 3));
        GuardedVector<zcomplex> x(n, incx), y(n, incy);
        x.fill_random(21);
        y.fill_random(22);
        std::vector<zcomplex> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
        for (Int i = 0; i < n; ++i)
          xs[static_cast<std::size_t>(i)] = x[i], ys[static_cast<std::size_t>(i)] = y[i];
        // The model updates ys in place from its own copies, so nothing the routine writes to y
        // can reach the expected values.
        model.sweep(uplo == Uplo::Upper, contig, n, alpha, a.data(), a.ld(), xs.data(), ys.data());
        qel_blas_xzhemv(uplo, n, alpha, a.data(), a.ld(), x.data(), incx, beta, y.data(), incy);
        for (Int i = 0; i < n; ++i)
          ASSERT_TRUE(same_bits(y[i], ys[static_cast<std::size_t>(i)]))
              << "uplo " << int(uplo) << " n " << n << " contig " << contig << " row " << i;
      }
}

TEST(Zhemv, ReadsNoDiagonalImaginaryPartAndHonoursTheQuickReturns) {
  const Int n = 6;
  GuardedMatrix<zcomplex> a(n, n, n + 1), b(n, n, n + 1);
  make_hermitian(a, Uplo::Lower, 3);
  make_hermitian(b, Uplo::Lower, 3);
  // The two matrices come from the same seed and differ only here. A diagonal imaginary part that
  // entered a product would add something near 1e300, far beyond the other terms.
  for (Int i = 0; i < n; ++i) b(i, i).im = 1e300;
  GuardedVector<zcomplex> x(n, 1), y(n, 1), z(n, 1);
  x.fill_random(4);
  y.fill_random(5);
  for (Int i = 0; i < n; ++i) z[i] = y[i];
  qel_blas_xzhemv(Uplo::Lower, n, {1, 2}, a.data(), a.ld(), x.data(), 1, {0.5, 0}, y.data(), 1);
  qel_blas_xzhemv(Uplo::Lower, n, {1, 2}, b.data(), b.ld(), x.data(), 1, {0.5, 0}, z.data(), 1);
  for (Int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(y[i], z[i]));
  // n = 0 and alpha 0 with beta 1 leave y; alpha 0 with beta 0 clears NaN; a NaN alpha goes on.
  z[2] = {quiet_nan(), 0};
  for (Int i = 0; i < n; ++i) y[i] = z[i];
  // Beta is 0 here, so y would be cleared if the zero order did not return first.
  qel_blas_xzhemv(Uplo::Upper, 0, {1, 0}, a.data(), a.ld(), x.data(), 1, {0, 0}, y.data(), 1);
  // -0.0 equals zero in a comparison, so a negative zero alpha must take the same return. The
  // stored half of a is the lower one, so reading it as Upper would bring NaN into y.
  qel_blas_xzhemv(Uplo::Upper, n, {-0.0, 0}, a.data(), a.ld(), x.data(), 1, {1, 0}, y.data(), 1);
  for (Int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(y[i], z[i]));
  // Here y must be set and not scaled, because 0 * NaN is NaN and the NaN in y[2] would survive.
  // The bit test also demands positive zeros.
  qel_blas_xzhemv(Uplo::Upper, n, {0, 0}, a.data(), a.ld(), x.data(), 1, {0, 0}, y.data(), 1);
  for (Int i = 0; i < n; ++i) EXPECT_TRUE(same_bits(y[i], zcomplex{0.0, 0.0}));
  // The real part of alpha is 0, so a test of that part alone would return early and leave the
  // zeros of the previous call in y.
  qel_blas_xzhemv(Uplo::Upper, n, {0, quiet_nan()}, a.data(), a.ld(), x.data(), 1, {1, 0}, y.data(), 1);
  for (Int i = 0; i < n; ++i) EXPECT_TRUE(std::isnan(y[i].re));
}

TEST(Zher2, AgreesWithLongDoubleAndClearsEveryDiagonalImaginaryPart) {
  const zcomplex alpha{-0.5, 1.5};
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int n : kSizes)
      for (auto [incx, incy] : {std::pair<Int, Int>{1, 1}, {1, -1}, {-2, 3}})
        for (int empty = 0; empty < 3; ++empty) {
          GuardedMatrix<zcomplex> a(n, n, n + 1, 8);
          make_hermitian(a, uplo, static_cast<std::uint64_t>(n + 50));
          GuardedVector<zcomplex> x(n, incx), y(n, incy, 8);
          x.fill_random(6);
          y.fill_random(7);
          // An empty column (x and y zero, either sign) keeps its off-diagonal part, NaN included;
          // an odd column empty breaks a pair of the two-column passes.
          const Int e = empty == 0 ? -1 : (empty == 1 ? 0 : n / 2);
          // For n = 7 the three runs give e = -1, 0 and 3; for n = 1 the last two both give column
          // 0. The diagonal is left finite because its real part is compared below.
          if (e >= 0) {
            x[e] = {-0.0, 0.0};
            y[e] = {0.0, -0.0};
            for (Int i = 0; i < n; ++i)
              if (i != e && in_triangle(uplo, i, e)) a(i, e) = {quiet_nan(), 1.0};
          }
          // Taken after the column is poisoned, so that the NaNs can be compared bit for bit.
          const std::vector<zcomplex> old = a.copy();
          qel_blas_xzher2(uplo, n, alpha, x.data(), incx, y.data(), incy, a.data(), a.ld());
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < n; ++i) {
              if (!in_triangle(uplo, i, j)) continue;
              const zcomplex o = old[static_cast<std::size_t>(i + j * a.ld())];
              if (j == e) {
                if (i == j) {
                  // Even a skipped column has its diagonal imaginary part set to +0.0, while the
                  // real part keeps its bits.
                  EXPECT_TRUE(same_bits(a(i, j), zcomplex{o.re, 0.0}));
                } else {
                  EXPECT_TRUE(same_bits(a(i, j), o));
                }
                continue;
              }
              // On the diagonal the two terms are conjugates of each other, so their sum is real
              // and only the old imaginary part has to be dropped from ref.
              const lcomplex upd = widen(alpha) * widen(x[i]) * widen(conj(y[j])) +
                                   widen(conj(alpha)) * widen(y[i]) * widen(conj(x[j]));
              lcomplex ref = widen(o) + upd;
              if (i == j) ref.im = 0;
              // Each element receives a single update, so unlike the zhemv bound this one does not
              // grow with n.
              const long double bound =
                  16 * eps *
                  (abs_wide(widen(o)) + 2 * abs_wide(widen(alpha)) *
                                            (abs_wide(widen(x[i])) * abs_wide(widen(y[j])) +
                                             abs_wide(widen(y[i])) * abs_wide(widen(x[j]))));
              ASSERT_LE(abs_diff(a(i, j), ref), bound)
                  << "uplo " << int(uplo) << " n " << n << " (" << i << ", " << j << ")";
              if (i == j) {
                // The bound above cannot tell -0.0 from 0.0; the bit test requires the positive
                // zero.
                EXPECT_TRUE(same_bits(zcomplex{0, a(i, j).im}, zcomplex{0, 0.0}));
              }
            }
          EXPECT_TRUE(other_triangle_intact(a, uplo));
        }
}

TEST(Zher2, FollowsTheOrderOfSumsOfItsCpuType) {
  const bool def = current_cpu_type() == 0;
  const zcomplex alpha{0.9, 0.4};
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Int n : {1, 2, 3, 4, 6, 7})
      for (bool unit : {true, false})
        for (Int empty : {Int{-1}, Int{1}, Int{2}}) {
          const Int incx = unit ? 1 : 2, incy = unit ? 1 : -1;
          GuardedMatrix<zcomplex> a(n, n, n + 1);
          make_hermitian(a, uplo, static_cast<std::uint64_t>(n * 5));
          GuardedVector<zcomplex> x(n, incx), y(n, incy);
          x.fill_random(31);
          y.fill_random(32);
          // For n = 1 neither column 1 nor 2 exists, and for n = 2 column 2 does not; those runs
          // keep all vector elements as filled.
          if (empty < n && empty >= 0) x[empty] = y[empty] = {0.0, 0.0};
          std::vector<zcomplex> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
          for (Int i = 0; i < n; ++i)
            xs[static_cast<std::size_t>(i)] = x[i], ys[static_cast<std::size_t>(i)] = y[i];
          // The model works on its own copy of A, with the same leading dimension, so both results
          // share the index i + j * ld.
          std::vector<zcomplex> expect = a.copy();
          model_zher2(def, unit, uplo == Uplo::Upper, n, alpha, xs.data(), ys.data(), expect.data(), a.ld());
          qel_blas_xzher2(uplo, n, alpha, x.data(), incx, y.data(), incy, a.data(), a.ld());
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < n; ++i)
              if (in_triangle(uplo, i, j)) {
                ASSERT_TRUE(same_bits(a(i, j), expect[static_cast<std::size_t>(i + j * a.ld())]))
                    << "uplo " << int(uplo) << " n " << n << " unit " << unit << " empty " << empty << " ("
                    << i << ", " << j << ")";
              }
        }
}

// Each call has one reason to return: the first has a zero alpha with a full order, the second a
// nonzero alpha with order 0. The whole copy is compared, so a diagonal imaginary part cleared
// before the return would fail too.
TEST(Zher2, LeavesTheMatrixForAZeroAlphaOrOrder) {
  const Int n = 5;
  GuardedMatrix<zcomplex> a(n, n, n + 1);
  make_hermitian(a, Uplo::Upper, 9);
  GuardedVector<zcomplex> x(n, 1), y(n, 1);
  x.fill_random(1);
  y.fill_random(2);
  const std::vector<zcomplex> old = a.copy();
  qel_blas_xzher2(Uplo::Upper, n, {-0.0, 0.0}, x.data(), 1, y.data(), 1, a.data(), a.ld());
  qel_blas_xzher2(Uplo::Upper, 0, {1, 0}, x.data(), 1, y.data(), 1, a.data(), a.ld());
  EXPECT_EQ(std::memcmp(old.data(), a.data(), old.size() * sizeof(zcomplex)), 0);
}

}  // namespace
}  // namespace qel::test
