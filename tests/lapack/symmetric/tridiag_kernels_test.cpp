// The tridiagonal reduction kernels against scalar models of their order of operations, bit for
// bit, in every alignment class and on every CPU type; and the cases that tell the orders apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "lapack/symmetric/tridiag_kernels.h"
#include "support/guarded.h"
#include "support/oracle.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::GuardedMatrix;
using test::GuardedVector;

// Compares representations, so +0 and -0 differ and two NaNs with the same bits agree; == would
// answer both the other way.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(zcomplex a, zcomplex b) { return same_bits(a.re, b.re) && same_bits(a.im, b.im); }

constexpr double inf = std::numeric_limits<double>::infinity();

// An 8-byte aligned double has phase 0 or 8; at phase 8 it lies one element before a 16-byte
// boundary.
unsigned phase_of(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 16); }

// ---------------------------------------------------------------- dsymv_blk model

enum class Cls { A0, A8, G };
// Sorts a call into pointers all on a 16-byte boundary (A0), all 8 past one (A8), or the general
// class (G). An odd lda is general at once because the columns then alternate in phase: lda 13 is
// 104 bytes, which is 8 modulo 16.
Cls cls_of(Int lda, std::initializer_list<const void*> ps) {
  if (lda % 2 != 0) return Cls::G;
  bool z = true, e = true;
  for (const void* p : ps) {
    z = z && phase_of(p) == 0;
    e = e && phase_of(p) == 8;
  }
  return z ? Cls::A0 : e ? Cls::A8 : Cls::G;
}

/// Dot sum over rows [i0, i0+R) with an optional peel and passes; two_parts: pairs 1, 3 and 2, 4
/// in separate partial sums.
double model_dot(const double* col, const double* x, Int i0, Int R, bool peel, bool passes, bool two_parts) {
  // Two lanes per partial sum, as in a register of two doubles. The order in which lanes and parts
  // are joined decides the rounding, which is what the model has to reproduce.
  double p1[2] = {0, 0}, p2[2] = {0, 0}, s;
  Int i = i0;
  const Int end = i0 + R;
  // The peeled element starts lane 0. With R = 20 and peel set, 1 element is peeled, two passes
  // take 16 and the last 3 go through the tail loop.
  if (peel && R > 0) p1[0] = col[i] * x[i], ++i;
  if (passes && end - i >= 8) {
    for (; end - i >= 8; i += 8)
      for (int p = 0; p < 4; ++p)
        for (int l = 0; l < 2; ++l) {
          const double pr = col[i + 2 * p + l] * x[i + 2 * p + l];
          // Counting from 0, pairs 1 and 3 of a pass go to p2 when there are two parts, and pairs
          // 0 and 2 to p1.
          if (two_parts && p % 2 == 1) {
            p2[l] += pr;
          } else {
            p1[l] += pr;
          }
        }
    // The parts are joined lane by lane before the two lanes are added; swapping these steps could
    // change the last bit.
    if (two_parts) p1[0] += p2[0], p1[1] += p2[1];
    s = p1[0] + p1[1];
  } else {
    // Without a pass the sum so far is the peeled product, or 0 if there was none.
    s = p1[0];
  }
  for (; i < end; ++i) s += col[i] * x[i];
  return s;
}

// Below 9 elements the sum is plain. From 9 on the phase of y0 decides: at 8 one element is
// peeled, which still leaves 8 for a full pass.
void runtime_rule(Int R, const double* y0, bool& peel, bool& passes) {
  peel = passes = false;
  if (R >= 9 && phase_of(y0) == 0) passes = true;
  if (R >= 9 && phase_of(y0) == 8) peel = passes = true;
}

