// The complex triangular multiply of CPU types 2 and 3, its pieces called by name: the narrow
// right-side kernels on every case, diagonal kind and alpha kind, every unrolled width and the
// general path above 8, against the long double product and against a scalar model of each
// path's order of sums, bit for bit; the type 3 plans, the type 2 steps and case drivers, the
// left kernels of both types, and both drivers on every case. The other triangle and a unit
// diagonal hold NaN, so a read of them shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrmm/rec23.h"
#include "blas/kernels/common/ztrmm/right23.h"
#include "blas/kernels/ssse3/ztrmm_ssse3.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel::test {
namespace {

using ztrmm::Right;

struct Kernel {
  const char* name;
  Right c;
  ztrmm::ztrmm_right_fn* f;
};
const Kernel kKernels[] = {{"sse42 run", Right::UN, qel_blas_sse42_ztrmm_kernel_run},
                           {"sse42 rln", Right::LN, qel_blas_sse42_ztrmm_kernel_rln},
                           {"sse42 rut", Right::UT, qel_blas_sse42_ztrmm_kernel_rut},
                           {"sse42 rlt", Right::LT, qel_blas_sse42_ztrmm_kernel_rlt},
                           {"sse42 ruc", Right::UC, qel_blas_sse42_ztrmm_kernel_ruc},
                           {"sse42 rlc", Right::LC, qel_blas_sse42_ztrmm_kernel_rlc},
                           {"ssse3 run", Right::UN, qel_blas_ssse3_ztrmm_kernel_run},
                           {"ssse3 rln", Right::LN, qel_blas_ssse3_ztrmm_kernel_rln},
                           {"ssse3 rut", Right::UT, qel_blas_ssse3_ztrmm_kernel_rut},
                           {"ssse3 rlt", Right::LT, qel_blas_ssse3_ztrmm_kernel_rlt},
                           {"ssse3 ruc", Right::UC, qel_blas_ssse3_ztrmm_kernel_ruc},
                           {"ssse3 rlc", Right::LC, qel_blas_ssse3_ztrmm_kernel_rlc}};

bool upper_of(Right c) { return c == Right::UN || c == Right::UT || c == Right::UC; }
bool op_upper(Right c) { return c == Right::UN || c == Right::LT || c == Right::LC; }
bool conj_of(Right c) { return c == Right::UC || c == Right::LC; }

/// op(A)(k, j): the element linking source column k to result column j.
zcomplex link(Right c, const GuardedMatrix<zcomplex>& a, Int k, Int j) {
  if (c == Right::UN || c == Right::LN) return a(k, j);
  const zcomplex e = a(j, k);
  return conj_of(c) ? zcomplex{e.re, -e.im} : e;
}

/// A of order n with its triangle random, the other triangle (and a unit diagonal) NaN.
void fill_triangle(GuardedMatrix<zcomplex>& a, Right c, bool unit, std::uint64_t seed) {
  a.fill_random(seed);
  const double nan = std::nan("");
  for (Int j = 0; j < a.cols(); ++j)
    for (Int i = 0; i < a.rows(); ++i) {
      const bool inside = upper_of(c) ? i <= j : i >= j;
      if (!inside || (unit && i == j)) a(i, j) = {nan, nan};
    }
}

bool one(zcomplex z) { return z.re == 1.0 && z.im == 0.0; }

/// The new B(i, j) by the order of sums of the path the kernel takes for this n.
zcomplex model(Right c, bool unit, Int n, zcomplex alpha, const GuardedMatrix<zcomplex>& a,
               const std::vector<zcomplex>& x, Int j) {
  if (n <= 8) {
    // Unrolled bodies: factors as stored when alpha is one; n = 1 is zscal by the same factor.
    const auto f = [&](Int k) { return one(alpha) ? link(c, a, k, j) : link(c, a, k, j) * alpha; };
    const zcomplex d = unit ? (one(alpha) ? x[j] : x[j] * alpha) : x[j] * f(j);
    if (op_upper(c)) {
      if (j == 0) return d;
      zcomplex s = x[0] * f(0);
      for (Int k = 1; k < j; ++k) s = s + x[k] * f(k);
      return s + d;
    }
    zcomplex s = d;
    for (Int k = j + 1; k < n; ++k) s = s + x[k] * f(k);
    return s;
  }
  // General path: factors alpha*A always, the diagonal term first.
  const auto t = [&](Int k) { return link(c, a, k, j) * alpha; };
  zcomplex s;
  if (unit) {
    s = (one(alpha) && c != Right::LN) ? x[j] : x[j] * alpha;
  } else {
    const zcomplex d = t(j);
    const bool skip = c != Right::UN && c != Right::LN && one(d);
    s = skip ? x[j] : x[j] * d;
  }
  switch (c) {
    case Right::UN:
      for (Int k = 0; k < j; ++k) s = s + x[k] * t(k);
      break;
    case Right::LT:
    case Right::LC:
      for (Int k = j - 1; k >= 0; --k) s = s + x[k] * t(k);
      break;
    default:
      for (Int k = j + 1; k < n; ++k) s = s + x[k] * t(k);
  }
  return s;
}

std::uint64_t bits(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
bool same(zcomplex p, zcomplex q) {
  const auto eq = [](double u, double v) { return (std::isnan(u) && std::isnan(v)) || bits(u) == bits(v); };
  return eq(p.re, q.re) && eq(p.im, q.im);
}

struct Case {
  Int m, n;
  zcomplex alpha;
};

/// Runs one kernel on one case and compares every element with the model and with the long
/// double product (where alpha is finite).
void check(const Kernel& kern, bool unit, const Case& cs, int phase) {
  const Int m = cs.m, n = cs.n;
  SCOPED_TRACE(std::string(kern.name) + (unit ? " unit" : " non-unit") + " m=" + std::to_string(m) +
               " n=" + std::to_string(n) + " alpha=(" + std::to_string(cs.alpha.re) + "," +
               std::to_string(cs.alpha.im) + ") phase=" + std::to_string(phase));
  GuardedMatrix<zcomplex> a(n, n, n + 1, phase), b(m, n, m + 3, 8 - phase);
  fill_triangle(a, kern.c, unit, 11 + n);
  b.fill_random(7 * m + n);
  const std::vector<zcomplex> old = b.copy();
  kern.f(unit ? Diag::Unit : Diag::NonUnit, m, n, cs.alpha, a.data(), a.ld(), b.data(), b.ld());
  ASSERT_TRUE(b.padding_intact());
  ASSERT_TRUE(a.padding_intact());
  const bool finite = std::isfinite(cs.alpha.re) && std::isfinite(cs.alpha.im);
  // A unit n = 2 with alpha one is handed to zaxpy, whose own order of sums holds: the written
  // column gains the other times the single off-diagonal entry.
  const bool by_axpy = unit && n == 2 && one(cs.alpha);
  // zaxpy's bits depend on alignment, so its run on the copy keeps B's phase.
  GuardedMatrix<zcomplex> axpy(m, n, b.ld(), 8 - phase);
  const Int written = op_upper(kern.c) ? 1 : 0;
  if (by_axpy) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) axpy(i, j) = old[i + j * b.ld()];
    qel_blas_zaxpy(m, link(kern.c, a, 1 - written, written), &axpy(0, 1 - written), 1, &axpy(0, written), 1);
  }
  for (Int i = 0; i < m; ++i) {
    std::vector<zcomplex> x(n);
    for (Int k = 0; k < n; ++k) x[k] = old[i + k * b.ld()];
    for (Int j = 0; j < n; ++j) {
      const zcomplex want = by_axpy ? axpy(i, j) : model(kern.c, unit, n, cs.alpha, a, x, j);
      ASSERT_TRUE(same(b(i, j), want)) << "model at (" << i << "," << j << ")";
      if (!finite) continue;
      long double re = 0, im = 0, mag = 0;
      for (Int k = 0; k < n; ++k) {
        const bool inside = op_upper(kern.c) ? k <= j : k >= j;
        if (!inside) continue;
        const zcomplex e = (k == j && unit) ? zcomplex{1.0, 0.0} : link(kern.c, a, k, j);
        re += (long double)x[k].re * e.re - (long double)x[k].im * e.im;
        im += (long double)x[k].re * e.im + (long double)x[k].im * e.re;
        mag += std::hypot(x[k].re, x[k].im) * std::hypot(e.re, e.im);
      }
      const long double wr = re * cs.alpha.re - im * cs.alpha.im, wi = re * cs.alpha.im + im * cs.alpha.re;
      const long double tol = 8 * (n + 2) * 0x1p-52L * mag * std::hypot(cs.alpha.re, cs.alpha.im);
      EXPECT_LE(std::fabs(b(i, j).re - wr), tol) << "(" << i << "," << j << ")";
      EXPECT_LE(std::fabs(b(i, j).im - wi), tol) << "(" << i << "," << j << ")";
    }
  }
}

