// The scaled triangular solve, real and complex. A bound on the growth of the solution, from the
// column norms and the diagonal, decides first whether the plain level-2 solve is safe; otherwise
// a careful loop solves column by column (forward or by dot products) and rescales x whenever the
// next step could overflow. smlnum = 2^-970 and bignum = 2^970 leave room for one multiply-add.
// Complex magnitudes are |re| + |im|, which bounds the modulus within a factor of two, so the
// complex thresholds keep a factor of one half in reserve and a tiny diagonal entry drops the
// growth bound to zero; every complex quotient goes through the division that avoids needless
// overflow.
#include "lapack/linear/latrs.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/linear/blas_calls.h"
#include "service/error.h"

namespace qel {
namespace {

/// The reserve factor of the thresholds: one half for complex magnitudes, none for real ones.
template <Scalar T>
inline constexpr double reserve = is_complex<T> ? 0.5 : 1.0;

/// x / y; complex through the division that avoids needless overflow.
inline double quotient(double x, double y) { return x / y; }
inline zcomplex quotient(zcomplex x, zcomplex y) { return qel_lapack_zladiv(x, y); }

/// The walk over the columns in the order of the solve.
struct Walk {
  Int first, last, inc;
  template <class F>
  void each(F&& f) const {
    for (Int j = first; inc > 0 ? j <= last : j >= last; j += inc)
      if (!f(j)) return;
  }
};

/// The bound on the growth of x that the plain solve may meet; smlnum or less means "not safe".
template <Scalar T>
double growth(bool notran, bool nounit, const Walk& w, const MatrixView<const T>& A, const double* cnorm,
              double xmax, double smlnum) {
  double grow;
  if (!nounit) {
    grow = std::min(1.0, reserve<T> / std::max(xmax, smlnum));
    w.each([&](Int j) {
      if (grow <= smlnum) return false;
      grow = grow / (1.0 + cnorm[j - 1]);
      return true;
    });
    return grow;
  }
  grow = reserve<T> / std::max(xmax, smlnum);
  double xbnd = grow;
  bool left = false;
  if (notran) {
    w.each([&](Int j) {
      if (grow <= smlnum) return !(left = true);
      const double tjj = abs1(A(j, j));
      if (is_complex<T> && tjj < smlnum) {
        xbnd = 0.0;
      } else {
        xbnd = std::min(xbnd, std::min(1.0, tjj) * grow);
      }
      grow = (tjj + cnorm[j - 1] >= smlnum) ? grow * (tjj / (tjj + cnorm[j - 1])) : 0.0;
      return true;
    });
    return left ? grow : xbnd;
  }
  w.each([&](Int j) {
    if (grow <= smlnum) return !(left = true);
    const double xj = 1.0 + cnorm[j - 1];
    grow = std::min(grow, xbnd / xj);
    const double tjj = abs1(A(j, j));
    if (is_complex<T> && tjj < smlnum) {
      xbnd = 0.0;
    } else if (xj > tjj) {
      xbnd = xbnd * (tjj / xj);
    }
    return true;
  });
  return left ? grow : std::min(grow, xbnd);
}

/// The state of the careful loop.
template <Scalar T>
struct Careful {
  Int n;
  T* x;  // x[j - 1] is x(j)
  double scale, xmax, smlnum, bignum;