// Computes y = beta * y + alpha * A * x over the first n columns of a lower triangle or the last n
// of an upper one. Columns go in blocks of four, then singly. The stored elements update the rows
// off the diagonal block, while dot products collect the mirrored half for the block's own rows.
void model_dsymv(bool upper, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                 double beta, double* y) {
  // Returns before the scaling, so an empty block leaves y as it is even for beta = 0.
  if (m < 1 || n < 1) return;
  // beta = 0 stores zeros instead of multiplying, which drops a NaN in y; -0.0 compares equal to
  // 0.0 and goes the same way.
  for (Int i = 0; i < m; ++i) y[i] = beta == 1.0 ? y[i] : beta == 0.0 ? 0.0 : y[i] * beta;
  const Cls c = cls_of(lda, {a, x, y});
  const auto A = [&](Int i, Int j) { return a[(i - 1) + (j - 1) * lda]; };
  const Int q = n / 4;
  // Within a row the columns are added in ascending order, and x * alpha is formed before it meets
  // the matrix element. Regrouping could alter the rounding.
  const auto rows_update = [&](Int i0, Int i1, Int c0, int nc) {  // 1-based rows i0..i1
    for (Int i = i0; i <= i1; ++i)
      for (int k = 0; k < nc; ++k) y[i - 1] = y[i - 1] + A(i, c0 + k) * (x[c0 + k - 1] * alpha);
  };
  if (!upper) {
    // With n = 13 the blocks start at 1, 5 and 9, and column 13 is left to the loop after them.
    for (Int g = 1; g <= 4 * q - 3; g += 4) {
      // The 4 by 4 diagonal block is applied as a full square; elements above the diagonal are
      // read from their mirror image below it.
      for (Int r = g; r < g + 4; ++r)
        for (Int k = 0; k < 4; ++k)
          y[r - 1] += (r >= g + k ? A(r, g + k) : A(g + k, r)) * (x[g + k - 1] * alpha);
      // R counts the rows below the block: with m = 29 and g = 1 it is 25, rows 5 to 29.
      const Int R = m - g - 3;
      bool peel, passes;
      if (c == Cls::A8) {
        // g + 3 is a multiple of 4, so in this class the row after a block is again 8 past a
        // boundary and the peel needs no look at the address.
        peel = R >= 1, passes = R - 1 >= 8;
      } else {
        runtime_rule(R, y + g + 3, peel, passes);
      }
      double s[4];
      // Of the four columns, the last one alone splits its sum into two parts.
      for (int k = 0; k < 4; ++k) s[k] = model_dot(a + (g - 1 + k) * lda, x, g + 3, R, peel, passes, k == 3);
      rows_update(g + 4, m, g, 4);
      // For R = 0 the sums are 0, yet outside A8 the step still runs, and 0 * alpha turns y into
      // NaN when alpha is infinite. The infinite-alpha test depends on this.
      if (R > 0 || c != Cls::A8)
        for (int k = 0; k < 4; ++k) y[g - 1 + k] += s[k] * alpha;
    }
    for (Int j = 4 * q + 1; j <= n; ++j) {
      y[j - 1] += A(j, j) * (x[j - 1] * alpha);
      const Int R = m - j;
      bool peel = false, passes = false;
      if (c == Cls::G) {
        runtime_rule(R, y + j, peel, passes);
      } else if (R > 0) {
        // The rows below j start at 0-based index j. In A0 that address is on a boundary when j is
        // even, in A8 when j is odd, so the peel falls on the other parity.
        peel = (c == Cls::A0) ? j % 2 == 1 : j % 2 == 0;
        passes = R - (peel ? 1 : 0) >= 8;
      }
      // Unlike the blocks, single columns skip the empty sum in A0 as well; the general class
      // still adds 0 * alpha.
      if (R == 0 && c != Cls::G) continue;
      const double s = model_dot(a + (j - 1) * lda, x, j, R, peel, passes, true);
      rows_update(j + 1, m, j, 1);
      y[j - 1] += s * alpha;
    }
    return;
  }
  // The upper sums start at row 1 whatever the column, so A0 has no peel and A8 peels one element.
  // A0 makes a pass from 8 elements on, where the general rule asks for 9.
  const auto plan = [&](Int R, bool& peel, bool& passes) {
    if (c == Cls::A0) {
      peel = false, passes = R >= 8;
    } else if (c == Cls::A8) {
      peel = R >= 1, passes = R >= 9;
    } else {
      runtime_rule(R, y, peel, passes);
    }
  };
  // Blocks run from the right edge: m = 29 and n = 13 give g = 26, 22 and 18, then column 17
  // alone.
  for (Int g = m - 3; g >= m - 4 * q + 1; g -= 4) {
    bool peel, passes;
    plan(g - 1, peel, passes);
    double s[4];
    for (int k = 0; k < 4; ++k) s[k] = model_dot(a + (g - 1 + k) * lda, x, 0, g - 1, peel, passes, k == 3);
    rows_update(1, g - 1, g, 4);
    if (g > 1 || c != Cls::A8)
      for (int k = 0; k < 4; ++k) y[g - 1 + k] += s[k] * alpha;
    // The diagonal block comes last here, after the rows above it, where the lower case applies it
    // first.
    for (Int r = g; r < g + 4; ++r)
      for (Int k = 0; k < 4; ++k)
        y[r - 1] += (r <= g + k ? A(r, g + k) : A(g + k, r)) * (x[g + k - 1] * alpha);
  }
  for (Int j = m - 4 * q; j >= m - n + 1; --j) {
    bool peel, passes;
    plan(j - 1, peel, passes);
    const double s = model_dot(a + (j - 1) * lda, x, 0, j - 1, peel, passes, true);
    rows_update(1, j - 1, j, 1);
    if (j > 1 || c != Cls::A8) y[j - 1] += s * alpha;
    y[j - 1] += A(j, j) * (x[j - 1] * alpha);
  }
}

// A symmetric problem in guarded memory: the block's matrix, x and y.
struct RealCase {
  Int m, n, lda;
  // Byte offsets from a 16-byte boundary. With lda they decide the class: an even lda and equal
  // phases give A0 or A8, an odd lda or mixed phases the general one.
  int phase_a, phase_x, phase_y;
};

const RealCase real_cases[] = {
    {1, 1, 2, 0, 0, 0},    {4, 4, 4, 0, 0, 0},    {4, 4, 4, 8, 8, 8},    {10, 2, 10, 0, 0, 0},
    {10, 2, 10, 8, 8, 8},  {10, 2, 11, 0, 0, 0},  {12, 4, 12, 0, 0, 0},  {12, 5, 12, 8, 8, 8},
    {12, 5, 13, 0, 8, 0},  {17, 7, 18, 0, 0, 0},  {29, 13, 30, 8, 8, 8}, {29, 13, 31, 8, 0, 8},
    {40, 40, 40, 0, 0, 0}, {40, 40, 40, 8, 8, 8}, {33, 33, 35, 8, 8, 0}, {25, 9, 26, 0, 8, 8},
    {64, 21, 64, 0, 0, 8}, {9, 9, 9, 8, 0, 0},
};

using DsymvVariant = dsymv_blk_fn*;
const DsymvVariant dsymv_variants[] = {qel_lapack_dsymv_blk_def, qel_lapack_dsymv_blk_sse3,
                                       qel_lapack_dsymv_blk_ssse3, qel_lapack_dsymv_blk_sse42};

TEST(DsymvBlk, EveryVariantMatchesTheScheduleModelBitForBit) {
  for (const bool upper : {false, true})
    for (const RealCase& rc : real_cases)
      for (const double beta : {0.0, 1.0, -0.75})
        for (int v = 0; v < 4; ++v) {
          GuardedMatrix<double> a(rc.m, rc.m, rc.lda, rc.phase_a);
          GuardedVector<double> x(rc.m, 1, rc.phase_x), y(rc.m, 1, rc.phase_y);
          a.fill_random(11 + static_cast<std::uint64_t>(rc.m));
          x.fill_random(12);
          y.fill_random(13);
          // Outside the block's stored part: NaN that must not be read.
          for (Int j = 0; j < rc.m; ++j)
            for (Int i = 0; i < rc.m; ++i) {
              const bool in_cols = upper ? j >= rc.m - rc.n : j < rc.n;
              const bool in_tri = upper ? i <= j : i >= j;
              if (!(in_cols && in_tri)) a(i, j) = test::quiet_nan();
            }
          std::vector<double> want(static_cast<std::size_t>(rc.m));
          for (Int i = 0; i < rc.m; ++i) want[i] = y[i];
          // The model runs on a copy of y at the same phase, since the phase picks the schedule.
          GuardedVector<double> ym(rc.m, 1, rc.phase_y);
          for (Int i = 0; i < rc.m; ++i) ym[i] = y[i];
          model_dsymv(upper, rc.m, rc.n, 0.625, a.data(), rc.lda, x.data(), beta, ym.data());
          dsymv_variants[v](upper ? Uplo::Upper : Uplo::Lower, rc.m, rc.n, 0.625, a.data(), rc.lda, x.data(),
                            beta, y.data());
          for (Int i = 0; i < rc.m; ++i)
            ASSERT_TRUE(same_bits(y[i], ym[i]))
                << "variant " << v << " upper " << upper << " m " << rc.m << " n " << rc.n << " lda "
                << rc.lda << " row " << i << ": " << y[i] << " vs " << ym[i];
          // The loop above covers the m entries of y; this covers the guard areas around the three
          // arrays.
          ASSERT_TRUE(a.padding_intact() && x.padding_intact() && y.padding_intact());
        }
}