const zcomplex kAlphas[] = {{1.0, 0.0}, {1.0, -0.0}, {0.75, -1.25}, {-2.0, 0.0}, {1.0, std::nan("")}};

TEST(Ztrmm23Right, EveryWidthCaseAndAlphaMatchesModelAndProduct) {
  const Int widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 33};
  const Int rows[] = {1, 9, 14};
  for (const Kernel& kern : kKernels)
    for (bool unit : {false, true})
      for (Int n : widths)
        for (Int m : rows)
          for (const zcomplex& alpha : kAlphas) check(kern, unit, {m, n, alpha}, (n + m) % 2 ? 8 : 0);
}

TEST(Ztrmm23Right, LongShapesOnBothPhases) {
  for (const Kernel& kern : kKernels)
    for (int phase : {0, 8})
      for (const Case& cs :
           {Case{193, 8, {0.5, 0.25}}, Case{193, 131, {0.5, 0.25}}, Case{9, 260, {-1.0, 0.5}}})
        check(kern, phase == 8, cs, phase);
}

TEST(Ztrmm23Right, NoColumnOrRowOutsideItsBoundsIsTouched) {
  // m = 0 with n = 0 and n = 5, and n < 0: nothing is written (the guarded padding would show).
  for (const Kernel& kern : kKernels)
    for (Int n : {-1, 0, 5}) {
      GuardedMatrix<zcomplex> a(5, 5, 5), b(2, 5, 2);
      a.fill_random(1);
      b.fill_random(2);
      const std::vector<zcomplex> old = b.copy();
      kern.f(Diag::NonUnit, n == 5 ? 0 : 2, n, {0.5, 0.5}, a.data(), 5, b.data(), 2);
      const std::vector<zcomplex> now = b.copy();
      for (std::size_t i = 0; i < old.size(); ++i)
        EXPECT_TRUE(same(old[i], now[i])) << kern.name << " n=" << n;
    }
}

