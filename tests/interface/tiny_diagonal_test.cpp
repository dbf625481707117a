// Every exported solve on systems whose matrix has one diagonal entry far below the safe minimum,
// alone in its row and column, and ordinary entries elsewhere. The entry is positive, negative
// (but for the Cholesky solves) and, in complex systems, imaginary or off both axes. The solution
// is of order 1 and the tiny row holds d*x(k) exactly, so a solve that multiplies by an
// overflowing reciprocal, or reports the tiny pivot as zero, shows at once. Each export runs on 1 and 4
// threads; the larger orders take the threaded paths: the task-scheduled LU (order 100) and Cholesky (200),
// the blocked packed factorization and solves (80, 12 right-hand sides), the blocked band LU
// (kl 40, ku 70) and its column-split solve, the split tridiagonal solve (70 columns), and the
// slab triangular solves. The level-2 triangular solves and the Sylvester solvers have no
// threaded path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "qel/cblas.h"
#include "qel/lapack.h"
#include "qel/service.h"
#include "support/oracle.h"

namespace qel::test {
namespace {

/// Where the ordinary entries lie.
enum class Shape { General, Hermitian, Upper, Lower, Band, Tridiagonal };

/// The line through the tiny entry that keeps its ordinary entries, if any.
enum class Line { Neither, Row, Column };

/// The line of a triangular A that a solve with op(A) on the given side never divides through by
/// the tiny entry: the tiny unknown stays exactly 1 and then enters the other rows.
Line coupled_line(char op, bool left) { return (op == 'N') == left ? Line::Column : Line::Row; }

/// A matrix of order n whose row and column k are zero but for the diagonal d, except for the
/// line `keep`.
struct Family {
  Shape shape;
  Int n, k;
  zcomplex d;  // a real system takes d.re
  Line keep = Line::Neither;
  Int kl = 0, ku = 0;  // the band's widths