  void rescale(double rec) {
    lin::rscal(n, rec, x, 1);
    scale *= rec;
    xmax *= rec;
  }
  /// x(j) := x(j) / tjjs, rescaling first when the quotient could overflow; a zero diagonal makes
  /// x the null vector e_j with scale 0. cnorm_j divides the rescue factor of a tiny diagonal
  /// (forward solve only; pass 0 otherwise).
  void divide(Int j, T tjjs, double cnorm_j) {
    const double xj = abs1(x[j - 1]), tjj = abs1(tjjs);
    if (tjj > smlnum) {
      if (tjj < 1.0 && xj > tjj * bignum) rescale(1.0 / xj);
      x[j - 1] = quotient(x[j - 1], tjjs);
    } else if (tjj > 0.0) {
      if (xj > tjj * bignum) {
        double rec = (tjj * bignum) / xj;
        if (cnorm_j > 1.0) rec /= cnorm_j;
        rescale(rec);
      }
      x[j - 1] = quotient(x[j - 1], tjjs);
    } else {
      for (Int i = 0; i < n; ++i) x[i] = T{};
      x[j - 1] = T{1.0};
      scale = 0.0;
      xmax = 0.0;
    }
  }
};

/// normin "Y" (the column norms are given) or "N" (computed), any case; false for any other
/// letter.
bool read_normin(char letter, ColumnNorms& normin) {
  normin = qel_serv_lsame(letter, 'Y') ? ColumnNorms::Given : ColumnNorms::Compute;
  return normin == ColumnNorms::Given || qel_serv_lsame(letter, 'N');
}

}  // namespace

template <Scalar T>
void latrs(char uplo, char trans, char diag, char normin, Int n, const T* a, Int lda, T* x, double& scale,
           double* cnorm, Int& info) {
  info = 0;
  Uplo ul = Uplo::Upper;
  Op op = Op::NoTrans;
  Diag dg = Diag::NonUnit;
  ColumnNorms norms = ColumnNorms::Compute;
  Int bad = 0;
  if (!read_uplo(uplo, ul)) {
    bad = 1;
  } else if (!read_trans<T>(trans, op)) {
    bad = 2;
  } else if (!read_diag(diag, dg)) {
    bad = 3;
  } else if (!read_normin(normin, norms)) {
    bad = 4;
  } else if (n < 0) {
    bad = 5;
  } else if (lda < std::max<Int>(1, n)) {
    bad = 7;
  }
  if (bad != 0) {
    info = -bad;
    qel_serv_xerbla(is_complex<T> ? "ZLATRS" : "DLATRS", bad);
    return;
  }
  scaled_triangular_solve<T>(ul, op, dg, norms, n, a, lda, x, scale, cnorm);
}

template <Scalar T>
void scaled_triangular_solve(Uplo uplo, Op trans, Diag diag, ColumnNorms normin, Int n, const T* a, Int lda,
                             T* x, double& scale, double* cnorm) {
  if (n == 0) return;
  const MatrixView<const T> A{a, lda};
  const double smlnum = qel_lapack_dlamch('S') / qel_lapack_dlamch('P'), bignum = 1.0 / smlnum;
  const bool upper = uplo == Uplo::Upper, notran = trans == Op::NoTrans;
  const bool conjugate = trans == Op::ConjTrans, nounit = diag == Diag::NonUnit;
  scale = 1.0;
  if (normin == ColumnNorms::Compute) {
    if (upper) {
      for (Int j = 1; j <= n; ++j) cnorm[j - 1] = lin::asum(j - 1, A.at(1, j), 1);
    } else {
      for (Int j = 1; j < n; ++j) cnorm[j - 1] = lin::asum(n - j, A.at(j + 1, j), 1);
      cnorm[n - 1] = 0.0;
    }
  }
  // Column norms beyond bignum (complex: half of it) are scaled down by tscal, and the diagonal
  // with them.
  const double tmax = cnorm[lin::iamax(n, cnorm, 1) - 1];
  double tscal = 1.0;
  if (tmax > bignum * reserve<T>) {
    tscal = reserve<T> / (smlnum * tmax);
    lin::rscal(n, tscal, cnorm, 1);
  }
  double xmax = 0.0;
  if constexpr (is_complex<T>) {
    for (Int j = 0; j < n; ++j) xmax = std::max(xmax, std::fabs(x[j].re / 2.0) + std::fabs(x[j].im / 2.0));
  } else {
    xmax = std::fabs(x[lin::iamax(n, x, 1) - 1]);
  }
  const Walk w = (upper == notran) ? Walk{n, 1, -1} : Walk{1, n, 1};
  const double grow = tscal != 1.0 ? 0.0 : growth<T>(notran, nounit, w, A, cnorm, xmax, smlnum);

  if (grow * tscal > smlnum) {
    lin::trsv(uplo, trans, diag, n, a, lda, x, 1);
  } else {
    Careful<T> c{n, x, 1.0, xmax, smlnum, bignum};
    if (c.xmax > bignum * reserve<T>) {
      c.scale = (bignum * reserve<T>) / c.xmax;
      lin::rscal(n, c.scale, x, 1);
      c.xmax = bignum;
    } else if (is_complex<T>) {
      c.xmax *= 2.0;
    }
    // The scaled diagonal entry of op(A) in column j.
    const auto diagonal = [&](Int j) -> T {
      if (!nounit) return T{tscal};
      const T d = conjugate ? conj(A(j, j)) : A(j, j);
      return d * tscal;
    };
    if (notran) {
      w.each([&](Int j) {
        if (nounit || tscal != 1.0) c.divide(j, diagonal(j), cnorm[j - 1]);
        const double xj = abs1(x[j - 1]);
        // The update below must not overflow.
        if (xj > 1.0) {
          double rec = 1.0 / xj;
          if (cnorm[j - 1] > (bignum - c.xmax) * rec) {
            rec *= 0.5;
            lin::rscal(n, rec, x, 1);
            c.scale *= rec;
          }
        } else if (xj * cnorm[j - 1] > bignum - c.xmax) {
          lin::rscal(n, 0.5, x, 1);
          c.scale *= 0.5;
        }
        const T alpha = -(x[j - 1] * tscal);
        if (upper) {
          if (j > 1) {
            lin::axpy(j - 1, alpha, A.at(1, j), 1, x, 1);
            c.xmax = abs1(x[lin::iamax(j - 1, x, 1) - 1]);
          }
        } else if (j < n) {
          lin::axpy(n - j, alpha, A.at(j + 1, j), 1, x + j, 1);
          c.xmax = abs1(x[j + lin::iamax(n - j, x + j, 1) - 1]);
        }
        return true;
      });
    } else {
      w.each([&](Int j) {
        const double xj = abs1(x[j - 1]);
        T uscal{tscal};
        const T tjjs = diagonal(j);
        double rec = 1.0 / std::max(c.xmax, 1.0);
        if (cnorm[j - 1] > (bignum - xj) * rec) {
          rec *= 0.5;
          const double tjj = abs1(tjjs);
          if (tjj > 1.0) {
            rec = std::min(1.0, rec * tjj);
            uscal = quotient(uscal, tjjs);
          }
          if (rec < 1.0) c.rescale(rec);
        }
        // The dot product of the off-diagonal part of column j of op(A) with x.
        const Int len = upper ? j - 1 : n - j;
        const T* col = upper ? A.at(1, j) : A.at(j + 1, j);
        const T* xs = upper ? x : x + j;
        T sumj{};
        if (uscal == T{1.0}) {
          sumj = conjugate ? lin::dotc(len, col, 1, xs, 1) : lin::dotu(len, col, 1, xs, 1);
        } else {
          for (Int i = 0; i < len; ++i) sumj += ((conjugate ? conj(col[i]) : col[i]) * uscal) * xs[i];
        }
        if (uscal == T{tscal}) {
          x[j - 1] -= sumj;
          if (nounit || tscal != 1.0) c.divide(j, tjjs, 0.0);
        } else {
          x[j - 1] = quotient(x[j - 1], tjjs) - sumj;
        }
        c.xmax = std::max(c.xmax, abs1(x[j - 1]));
        return true;
      });
    }
    scale = c.scale / tscal;
  }
  if (tscal != 1.0) lin::rscal(n, 1.0 / tscal, cnorm, 1);
}

template void latrs<double>(char, char, char, char, Int, const double*, Int, double*, double&, double*, Int&);
template void latrs<zcomplex>(char, char, char, char, Int, const zcomplex*, Int, zcomplex*, double&, double*,
                              Int&);
template void scaled_triangular_solve<double>(Uplo, Op, Diag, ColumnNorms, Int, const double*, Int, double*,
                                              double&, double*);
template void scaled_triangular_solve<zcomplex>(Uplo, Op, Diag, ColumnNorms, Int, const zcomplex*, Int,
                                                zcomplex*, double&, double*);

void qel_lapack_drscl(Int n, double sa, double* sx, Int incx) {
  if (n <= 0) return;
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  // An infinite divisor would shrink by safe factors for ever: one step of 1/sa instead.
  if (std::isinf(sa)) {
    qel_blas_xdscal(n, 1.0 / sa, sx, incx);
    return;
  }
  double cden = sa, cnum = 1.0;
  for (bool done = false; !done;) {
    const double cden1 = cden * smlnum, cnum1 = cnum / bignum;
    double mul;
    if (std::fabs(cden1) > std::fabs(cnum) && cnum != 0.0) {
      mul = smlnum;
      cden = cden1;
    } else if (std::fabs(cnum1) > std::fabs(cden)) {
      mul = bignum;
      cnum = cnum1;
    } else {
      mul = cnum / cden;
      done = true;
    }
    qel_blas_xdscal(n, mul, sx, incx);
  }
}

}  // namespace qel