TEST(Ztrmm23Right, AnExactOneFactorOrAZeroLinkLeavesTheColumnsBitForBit) {
  // n = 1, non-unit, with the factor exactly (1, 0) (alpha one on a diagonal of one, or 0.5 on
  // a diagonal of 2), and a unit n = 2 with alpha one and a zero link: nothing is multiplied in,
  // so infinities, NaNs and negative zeros keep their bits, where a product by (1, 0) or an
  // addition of 0 times infinity would not.
  const double inf = INFINITY, nan = std::nan("");
  const zcomplex column[] = {{inf, -0.0}, {-0.0, -0.0}, {nan, 1.0}, {1.0, -inf}, {0.25, -0.5}};
  constexpr Int m = 5;
  for (const Kernel& kern : kKernels) {
    SCOPED_TRACE(kern.name);
    for (const zcomplex alpha : {zcomplex{1.0, 0.0}, zcomplex{1.0, -0.0}, zcomplex{0.5, 0.0}}) {
      const zcomplex a[1] = {{alpha.re == 0.5 ? 2.0 : 1.0, 0.0}};
      GuardedMatrix<zcomplex> b(m, 1, m + 1, 8);
      for (Int i = 0; i < m; ++i) b(i, 0) = column[i];
      kern.f(Diag::NonUnit, m, 1, alpha, a, 1, b.data(), b.ld());
      for (Int i = 0; i < m; ++i)
        EXPECT_TRUE(same(b(i, 0), column[i])) << "n=1 alpha.re=" << alpha.re << " " << i;
    }
    for (const zcomplex alpha : {zcomplex{1.0, 0.0}, zcomplex{1.0, -0.0}}) {
      GuardedMatrix<zcomplex> a(2, 2, 2), b(m, 2, m + 1);
      a(0, 0) = a(1, 1) = {nan, nan};
      a(0, 1) = a(1, 0) = {0.0, -0.0};  // the link, whichever triangle the kernel reads
      for (Int j = 0; j < 2; ++j)
        for (Int i = 0; i < m; ++i) b(i, j) = column[(i + 2 * j) % m];
      const std::vector<zcomplex> old = b.copy();
      kern.f(Diag::Unit, m, 2, alpha, a.data(), 2, b.data(), b.ld());
      const std::vector<zcomplex> now = b.copy();
      for (std::size_t i = 0; i < old.size(); ++i) EXPECT_TRUE(same(old[i], now[i])) << "n=2 " << i;
    }
  }
}

TEST(Ztrmm23Right, AnInfiniteEntryGivesNaNOnTheGeneralPathOnlyWithAlphaOne) {
  // The bodies use the entries as stored when alpha is one; the general path multiplies them
  // by (1, 0), and infinity times the zero part is NaN.
  for (Int n : {8, 9}) {
    GuardedMatrix<zcomplex> a(n, n, n), b(1, n, 1);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) a(i, j) = {i <= j ? 0.0 : std::nan(""), 0.0};
    a(0, n - 1) = {INFINITY, 0.0};
    for (Int j = 0; j < n; ++j) b(0, j) = {1.0, 1.0};
    qel_blas_sse42_ztrmm_kernel_run(Diag::Unit, 1, n, {1.0, 0.0}, a.data(), n, b.data(), 1);
    EXPECT_EQ(std::isnan(b(0, n - 1).re), n == 9) << n;
    EXPECT_EQ(std::isnan(b(0, n - 1).im), n == 9) << n;
  }
}

/// The type 3 right-side plan: all rows (or `rows` at a time), blocks of 256, 32 and 8 columns,
/// every block's update outgoing (by rows for N, by columns for T and C) or, flipped, incoming.
struct RightPlan {
  trxm_plan_level level[3];
  RightPlan(bool notrans, bool flipped, Int rows) {
    const Int cols[3] = {256, 32, 8};
    for (int l = 0; l < 3; ++l) level[l] = {rows, cols[l], (notrans != flipped) ? 1 : 0};
  }
  static Int start(Int n) { return n > 256 ? 0 : n > 32 ? 1 : 2; }
};

/// Runs the right-side recursion on one case and compares with the long double product.
void check_recursion(bool upper, Op op, bool unit, Int m, Int n, bool flipped, Int rows, int phase) {
  SCOPED_TRACE(std::string(upper ? "upper" : "lower") + " op=" + std::to_string(int(op)) +
               (unit ? " unit" : "") + " m=" + std::to_string(m) + " n=" + std::to_string(n) +
               (flipped ? " flipped" : "") + " rows=" + std::to_string(rows));
  const Right c = op == Op::NoTrans ? (upper ? Right::UN : Right::LN)
                  : op == Op::Trans ? (upper ? Right::UT : Right::LT)
                                    : (upper ? Right::UC : Right::LC);
  const zcomplex alpha{0.625, -0.375};
  GuardedMatrix<zcomplex> a(n, n, n + 1, phase), b(m, n, m + 1, 8 - phase);
  fill_triangle(a, c, unit, 5 + n);
  b.fill_random(3 * m + n);
  const std::vector<zcomplex> old = b.copy();
  const RightPlan plan(op == Op::NoTrans, flipped, rows);
  qel_blas_sse42_ztrmm_rec_right(upper, op == Op::NoTrans, op == Op::Trans, unit ? Diag::Unit : Diag::NonUnit,
                                 m, n, alpha, a.data(), a.ld(), b.data(), b.ld(), RightPlan::start(n), 2,
                                 plan.level);
  ASSERT_TRUE(b.padding_intact());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double re = 0, im = 0, mag = 0;
      for (Int k = 0; k < n; ++k) {
        if (!(op_upper(c) ? k <= j : k >= j)) continue;
        const zcomplex x = old[i + k * b.ld()];
        const zcomplex e = (k == j && unit) ? zcomplex{1.0, 0.0} : link(c, a, k, j);
        re += (long double)x.re * e.re - (long double)x.im * e.im;
        im += (long double)x.re * e.im + (long double)x.im * e.re;
        mag += std::hypot(x.re, x.im) * std::hypot(e.re, e.im);
      }
      const long double wr = re * alpha.re - im * alpha.im, wi = re * alpha.im + im * alpha.re;
      const long double tol = 8 * (n + 2) * 0x1p-52L * mag;
      ASSERT_LE(std::fabs(b(i, j).re - wr), tol) << "(" << i << "," << j << ")";
      ASSERT_LE(std::fabs(b(i, j).im - wi), tol) << "(" << i << "," << j << ")";
    }
}