  /// A reproducible value in [-1, 1].
  static double unit(Int i, Int j, Int salt) {
    std::uint64_t h = static_cast<std::uint64_t>(i * 73856093 + j * 19349663 + salt * 83492791 + 7);
    h = (h ^ (h >> 29)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<double>((h >> 40) % 2001) / 1000.0 - 1.0;
  }

  bool inside(Int i, Int j) const {
    switch (shape) {
      case Shape::Upper:
        return i <= j;
      case Shape::Lower:
        return i >= j;
      case Shape::Band:
        return j - ku <= i && i <= j + kl;
      case Shape::Tridiagonal:
        return i - j <= 1 && j - i <= 1;
      default:
        return true;
    }
  }

  /// Entry (i, j), counted from 0: diagonals in [1.5, 2.5], the rest of modulus below 1/(2n), so
  /// that every ordinary block is well conditioned; Hermitian when the shape says so.
  template <Scalar T>
  T at(Int i, Int j) const {
    if (!inside(i, j)) return T{};
    if (i == j && i == k) return from_parts<T>(d.re, d.im);
    if ((i == k && keep != Line::Row) || (j == k && keep != Line::Column)) return T{};
    if (i == j) return from_real<T>(2.0 + 0.5 * unit(i, i, 1));
    const double s = 0.5 / static_cast<double>(n);
    if (shape == Shape::Hermitian && i > j) return conj(at<T>(j, i));
    return from_parts<T>(s * unit(i, j, 2), s * unit(i, j, 3));
  }
};

/// Every entry of the solution: 1, or 1 + i for complex systems.
template <Scalar T>
T one_solution() {
  return from_parts<T>(1.0, 1.0);
}

/// op(A)(i, j) of the family.
template <Scalar T>
T op_at(const Family& f, char op, Int i, Int j) {
  if (op == 'N') return f.at<T>(i, j);
  return op == 'C' ? conj(f.at<T>(j, i)) : f.at<T>(j, i);
}

/// B = op(A) * X for an X of nrhs equal columns, each sum in the wide type and rounded once.
template <Scalar T>
std::vector<T> right_side(const Family& f, char op, Int nrhs, Int ldb) {
  std::vector<T> b(static_cast<std::size_t>(ldb * nrhs));
  const Wide<T> x = widen(one_solution<T>());
  for (Int i = 0; i < f.n; ++i) {
    Wide<T> s{};
    for (Int j = 0; j < f.n; ++j) s = s + widen(op_at<T>(f, op, i, j)) * x;
    for (Int c = 0; c < nrhs; ++c) b[static_cast<std::size_t>(i + c * ldb)] = narrow<T>(s);
  }
  return b;
}

/// Every entry of the rows x cols solution in x is finite and within the bound of the solution.
template <Scalar T>
void expect_solution(const std::vector<T>& x, Int rows, Int cols, Int ld) {
  const double bound = 100.0 * static_cast<double>(std::max(rows, cols)) * eps;
  const Wide<T> want = widen(one_solution<T>());
  Int bad = 0;
  std::string first;
  for (Int c = 0; c < cols; ++c)
    for (Int i = 0; i < rows; ++i) {
      const T v = x[static_cast<std::size_t>(i + c * ld)];
      const double err = static_cast<double>(abs_diff(v, want));
      if (!(err <= bound)) {
        if (bad++ == 0) {
          first = "x(" + std::to_string(i + 1) + ", " + std::to_string(c + 1) +
                  ") = " + std::to_string(real(v)) + (is_complex<T> ? " (real part)" : "");
        }
      }
    }
  EXPECT_EQ(bad, 0) << "first wrong entry " << first;
}

template <Scalar T>
std::vector<T> dense(const Family& f, Int lda) {
  std::vector<T> a(static_cast<std::size_t>(lda * f.n));
  for (Int j = 0; j < f.n; ++j)
    for (Int i = 0; i < f.n; ++i) a[static_cast<std::size_t>(i + j * lda)] = f.at<T>(i, j);
  return a;
}

template <Scalar T>
std::vector<T> packed(const Family& f, bool upper) {
  std::vector<T> ap;
  for (Int j = 0; j < f.n; ++j)
    for (Int i = upper ? 0 : j; i < (upper ? j + 1 : f.n); ++i) ap.push_back(f.at<T>(i, j));
  return ap;
}

/// The orders of the family: the smallest with the tiny entry first, one with it last, and a
/// large one, for the blocked and threaded paths, with it first, inside and last.
struct Order {
  Int n, k;
};

template <Scalar T>
void gesv_case(zcomplex d) {
  for (const Order o : {Order{2, 0}, Order{3, 2}, Order{100, 0}, Order{100, 50}, Order{100, 99}}) {
    SCOPED_TRACE("n " + std::to_string(o.n) + " k " + std::to_string(o.k));
    const Family f{Shape::General, o.n, o.k, d};
    const int n = static_cast<int>(o.n), nrhs = 2, ld = n + 1;
    std::vector<T> a = dense<T>(f, ld), b = right_side<T>(f, 'N', nrhs, ld);
    std::vector<int> ipiv(static_cast<std::size_t>(n));
    int info = -1;
    if constexpr (is_complex<T>) {
      zgesv(&n, &nrhs, a.data(), &ld, ipiv.data(), b.data(), &ld, &info);
    } else {
      dgesv(&n, &nrhs, a.data(), &ld, ipiv.data(), b.data(), &ld, &info);
    }
    EXPECT_EQ(info, 0);
    expect_solution(b, o.n, nrhs, ld);
  }
}

template <Scalar T>
void gbsv_case(zcomplex d) {
  struct Band {
    Int n, k, kl, ku, nrhs;
  };
  for (const Band s :
       {Band{2, 0, 1, 0, 1}, Band{5, 2, 1, 2, 3}, Band{100, 0, 40, 70, 3}, Band{100, 50, 40, 70, 3}}) {
    SCOPED_TRACE("n " + std::to_string(s.n) + " k " + std::to_string(s.k) + " kl " + std::to_string(s.kl) +
                 " ku " + std::to_string(s.ku));
    const Family f{Shape::Band, s.n, s.k, d, Line::Neither, s.kl, s.ku};
    const int n = static_cast<int>(s.n), kl = static_cast<int>(s.kl), ku = static_cast<int>(s.ku),
              nrhs = static_cast<int>(s.nrhs), ldab = 2 * kl + ku + 1, ldb = n;
    std::vector<T> ab(static_cast<std::size_t>(ldab * n));
    for (Int j = 0; j < s.n; ++j)
      for (Int i = std::max<Int>(0, j - s.ku); i <= std::min<Int>(s.n - 1, j + s.kl); ++i)
        ab[static_cast<std::size_t>(s.kl + s.ku + i - j + j * ldab)] = f.at<T>(i, j);
    std::vector<T> b = right_side<T>(f, 'N', nrhs, ldb);
    std::vector<int> ipiv(static_cast<std::size_t>(n));
    int info = -1;
    if constexpr (is_complex<T>) {
      zgbsv(&n, &kl, &ku, &nrhs, ab.data(), &ldab, ipiv.data(), b.data(), &ldb, &info);
    } else {
      dgbsv(&n, &kl, &ku, &nrhs, ab.data(), &ldab, ipiv.data(), b.data(), &ldb, &info);
    }
    EXPECT_EQ(info, 0);
    expect_solution(b, s.n, nrhs, ldb);
  }
}

void gttrs_case(zcomplex d) {
  struct Tri {
    Int n, k, nrhs;
  };
  for (const Tri s : {Tri{2, 0, 1}, Tri{2, 0, 4}, Tri{6, 3, 5}, Tri{100, 50, 70}})
    for (const char* trans : {"N", "T"}) {
      SCOPED_TRACE("n " + std::to_string(s.n) + " k " + std::to_string(s.k) + " nrhs " +
                   std::to_string(s.nrhs) + " trans " + trans);
      const Family f{Shape::Tridiagonal, s.n, s.k, d};
      const int n = static_cast<int>(s.n), nrhs = static_cast<int>(s.nrhs), ldb = n;
      std::vector<double> dl(static_cast<std::size_t>(n - 1)), dd(static_cast<std::size_t>(n)),
          du(static_cast<std::size_t>(n - 1)), du2(static_cast<std::size_t>(n));
      for (Int i = 0; i < s.n; ++i) {
        dd[static_cast<std::size_t>(i)] = f.at<double>(i, i);
        if (i + 1 < s.n) {
          dl[static_cast<std::size_t>(i)] = f.at<double>(i + 1, i);
          du[static_cast<std::size_t>(i)] = f.at<double>(i, i + 1);
        }
      }
      std::vector<int> ipiv(static_cast<std::size_t>(n));
      int info = -1;
      dgttrf(&n, dl.data(), dd.data(), du.data(), du2.data(), ipiv.data(), &info);
      EXPECT_EQ(info, 0);
      std::vector<double> b = right_side<double>(f, *trans, nrhs, ldb);
      dgttrs(trans, &n, &nrhs, dl.data(), dd.data(), du.data(), du2.data(), ipiv.data(), b.data(), &ldb,
             &info);
      EXPECT_EQ(info, 0);
      expect_solution(b, s.n, nrhs, ldb);
    }
}

template <Scalar T>
void posv_case(zcomplex d) {
  for (const Order o : {Order{2, 0}, Order{3, 2}, Order{200, 0}, Order{200, 100}, Order{200, 199}})
    for (const char* uplo : {"U", "L"}) {
      SCOPED_TRACE("n " + std::to_string(o.n) + " k " + std::to_string(o.k) + " uplo " + uplo);
      const Family f{Shape::Hermitian, o.n, o.k, d};
      const int n = static_cast<int>(o.n), nrhs = 2, ld = n;
      std::vector<T> a = dense<T>(f, ld), b = right_side<T>(f, 'N', nrhs, ld);
      int info = -1;
      if constexpr (is_complex<T>) {
        zposv(uplo, &n, &nrhs, a.data(), &ld, b.data(), &ld, &info);
      } else {
        dposv(uplo, &n, &nrhs, a.data(), &ld, b.data(), &ld, &info);
      }
      EXPECT_EQ(info, 0);
      expect_solution(b, o.n, nrhs, ld);
    }
}

/// The packed cases: order, tiny row, right-hand sides; order 80 with 12 columns takes the blocked
/// packed factorization and the threaded solves.
struct PackedOrder {
  Int n, k, nrhs;
};
constexpr PackedOrder packed_orders[] = {{2, 0, 1}, {3, 2, 2}, {80, 0, 12}, {80, 40, 12}, {80, 79, 12}};

template <Scalar T>
void pptrs_case(zcomplex d) {
  for (const PackedOrder s : packed_orders)
    for (const char* uplo : {"U", "L"}) {
      SCOPED_TRACE("n " + std::to_string(s.n) + " k " + std::to_string(s.k) + " uplo " + uplo);
      const Family f{Shape::Hermitian, s.n, s.k, d};
      const int n = static_cast<int>(s.n), nrhs = static_cast<int>(s.nrhs), ld = n;
      std::vector<T> ap = packed<T>(f, *uplo == 'U'), b = right_side<T>(f, 'N', nrhs, ld);
      int info = -1;
      if constexpr (is_complex<T>) {
        zpptrf(uplo, &n, ap.data(), &info);
        EXPECT_EQ(info, 0);
        zpptrs(uplo, &n, &nrhs, ap.data(), b.data(), &ld, &info);
      } else {
        dpptrf(uplo, &n, ap.data(), &info);
        EXPECT_EQ(info, 0);
        dpptrs(uplo, &n, &nrhs, ap.data(), b.data(), &ld, &info);
      }
      EXPECT_EQ(info, 0);
      expect_solution(b, s.n, nrhs, ld);
    }
}

template <Scalar T>
void tptrs_case(zcomplex d) {
  for (const PackedOrder s : packed_orders)
    for (const char* uplo : {"U", "L"})
      for (const char* trans : {"N", "T", "C"})
        for (const bool coupled : {false, true}) {
          SCOPED_TRACE("n " + std::to_string(s.n) + " k " + std::to_string(s.k) + " uplo " + uplo +
                       " trans " + trans + (coupled ? " coupled" : ""));
          const Family f{*uplo == 'U' ? Shape::Upper : Shape::Lower, s.n, s.k, d,
                         coupled ? coupled_line(*trans, true) : Line::Neither};
          const int n = static_cast<int>(s.n), nrhs = static_cast<int>(s.nrhs), ld = n;
          const std::vector<T> ap = packed<T>(f, *uplo == 'U');
          std::vector<T> b = right_side<T>(f, *trans, nrhs, ld);
          int info = -1;
          if constexpr (is_complex<T>) {
            ztptrs(uplo, trans, "N", &n, &nrhs, ap.data(), b.data(), &ld, &info);
          } else {
            dtptrs(uplo, trans, "N", &n, &nrhs, ap.data(), b.data(), &ld, &info);
          }
          EXPECT_EQ(info, 0);
          expect_solution(b, s.n, nrhs, ld);
        }
}

constexpr CBLAS_TRANSPOSE cblas_op(char op) {
  return op == 'N' ? CblasNoTrans : (op == 'T' ? CblasTrans : CblasConjTrans);
}

template <Scalar T>
void trsv_case(zcomplex d) {
  for (const Order o : {Order{2, 0}, Order{3, 2}, Order{100, 0}, Order{100, 50}, Order{100, 99}})
    for (const bool upper : {true, false})
      for (const char op : {'N', 'T', 'C'})
        for (const bool coupled : {false, true}) {
          SCOPED_TRACE("n " + std::to_string(o.n) + " k " + std::to_string(o.k) +
                       (upper ? " upper " : " lower ") + op + (coupled ? " coupled" : ""));
          const Family f{upper ? Shape::Upper : Shape::Lower, o.n, o.k, d,
                         coupled ? coupled_line(op, true) : Line::Neither};
          const int n = static_cast<int>(o.n), lda = n + 1;
          const std::vector<T> a = dense<T>(f, lda);
          std::vector<T> x = right_side<T>(f, op, 1, n);
          const CBLAS_UPLO ul = upper ? CblasUpper : CblasLower;
          if constexpr (is_complex<T>) {
            cblas_ztrsv(CblasColMajor, ul, cblas_op(op), CblasNonUnit, n, a.data(), lda, x.data(), 1);
          } else {
            cblas_dtrsv(CblasColMajor, ul, cblas_op(op), CblasNonUnit, n, a.data(), lda, x.data(), 1);
          }
          expect_solution(x, o.n, 1, n);
        }
}

/// B = X * op(A) for an X of rows equal rows: B(i, j) = sum_p x * op(A)(p, j).
template <Scalar T>
std::vector<T> right_side_of_right_solve(const Family& f, char op, Int rows, Int ldb) {
  std::vector<T> b(static_cast<std::size_t>(ldb * f.n));
  const Wide<T> x = widen(one_solution<T>());
  for (Int j = 0; j < f.n; ++j) {
    Wide<T> s{};
    for (Int p = 0; p < f.n; ++p) s = s + x * widen(op_at<T>(f, op, p, j));
    for (Int i = 0; i < rows; ++i) b[static_cast<std::size_t>(i + j * ldb)] = narrow<T>(s);
  }
  return b;
}

template <Scalar T>
void trsm_case(zcomplex d) {
  struct Sizes {
    Int order, k, other;
  };
  for (const Sizes s :
       {Sizes{2, 0, 1}, Sizes{3, 2, 5}, Sizes{100, 0, 40}, Sizes{100, 50, 40}, Sizes{100, 99, 40}})
    for (const bool left : {true, false})
      for (const bool upper : {true, false})
        for (const char op : {'N', 'T', 'C'})
          for (const bool coupled : {false, true}) {
            SCOPED_TRACE("order " + std::to_string(s.order) + " k " + std::to_string(s.k) +
                         (left ? " left" : " right") + (upper ? " upper " : " lower ") + op +
                         (coupled ? " coupled" : ""));
            const Family f{upper ? Shape::Upper : Shape::Lower, s.order, s.k, d,
                           coupled ? coupled_line(op, left) : Line::Neither};
            const int k = static_cast<int>(s.order), lda = k;
            const int m = left ? k : static_cast<int>(s.other), n = left ? static_cast<int>(s.other) : k;
            const std::vector<T> a = dense<T>(f, lda);
            std::vector<T> b = left ? right_side<T>(f, op, n, m) : right_side_of_right_solve<T>(f, op, m, m);
            const CBLAS_SIDE side = left ? CblasLeft : CblasRight;
            const CBLAS_UPLO ul = upper ? CblasUpper : CblasLower;
            const T alpha = from_real<T>(1.0);
            if constexpr (is_complex<T>) {
              cblas_ztrsm(CblasColMajor, side, ul, cblas_op(op), CblasNonUnit, m, n, &alpha, a.data(), lda,
                          b.data(), m);
            } else {
              cblas_dtrsm(CblasColMajor, side, ul, cblas_op(op), CblasNonUnit, m, n, alpha, a.data(), lda,
                          b.data(), m);
            }
            expect_solution(b, m, n, m);
          }
}

/// op(M)(i, j) of the matrix M in m with leading dimension ld.
template <Scalar T>
T op_of(const std::vector<T>& m, Int ld, char op, Int i, Int j) {
  const T v = op == 'N' ? m[static_cast<std::size_t>(i + j * ld)] : m[static_cast<std::size_t>(j + i * ld)];
  return op == 'C' ? conj(v) : v;
}

/// The family as a Schur form: `shift` added to the ordinary diagonals and, in real arithmetic,
/// rows 1 and 2 a standard 2 x 2 block (equal diagonals, off-diagonals 1/4 and -1/4) when the
/// tiny entry lies outside them.
template <Scalar T>
std::vector<T> schur_form(const Family& f, double shift) {
  std::vector<T> a = dense<T>(f, f.n);
  auto at = [&](Int i, Int j) -> T& { return a[static_cast<std::size_t>(i + j * f.n)]; };
  for (Int i = 0; i < f.n; ++i)
    if (i != f.k) at(i, i) += from_real<T>(shift);
  if (!is_complex<T> && f.n >= 2 && f.k != 0 && f.k != 1) {
    at(1, 1) = at(0, 0);
    at(0, 1) = from_real<T>(0.25);
    at(1, 0) = from_real<T>(-0.25);
  }
  return a;
}

template <Scalar T>
void trsyl_case(zcomplex d) {
  struct Sizes {
    Int m, n;
  };
  const std::vector<char> ops = is_complex<T> ? std::vector<char>{'N', 'C'} : std::vector<char>{'N', 'T'};
  for (const Sizes s : {Sizes{1, 2}, Sizes{3, 2}, Sizes{40, 30}})
    for (const bool tiny_in_a : {true, false})
      for (const char opa : ops)
        for (const char opb : ops)
          for (const int isgn : {1, -1})
            for (const bool coupled : {false, true}) {
              SCOPED_TRACE("m " + std::to_string(s.m) + " n " + std::to_string(s.n) +
                           (tiny_in_a ? " tiny in A " : " tiny in B ") + opa + opb + " isgn " +
                           std::to_string(isgn) + (coupled ? " coupled" : ""));
              // The tiny entry in one of the two; B's other eigenvalues have real parts in
              // [3.5, 4.5], away from A's, so that no two eigenvalues of A and -isgn*B meet.
              const Int ka = tiny_in_a ? s.m / 2 : -1, kb = tiny_in_a ? -1 : s.n / 2;
              const Family fa{Shape::Upper, s.m, ka, d, coupled ? coupled_line(opa, true) : Line::Neither},
                  fb{Shape::Upper, s.n, kb, d, coupled ? coupled_line(opb, false) : Line::Neither};
              const int m = static_cast<int>(s.m), n = static_cast<int>(s.n), lda = m, ldb = n, ldc = m;
              const std::vector<T> a = schur_form<T>(fa, 0.0), b = schur_form<T>(fb, 2.0);
              // C = op(A)*X + isgn*X*op(B) for the X of equal entries.
              std::vector<T> c(static_cast<std::size_t>(ldc * n));
              const Wide<T> x = widen(one_solution<T>()), sign = widen(from_real<T>(isgn));
              for (Int j = 0; j < s.n; ++j)
                for (Int i = 0; i < s.m; ++i) {
                  Wide<T> sa{}, sb{};
                  for (Int p = 0; p < s.m; ++p) sa = sa + widen(op_of(a, lda, opa, i, p)) * x;
                  for (Int q = 0; q < s.n; ++q) sb = sb + x * widen(op_of(b, ldb, opb, q, j));
                  c[static_cast<std::size_t>(i + j * ldc)] = narrow<T>(sa + sign * sb);
                }
              double scale = -1;
              int info = -1;
              const char ta[2] = {opa, 0}, tb[2] = {opb, 0};
              if constexpr (is_complex<T>) {
                ztrsyl(ta, tb, &isgn, &m, &n, a.data(), &lda, b.data(), &ldb, c.data(), &ldc, &scale, &info);
              } else {
                dtrsyl(ta, tb, &isgn, &m, &n, a.data(), &lda, b.data(), &ldb, c.data(), &ldc, &scale, &info);
              }
              EXPECT_EQ(info, 0);
              EXPECT_EQ(scale, 1.0);
              expect_solution(c, s.m, s.n, ldc);
            }
}

/// The tiny diagonals that an export's systems can hold: a Cholesky factorization needs a positive
/// one, a real system a real one.
enum class Takes { Positive, Real, Complex };

struct Export {
  const char* name;
  void (*run)(zcomplex d);
  Takes takes;
};

const Export exports[] = {
    {"dgesv", gesv_case<double>, Takes::Real},
    {"zgesv", gesv_case<zcomplex>, Takes::Complex},
    {"dgbsv", gbsv_case<double>, Takes::Real},
    {"zgbsv", gbsv_case<zcomplex>, Takes::Complex},
    {"dgttrf_dgttrs", gttrs_case, Takes::Real},
    {"dposv", posv_case<double>, Takes::Positive},
    {"zposv", posv_case<zcomplex>, Takes::Positive},
    {"dpptrf_dpptrs", pptrs_case<double>, Takes::Positive},
    {"zpptrf_zpptrs", pptrs_case<zcomplex>, Takes::Positive},
    {"dtptrs", tptrs_case<double>, Takes::Real},
    {"ztptrs", tptrs_case<zcomplex>, Takes::Complex},
    {"cblas_dtrsv", trsv_case<double>, Takes::Real},
    {"cblas_ztrsv", trsv_case<zcomplex>, Takes::Complex},
    {"cblas_dtrsm", trsm_case<double>, Takes::Real},
    {"cblas_ztrsm", trsm_case<zcomplex>, Takes::Complex},
    {"dtrsyl", trsyl_case<double>, Takes::Real},
    {"ztrsyl", trsyl_case<zcomplex>, Takes::Complex},
};

/// Below the safe minimum, with reciprocals that overflow; the last one's overflows in one part
/// only: 1/(2^-1026 - 3*2^-1026 i) = (0.4 + 1.2 i) * 2^1024.
struct Diagonal {
  zcomplex d;
  const char* label;
};
const Diagonal tiny_diagonals[] = {
    {{1e-310, 0.0}, "1e_310"},           {{2e-309, 0.0}, "2e_309"},
    {{1e-312, 0.0}, "1e_312"},           {{-1e-310, 0.0}, "minus_1e_310"},
    {{0.0, 1e-310}, "imaginary_1e_310"}, {{0x1p-1026, -0x1.8p-1025}, "off_the_axes"}};

bool takes(const Export& e, const Diagonal& d) {
  switch (e.takes) {
    case Takes::Positive:
      return d.d.re > 0.0 && d.d.im == 0.0;
    case Takes::Real:
      return d.d.im == 0.0;
    default:
      return true;
  }
}

/// Every export with every diagonal its systems can hold.
std::vector<std::tuple<Export, Diagonal>> cases() {
  std::vector<std::tuple<Export, Diagonal>> all;
  for (const Export& e : exports)
    for (const Diagonal& d : tiny_diagonals)
      if (takes(e, d)) all.emplace_back(e, d);
  return all;
}

void PrintTo(const Export& e, std::ostream* os) { *os << e.name; }
void PrintTo(const Diagonal& d, std::ostream* os) { *os << d.d.re << " + " << d.d.im << "i"; }

class TinyDiagonal : public testing::TestWithParam<std::tuple<Export, Diagonal>> {};

TEST_P(TinyDiagonal, SolvesToTheOrderOneSolution) {
  const auto& [e, d] = GetParam();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    QEL_Set_Num_Threads(threads);
    e.run(d.d);
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, TinyDiagonal, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<TinyDiagonal::ParamType>& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).label;
                         });

}  // namespace
}  // namespace qel::test