TEST(DsymvBlk, AnInfiniteAlphaShowsWhereTheZeroDotStepRuns) {
  // m = n = 4, A and x all 1, y = 0, beta = 1: the 0-aligned and general paths add 0*inf.
  for (const bool upper : {false, true})
    for (const int ph : {0, 8})
      for (DsymvVariant f : dsymv_variants) {
        GuardedMatrix<double> a(4, 4, 4, ph);
        GuardedVector<double> x(4, 1, ph), y(4, 1, ph);
        for (Int j = 0; j < 4; ++j) {
          x[j] = 1.0, y[j] = 0.0;
          for (Int i = 0; i < 4; ++i) a(i, j) = 1.0;
        }
        f(upper ? Uplo::Upper : Uplo::Lower, 4, 4, inf, a.data(), 4, x.data(), 1.0, y.data());
        // The four additions of 1 * inf give inf. At phase 0 the empty dot product then adds 0 *
        // inf, a NaN; at phase 8 that step is skipped and inf remains.
        for (Int i = 0; i < 4; ++i) EXPECT_EQ(std::isnan(y[i]), ph == 0) << y[i];
      }
  // m = n = 1 with an odd lda (general path): NaN; aligned: +inf.
  for (const Int lda : {1, 2})
    for (DsymvVariant f : dsymv_variants) {
      GuardedMatrix<double> a(1, 1, lda, 0);
      GuardedVector<double> x(1, 1, 0), y(1, 1, 0);
      a(0, 0) = x[0] = y[0] = 1.0;
      f(Uplo::Lower, 1, 1, inf, a.data(), lda, x.data(), 1.0, y.data());
      // The phases are all 0, so lda alone picks the path: 1 is odd and general, 2 is A0, whose
      // single columns skip the empty sum.
      EXPECT_EQ(std::isnan(y[0]), lda == 1);
    }
}