TEST(Ztrmm23RecRight, EveryCaseThroughThePlanMatchesTheProduct) {
  // The driver's plan: the widths the exports send here, with 1, 9 and 193 rows.
  for (bool upper : {true, false})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (Int n : {9, 11, 33, 131, 260})
        for (Int m : {1, 9, 193})
          for (bool unit : {false, true})
            check_recursion(upper, op, unit, m, n, false, -1, (m + n) % 2 ? 8 : 0);
}

TEST(Ztrmm23RecRight, PlanSettingsNoExportUsesMatchTheProduct) {
  // Incoming updates, and row blocks smaller than the matrix.
  for (bool upper : {true, false})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (Int n : {9, 40, 260}) {
        check_recursion(upper, op, false, 13, n, true, -1, 0);
        check_recursion(upper, op, true, 37, n, op != Op::Trans, 16, 8);
      }
}

/// The long double op(A)*B (left) or B*op(A) (right), times alpha, against the result; `a` holds
/// NaN outside its triangle (and on a unit diagonal), so any read of it shows.
void expect_product(Side side, bool upper, Op op, bool unit, zcomplex alpha, const GuardedMatrix<zcomplex>& a,
                    const std::vector<zcomplex>& old, const GuardedMatrix<zcomplex>& b) {
  const Int m = b.rows(), n = b.cols(), ld = b.ld();
  const auto opa = [&](Int i, Int k) -> zcomplex {  // op(A)(i, k), or 0 outside its triangle
    const Int r = op == Op::NoTrans ? i : k, c = op == Op::NoTrans ? k : i;
    if (upper ? r > c : r < c) return {0.0, 0.0};
    if (r == c && unit) return {1.0, 0.0};
    const zcomplex e = a(r, c);
    return op == Op::ConjTrans ? zcomplex{e.re, -e.im} : e;
  };
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      long double re = 0, im = 0, mag = 0;
      const Int kk = side == Side::Left ? m : n;
      for (Int k = 0; k < kk; ++k) {
        const zcomplex x = side == Side::Left ? old[k + j * ld] : old[i + k * ld];
        const zcomplex e = side == Side::Left ? opa(i, k) : opa(k, j);
        if (e.re == 0.0 && e.im == 0.0) continue;
        re += (long double)x.re * e.re - (long double)x.im * e.im;
        im += (long double)x.re * e.im + (long double)x.im * e.re;
        mag += std::hypot(x.re, x.im) * std::hypot(e.re, e.im);
      }
      const long double wr = re * alpha.re - im * alpha.im, wi = re * alpha.im + im * alpha.re;
      const long double tol = 8 * (kk + 2) * 0x1p-52L * mag * std::hypot(alpha.re, alpha.im);
      ASSERT_LE(std::fabs(b(i, j).re - wr), tol) << "(" << i << "," << j << ")";
      ASSERT_LE(std::fabs(b(i, j).im - wi), tol) << "(" << i << "," << j << ")";
    }
}

Right right_of(bool upper, Op op) {
  return op == Op::NoTrans ? (upper ? Right::UN : Right::LN)
         : op == Op::Trans ? (upper ? Right::UT : Right::LT)
                           : (upper ? Right::UC : Right::LC);
}

struct Driver {
  const char* name;
  ztrxm_fn* f;
};
const Driver kDrivers[] = {{"sse42", qel_blas_ztrmm_sse42}, {"ssse3", qel_blas_ztrmm_ssse3}};

/// Runs a driver on one problem and checks it against the product.
void check_driver(const Driver& drv, Side side, bool upper, Op op, bool unit, Int m, Int n, zcomplex alpha,
                  int phase) {
  SCOPED_TRACE(std::string(drv.name) + (side == Side::Left ? " left " : " right ") +
               (upper ? "upper" : "lower") + " op=" + std::to_string(int(op)) + (unit ? " unit" : "") +
               " m=" + std::to_string(m) + " n=" + std::to_string(n) + " phase=" + std::to_string(phase));
  const Int order = side == Side::Left ? m : n;
  GuardedMatrix<zcomplex> a(order, order, order + 1, phase), b(m, n, m + 1, 8 - phase);
  // Left-side A as the right-side fill of the same triangle: NaN outside it and on a unit diagonal.
  fill_triangle(a, right_of(upper, Op::NoTrans), unit, 17 + order);
  b.fill_random(m + 5 * n);
  const std::vector<zcomplex> old = b.copy();
  drv.f(side, upper ? Uplo::Upper : Uplo::Lower, op, unit ? Diag::Unit : Diag::NonUnit, m, n, alpha, a.data(),
        a.ld(), b.data(), b.ld());
  ASSERT_TRUE(b.padding_intact());
  expect_product(side, upper, op, unit, alpha, a, old, b);
}

