// The triangular solves on diagonals whose reciprocal overflows (|d| <= 2^-1024, or a complex d
// with a part of 1/d past the double range): the solution fits in double, and the solves must
// deliver it rather than the infinities and NaN of a multiplication by 1/d. Every side, triangle
// and op, on orders that reach each CPU type's blocked paths; run once per processor profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "support/oracle.h"

namespace qel::test {
namespace {

template <Scalar T>
T conj_if(T v, bool c) {
  if constexpr (is_complex<T>) {
    return c ? conj(v) : v;
  } else {
    return v;
  }
}

/// The tiny diagonals: real 1.5 * 2^-1040 and 2^-1024 (the largest whose reciprocal overflows);
/// complex 2^-1040 * (1.5, 0.5), both parts of whose reciprocal overflow, and 2^-1030 * (1, 2^-8),
/// only the real part of whose reciprocal does.
template <Scalar T>
T tiny_diagonal(Int i) {
  if constexpr (is_complex<T>) {
    return i % 2 == 0 ? zcomplex{std::ldexp(1.5, -1040), std::ldexp(0.5, -1040)}
                      : zcomplex{std::ldexp(1.0, -1030), std::ldexp(1.0, -1038)};
  } else {
    return i % 2 == 0 ? std::ldexp(1.5, -1040) : std::ldexp(1.0, -1024);
  }
}

/// A triangle of order k (ld k + 1) whose op(A) has, at every 7th index and the last, a tiny
/// diagonal alone in its row (left side) or column (right side) of op(A); elsewhere a diagonal in
/// [1, 2) and entries uniform in [-1, 1] / k. X has 20-bit entries, so that the products with a
/// tiny diagonal are exact and the solves can recover X to within a few roundings.
template <Scalar T>
struct System {
  Int k, lda;
  std::vector<T> a;
  std::vector<Int> tiny;
  System(bool left, Uplo uplo, Op op, Int order, unsigned seed) : k(order), lda(order + 1), a(lda * order) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const bool upper = uplo == Uplo::Upper;
    for (Int j = 0; j < k; ++j)
      for (Int i = 0; i < k; ++i) {
        const bool inside = upper ? i < j : i > j;
        // A NaN outside the triangle shows a read of what the solve may not read.
        a[i + j * lda] = inside ? from_parts<T>(u(gen) / k, u(gen) / k) : from_parts<T>(NAN, NAN);
      }
    for (Int i = 0; i < k; ++i) a[i + i * lda] = from_parts<T>(1.5 + 0.5 * u(gen), 0.25 * u(gen));
    for (Int i = 0; i < k; i += 7) tiny.push_back(i);
    if (tiny.back() != k - 1) tiny.push_back(k - 1);
    // Left: row i of op(A) is row i of A (N) or column i (T, C); right: column i of op(A) is
    // column i of A (N) or row i (T, C).
    const bool along_row = left == (op == Op::NoTrans);
    for (std::size_t t = 0; t < tiny.size(); ++t) {
      const Int i = tiny[t];
      for (Int q = 0; q < k; ++q)
        if (q != i && (upper ? (along_row ? q > i : q < i) : (along_row ? q < i : q > i)))
          (along_row ? a[i + q * lda] : a[q + i * lda]) = from_parts<T>(0.0, 0.0);
      a[i + i * lda] = conj_if(tiny_diagonal<T>(static_cast<Int>(t)), op == Op::ConjTrans);
    }
  }
  /// op(A)(r, c), zero outside the triangle.
  Wide<T> op_at(Uplo uplo, Op op, Int r, Int c) const {
    const Int i = op == Op::NoTrans ? r : c, j = op == Op::NoTrans ? c : r;
    if (uplo == Uplo::Upper ? i > j : i < j) return Wide<T>{};
    return widen(conj_if(a[i + j * lda], op == Op::ConjTrans));
  }
};

template <Scalar T>
std::vector<T> twenty_bit(Int m, Int n, Int ld, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<int> u(-(1 << 20), 1 << 20);
  std::vector<T> x(ld * n, from_parts<T>(0.0, 0.0));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i)
      x[i + j * ld] = from_parts<T>(std::ldexp(u(gen), -20), std::ldexp(u(gen), -20));
  return x;
}

template <class T>
class TrsmRange : public ::testing::Test {};
using Scalars = ::testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(TrsmRange, Scalars);