TEST(DsymvBlk, EarlyReturnsAndBetaZero) {
  double y[3] = {test::quiet_nan(), 2.0, 3.0};
  const double a[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, x[3] = {1, 1, 1};
  // beta is 0, so a scaling before the return would have turned the NaN into 0.
  qel_lapack_xdsymv_blk(Uplo::Lower, 3, 0, 1.0, a, 3, x, 0.0, y);
  EXPECT_TRUE(std::isnan(y[0]));
  qel_lapack_xdsymv_blk(Uplo::Lower, 0, 3, 1.0, a, 3, x, 0.0, y);
  EXPECT_TRUE(std::isnan(y[0]));
  qel_lapack_xdsymv_blk(Uplo::Lower, 3, 3, 1.0, a, 3, x, -0.0, y);  // the NaN is dropped, not scaled
  // Three products of 1 on a cleared y; small integers add exactly in any order.
  EXPECT_EQ(y[0], 3.0);
}

// ---------------------------------------------------------------- dsyr2_blk model

void model_dsyr2(bool upper, Int m, Int n, double alpha, const double* x, const double* y, double* a,
                 Int lda) {
  if (m < 1 || n < 1) return;
  const Cls c = cls_of(lda, {a, x, y});
  // The three forms agree in exact arithmetic and differ in which sum is rounded first. alpha is
  // multiplied into the column factor, not into the row factor.
  const auto upd = [&](Int i, Int j, int form) {  // 1-based; 0 x-first, 1 y-first, 2 products-first
    double& e = a[(i - 1) + (j - 1) * lda];
    const double X = x[i - 1] * (alpha * y[j - 1]), Y = y[i - 1] * (alpha * x[j - 1]);
    e = form == 0 ? (e + X) + Y : form == 1 ? (e + Y) + X : (X + Y) + e;
  };
  // The peel depends on the address of the first updated matrix element, not on y as in dsymv, and
  // applies to the general class with at least 9 rows.
  const auto peeled = [&](Int r, const double* first) {
    return c == Cls::G && r >= 9 && phase_of(first) == 8;
  };
  const Int ne = n / 2 * 2;
  if (!upper) {
    // Columns go in pairs: n = 5 gives (1, 2) and (3, 4), with column 5 alone afterwards.
    for (Int j = 1; j < ne; j += 2) {
      // Row j belongs to column j alone, as (j, j + 1) lies above the diagonal, so it is handled
      // apart from the rows the two columns share.
      upd(j, j, 1);
      const bool p = peeled(m - j, a + j + (j - 1) * lda);
      // In a peeled pair the first shared row adds the y term first; the rows after it add the x
      // term first.
      for (Int i = j + 1; i <= m; ++i)
        for (Int k = 0; k < 2; ++k) upd(i, j + k, (p && i == j + 1) ? 1 : 0);
    }
    if (n % 2 == 1)
      for (Int i = n; i <= m; ++i) upd(i, n, 0);
    return;
  }
  // Pairs are taken from the right: m = 12 and n = 5 give cc = 12 and 10, then column 8 alone.
  for (Int cc = m; cc >= m - ne + 2; cc -= 2) {
    const bool p = peeled(cc - 1, a + (cc - 2) * lda);
    // A peeled first row adds its two products together before the matrix element joins them,
    // unlike the lower case.
    for (Int i = 1; i <= cc - 1; ++i)
      for (Int k = 0; k < 2; ++k) upd(i, cc - 1 + k, (p && i == 1) ? 2 : 0);
    upd(cc, cc, 1);
  }
  if (n % 2 == 1) {
    const Int cc = m - n + 1;
    const bool p = peeled(cc, a + (cc - 1) * lda);
    for (Int i = 1; i <= cc; ++i) upd(i, cc, (p && i == 1) ? 2 : 0);
  }
}

TEST(Dsyr2Blk, EveryVariantMatchesTheFormModelBitForBit) {
  dsyr2_blk_fn* const variants[] = {qel_lapack_dsyr2_blk_def, qel_lapack_dsyr2_blk_sse3,
                                    qel_lapack_dsyr2_blk_ssse3, qel_lapack_dsyr2_blk_sse42};
  for (const bool upper : {false, true})
    for (const RealCase& rc : real_cases)
      for (int v = 0; v < 4; ++v) {
        // am has the same phase and lda as a, because the model derives its class from the
        // addresses it is given.
        GuardedMatrix<double> a(rc.m, rc.m, rc.lda, rc.phase_a), am(rc.m, rc.m, rc.lda, rc.phase_a);
        GuardedVector<double> x(rc.m, 1, rc.phase_x), y(rc.m, 1, rc.phase_y);
        a.fill_random(21);
        x.fill_random(22);
        y.fill_random(23);
        for (Int j = 0; j < rc.m; ++j)
          for (Int i = 0; i < rc.m; ++i) am(i, j) = a(i, j);
        const double alpha = 0.3;  // a general alpha tells the forms apart
        model_dsyr2(upper, rc.m, rc.n, alpha, x.data(), y.data(), am.data(), rc.lda);
        variants[v](upper ? Uplo::Upper : Uplo::Lower, rc.m, rc.n, alpha, x.data(), y.data(), a.data(),
                    rc.lda);
        // Runs over the whole square, so a write into the other triangle or outside the n columns
        // shows up too.
        for (Int j = 0; j < rc.m; ++j)
          for (Int i = 0; i < rc.m; ++i)
            ASSERT_TRUE(same_bits(a(i, j), am(i, j))) << "variant " << v << " upper " << upper << " m "
                                                      << rc.m << " n " << rc.n << " at " << i << "," << j;
        ASSERT_TRUE(a.padding_intact());
      }
}

// ---------------------------------------------------------------- dsyr2k_blk model

/// The sequential form everywhere, and the doubled form on the diagonals CPU type 1 takes alone.
void model_dsyr2k(bool upper, bool type1, Int m, Int k, Int n, const double* a, Int lda, const double* b,
                  Int ldb, double* c, Int ldc) {
  if (m < 1 || k < 1 || n < 1) return;
  // The condition of cls_of for A0 or A8, except that each matrix brings its own leading
  // dimension.
  const bool aligned = lda % 2 == 0 && ldb % 2 == 0 && ldc % 2 == 0 &&
                       ((phase_of(a) == 0 && phase_of(b) == 0 && phase_of(c) == 0) ||
                        (phase_of(a) == 8 && phase_of(b) == 8 && phase_of(c) == 8));
  const auto A = [&](Int i, Int l) { return a[(i - 1) + (l - 1) * lda]; };
  const auto B = [&](Int i, Int l) { return b[(i - 1) + (l - 1) * ldb]; };
  const Int k4 = k / 4 * 4;
  for (Int j = 1; j <= m; ++j)
    for (Int i = 1; i <= m; ++i) {
      const bool in = upper ? (j >= m - n + 1 && i <= j) : (j <= n && i >= j);
      if (!in) continue;
      double& e = c[(i - 1) + (j - 1) * ldc];
      bool doubled = false;
      if (type1 && i == j) {
        if (upper) {
          // Upper: the right column of each pair, counted from the right edge. m = 8 and n = 4
          // mark j = 8 and 6.
          doubled = aligned && (m - j) % 2 == 0 && (m - j) / 2 < n / 2;
        } else {
          // Lower: the left column of each aligned pair, j = 1 and 3 for n = 4. Without alignment
          // it is instead a column with at least 9 rows whose diagonal element sits at phase 8.
          doubled = aligned ? (j % 2 == 1 && j + 1 <= n / 2 * 2) : (m - j + 1 >= 9 && phase_of(&e) == 8);
        }
      }
      if (!doubled) {
        // Each l subtracts two products, the A * B one first. On the diagonal the two are equal,
        // which is what lets the other form double one.
        for (Int l = 1; l <= k; ++l) e = (e - A(i, l) * B(j, l)) - B(i, l) * A(j, l);
        continue;
      }
      // This is -2 * B * A, built by subtracting B twice from 0.0. A zero B therefore gives +0
      // before the product with A.
      const auto t = [&](Int q) { return ((0.0 - B(j, q)) - B(j, q)) * A(j, q); };
      // The group of four is folded in from its last term: t(4), t(3), t(2), then t(1). With k = 5
      // the fifth term follows on its own.
      for (Int l = 1; l <= k4; l += 4) e = t(l) + (t(l + 1) + (t(l + 2) + (t(l + 3) + e)));
      for (Int l = k4 + 1; l <= k; ++l) e = t(l) + e;
    }
}

TEST(Dsyr2kBlk, EveryVariantMatchesItsFormBitForBit) {
  dsyr2k_blk_fn* const variants[] = {qel_lapack_dsyr2k_blk_def, qel_lapack_dsyr2k_blk_sse3,
                                     qel_lapack_dsyr2k_blk_ssse3, qel_lapack_dsyr2k_blk_sse42};
  struct Case {
    Int m, k, ld;
    int phase;
  };
  const Case cases[] = {{1, 1, 2, 0},   {2, 3, 2, 0},   {8, 4, 8, 0},   {8, 5, 8, 8},    {9, 9, 10, 8},
                        {12, 5, 12, 0}, {12, 4, 13, 0}, {13, 7, 14, 8}, {21, 16, 22, 0}, {20, 2, 21, 8}};
  for (const bool upper : {false, true})
    for (const Case& cs : cases)
      for (const Int n : {cs.m, (cs.m + 1) / 2})
        for (int v = 0; v < 4; ++v) {
          GuardedMatrix<double> a(cs.m, cs.k, cs.ld, cs.phase), b(cs.m, cs.k, cs.ld, cs.phase);
          GuardedMatrix<double> c(cs.m, cs.m, cs.ld, cs.phase), cm(cs.m, cs.m, cs.ld, cs.phase);
          a.fill_random(31);
          b.fill_random(32);
          c.fill_random(33);
          for (Int j = 0; j < cs.m; ++j)
            for (Int i = 0; i < cs.m; ++i) cm(i, j) = c(i, j);
          // Index 1 is the SSE3 variant, the one whose diagonals may take the doubled form. n is m
          // or half of m rounded up, so blocks narrower than the matrix are covered.
          model_dsyr2k(upper, v == 1, cs.m, cs.k, n, a.data(), cs.ld, b.data(), cs.ld, cm.data(), cs.ld);
          variants[v](upper ? Uplo::Upper : Uplo::Lower, cs.m, cs.k, n, a.data(), cs.ld, b.data(), cs.ld,
                      c.data(), cs.ld);
          for (Int j = 0; j < cs.m; ++j)
            for (Int i = 0; i < cs.m; ++i)
              ASSERT_TRUE(same_bits(c(i, j), cm(i, j))) << "variant " << v << " upper " << upper << " m "
                                                        << cs.m << " n " << n << " at " << i << "," << j;
          ASSERT_TRUE(c.padding_intact());
        }
}

TEST(Dsyr2kBlk, TheDoubledFormDropsTheSignOfAZeroDiagonal) {
  // m = n = 2, 0-aligned, C(2,2) = -0.0, A(2,q) = 1, B(2,q) = 0: only CPU type 1 stores +0.0.
  for (const bool upper : {false, true})
    for (int v = 0; v < 4; ++v) {
      dsyr2k_blk_fn* const variants[] = {qel_lapack_dsyr2k_blk_def, qel_lapack_dsyr2k_blk_sse3,
                                         qel_lapack_dsyr2k_blk_ssse3, qel_lapack_dsyr2k_blk_sse42};
      GuardedMatrix<double> a(2, 4, 2, 0), b(2, 4, 2, 0), c(2, 2, 2, 0);
      for (Int l = 0; l < 4; ++l) a(0, l) = a(1, l) = 1.0, b(0, l) = b(1, l) = 0.0;
      // In the sequential form, subtracting +0 from -0 keeps -0. In the doubled form t is +0, and
      // +0 added to -0 gives +0, so the sign is lost.
      c(0, 0) = c(1, 1) = -0.0;
      c(0, 1) = c(1, 0) = 0.0;
      variants[v](upper ? Uplo::Upper : Uplo::Lower, 2, 4, 2, a.data(), 2, b.data(), 2, c.data(), 2);
      const Int d = upper ? 1 : 0;  // upper: the right column of the pair; lower: the left one
      EXPECT_EQ(std::signbit(c(d, d)), v != 1) << "variant " << v << " upper " << upper;
      EXPECT_TRUE(std::signbit(c(1 - d, 1 - d)));
    }
}

// ---------------------------------------------------------------- complex kernels

/// The packed body's order, in plain complex arithmetic.
void model_zhemv_packed(bool upper, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                        const zcomplex* x, zcomplex beta, zcomplex* y) {
  if (m < 1 || n < 1) return;
  // A beta of (1, 0) leaves y alone and (0, 0) clears it without reading it, the same split as in
  // the real kernel.
  if (!(beta.re == 1.0 && beta.im == 0.0))
    for (Int i = 0; i < m; ++i) y[i] = (beta.re == 0.0 && beta.im == 0.0) ? zcomplex{} : y[i] * beta;
  const auto A = [&](Int i, Int j) { return a[(i - 1) + (j - 1) * lda]; };
  // Element of the full Hermitian matrix. The diagonal's imaginary part is replaced by 0 without
  // being read, which lets the test fill it with NaN.
  const auto H = [&](Int r, Int c) {
    if (r == c) return zcomplex{A(r, r).re, 0.0};
    return (upper ? r < c : r > c) ? A(r, c) : conj(A(c, r));
  };
  const Int q = n / 4;
  // Handles four columns from c1 with the rows rlo to rhi outside the diagonal block. The lower
  // case applies the diagonal block before those rows, the upper case after the sums are added.
  const auto block = [&](Int c1, Int rlo, Int rhi) {
    zcomplex t[4], s[4];
    for (int k = 0; k < 4; ++k) t[k] = alpha * x[c1 + k - 1];
    const auto diag = [&] {
      for (Int r = c1; r < c1 + 4; ++r)
        for (int k = 0; k < 4; ++k) y[r - 1] += H(r, c1 + k) * t[k];
    };
    if (!upper) diag();
    for (Int i = rlo; i <= rhi; ++i) {
      for (int k = 0; k < 4; ++k) s[k] += conj(A(i, c1 + k)) * x[i - 1];
      // The row update goes from the fourth column down to the first, while the sums above go up.
      // The first half of the ordering test tells this direction apart.
      for (int k = 3; k >= 0; --k) y[i - 1] += A(i, c1 + k) * t[k];
    }
    for (int k = 0; k < 4; ++k) y[c1 + k - 1] += alpha * s[k];
    if (upper) diag();
  };
  if (upper) {
    // m = n = 13 gives blocks at columns 10, 6 and 2, and column 1 is left over.
    for (Int kb = 1; kb <= q; ++kb) block(m - 4 * kb + 1, 1, m - 4 * kb);
    for (Int j = m - 4 * q; j >= m - n + 1; --j) {
      const zcomplex t = alpha * x[j - 1];
      zcomplex s;
      for (Int i = 1; i < j; ++i) y[i - 1] += A(i, j) * t, s += conj(A(i, j)) * x[i - 1];
      // alpha * s joins y before the diagonal term. For j = 1 the sum is zero and is still added.
      y[j - 1] = (y[j - 1] + alpha * s) + zcomplex{A(j, j).re, 0.0} * t;
    }
    return;
  }
  for (Int kb = 1; kb <= q; ++kb) block(4 * kb - 3, 4 * kb + 1, m);
  for (Int j = 4 * q + 1; j <= n; ++j) {
    const zcomplex t = alpha * x[j - 1];
    y[j - 1] += zcomplex{A(j, j).re, 0.0} * t;
    // The last row has nothing below it, so the alpha * s step is left out, unlike column 1 of the
    // upper case.
    if (j == m) continue;
    zcomplex s;
    for (Int i = j + 1; i <= m; ++i) y[i - 1] += A(i, j) * t, s += conj(A(i, j)) * x[i - 1];
    y[j - 1] += alpha * s;
  }
}

/// The baseline body's order: every real product rounded and added on its own, the columns of a
/// block ascending, the conjugate's imaginary part 0 - e.im.
void model_zhemv_baseline(bool upper, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                          const zcomplex* x, zcomplex beta, zcomplex* y) {
  if (m < 1 || n < 1) return;
  if (!(beta.re == 1.0 && beta.im == 0.0))
    for (Int i = 0; i < m; ++i) {
      const zcomplex v = y[i];
      y[i] = (beta.re == 0.0 && beta.im == 0.0)
                 ? zcomplex{}
                 : zcomplex{beta.re * v.re - beta.im * v.im, v.re * beta.im + v.im * beta.re};
    }
  const auto A = [&](Int i, Int j) { return a[(i - 1) + (j - 1) * lda]; };
  const auto tcol = [&](Int j) {
    const zcomplex v = x[j - 1];
    return zcomplex{al.re * v.re - al.im * v.im, v.re * al.im + v.im * al.re};
  };
  // Adds e * t so that each real product meets the running value and is rounded there. The packed
  // model forms the complex product first; the second half of the ordering test shows the
  // difference.
  const auto plain = [&](Int i, zcomplex e, zcomplex t) {
    zcomplex& v = y[i - 1];
    v = {(v.re + e.re * t.re) - e.im * t.im, (v.im + e.im * t.re) + e.re * t.im};
  };
  const auto mirrored = [&](Int i, zcomplex e, zcomplex t) {
    zcomplex& v = y[i - 1];
    // For an imaginary part of +0 this gives +0, where a negation would give -0.
    const double c = 0.0 - e.im;
    v = {(v.re + e.re * t.re) - c * t.im, (v.im + c * t.re) + e.re * t.im};
  };
  const auto diagonal = [&](Int j, zcomplex t) {
    zcomplex& v = y[j - 1];
    v = {v.re + A(j, j).re * t.re, v.im + A(j, j).re * t.im};
  };
  // Unlike the updates of y, the brackets here form the whole product before it is added to s.
  const auto mirror_sum = [&](zcomplex& s, zcomplex e, zcomplex xi) {
    const double c = 0.0 - e.im;
    s = {s.re + (e.re * xi.re - xi.im * c), s.im + (c * xi.re + xi.im * e.re)};
  };
  const auto alpha_step = [&](Int j, zcomplex s) {
    zcomplex& v = y[j - 1];
    v = {(v.re + al.re * s.re) - al.im * s.im, (v.im + s.re * al.im) + s.im * al.re};
  };
  // Row r of the diagonal block of columns c1..c1+3, columns ascending.
  const auto diag_row = [&](Int r, Int c1, const zcomplex(&t)[4]) {
    // Columns ascend across the diagonal, so a row mixes stored and mirrored elements: row c1 + 1
    // of the lower case takes one plain element, its diagonal, then two mirrored ones.
    for (Int c = c1; c < c1 + 4; ++c) {
      if (c == r) {
        diagonal(r, t[c - c1]);
      } else if (upper ? c > r : c < r) {
        plain(r, A(r, c), t[c - c1]);
      } else {
        mirrored(r, A(c, r), t[c - c1]);
      }
    }
  };
  const Int q = n / 4;
  for (Int kb = 1; kb <= q; ++kb) {
    const Int c1 = upper ? m - 4 * kb + 1 : 4 * kb - 3;
    zcomplex t[4], s[4];
    for (int k = 0; k < 4; ++k) t[k] = tcol(c1 + k);
    if (!upper)
      for (Int r = c1; r < c1 + 4; ++r) diag_row(r, c1, t);
    // The rows above the diagonal block for the upper triangle, below it for the lower. The range
    // is empty when the block touches that edge, and alpha * 0 is then still added.
    const Int lo = upper ? 1 : c1 + 4, hi = upper ? c1 - 1 : m;
    for (Int i = lo; i <= hi; ++i)
      for (int k = 0; k < 4; ++k) {
        plain(i, A(i, c1 + k), t[k]);
        mirror_sum(s[k], A(i, c1 + k), x[i - 1]);
      }
    for (Int r = c1; r < c1 + 4; ++r) {
      alpha_step(r, s[r - c1]);
      if (upper) diag_row(r, c1, t);
    }
  }
  const Int rem = n - 4 * q;
  for (Int step = 0; step < rem; ++step) {
    // m = 16 and n = 7 leave three columns: 12, 11, 10 in the upper case and 5, 6, 7 in the lower.
    const Int j = upper ? m - 4 * q - step : 4 * q + 1 + step;
    const zcomplex t = tcol(j);
    zcomplex s;
    if (!upper) diagonal(j, t);
    if (!upper && j == m) continue;
    const Int lo = upper ? 1 : j + 1, hi = upper ? j - 1 : m;
    for (Int i = lo; i <= hi; ++i) {
      plain(i, A(i, j), t);
      mirror_sum(s, A(i, j), x[i - 1]);
    }
    alpha_step(j, s);
    if (upper) diagonal(j, t);
  }
}

/// The exact product in long double, to check the baseline body's rounding.
void wide_zhemv(bool upper, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                std::vector<test::lcomplex>& out) {
  // beta * y is left to the caller, so out holds the product with alpha alone, built up from
  // zeros.
  out.assign(static_cast<std::size_t>(m), {});
  const auto A = [&](Int i, Int j) { return test::widen(a[(i - 1) + (j - 1) * lda]); };
  for (Int j = 1; j <= m; ++j)
    for (Int i = 1; i <= m; ++i) {
      const bool in = upper ? (j >= m - n + 1 && i <= j) : (j <= n && i >= j);
      if (!in) continue;
      // x * alpha is still rounded in double before it is widened, an error the caller's tolerance
      // has to cover.
      const test::lcomplex xa = test::widen(x[j - 1] * alpha);
      if (i == j) {
        out[i - 1] = out[i - 1] + test::lcomplex{A(i, i).re, 0} * xa;
        continue;
      }
      // A stored off-diagonal element acts twice: on row i as it is, and conjugated on row j.
      out[i - 1] = out[i - 1] + A(i, j) * xa;
      const test::lcomplex ca{A(i, j).re, -A(i, j).im};
      out[j - 1] = out[j - 1] + ca * test::widen(x[i - 1] * alpha);
    }
}

// One phase serves the matrix and x. A complex element is two doubles, 16 bytes, so the phase is
// the same throughout an array and lda has no say in it.
struct ComplexCase {
  Int m, n, lda;
  int phase;
};
const ComplexCase complex_cases[] = {{1, 1, 1, 0},  {2, 1, 2, 8},    {4, 4, 4, 0},   {5, 4, 5, 8},
                                     {9, 6, 10, 0}, {13, 13, 13, 8}, {16, 7, 17, 0}, {23, 23, 24, 8}};

// Variant 0 is checked twice: against its own order to the bit, and against the long double
// product within a bound. The other three share the packed model.
TEST(ZhemvBlk, EachBodyMatchesItsModelAndIsExactToRounding) {
  zhemv_blk_fn* const variants[] = {qel_lapack_zhemv_blk_def, qel_lapack_zhemv_blk_sse3,
                                    qel_lapack_zhemv_blk_ssse3, qel_lapack_zhemv_blk_sse42};
  const zcomplex alpha{0.7, -0.2};
  for (const bool upper : {false, true})
    for (const ComplexCase& cc : complex_cases)
      for (const zcomplex beta : {zcomplex{0, 0}, zcomplex{1, 0}, zcomplex{0.5, 0.25}})
        for (int v = 0; v < 4; ++v)
          for (const int yph : {0, 8}) {
            GuardedMatrix<zcomplex> a(cc.m, cc.m, cc.lda, cc.phase);
            GuardedVector<zcomplex> x(cc.m, 1, cc.phase), y(cc.m, 1, yph);
            a.fill_random(41);
            x.fill_random(42);
            y.fill_random(43);
            for (Int j = 0; j < cc.m; ++j) a(j, j).im = test::quiet_nan();  // never read
            std::vector<zcomplex> y0(static_cast<std::size_t>(cc.m));
            for (Int i = 0; i < cc.m; ++i) y0[i] = y[i];
            variants[v](upper ? Uplo::Upper : Uplo::Lower, cc.m, cc.n, alpha, a.data(), cc.lda, x.data(),
                        beta, y.data());
            if (v > 0) {
              std::vector<zcomplex> ym = y0;
              model_zhemv_packed(upper, cc.m, cc.n, alpha, a.data(), cc.lda, x.data(), beta, ym.data());
              for (Int i = 0; i < cc.m; ++i)
                ASSERT_TRUE(same_bits(y[i], ym[i])) << "variant " << v << " upper " << upper << " m " << cc.m;
            } else {
              std::vector<zcomplex> ym = y0;
              model_zhemv_baseline(upper, cc.m, cc.n, alpha, a.data(), cc.lda, x.data(), beta, ym.data());
              for (Int i = 0; i < cc.m; ++i)
                ASSERT_TRUE(same_bits(y[i], ym[i]))
                    << "baseline upper " << upper << " m " << cc.m << " row " << i;
              std::vector<test::lcomplex> w;
              wide_zhemv(upper, cc.m, cc.n, alpha, a.data(), cc.lda, x.data(), w);
              for (Int i = 0; i < cc.m; ++i) {
                const zcomplex by = (beta.re == 0.0 && beta.im == 0.0) ? zcomplex{} : y0[i] * beta;
                const test::lcomplex want = w[i] + test::widen(by);
                // The bound grows with m because an entry of y sums up to about m products, each
                // with its own rounding.
                ASSERT_LT(test::abs_diff(y[i], want), 64 * test::eps * (1 + cc.m)) << "row " << i;
              }
            }
            ASSERT_TRUE(y.padding_intact() && a.padding_intact());
          }
}

TEST(ZhemvBlk, TheBodiesOrderTheRowUpdateAsSpecified) {
  // Lower, m = 5, n = 4: packed adds columns c4 down to c1 and gets 0, the baseline 2^-52.
  const double tiny = std::ldexp(1.0, -53);
  zcomplex a[25] = {};
  // Row 5 holds -1, 2^-53, 2^-53, 1. Descending, 1 + 2^-53 rounds back to 1 twice and adding -1
  // leaves 0. Ascending, -1 + 2^-53 + 2^-53 is exact and adding 1 leaves 2^-52.
  a[4] = {-1, 0}, a[4 + 5] = {tiny, 0}, a[4 + 10] = {tiny, 0}, a[4 + 15] = {1, 0};
  const zcomplex x[5] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}};
  for (int v = 0; v < 4; ++v) {
    zhemv_blk_fn* const variants[] = {qel_lapack_zhemv_blk_def, qel_lapack_zhemv_blk_sse3,
                                      qel_lapack_zhemv_blk_ssse3, qel_lapack_zhemv_blk_sse42};
    zcomplex y[5] = {};
    variants[v](Uplo::Lower, 5, 4, {1, 0}, a, 5, x, {1, 0}, y);
    EXPECT_EQ(y[4].re, v == 0 ? 2 * tiny : 0.0) << "variant " << v;
  }
  // Baseline, lower m = n = 2: y(2) = (1 - 2^-53, 2^-52); packed (1, 2^-52).
  for (int v = 0; v < 4; ++v) {
    zhemv_blk_fn* const variants[] = {qel_lapack_zhemv_blk_def, qel_lapack_zhemv_blk_sse3,
                                      qel_lapack_zhemv_blk_ssse3, qel_lapack_zhemv_blk_sse42};
    // b(2, 1) = 1 + i meets x = 2^-53 * (1 + i). The packed product has real part 2^-53 - 2^-53 =
    // 0, so y keeps 1. The baseline rounds 1 + 2^-53 to 1 and then subtracts 2^-53. The (9, 9)
    // lies above the diagonal, outside the triangle in use.
    const zcomplex b[4] = {{0, 0}, {1, 1}, {9, 9}, {0, 0}};
    const zcomplex xv[2] = {{tiny, tiny}, {0, 0}};
    zcomplex y[2] = {{0, 0}, {1, 0}};
    variants[v](Uplo::Lower, 2, 2, {1, 0}, b, 2, xv, {1, 0}, y);
    EXPECT_EQ(y[1].re, v == 0 ? 1 - tiny : 1.0);
    EXPECT_EQ(y[1].im, 2 * tiny);
    EXPECT_EQ(y[0], (zcomplex{0, 0}));
  }
}