TEST(Ztrmm23Driver, LeftSideEveryCaseAndSplit) {
  // Type 3: every plan level. Type 2: m <= 8 in one kernel call, 9 = 1 + 8, 12 = 4 + 8, 17 = 9 + 8
  // split again, 129 = 1 + 128, 260 = (4 + 128) + 128.
  for (const Driver& drv : kDrivers)
    for (bool upper : {true, false})
      for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
        for (Int m : {1, 7, 8, 9, 12, 17, 129, 260})
          for (bool unit : {false, true})
            check_driver(drv, Side::Left, upper, op, unit, m, 13, {0.5, 1.5}, m % 2 ? 8 : 0);
  // A wide B: 1000-column chunks and a short one of one column.
  for (const Driver& drv : kDrivers) {
    for (bool upper : {true, false})
      for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
        for (Int m : {8, 9, 17})
          check_driver(drv, Side::Left, upper, op, upper == (m % 2 == 0), m, 1001, {1.0, -0.0},
                       m % 2 ? 0 : 8);
    check_driver(drv, Side::Left, true, Op::NoTrans, true, 260, 1001, {1.0, 0.0}, 8);
    check_driver(drv, Side::Left, false, Op::ConjTrans, false, 129, 1001, {-0.5, 0.25}, 0);
  }
}

TEST(Ztrmm23Driver, RightSideEveryCaseAndWidth) {
  // Type 2 above 8: one panel (9 to 128 columns, strips of 4 from either end), two (131 = 3 + 128)
  // and three (260 = 4 + 2 * 128); 193 rows make two row blocks, the second of one row.
  for (const Driver& drv : kDrivers)
    for (bool upper : {true, false})
      for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
        for (Int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 33, 131, 260})
          for (Int m : {1, 9, 193})
            check_driver(drv, Side::Right, upper, op, (n + m) % 3 == 0, m, n, {-0.5, 0.75}, n % 2 ? 8 : 0);
}

TEST(Ztrmm23Driver, ZeroAlphaClearsAndEmptyShapesTouchNothing) {
  for (const Driver& drv : kDrivers) {
    SCOPED_TRACE(drv.name);
    GuardedMatrix<zcomplex> a(4, 4, 4), b(3, 4, 3);
    a.fill_random(1);
    b.fill_random(2);
    b(1, 1) = {std::nan(""), INFINITY};
    drv.f(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, 3, 4, {0.0, -0.0}, a.data(), 4, b.data(), 3);
    for (Int j = 0; j < 4; ++j)
      for (Int i = 0; i < 3; ++i) EXPECT_TRUE(b(i, j).re == 0.0 && b(i, j).im == 0.0);
    b.fill_random(3);
    const std::vector<zcomplex> old = b.copy();
    drv.f(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, 0, 4, {2.0, 0.0}, a.data(), 4, b.data(), 3);
    drv.f(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, 3, 0, {2.0, 0.0}, a.data(), 4, b.data(), 3);
    const std::vector<zcomplex> now = b.copy();
    for (std::size_t i = 0; i < old.size(); ++i) EXPECT_TRUE(same(old[i], now[i]));
  }
}

TEST(Ztrmm23Driver, AlphaOneIsNotMultipliedInAndANaNPartReachesEveryElement) {
  // Left side, alpha (1, 0) or (1, -0): B is not scaled, so an infinite real part keeps its zero
  // imaginary part through a unit triangle of order 1.
  for (const Driver& drv : kDrivers)
    for (zcomplex one : {zcomplex{1.0, 0.0}, zcomplex{1.0, -0.0}}) {
      const zcomplex a[1] = {{std::nan(""), 0.0}};
      zcomplex b[1] = {{INFINITY, 0.0}};
      drv.f(Side::Left, Uplo::Lower, Op::ConjTrans, Diag::Unit, 1, 1, one, a, 1, b, 1);
      EXPECT_TRUE(b[0].re == INFINITY && b[0].im == 0.0) << drv.name;
    }
  // A NaN in either part is neither 0 nor 1: on the left scaling, the right kernels and the
  // right sweep alike.
  for (const Driver& drv : kDrivers)
    for (Side side : {Side::Left, Side::Right})
      for (Int order : {5, 11})
        for (zcomplex alpha :
             {zcomplex{std::nan(""), 0.0}, zcomplex{0.0, std::nan("")}, zcomplex{1.0, std::nan("")}}) {
          const Int m = side == Side::Left ? order : 7, n = side == Side::Left ? 7 : order;
          GuardedMatrix<zcomplex> a(order, order, order), b(m, n, m + 1, 8);
          fill_triangle(a, Right::UN, false, 2);
          b.fill_random(3);
          drv.f(side, Uplo::Upper, Op::NoTrans, Diag::NonUnit, m, n, alpha, a.data(), a.ld(), b.data(),
                b.ld());
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i)
              ASSERT_TRUE(std::isnan(b(i, j).re) && std::isnan(b(i, j).im))
                  << drv.name << " order=" << order << " (" << i << "," << j << ")";
        }
}

