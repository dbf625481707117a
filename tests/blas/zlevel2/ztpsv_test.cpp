// ztpsv of the running CPU type (one run per processor profile): scaled residuals over every
// triangle, case, diagonal and stride, the extended-range quotient, and the diagonal rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "blas/dispatch/zlevel2.h"
#include "support/guarded.h"
#include "support/oracle.h"
#include "support/profiles.h"
#include "ztpsv_model.h"

namespace qel::test {
namespace {

bool in_triangle(Uplo uplo, Int i, Int j) { return uplo == Uplo::Upper ? i <= j : i >= j; }

/// Packs the `uplo` triangle of a (n x n) column by column.
std::vector<zcomplex> pack(const std::vector<zcomplex>& a, Int n, Uplo uplo) {
  std::vector<zcomplex> ap;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
      if (in_triangle(uplo, i, j)) ap.push_back(a[static_cast<std::size_t>(i + j * n)]);
  return ap;
}

TEST(Ztpsv, SolvesEveryTriangleCaseDiagonalAndStride) {
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (Diag diag : {Diag::NonUnit, Diag::Unit})
        for (Int n : {1, 3, 4, 5, 8, 13, 19})
          for (Int incx : {1, -1, 2}) {
            GuardedMatrix<zcomplex> full(n, n, n);
            full.fill_random(static_cast<std::uint64_t>(n * 11));
            std::vector<zcomplex> a(static_cast<std::size_t>(n * n));
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < n; ++i) {
                zcomplex e = in_triangle(uplo, i, j) ? full(i, j) : zcomplex{};
                if (i == j)
                  e = diag == Diag::Unit ? zcomplex{quiet_nan(), quiet_nan()} : zcomplex{2.0 + e.re, e.im};
                a[static_cast<std::size_t>(i + j * n)] = e;
              }
            const std::vector<zcomplex> ap = pack(a, n, uplo);
            GuardedVector<zcomplex> x(n, incx, 8);
            x.fill_random(5);
            std::vector<zcomplex> b(static_cast<std::size_t>(n));
            for (Int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = x[i];
            qel_blas_xztpsv(uplo, op, diag, n, ap.data(), x.data(), incx);
            // op(A)*x - b in long double, scaled by the sizes of its terms.
            for (Int i = 0; i < n; ++i) {
              lcomplex r =
                  widen(zcomplex{-b[static_cast<std::size_t>(i)].re, -b[static_cast<std::size_t>(i)].im});
              long double mag = abs_wide(widen(b[static_cast<std::size_t>(i)]));
              for (Int k = 0; k < n; ++k) {
                const Int ii = op == Op::NoTrans ? i : k, kk = op == Op::NoTrans ? k : i;
                if (!in_triangle(uplo, ii, kk)) continue;
                zcomplex e = ii == kk && diag == Diag::Unit ? zcomplex{1, 0}
                                                            : a[static_cast<std::size_t>(ii + kk * n)];
                if (op == Op::ConjTrans) e = conj(e);
                r = r + widen(e) * widen(x[k]);
                mag += abs_wide(widen(e)) * abs_wide(widen(x[k]));
              }
              ASSERT_LE(abs_wide(r), 16 * (n + 2) * eps * mag)
                  << "uplo " << int(uplo) << " op " << int(op) << " diag " << int(diag) << " n " << n
                  << " incx " << incx << " row " << i;
            }
            EXPECT_TRUE(x.padding_intact());
          }
}

TEST(Ztpsv, FollowsTheOrderOfItsCpuType) {
  const bool def = current_cpu_type() == 0;
  for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (Diag diag : {Diag::NonUnit, Diag::Unit})
        for (Int n : {1, 5, 9, 18})
          for (Int incx : {1, -1}) {
            GuardedMatrix<zcomplex> full(n, n, n);
            full.fill_random(static_cast<std::uint64_t>(n * 13 + 1));
            std::vector<zcomplex> a(static_cast<std::size_t>(n * n));
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < n; ++i)
                a[static_cast<std::size_t>(i + j * n)] =
                    !in_triangle(uplo, i, j)
                        ? zcomplex{}
                        : (i == j ? zcomplex{1.5 + full(i, j).re, full(i, j).im} : full(i, j));
            const std::vector<zcomplex> ap = pack(a, n, uplo);
            GuardedVector<zcomplex> x(n, incx);
            x.fill_random(17);
            std::vector<zcomplex> xm(static_cast<std::size_t>(n));
            for (Int i = 0; i < n; ++i) xm[static_cast<std::size_t>(i)] = x[i];
            TpsvModel m{def,
                        uplo == Uplo::Upper,
                        op == Op::ConjTrans,
                        diag == Diag::Unit,
                        incx == 1,
                        n,
                        a.data(),
                        xm.data()};
            if (op == Op::NoTrans) {
              m.run_n();
            } else {
              m.run_tc();
            }
            qel_blas_xztpsv(uplo, op, diag, n, ap.data(), x.data(), incx);
            for (Int i = 0; i < n; ++i)
              ASSERT_EQ(std::memcmp(&x[i], &xm[static_cast<std::size_t>(i)], sizeof(zcomplex)), 0)
                  << "uplo " << int(uplo) << " op " << int(op) << " diag " << int(diag) << " n " << n
                  << " incx " << incx << " element " << i;
          }
}

TEST(Ztpsv, DividesDiagonalsNearTheEndsOfTheRangeWithoutOverflow) {
  // 1 / (1e200 + 1e200i) and 1e-200 / (1e-200 i): their squares leave the double range.
  struct Row {
    zcomplex d, u, q;
  };
  const Row rows[] = {{{1e200, 0}, {1, 0}, {1e-200, 0}},
                      {{1e200, 1e200}, {2e200, 0}, {1, -1}},
                      {{0, 1e-200}, {1e-200, 0}, {0, -1}}};
  for (const Row& r : rows)
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (Int incx : {1, 2}) {
        GuardedVector<zcomplex> x(1, incx);
        x[0] = r.u;
        qel_blas_xztpsv(Uplo::Upper, op, Diag::NonUnit, 1, &r.d, x.data(), incx);
        const zcomplex want = op == Op::ConjTrans ? conj(r.q) : r.q;
        EXPECT_NEAR(x[0].re, want.re, 4 * eps * std::fabs(want.re) + 1e-300) << int(op) << " " << incx;
        EXPECT_NEAR(x[0].im, want.im, 4 * eps * std::fabs(want.im) + 1e-300) << int(op) << " " << incx;
      }
}

// The unit-stride sums of cases T and C on type 0 go into four partial sums in the extended
// format: the first multiple of eight terms in sweep order, the k-th into P(k mod 4), the rest into
// P0, combined as ((P1 + P2) + P3) + P0; the other types subtract rounded products one by one.
// The last column of the sweep takes a pair of terms that cancel exactly only when they meet in
// one partial sum before the 1 in P0: with eight terms (order 9) the 2nd and 3rd meet as P1 + P2
// and the 1 survives; with twelve (order 13) the 10th and 11th are beyond the groups, so P0 takes
// them one after the other and loses the 1, as it would were they grouped too.
TEST(Ztpsv, UnitStrideSumsOfTheTransposedCasesGroupAsTheirCpuTypeDoes) {
  struct Case {
    Int n, first;  // order, and the sweep position of the first of the two cancelling terms
    double def;    // the last unknown on type 0 (the other types give 0)
  };
  const Case cases[] = {{9, 1, 1.0}, {13, 9, 0.0}};
  const double big = std::ldexp(1.0, 70);
  for (const Case& c : cases)
    for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
      for (Op op : {Op::Trans, Op::ConjTrans}) {
        const Int n = c.n;
        const bool upper = uplo == Uplo::Upper;
        // Sweep position k is row k (upper, last column n - 1) or row n - 1 - k (lower, column 0).
        const Int j = upper ? n - 1 : 0, second = upper ? c.first : n - 1 - c.first,
                  third = upper ? c.first + 1 : n - 2 - c.first;
        std::vector<zcomplex> a(static_cast<std::size_t>(n * n), zcomplex{});
        for (Int k = 0; k < n; ++k) a[static_cast<std::size_t>(k + k * n)] = {1, 0};
        a[static_cast<std::size_t>(second + j * n)] = {1, 0};
        a[static_cast<std::size_t>(third + j * n)] = {1, 0};
        const std::vector<zcomplex> ap = pack(a, n, uplo);
        std::vector<zcomplex> b(static_cast<std::size_t>(n), zcomplex{});
        b[static_cast<std::size_t>(j)] = {1, 0};
        b[static_cast<std::size_t>(second)] = {big, 0};
        b[static_cast<std::size_t>(third)] = {-big, 0};
        struct Variant {
          ztpsv_fn* fn;
          double want;
        };
        const Variant variants[] = {{&qel_blas_ztpsv_def, c.def},
                                    {&qel_blas_ztpsv_sse3, 0.0},
                                    {&qel_blas_ztpsv_ssse3, 0.0},
                                    {&qel_blas_ztpsv_sse42, 0.0}};
        for (const Variant& v : variants)
          for (Diag diag : {Diag::Unit, Diag::NonUnit}) {
            std::vector<zcomplex> x = b;
            v.fn(uplo, op, diag, n, ap.data(), x.data(), 1);
            EXPECT_EQ(x[static_cast<std::size_t>(j)].re, v.want)
                << "n " << n << " upper " << upper << " op " << int(op) << " diag " << int(diag);
            EXPECT_EQ(x[static_cast<std::size_t>(j)].im, 0.0);
          }
      }
}

TEST(Ztpsv, AZeroDiagonalGivesNaNAndAZeroUnknownStillUpdates) {
  const double inf = std::numeric_limits<double>::infinity();
  // Lower 2 x 2 packed: A(0,0), A(1,0), A(1,1).
  for (Int incx : {1, -1}) {
    const zcomplex ap[3] = {{0, 0}, {1, 0}, {1, 0}};
    zcomplex x[2] = {{1, 0}, {1, 0}};
    qel_blas_xztpsv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, 2, ap, x, incx);
    EXPECT_TRUE(std::isnan(x[0].re) && std::isnan(x[1].re));
    const zcomplex ap2[3] = {{1, 0}, {inf, 0}, {1, 0}};
    zcomplex y[2] = {{0, 0}, {1, 0}};
    if (incx < 0) std::swap(y[0], y[1]);
    qel_blas_xztpsv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, 2, ap2, y, incx);
    EXPECT_TRUE(std::isnan(incx > 0 ? y[1].re : y[0].re));  // 0 * infinity
  }
  zcomplex z[2] = {{3, 4}, {5, 6}};
  const zcomplex saved[2] = {z[0], z[1]};
  const zcomplex ap[3] = {{1, 0}, {1, 0}, {1, 0}};
  qel_blas_xztpsv(Uplo::Upper, Op::Trans, Diag::NonUnit, 0, ap, z, 1);
  qel_blas_xztpsv(Uplo::Upper, Op::Trans, Diag::NonUnit, -3, ap, z, 1);
  EXPECT_EQ(std::memcmp(z, saved, sizeof z), 0);
}

}  // namespace
}  // namespace qel::test
