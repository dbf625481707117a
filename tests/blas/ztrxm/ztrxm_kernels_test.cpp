// The diagonal-block solvers and kernels of the complex triangular solve and multiply, against
// small scalar models of their fixed order of sums, bit for bit: the pairs of CPU type 1's solve
// kernels (the pair's coupling term last), the zero-started group sums of CPU type 0's left
// solvers, the quotients of type 1's conjugate-transpose kernels, and the leftover rows in which
// the multiply kernels of CPU types 0 and 1 differ. Extreme diagonals keep their scale.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "blas/kernels/def/ztrxm_def.h"
#include "blas/kernels/sse3/ztrxm_sse3.h"
#include "support/guarded.h"

namespace qel::test {
namespace {

using Z = zcomplex;

std::vector<Z> random_block(Int rows, Int cols, std::uint64_t seed, double diag_shift = 0.0) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Z> v(static_cast<std::size_t>(rows * cols));
  for (Int j = 0; j < cols; ++j)
    for (Int i = 0; i < rows; ++i) {
      const double re = u(gen);
      v[i + j * rows] = {re + (i == j ? diag_shift : 0.0), u(gen)};
    }
  return v;
}

/// (1 + 0i)/(c + di) and u/(c + di) by the textbook formula in long double, rounded once.
Z model_reciprocal(double c, double d) {
  const long double s = 1.0L / ((long double)c * c + (long double)d * d);
  return {static_cast<double>((1.0L * c + 0.0L * d) * s), static_cast<double>((0.0L * c - 1.0L * d) * s)};
}
Z model_quotient(Z u, double c, double d) {
  const long double s = 1.0L / ((long double)c * c + (long double)d * d);
  return {static_cast<double>(((long double)u.re * c + (long double)u.im * d) * s),
          static_cast<double>(((long double)u.im * c - (long double)u.re * d) * s)};
}

// CPU type 1, upper N and upper C: a column at a time; rows in pairs from the walk's start, each
// row subtracting the solved rows in ascending order, the second of a pair its partner last; an
// odd m's last row alone. N multiplies by the reciprocal, C divides each element; C with odd m
// takes the rows one by one, so the backward walk's second rows see their partner first.
TEST(ZtrsmSse3Kernels, PairsFollowTheModel) {
  for (Int m : {6, 7})
    for (bool conjugate : {false, true}) {
      const Int n = 5;
      const std::vector<Z> a = random_block(m, m, 11 + m, 2.0);
      std::vector<Z> b = random_block(m, n, 12 + m), x = b;
      const auto c = [&](Int i, Int k) { return conjugate ? conj(a[k + i * m]) : a[i + k * m]; };
      const auto finish = [&](Int i, Z acc) {
        const Z d = a[i + i * m];
        return conjugate ? model_quotient(acc, d.re, -d.im) : acc * model_reciprocal(d.re, d.im);
      };
      // lun walks backward (rows m-1, m-2, ...); luc walks forward.
      const bool forward = conjugate;
      const bool single_rows = conjugate && m % 2 == 1;
      for (Int j = 0; j < n; ++j) {
        Z* xj = x.data() + j * m;
        const auto solved = [&](Int i, Z acc, Int skip) {
          for (Int k = forward ? 0 : i + 1; k < (forward ? i : m); ++k)
            if (k != skip) acc = acc - c(i, k) * xj[k];
          return acc;
        };
        for (Int s = 0; s < m; ++s) {
          const Int i = forward ? s : m - 1 - s;
          const bool second = !single_rows && s % 2 == 1;
          const Int partner = forward ? i - 1 : i + 1;
          Z acc = solved(i, xj[i], second ? partner : -1);
          if (second) acc = acc - c(i, partner) * xj[partner];
          xj[i] = finish(i, acc);
        }
      }
      (conjugate ? qel_blas_sse3_ztrsm_kernel_luc : qel_blas_sse3_ztrsm_kernel_lun)(Diag::NonUnit, m, n,
                                                                                    a.data(), m, b.data(), m);
      for (std::size_t e = 0; e < b.size(); ++e) ASSERT_EQ(b[e], x[e]) << m << " " << conjugate << " " << e;
    }
}

// CPU type 0, lower N: groups of four rows, then a pair, then a single row; a group's sums over
// the solved rows start at zero, its rows are finished from the top, each subtracting the sum
// and then its finished partners at once: t = b - (s + partners), x = t * reciprocal.
TEST(ZtrsmDefSolvers, GroupSumsFollowTheModel) {
  const Int m = 7, n = 3;
  const std::vector<Z> a = random_block(m, m, 21, 2.0);
  std::vector<Z> b = random_block(m, n, 22), x = b;
  const Int starts[] = {0, 4, 6}, sizes[] = {4, 2, 1};
  for (Int j = 0; j < n; ++j) {
    Z* xj = x.data() + j * m;
    for (int g = 0; g < 3; ++g) {
      const Int top = starts[g];
      for (Int i = top; i < top + sizes[g]; ++i) {
        Z s{0.0, 0.0};
        for (Int k = 0; k < top; ++k) s += a[i + k * m] * xj[k];
        for (Int q = top; q < i; ++q) s += a[i + q * m] * xj[q];
        const Z d = a[i + i * m];
        xj[i] = model_reciprocal(d.re, d.im) * (xj[i] - s);
      }
    }
  }
  qel_blas_def_ztrsm_lln(Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit, m, n, {}, a.data(), m, b.data(),
                         m);
  for (std::size_t e = 0; e < b.size(); ++e) ASSERT_EQ(b[e], x[e]) << e;
}

// A diagonal of modulus far beyond 1e150 or below 1e-150 would overflow or underflow |d|^2 in
// double; every solver forms it in the extended range and returns the correctly scaled value.
TEST(ZtrsmDiagonal, ExtremeDiagonalsKeepTheirScale) {
  struct Solver {
    const char* name;
    void (*run)(Z* a, Z* b);
  };
  const Solver solvers[] = {
      {"def lln",
       [](Z* a, Z* b) {
         qel_blas_def_ztrsm_lln(Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit, 1, 1, {}, a, 1, b, 1);
       }},
      {"def rn",
       [](Z* a, Z* b) {
         qel_blas_def_ztrsm_rn(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, 1, 1, {}, a, 1, b, 1);
       }},
      {"sse3 lut", [](Z* a, Z* b) { qel_blas_sse3_ztrsm_kernel_lut(Diag::NonUnit, 1, 1, a, 1, b, 1); }},
  };
  for (const Solver& s : solvers) {
    Z a[1] = {{1e300, 1e300}}, b[1] = {{1e300, 0.0}};
    s.run(a, b);
    EXPECT_DOUBLE_EQ(b[0].re, 0.5) << s.name;
    EXPECT_DOUBLE_EQ(b[0].im, -0.5) << s.name;
    Z tiny[1] = {{1e-200, 0.0}}, one[1] = {{1.0, 0.0}};
    s.run(tiny, one);
    EXPECT_DOUBLE_EQ(one[0].re, 1e200) << s.name;
  }
  // The conjugate-transpose kernel divides by conj(d): (1e300, 0) / (1e300, -1e300) = 0.5 + 0.5i.
  Z a[1] = {{1e300, 1e300}}, b[1] = {{1e300, 0.0}};
  qel_blas_sse3_ztrsm_kernel_luc(Diag::NonUnit, 1, 1, a, 1, b, 1);
  EXPECT_DOUBLE_EQ(b[0].re, 0.5);
  EXPECT_DOUBLE_EQ(b[0].im, 0.5);
}

/// The left multiply kernel's model: groups of four in the walk's direction summing the rows
/// beyond the diagonal nearest first, then the diagonal term; the leftover rows in increasing
/// row index, type 0 adding every off-diagonal term after the first as two partial products.
std::vector<Z> model_left_multiply(bool type0, bool top_down, bool nonunit, Int m, Int n, Z alpha,
                                   const std::vector<Z>& a, const std::vector<Z>& b) {
  std::vector<Z> x = b;
  const Int full = m / 4 * 4, rest = m - full;
  const auto coef = [&](Int i, Int k) { return a[i + k * m]; };
  for (Int j = 0; j < n; ++j) {
    const Z* y = b.data() + j * m;
    Z* out = x.data() + j * m;
    for (Int i = 0; i < m; ++i) {
      const bool leftover = top_down ? i >= full : i < rest;
      std::vector<Int> order;
      if (!leftover) {
        if (top_down)
          for (Int k = i + 1; k < m; ++k) order.push_back(k);
        else
          for (Int k = i - 1; k >= 0; --k) order.push_back(k);
        order.push_back(i);
      } else if (top_down) {
        order.push_back(i);
        for (Int k = i + 1; k < m; ++k) order.push_back(k);
      } else {
        for (Int k = 0; k < i; ++k) order.push_back(k);
        order.push_back(i);
      }
      const auto whole = [&](Int k) { return k == i && !nonunit ? y[i] : coef(i, k) * y[k]; };
      Z s = whole(order[0]);
      for (std::size_t t = 1; t < order.size(); ++t) {
        const Int k = order[t];
        const Z cc = coef(i, k), yy = y[k];
        if (k == i) {
          s += whole(i);
        } else if (type0 && leftover) {
          s.re = s.re + cc.re * yy.re;
          s.re = s.re - cc.im * yy.im;
          s.im = s.im + cc.im * yy.re;
          s.im = s.im + cc.re * yy.im;
        } else {
          s += cc * yy;
        }
      }
      out[i] = alpha * s;
    }
  }
  return x;
}

// Left side, N, both walks, both diagonals and m = 4 .. 13 (one to three groups, with and without
// rows beyond a group): CPU type 0 and type 1 follow their models, so they agree on the rows of
// complete groups and may differ only in the leftover rows.
TEST(ZtrmmKernels, LeftoverRowsAreWhereTheTypesDiffer) {
  const Z alpha{0.75, -0.5};
  const Int n = 64;
  int differing = 0;
  for (Int m = 4; m <= 13; ++m)
    for (bool upper : {true, false})
      for (bool nonunit : {true, false}) {
        const std::vector<Z> a = random_block(m, m, 31 + m);
        const std::vector<Z> b0 = random_block(m, n, 32 + m);
        std::vector<Z> b_def = b0, b_sse3 = b0;
        qel_blas_def_ztrmm_kernel_ln(m, n, alpha, a.data(), m, b_def.data(), m, upper, nonunit);
        qel_blas_sse3_ztrmm_kernel_ln(m, n, alpha, a.data(), m, b_sse3.data(), m, upper, nonunit);
        ASSERT_EQ(b_def, model_left_multiply(true, upper, nonunit, m, n, alpha, a, b0))
            << m << upper << nonunit;
        ASSERT_EQ(b_sse3, model_left_multiply(false, upper, nonunit, m, n, alpha, a, b0))
            << m << upper << nonunit;
        for (std::size_t e = 0; e < b_def.size(); ++e) differing += !(b_def[e] == b_sse3[e]);
      }
  EXPECT_GT(differing, 0);
}

// Right side: both types add the same terms in the same order, so they agree bit for bit.
TEST(ZtrmmKernels, RightKernelsAgreeAcrossTypes) {
  const Int m = 7, n = 9;
  const Z alpha{-1.25, 0.5};
  const std::vector<Z> a = random_block(n, n, 41);
  const std::vector<Z> b0 = random_block(m, n, 42);
  const std::pair<ztrmm_diag_kernel_fn*, ztrmm_diag_kernel_fn*> pairs[] = {
      {qel_blas_def_ztrmm_kernel_rn, qel_blas_sse3_ztrmm_kernel_rn},
      {qel_blas_def_ztrmm_kernel_rt, qel_blas_sse3_ztrmm_kernel_rt},
      {qel_blas_def_ztrmm_kernel_rc, qel_blas_sse3_ztrmm_kernel_rc}};
  for (const auto& [def, sse3] : pairs)
    for (bool upper : {true, false})
      for (bool nonunit : {true, false}) {
        std::vector<Z> x0 = b0, x1 = b0;
        def(m, n, alpha, a.data(), n, x0.data(), m, upper, nonunit);
        sse3(m, n, alpha, a.data(), n, x1.data(), m, upper, nonunit);
        ASSERT_EQ(x0, x1) << upper << nonunit;
      }
}

}  // namespace
}  // namespace qel::test
