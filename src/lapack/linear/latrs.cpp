// The scaled triangular solve. A bound on the growth of the solution, from the column norms and
// the diagonal, decides first whether the plain level-2 solve is safe; otherwise a careful loop
// solves column by column (forward or by dot products) and rescales x whenever the next step
// could overflow. smlnum = 2^-970 and bignum = 2^970 leave room for one multiply-add.
#include "lapack/linear/latrs.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {
namespace {

struct Walk {
  Int first, last, inc;
  template <class F>
  void each(F&& f) const {
    for (Int j = first; inc > 0 ? j <= last : j >= last; j += inc)
      if (!f(j)) return;
  }
};

/// The bound on the growth of x that the plain solve may meet; smlnum or less means "not safe".
double growth(bool notran, bool nounit, const Walk& w, const MatrixView<const double>& A, const double* cnorm,
              double xmax, double smlnum) {
  double grow;
  if (notran) {
    if (nounit) {
      grow = 1.0 / std::max(xmax, smlnum);
      double xbnd = grow;
      bool left = false;
      w.each([&](Int j) {
        if (grow <= smlnum) return !(left = true);
        const double tjj = std::fabs(A(j, j));
        xbnd = std::min(xbnd, std::min(1.0, tjj) * grow);
        grow = (tjj + cnorm[j - 1] >= smlnum) ? grow * (tjj / (tjj + cnorm[j - 1])) : 0.0;
        return true;
      });
      return left ? grow : xbnd;
    }
    grow = std::min(1.0, 1.0 / std::max(xmax, smlnum));
    w.each([&](Int j) {
      if (grow <= smlnum) return false;
      grow = grow / (1.0 + cnorm[j - 1]);
      return true;
    });
    return grow;
  }
  if (nounit) {
    grow = 1.0 / std::max(xmax, smlnum);
    double xbnd = grow;
    bool left = false;
    w.each([&](Int j) {
      if (grow <= smlnum) return !(left = true);
      const double xj = 1.0 + cnorm[j - 1];
      grow = std::min(grow, xbnd / xj);
      const double tjj = std::fabs(A(j, j));
      if (xj > tjj) xbnd = xbnd * (tjj / xj);
      return true;
    });
    return left ? grow : std::min(grow, xbnd);
  }
  grow = std::min(1.0, 1.0 / std::max(xmax, smlnum));
  w.each([&](Int j) {
    if (grow <= smlnum) return false;
    grow = grow / (1.0 + cnorm[j - 1]);
    return true;
  });
  return grow;
}

/// The state of the careful loop.
struct Careful {
  Int n;
  double* x;  // x[j - 1] is x(j)
  double& scale;
  double xmax, smlnum, bignum;

  void rescale(double rec) {
    qel_blas_xdscal(n, rec, x, 1);
    scale *= rec;
    xmax *= rec;
  }
  /// x(j) := x(j) / tjjs, rescaling first when the quotient could overflow; a zero diagonal makes
  /// x the null vector e_j with scale 0. cnorm_j divides the rescue factor of a tiny diagonal
  /// (forward solve only; pass 0 otherwise).
  void divide(Int j, double tjjs, double cnorm_j) {
    double xj = std::fabs(x[j - 1]);
    const double tjj = std::fabs(tjjs);
    if (tjj > smlnum) {
      if (tjj < 1.0 && xj > tjj * bignum) rescale(1.0 / xj);
      x[j - 1] /= tjjs;
    } else if (tjj > 0.0) {
      if (xj > tjj * bignum) {
        double rec = (tjj * bignum) / xj;
        if (cnorm_j > 1.0) rec /= cnorm_j;
        rescale(rec);
      }
      x[j - 1] /= tjjs;
    } else {
      for (Int i = 0; i < n; ++i) x[i] = 0.0;
      x[j - 1] = 1.0;
      scale = 0.0;
      xmax = 0.0;
    }
  }
};

}  // namespace