TEST(Zher2Blk, EachBodyKeepsItsElementOrder) {
  zher2_blk_fn* const variants[] = {qel_lapack_zher2_blk_def, qel_lapack_zher2_blk_sse3,
                                    qel_lapack_zher2_blk_ssse3, qel_lapack_zher2_blk_sse42};
  const zcomplex alpha{-1.0, -0.0};
  for (const bool upper : {false, true})
    for (const ComplexCase& cc : complex_cases)
      for (int v = 0; v < 4; ++v) {
        GuardedMatrix<zcomplex> a(cc.m, cc.m, cc.lda, cc.phase);
        // y takes the opposite phase from x, so these cases do not have the two aligned alike.
        GuardedVector<zcomplex> x(cc.m, 1, cc.phase), y(cc.m, 1, 8 - cc.phase);
        a.fill_random(51);
        x.fill_random(52);
        y.fill_random(53);
        std::vector<zcomplex> want = a.copy();
        for (Int j = 1; j <= cc.m; ++j)
          for (Int i = 1; i <= cc.m; ++i) {
            const bool in = upper ? (j >= cc.m - cc.n + 1 && i <= j) : (j <= cc.n && i >= j);
            if (!in) continue;
            zcomplex& e = want[(i - 1) + (j - 1) * cc.lda];
            const zcomplex xi = x[i - 1], yi = y[i - 1], xj = x[j - 1], yj = y[j - 1];
            // c is alpha times the conjugate of y(j), and d the conjugate of alpha * x(j), so the
            // update is x(i) * c + y(i) * d.
            const zcomplex c{alpha.re * yj.re + alpha.im * yj.im, alpha.im * yj.re - alpha.re * yj.im};
            const zcomplex d{alpha.re * xj.re - alpha.im * xj.im, -(alpha.im * xj.re + alpha.re * xj.im)};
            if (v > 0) {
              // Both complex products are complete before they reach the element; the baseline
              // branch instead adds eight real products one after another, four to each part.
              const zcomplex t = xi * c, s = yi * d;
              e = {(e.re + t.re) + s.re, (e.im + t.im) + s.im};
            } else {
              e = {(((e.re + c.re * xi.re) - c.im * xi.im) + d.re * yi.re) - d.im * yi.im,
                   (((e.im + c.re * xi.im) + c.im * xi.re) + d.re * yi.im) + d.im * yi.re};
            }
          }
        variants[v](upper ? Uplo::Upper : Uplo::Lower, cc.m, cc.n, alpha, x.data(), y.data(), a.data(),
                    cc.lda);
        const std::vector<zcomplex> got = a.copy();
        // The loop covers the whole copy, the triangle outside the update included, so stray
        // writes there fail as well.
        for (std::size_t k = 0; k < got.size(); ++k)
          ASSERT_TRUE(same_bits(got[k], want[k])) << "variant " << v;
      }
  // The diagonal case: packed keeps a zero imaginary part, the baseline leaves -2^-56.
  for (int v = 0; v < 4; ++v) {
    zcomplex a{1, 0};
    const zcomplex x{0.1, 0.2}, y{0.3, -0.7};
    // On the diagonal the two products are conjugates, so their imaginary parts cancel when each
    // is formed first. Adding the real products one at a time leaves a rounding residue.
    variants[v](Uplo::Lower, 1, 1, alpha, &x, &y, &a, 1);
    EXPECT_EQ(a.im, v == 0 ? -std::ldexp(1.0, -56) : 0.0) << "variant " << v;
  }
}