TEST(Ztrmm23Driver, Type2RightSweepWithOddFeedsStaysFinite) {
  // Walking from the right, an odd number of feeding columns makes the multiply read one more
  // packed column, which then holds alpha times a finished strip: (6e160)*1e160 overflows, and
  // infinity times the multiply's zero step would be NaN. All ones with alpha 1e160: column j of
  // B*op(A) is (j + 1)*1e160 exactly as the sums go.
  for (bool upper : {true, false})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans}) {
      if (upper != (op == Op::NoTrans)) continue;  // op(A) upper: the walks from the right
      for (Int n : {9, 11}) {
        SCOPED_TRACE(std::string(upper ? "upper" : "lower") + " op=" + std::to_string(int(op)) +
                     " n=" + std::to_string(n));
        const Int m = 4;
        GuardedMatrix<zcomplex> a(n, n, n), b(m, n, m);
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i)
            a(i, j) = (upper ? i <= j : i >= j) ? zcomplex{1.0, 0.0} : zcomplex{std::nan(""), 0.0};
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) b(i, j) = {1.0, 0.0};
        qel_blas_ztrmm_ssse3(Side::Right, upper ? Uplo::Upper : Uplo::Lower, op, Diag::NonUnit, m, n,
                             {1e160, 0.0}, a.data(), n, b.data(), m);
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) {
            const double want = static_cast<double>(j + 1) * 1e160;
            ASSERT_LE(std::fabs(b(i, j).re - want), 1e-14 * want) << "(" << i << "," << j << ")";
            ASSERT_EQ(b(i, j).im, 0.0) << "(" << i << "," << j << ")";
          }
      }
    }
}

TEST(Ztrmm23Driver, Type2TakesItsBlockOnlyForTheRightSweepAndGoesOnWithout) {
  {
    // n <= 8 on the right is one kernel call: no request reaches the heap.
    const HeapFailure refuse(0);
    for (Int n : {1, 5, 8})
      check_driver(kDrivers[1], Side::Right, true, Op::ConjTrans, false, 30, n, {0.5, 1.0}, 0);
    EXPECT_EQ(refuse.requests(), 0);
  }
  for (bool upper : {true, false})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (bool unit : {false, true}) {
        const Int m = 24, n = 140;  // two panels: the sweep packs and multiplies besides its steps
        SCOPED_TRACE(std::string(upper ? "upper" : "lower") + " op=" + std::to_string(int(op)) +
                     (unit ? " unit" : ""));
        const Uplo uplo = upper ? Uplo::Upper : Uplo::Lower;
        const Diag diag = unit ? Diag::Unit : Diag::NonUnit;
        const zcomplex alpha{0.5, 0.25};
        GuardedMatrix<zcomplex> a(n, n, n + 1, 8);
        fill_triangle(a, right_of(upper, Op::NoTrans), unit, 40);
        GuardedMatrix<zcomplex> b(m, n, m + 1), b1(m, n, m + 1);
        b.fill_random(41);
        b1.fill_random(41);
        const std::vector<zcomplex> old = b.copy();
        {
          // No block at all: the CPU type 1 driver, bit for bit.
          const HeapFailure refuse(0);
          qel_blas_ztrmm_ssse3(Side::Right, uplo, op, diag, m, n, alpha, a.data(), a.ld(), b.data(), b.ld());
          qel_blas_ztrmm_sse3(Side::Right, uplo, op, diag, m, n, alpha, a.data(), a.ld(), b1.data(), b1.ld());
          EXPECT_GE(refuse.requests(), 1);
        }
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) ASSERT_TRUE(same(b(i, j), b1(i, j))) << "(" << i << "," << j << ")";
        // The driver's block granted, every later one refused: the packed multiplies take the
        // small multiply, and the product still holds.
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) b(i, j) = old[i + j * b.ld()];
        {
          const HeapFailure refuse(1);
          qel_blas_ztrmm_ssse3(Side::Right, uplo, op, diag, m, n, alpha, a.data(), a.ld(), b.data(), b.ld());
          EXPECT_GE(refuse.requests(), 2);
        }
        expect_product(Side::Right, upper, op, unit, alpha, a, old, b);
      }
}

TEST(Ztrmm23RecLeft, PlanSettingsNoExportUsesMatchTheProduct) {
  // The other update form of every case (word 2 flipped), through all three levels.
  for (bool upper : {true, false})
    for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (Int m : {5, 40, 300}) {
        SCOPED_TRACE("m=" + std::to_string(m));
        GuardedMatrix<zcomplex> a(m, m, m), b(m, 6, m + 2, 8);
        fill_triangle(a, right_of(upper, Op::NoTrans), false, 3);
        b.fill_random(4);
        const std::vector<zcomplex> old = b.copy();
        trxm_plan_level plan[3];
        const Int rows[3] = {256, 32, 8};
        for (int l = 0; l < 3; ++l) plan[l] = {rows[l], 4, op == Op::NoTrans ? 1 : 0};
        qel_blas_sse42_ztrmm_rec_left(upper, op == Op::NoTrans, op == Op::Trans, Diag::NonUnit, m, 6,
                                      {1.0, 0.0}, a.data(), a.ld(), b.data(), b.ld(), 0, 2, plan);
        expect_product(Side::Left, upper, op, false, {1.0, 0.0}, a, old, b);
      }
}

