// Shared checks of the triangular solve and multiply, real and complex: guarded operands with NaN
// where A may not be read, and long double oracles (a scaled residual for the solve, the product
// for the multiply).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/guarded.h"
#include "support/oracle.h"

namespace qel::test {

struct TrxmCase {
  Side side;
  Uplo uplo;
  Op trans;
  Diag diag;
};

inline std::string describe(const TrxmCase& c, Int m, Int n) {
  const char* t = c.trans == Op::NoTrans ? "N" : c.trans == Op::Trans ? "T" : "C";
  return std::string(c.side == Side::Left ? "L" : "R") + (c.uplo == Uplo::Upper ? "U" : "L") + t +
         (c.diag == Diag::Unit ? "U" : "N") + " m=" + std::to_string(m) + " n=" + std::to_string(n);
}

/// Every case: sixteen with N and T for the real routines (C is read as T by every one), and the
/// eight with C besides for the complex ones.
inline std::vector<TrxmCase> all_cases(bool complex = false) {
  std::vector<TrxmCase> v;
  for (Side s : {Side::Left, Side::Right})
    for (Uplo u : {Uplo::Upper, Uplo::Lower})
      for (Op t : {Op::NoTrans, Op::Trans, Op::ConjTrans})
        for (Diag d : {Diag::NonUnit, Diag::Unit})
          if (complex || t != Op::ConjTrans) v.push_back({s, u, t, d});
  return v;
}

/// A triangular k x k matrix: the stored triangle random (off the diagonal scaled by 1/k so that
/// the solve stays well conditioned, the diagonal's real part in [1, 2), its imaginary part in
/// [-0.5, 0.5)), NaN everywhere else that may not be read (the other triangle, and the diagonal
/// when it is unit).
template <Scalar T>
void fill_triangle(GuardedMatrix<T>& a, Uplo uplo, Diag diag, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const Int k = a.rows();
  const auto nan = [] {
    if constexpr (is_complex<T>) {
      return T{quiet_nan(), quiet_nan()};
    } else {
      return quiet_nan();
    }
  };
  const auto draw = [&](double re_shift, double re_scale, double im_scale) {
    const double re = re_shift + re_scale * u(gen);
    if constexpr (is_complex<T>) {
      return T{re, im_scale * u(gen)};
    } else {
      return re;
    }
  };
  const double off = 1.0 / static_cast<double>(k);
  for (Int j = 0; j < k; ++j)
    for (Int i = 0; i < k; ++i) {
      const bool stored = uplo == Uplo::Upper ? i < j : i > j;
      if (i == j) {
        a(i, j) = diag == Diag::Unit ? nan() : draw(1.5, 0.5, 0.5);
      } else {
        a(i, j) = stored ? draw(0.0, off, off) : nan();
      }
    }
}

/// op(A)(i, l) as the routines read it: the triangle (conjugated for C), a unit diagonal as 1,
/// zero elsewhere.
template <Scalar T>
Wide<T> op_at(const GuardedMatrix<T>& a, const TrxmCase& c, Int i, Int l) {
  const Int r = c.trans == Op::NoTrans ? i : l, s = c.trans == Op::NoTrans ? l : i;
  const bool stored = c.uplo == Uplo::Upper ? r <= s : r >= s;
  if (r == s && c.diag == Diag::Unit) return Wide<T>{1.0L};
  if (!stored) return Wide<T>{};
  Wide<T> e = widen(a(r, s));
  if constexpr (is_complex<T>) {
    if (c.trans == Op::ConjTrans) e.im = -e.im;
  }
  return e;
}

/// The product P = op(A)*X (left) or X*op(A) (right) in long double, and the sums of the terms
/// magnitudes (formed from the factors' magnitudes, each taken once).
template <Scalar T>
void wide_product(const GuardedMatrix<T>& a, const TrxmCase& c, Int m, Int n, const std::vector<T>& x,
                  Int ldx, std::vector<Wide<T>>& p, std::vector<long double>& mag) {
  p.assign(static_cast<std::size_t>(m * n), Wide<T>{});
  mag.assign(p.size(), 0.0L);
  const Int k = c.side == Side::Left ? m : n;
  std::vector<Wide<T>> op(static_cast<std::size_t>(k * k));
  std::vector<long double> op_mag(op.size()), x_mag(p.size());
  for (Int l = 0; l < k; ++l)
    for (Int i = 0; i < k; ++i) {
      op[i + l * k] = op_at(a, c, i, l);
      op_mag[i + l * k] = abs_wide(op[i + l * k]);
    }
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) x_mag[i + j * m] = abs_wide(widen(x[i + j * ldx]));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      Wide<T> s{};
      long double g = 0;
      for (Int l = 0; l < k; ++l) {
        const Int e = c.side == Side::Left ? i + l * k : l + j * k;
        if (op_mag[e] == 0.0L) continue;
        const Int v = c.side == Side::Left ? l + j * m : i + l * m;
        s = s + op[e] * widen(c.side == Side::Left ? x[l + j * ldx] : x[i + l * ldx]);
        g += op_mag[e] * x_mag[v];
      }
      p[i + j * m] = s;
      mag[i + j * m] = g;
    }
}

/// Runs f on a guarded B (leading dimension m + extra, start on `phase`) and checks the result
/// with the oracle: the solve by its residual, the multiply against the wide product.
template <Scalar T, class F>
void check_trxm(F&& f, bool solve, const TrxmCase& c, Int m, Int n, T alpha, Int extra, int phase,
                std::uint64_t seed) {
  SCOPED_TRACE(describe(c, m, n) + (solve ? " solve" : " multiply") +
               " alpha=" + std::to_string(real(alpha)));
  const Int k = c.side == Side::Left ? m : n;
  GuardedMatrix<T> a(k, k, k + 1, 8 - phase);
  fill_triangle(a, c.uplo, c.diag, seed);
  GuardedMatrix<T> b(m, n, m + extra, phase);
  b.fill_random(seed + 1);
  const std::vector<T> b0 = b.copy();
  f(c.side, c.uplo, c.trans, c.diag, m, n, alpha, a.data(), a.ld(), b.data(), b.ld());
  ASSERT_TRUE(b.padding_intact());
  const std::vector<T> out = b.copy();
  std::vector<Wide<T>> p;
  std::vector<long double> mag;
  const Int ld = b.ld();
  const Wide<T> wa = widen(alpha);
  double worst = 0;
  if (solve) {
    wide_product(a, c, m, n, out, ld, p, mag);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        const Wide<T> rhs = wa * widen(b0[i + j * ld]);
        const long double scale =
            (static_cast<long double>(k) + 2) * eps * (mag[i + j * m] + abs_wide(rhs)) + 1e-300L;
        worst = std::max(worst, static_cast<double>(abs_wide(p[i + j * m] + Wide<T>{-1.0L} * rhs) / scale));
        if (std::isnan(magnitude(out[i + j * ld]))) worst = NAN;
      }
  } else {
    wide_product(a, c, m, n, b0, ld, p, mag);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        const Wide<T> ref = wa * p[i + j * m];
        const long double scale =
            (static_cast<long double>(k) + 2) * eps * abs_wide(wa) * mag[i + j * m] + 1e-300L;
        worst = std::max(worst, static_cast<double>(abs_diff(out[i + j * ld], ref) / scale));
        if (std::isnan(magnitude(out[i + j * ld]))) worst = NAN;
      }
  }
  EXPECT_TRUE(residual_ok(worst, 4.0)) << "scaled error " << worst;
}

}  // namespace qel::test