TEST(Zher2kBlk, EachPathKeepsItsTermOrder) {
  zher2k_blk_fn* const variants[] = {qel_lapack_zher2k_blk_def, qel_lapack_zher2k_blk_sse3,
                                     qel_lapack_zher2k_blk_ssse3, qel_lapack_zher2k_blk_sse42};
  for (const bool upper : {false, true})
    for (const int ph : {0, 8})
      for (const Int m : {1, 5, 8})
        for (const Int k : {3, 4, 9})
          for (int v = 0; v < 4; ++v) {
            GuardedMatrix<zcomplex> a(m, k, m + 1, ph), b(m, k, m + 1, ph), c(m, m, m, ph);
            a.fill_random(61);
            b.fill_random(62);
            c.fill_random(63);
            std::vector<zcomplex> want = c.copy();
            // Terms are taken in groups for this combination alone: a variant other than the
            // baseline, the upper triangle and phase 0.
            const bool grouped = v > 0 && upper && ph == 0;
            for (Int j = 1; j <= m; ++j)
              for (Int i = 1; i <= m; ++i) {
                if (upper ? i > j : i < j) continue;
                zcomplex& e = want[(i - 1) + (j - 1) * m];
                const bool right = (m - j) % 2 == 0;
                // Columns pair up from the right edge. For m = 5, columns 5 to 2 form pairs and
                // column 1 is left over. The diagonal element of a pair's right column also stays
                // outside the grouped order.
                const bool pair_elem = grouped && (m - j) < m / 2 * 2 && (right ? i < j : true);
                // Subtracts xv * conj(yv), with the product formed first in the packed variants
                // and subtracted part by part in the baseline.
                const auto sub = [&](zcomplex xv, zcomplex yv) {
                  if (v > 0) {
                    const zcomplex t = xv * conj(yv);
                    e = {e.re - t.re, e.im - t.im};
                  } else {
                    e = {(e.re - xv.re * yv.re) - xv.im * yv.im, (e.im - xv.im * yv.re) + xv.re * yv.im};
                  }
                };
                Int l = 0;
                if (pair_elem)
                  for (; l + 4 <= k; l += 4) {
                    // Four A * B terms come first, then the four B * A terms for the same l. With
                    // k = 9 this covers 8 values of l and the ninth takes the alternating loop
                    // below; k = 3 uses that loop alone.
                    for (Int q = l; q < l + 4; ++q) sub(a(i - 1, q), b(j - 1, q));
                    for (Int q = l; q < l + 4; ++q) sub(b(i - 1, q), a(j - 1, q));
                  }
                for (; l < k; ++l) sub(a(i - 1, l), b(j - 1, l)), sub(b(i - 1, l), a(j - 1, l));
              }
            variants[v](upper ? Uplo::Upper : Uplo::Lower, m, k, m, a.data(), m + 1, b.data(), m + 1,
                        c.data(), m);
            const std::vector<zcomplex> got = c.copy();
            for (std::size_t q = 0; q < got.size(); ++q)
              ASSERT_TRUE(same_bits(got[q], want[q])) << "variant " << v << " upper " << upper << " m " << m;
          }
}

// Checks the choice in two ways: for dsymv by comparing the dispatcher's result with that of the
// variant for the current type, for zher2k by comparing function addresses with the expected
// kernel.
TEST(TridiagDispatch, EachFamilyRunsTheVariantOfTheProfile) {
  const auto t = static_cast<qel_cpu_type>(test::current_cpu_type());
  const double a[4] = {1, 2, 3, 4}, x[2] = {0.1, 0.3};
  double y1[2] = {0, 0}, y2[2] = {0, 0};
  qel_lapack_xdsymv_blk(Uplo::Upper, 2, 2, 1.0, a, 2, x, 0.0, y1);
  qel_lapack_xdsymv_blk.variant(t)(Uplo::Upper, 2, 2, 1.0, a, 2, x, 0.0, y2);
  EXPECT_EQ(y1[0], y2[0]);
  EXPECT_EQ(qel_lapack_xzher2k_blk.variant(t), (t == cpu_def     ? qel_lapack_zher2k_blk_def
                                                : t == cpu_sse3  ? qel_lapack_zher2k_blk_sse3
                                                : t == cpu_ssse3 ? qel_lapack_zher2k_blk_ssse3
                                                                 : qel_lapack_zher2k_blk_sse42));
}

}  // namespace
}  // namespace qel