// B = op(A)*X / alpha (left) or X*op(A) / alpha (right), formed in long double; the solve must
// give X back, finite, within a few roundings of its largest entry.
TYPED_TEST(TrsmRange, TinyDiagonalsGiveTheSolution) {
  using T = TypeParam;
  struct Shape {
    Int order, free;
  };
  // Orders inside one diagonal block, past 32 and 128 (the blocked levels); free sizes below,
  // at and past a group of four.
  const Shape shapes[] = {{4, 1}, {6, 4}, {37, 8}, {70, 13}, {130, 8}, {200, 12}};
  unsigned seed = 1;
  for (const Side side : {Side::Left, Side::Right})
    for (const Uplo uplo : {Uplo::Upper, Uplo::Lower})
      for (const Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
        for (const Shape s : shapes) {
          const bool left = side == Side::Left;
          const Int m = left ? s.order : s.free, n = left ? s.free : s.order, ldb = m + 2;
          SCOPED_TRACE(std::string(left ? "L" : "R") + (uplo == Uplo::Upper ? "U" : "L") +
                       "NTC"[static_cast<int>(op)] + " m " + std::to_string(m) + " n " + std::to_string(n));
          const System<T> sys(left, uplo, op, s.order, ++seed);
          const auto x = twenty_bit<T>(m, n, ldb, ++seed);
          const T alpha = from_parts<T>(seed % 2 == 0 ? 1.0 : 2.0, 0.0);
          std::vector<T> b(x.size(), from_parts<T>(0.0, 0.0));
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) {
              Wide<T> acc{};
              for (Int q = 0; q < s.order; ++q)
                acc = acc + (left ? sys.op_at(uplo, op, i, q) * widen(x[q + j * ldb])
                                  : widen(x[i + q * ldb]) * sys.op_at(uplo, op, q, j));
              // Halving is exact here, even for the subnormal rows.
              b[i + j * ldb] = narrow<T>(acc) * (seed % 2 == 0 ? 1.0 : 0.5);
            }
          if constexpr (is_complex<T>) {
            qel_blas_ztrsm(side, uplo, op, Diag::NonUnit, m, n, alpha, sys.a.data(), sys.lda, b.data(), ldb);
          } else {
            qel_blas_dtrsm(side, uplo, op, Diag::NonUnit, m, n, alpha, sys.a.data(), sys.lda, b.data(), ldb);
          }
          double worst = 0;
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) {
              const double d = static_cast<double>(abs_diff(b[i + j * ldb], widen(x[i + j * ldb])));
              ASSERT_TRUE(std::isfinite(d)) << "X(" << i << ", " << j << ")";
              worst = std::max(worst, d);
            }
          EXPECT_LE(worst, 8 * s.order * eps);
        }
}

// The level-2 solves divide by the diagonal on every CPU type: the same systems, one column.
TYPED_TEST(TrsmRange, TinyDiagonalsInTheVectorSolve) {
  using T = TypeParam;
  unsigned seed = 500;
  for (const Uplo uplo : {Uplo::Upper, Uplo::Lower})
    for (const Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
      for (const Int n : {Int{4}, Int{37}, Int{200}}) {
        SCOPED_TRACE(std::string(uplo == Uplo::Upper ? "U" : "L") + "NTC"[static_cast<int>(op)] + " n " +
                     std::to_string(n));
        const System<T> sys(true, uplo, op, n, ++seed);
        const auto x = twenty_bit<T>(n, 1, n, ++seed);
        std::vector<T> b(n);
        for (Int i = 0; i < n; ++i) {
          Wide<T> acc{};
          for (Int q = 0; q < n; ++q) acc = acc + sys.op_at(uplo, op, i, q) * widen(x[q]);
          b[i] = narrow<T>(acc);
        }
        if constexpr (is_complex<T>) {
          qel_blas_xztrsv(uplo, op, Diag::NonUnit, n, sys.a.data(), sys.lda, b.data(), 1);
        } else {
          qel_blas_xdtrsv(uplo, op, Diag::NonUnit, n, sys.a.data(), sys.lda, b.data(), 1);
        }
        for (Int i = 0; i < n; ++i) ASSERT_LE(abs_diff(b[i], widen(x[i])), 8 * n * eps) << "x(" << i << ")";
      }
}

}  // namespace
}  // namespace qel::test