/// The new x(r) of one column of the left kernels by their order of sums; `group` for the first
/// 4*floor(n/4) columns. op(A)(r, k) is `e(r, k)`, the old column `x`.
zcomplex left_model(bool upper, Op op, bool unit, bool group, Int m, const GuardedMatrix<zcomplex>& a,
                    const std::vector<zcomplex>& x, Int r) {
  const auto e = [&](Int i, Int k) -> zcomplex {  // op(A)(i, k)
    if (op == Op::NoTrans) return a(i, k);
    const zcomplex v = a(k, i);
    return op == Op::ConjTrans ? zcomplex{v.re, -v.im} : v;
  };
  const zcomplex zero{0.0, 0.0};
  const zcomplex d = unit ? x[r] : e(r, r) * x[r];
  if (op != Op::NoTrans && upper) {  // from zero (or x(r)), k ascending, the diagonal last
    if (r == 0 && m % 2 == 1) return unit ? x[0] : (group ? zero + e(0, 0) * x[0] : e(0, 0) * x[0]);
    zcomplex s = unit ? x[r] : zero;
    for (Int k = 0; k < r; ++k) s = s + x[k] * e(r, k);
    return unit ? s : s + x[r] * e(r, r);
  }
  if (op != Op::NoTrans) {  // the diagonal first, then k ascending
    zcomplex s = d;
    for (Int k = r + 1; k < m; ++k) s = s + x[k] * e(r, k);
    return s;
  }
  if (!group) {  // one column of A at a time, away from the diagonal
    zcomplex s = d;
    if (upper) {
      for (Int k = r + 1; k < m; ++k) s = s + e(r, k) * x[k];
    } else {
      for (Int k = r - 1; k >= 0; --k) s = s + e(r, k) * x[k];
    }
    return s;
  }
  if (upper) {  // pairs (0,1), (2,3), ...; a lone column m-1
    const bool lone = m % 2 == 1 && r == m - 1;
    zcomplex s = (!lone && r % 2 == 0) ? d + e(r, r + 1) * x[r + 1] : d;
    const Int first = r % 2 == 0 ? r + 2 : r + 1;
    for (Int k = first; k + 1 < m; k += 2) s = (e(r, k) * x[k] + e(r, k + 1) * x[k + 1]) + s;
    if (m % 2 == 1 && r < m - 1) s = e(r, m - 1) * x[m - 1] + s;
    return s;
  }
  // pairs (m-2, m-1), (m-4, m-3), ...; a lone column 0
  const bool high = (m - 1 - r) % 2 == 0;
  const bool lone = m % 2 == 1 && r == 0;
  zcomplex s = (high && !lone) ? d + e(r, r - 1) * x[r - 1] : d;
  for (Int k = high ? r - 2 : r - 1; k >= 1; k -= 2) s = (e(r, k - 1) * x[k - 1] + e(r, k) * x[k]) + s;
  if (m % 2 == 1 && r > 0) s = e(r, 0) * x[0] + s;
  return s;
}

TEST(Ztrmm23LeftKernels, EveryCaseMatchesItsOrderOfSumsBitForBit) {
  // Type 3 takes an alpha that it does not read (NaN here); type 2 takes none.
  struct Member {
    const char* name;
    bool upper;
    Op op;
    ztrmm::ztrmm_right_fn* type3;
    ztrmm::ztrmm_left_fn* type2;
  };
  const Member members[] = {
      {"lun", true, Op::NoTrans, qel_blas_sse42_ztrmm_kernel_lun, qel_blas_ssse3_ztrmm_kernel_lun},
      {"lln", false, Op::NoTrans, qel_blas_sse42_ztrmm_kernel_lln, qel_blas_ssse3_ztrmm_kernel_lln},
      {"lut", true, Op::Trans, qel_blas_sse42_ztrmm_kernel_lut, qel_blas_ssse3_ztrmm_kernel_lut},
      {"llt", false, Op::Trans, qel_blas_sse42_ztrmm_kernel_llt, qel_blas_ssse3_ztrmm_kernel_llt},
      {"luc", true, Op::ConjTrans, qel_blas_sse42_ztrmm_kernel_luc, qel_blas_ssse3_ztrmm_kernel_luc},
      {"llc", false, Op::ConjTrans, qel_blas_sse42_ztrmm_kernel_llc, qel_blas_ssse3_ztrmm_kernel_llc}};
  for (const Member& k : members)
    for (bool type2 : {false, true})
      for (bool unit : {false, true})
        for (Int m = 1; m <= 9; ++m) {
          SCOPED_TRACE(std::string(type2 ? "ssse3 " : "sse42 ") + k.name + (unit ? " unit" : "") +
                       " m=" + std::to_string(m));
          const Int n = 6;  // four columns of the group arithmetic, two of the one-column path
          GuardedMatrix<zcomplex> a(m, m, m + 1, m % 2 ? 8 : 0), b(m, n, m, m % 2 ? 0 : 8);
          fill_triangle(a, right_of(k.upper, Op::NoTrans), unit, 9 + m);
          b.fill_random(m);
          const std::vector<zcomplex> old = b.copy();
          const Diag diag = unit ? Diag::Unit : Diag::NonUnit;
          if (type2) {
            k.type2(diag, m, n, a.data(), a.ld(), b.data(), b.ld());
          } else {
            k.type3(diag, m, n, {std::nan(""), 0.0}, a.data(), a.ld(), b.data(), b.ld());
          }
          ASSERT_TRUE(b.padding_intact());
          for (Int j = 0; j < n; ++j) {
            const std::vector<zcomplex> x(old.begin() + j * b.ld(), old.begin() + j * b.ld() + m);
            for (Int r = 0; r < m; ++r)
              ASSERT_TRUE(same(b(r, j), left_model(k.upper, k.op, unit, j < 4, m, a, x, r)))
                  << "(" << r << "," << j << ")";
          }
        }
}