void qel_lapack_dlatrs(char uplo, char trans, char diag, char normin, Int n, const double* a, Int lda,
                       double* x, double& scale, double* cnorm, Int& info) {
  info = 0;
  const bool upper = qel_serv_lsame(uplo, 'U'), notran = qel_serv_lsame(trans, 'N');
  const bool nounit = qel_serv_lsame(diag, 'N');
  Int bad = 0;
  if (!upper && !qel_serv_lsame(uplo, 'L')) {
    bad = 1;
  } else if (!notran && !qel_serv_lsame(trans, 'T') && !qel_serv_lsame(trans, 'C')) {
    bad = 2;
  } else if (!nounit && !qel_serv_lsame(diag, 'U')) {
    bad = 3;
  } else if (!qel_serv_lsame(normin, 'Y') && !qel_serv_lsame(normin, 'N')) {
    bad = 4;
  } else if (n < 0) {
    bad = 5;
  } else if (lda < std::max<Int>(1, n)) {
    bad = 7;
  }
  if (bad != 0) {
    info = -bad;
    qel_serv_xerbla("DLATRS", bad);
    return;
  }
  if (n == 0) return;
  const MatrixView<const double> A{a, lda};
  const double smlnum = qel_lapack_dlamch('S') / qel_lapack_dlamch('P'), bignum = 1.0 / smlnum;
  scale = 1.0;
  if (qel_serv_lsame(normin, 'N')) {
    if (upper) {
      for (Int j = 1; j <= n; ++j) cnorm[j - 1] = qel_blas_xdasum(j - 1, A.at(1, j), 1);
    } else {
      for (Int j = 1; j < n; ++j) cnorm[j - 1] = qel_blas_xdasum(n - j, A.at(j + 1, j), 1);
      cnorm[n - 1] = 0.0;
    }
  }
  // Column norms beyond bignum are scaled down by tscal, and the diagonal with them.
  const double tmax = cnorm[qel_blas_xidamax(n, cnorm, 1) - 1];
  double tscal = 1.0;
  if (tmax > bignum) {
    tscal = 1.0 / (smlnum * tmax);
    qel_blas_xdscal(n, tscal, cnorm, 1);
  }
  const double xmax = std::fabs(x[qel_blas_xidamax(n, x, 1) - 1]);
  const Walk w = (upper == notran) ? Walk{n, 1, -1} : Walk{1, n, 1};
  const double grow = tscal != 1.0 ? 0.0 : growth(notran, nounit, w, A, cnorm, xmax, smlnum);
  const Uplo ul = upper ? Uplo::Upper : Uplo::Lower;
  const Diag dg = nounit ? Diag::NonUnit : Diag::Unit;

  if (grow * tscal > smlnum) {
    qel_blas_xdtrsv(ul, notran ? Op::NoTrans : Op::Trans, dg, n, a, lda, x, 1);
  } else {
    Careful c{n, x, scale, xmax, smlnum, bignum};
    if (c.xmax > bignum) {
      c.scale = bignum / c.xmax;
      qel_blas_xdscal(n, c.scale, x, 1);
      c.xmax = bignum;
    }
    if (notran) {
      w.each([&](Int j) {
        double xj = std::fabs(x[j - 1]);
        if (nounit || tscal != 1.0) {
          const double tjjs = nounit ? A(j, j) * tscal : tscal;
          c.divide(j, tjjs, cnorm[j - 1]);
          xj = std::fabs(x[j - 1]);
        }
        // The update below must not overflow.
        if (xj > 1.0) {
          double rec = 1.0 / xj;
          if (cnorm[j - 1] > (bignum - c.xmax) * rec) {
            rec *= 0.5;
            qel_blas_xdscal(n, rec, x, 1);
            c.scale *= rec;
          }
        } else if (xj * cnorm[j - 1] > bignum - c.xmax) {
          qel_blas_xdscal(n, 0.5, x, 1);
          c.scale *= 0.5;
        }
        if (upper) {
          if (j > 1) {
            qel_blas_xdaxpy(j - 1, -x[j - 1] * tscal, A.at(1, j), 1, x, 1);
            c.xmax = std::fabs(x[qel_blas_xidamax(j - 1, x, 1) - 1]);
          }
        } else if (j < n) {
          qel_blas_xdaxpy(n - j, -x[j - 1] * tscal, A.at(j + 1, j), 1, x + j, 1);
          c.xmax = std::fabs(x[j + qel_blas_xidamax(n - j, x + j, 1) - 1]);
        }
        return true;
      });
    } else {
      w.each([&](Int j) {
        const double xj0 = std::fabs(x[j - 1]);
        double uscal = tscal;
        double rec = 1.0 / std::max(c.xmax, 1.0);
        double tjjs = nounit ? A(j, j) * tscal : tscal;
        if (cnorm[j - 1] > (bignum - xj0) * rec) {
          rec *= 0.5;
          const double tjj = std::fabs(tjjs);
          if (tjj > 1.0) {
            rec = std::min(1.0, rec * tjj);
            uscal = uscal / tjjs;
          }
          if (rec < 1.0) c.rescale(rec);
        }
        // The dot product of the off-diagonal part of column j with x.
        const Int len = upper ? j - 1 : n - j;
        const double* col = upper ? A.at(1, j) : A.at(j + 1, j);
        const double* xs = upper ? x : x + j;
        double sumj = 0.0;
        if (uscal == 1.0) {
          sumj = qel_blas_xddot(len, col, 1, xs, 1);
        } else {
          for (Int i = 0; i < len; ++i) sumj += (uscal * col[i]) * xs[i];
        }
        if (uscal == tscal) {
          x[j - 1] -= sumj;
          if (nounit || tscal != 1.0) {
            tjjs = nounit ? A(j, j) * tscal : tscal;
            c.divide(j, tjjs, 0.0);
          }
        } else {
          x[j - 1] = x[j - 1] / tjjs - sumj;
        }
        c.xmax = std::max(c.xmax, std::fabs(x[j - 1]));
        return true;
      });
    }
    scale = c.scale / tscal;
  }
  if (tscal != 1.0) qel_blas_xdscal(n, 1.0 / tscal, cnorm, 1);
}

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