struct CaseDriver {
  const char* name;
  bool upper;
  Op op;
  ztrmm::ztrmm_left_fn* f;
};
const CaseDriver kCaseDrivers[] = {{"lun", true, Op::NoTrans, qel_blas_ssse3_ztrmm_lun},
                                   {"lln", false, Op::NoTrans, qel_blas_ssse3_ztrmm_lln},
                                   {"lut", true, Op::Trans, qel_blas_ssse3_ztrmm_lut},
                                   {"llt", false, Op::Trans, qel_blas_ssse3_ztrmm_llt},
                                   {"luc", true, Op::ConjTrans, qel_blas_ssse3_ztrmm_luc},
                                   {"llc", false, Op::ConjTrans, qel_blas_ssse3_ztrmm_llc}};

TEST(Ztrmm23CaseDrivers, ChunksOfAThousandColumnsAndEmptyShapes) {
  // n = 2500: chunks of 1000, 1000 and 500, each split 4 + 8 in rows.
  for (const CaseDriver& d : kCaseDrivers)
    for (bool unit : {false, true}) {
      SCOPED_TRACE(std::string(d.name) + (unit ? " unit" : ""));
      const Int m = 12, n = 2500;
      GuardedMatrix<zcomplex> a(m, m, m + 1, 8), b(m, n, m + 1);
      fill_triangle(a, right_of(d.upper, Op::NoTrans), unit, 21);
      b.fill_random(22);
      const std::vector<zcomplex> old = b.copy();
      d.f(unit ? Diag::Unit : Diag::NonUnit, m, n, a.data(), a.ld(), b.data(), b.ld());
      ASSERT_TRUE(b.padding_intact());
      expect_product(Side::Left, d.upper, d.op, unit, {1.0, 0.0}, a, old, b);
    }
  // m = 0 or n <= 0: B unchanged.
  for (const CaseDriver& d : kCaseDrivers) {
    GuardedMatrix<zcomplex> a(3, 3, 3), b(3, 3, 3);
    a.fill_random(1);
    b.fill_random(2);
    const std::vector<zcomplex> old = b.copy();
    d.f(Diag::NonUnit, 0, 3, a.data(), 3, b.data(), 3);
    d.f(Diag::NonUnit, 3, 0, a.data(), 3, b.data(), 3);
    d.f(Diag::NonUnit, 3, -1, a.data(), 3, b.data(), 3);
    const std::vector<zcomplex> now = b.copy();
    for (std::size_t i = 0; i < old.size(); ++i) EXPECT_TRUE(same(old[i], now[i])) << d.name;
  }
}

struct Step {
  const char* name;
  bool upper;
  Op op;
  ztrmm::ztrmm_step_fn* f;
};
const Step kSteps[] = {{"run", true, Op::NoTrans, qel_blas_ssse3_ztrmm_step_run},
                       {"rln", false, Op::NoTrans, qel_blas_ssse3_ztrmm_step_rln},
                       {"rut", true, Op::Trans, qel_blas_ssse3_ztrmm_step_rut},
                       {"rlt", false, Op::Trans, qel_blas_ssse3_ztrmm_step_rlt},
                       {"ruc", true, Op::ConjTrans, qel_blas_ssse3_ztrmm_step_ruc},
                       {"rlc", false, Op::ConjTrans, qel_blas_ssse3_ztrmm_step_rlc}};

TEST(Ztrmm23Steps, EveryCaseAndPanelWidthMatchesTheProduct) {
  // n <= 4 is one kernel call; 5 = 4 + 1 takes the small multiply; odd and even widths, the
  // driver's full panel of 128, and 131, wider than the driver passes. m = 193: two row blocks,
  // the second of one row, packed not at all.
  for (const Step& st : kSteps)
    for (Int n : {1, 4, 5, 7, 8, 9, 13, 128, 131})
      for (Int m : {1, 2, 9, 193})
        for (bool unit : {false, true}) {
          SCOPED_TRACE(std::string(st.name) + (unit ? " unit" : "") + " m=" + std::to_string(m) +
                       " n=" + std::to_string(n));
          const zcomplex alpha = n % 2 ? zcomplex{0.75, -1.25} : zcomplex{1.0, 0.0};
          const int phase = (m + n) % 2 ? 8 : 0;
          GuardedMatrix<zcomplex> a(n, n, n + 1, phase), b(m, n, m + 1, 8 - phase);
          fill_triangle(a, right_of(st.upper, Op::NoTrans), unit, 30 + n);
          b.fill_random(31 + m);
          const std::vector<zcomplex> old = b.copy();
          // The work area at its least size, 16-byte aligned, an unreadable page behind it.
          const Int need = std::min(m, Int{192}) / 2 * 2 * (n + n % 2);
          GuardedMatrix<zcomplex> buf(std::max(need, Int{1}), 1, std::max(need, Int{1}), 0);
          st.f(unit ? Diag::Unit : Diag::NonUnit, m, n, alpha, a.data(), a.ld(), b.data(), b.ld(),
               buf.data());
          ASSERT_TRUE(b.padding_intact());
          ASSERT_TRUE(buf.padding_intact());
          expect_product(Side::Right, st.upper, st.op, unit, alpha, a, old, b);
        }
  // m = 0 above 4 columns: neither B nor the work area is touched (none is given).
  for (const Step& st : kSteps) {
    GuardedMatrix<zcomplex> a(9, 9, 9), b(1, 9, 1);
    a.fill_random(1);
    b.fill_random(2);
    const std::vector<zcomplex> old = b.copy();
    st.f(Diag::NonUnit, 0, 9, {0.5, 0.5}, a.data(), 9, b.data(), 1, nullptr);
    const std::vector<zcomplex> now = b.copy();
    for (std::size_t i = 0; i < old.size(); ++i) EXPECT_TRUE(same(old[i], now[i])) << st.name;
  }
}

}  // namespace
}  // namespace qel::test
