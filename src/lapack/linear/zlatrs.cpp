// The complex scaled triangular solve. As in the real routine, a bound on the growth of x decides
// whether the plain level-2 solve is safe; otherwise a careful loop solves column by column
// (vector updates for A*x, dot products for the transposes) and rescales x whenever the next step
// could overflow. Magnitudes are |re| + |im|, which bounds the modulus within a factor of two, so
// the thresholds keep a factor of one half in reserve; every quotient goes through the complex
// division that avoids needless overflow.
#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/zlevel2.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/linear/latrs.h"
#include "service/error.h"

namespace qel {
namespace {

double cabs2(zcomplex z) { return std::fabs(z.re / 2.0) + std::fabs(z.im / 2.0); }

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
double growth(bool notran, bool nounit, const Walk& w, const MatrixView<const zcomplex>& A,
              const double* cnorm, double xbnd, double smlnum) {
  double grow;
  if (!nounit) {
    grow = std::min(1.0, 0.5 / std::max(xbnd, smlnum));
    w.each([&](Int j) {
      if (grow <= smlnum) return false;
      grow = grow / (1.0 + cnorm[j - 1]);
      return true;
    });
    return grow;
  }
  grow = 0.5 / std::max(xbnd, smlnum);
  xbnd = grow;
  bool left = false;
  if (notran) {
    w.each([&](Int j) {
      if (grow <= smlnum) return !(left = true);
      const double tjj = abs1(A(j, j));
      xbnd = tjj >= smlnum ? std::min(xbnd, std::min(1.0, tjj) * grow) : 0.0;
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
    if (tjj < smlnum) {
      xbnd = 0.0;
    } else if (xj > tjj) {
      xbnd = xbnd * (tjj / xj);
    }
    return true;
  });
  return left ? grow : std::min(grow, xbnd);
}

/// The state of the careful loop.
struct Careful {
  Int n;
  zcomplex* x;  // x[j - 1] is x(j)
  double scale, xmax, smlnum, bignum;

  void rescale(double rec) {
    qel_blas_xzdscal(n, rec, x, 1);
    scale *= rec;
    xmax *= rec;
  }
  /// x(j) := x(j) / tjjs, rescaling first when the quotient could overflow; a zero diagonal makes
  /// x the null vector e_j with scale 0. cnorm_j divides the rescue factor of a tiny diagonal
  /// (forward solve only; pass 0 otherwise).
  void divide(Int j, zcomplex tjjs, double cnorm_j) {
    const double xj = abs1(x[j - 1]), tjj = abs1(tjjs);
    if (tjj > smlnum) {
      if (tjj < 1.0 && xj > tjj * bignum) rescale(1.0 / xj);
      x[j - 1] = qel_lapack_zladiv(x[j - 1], tjjs);
    } else if (tjj > 0.0) {
      if (xj > tjj * bignum) {
        double rec = (tjj * bignum) / xj;
        if (cnorm_j > 1.0) rec /= cnorm_j;
        rescale(rec);
      }
      x[j - 1] = qel_lapack_zladiv(x[j - 1], tjjs);
    } else {
      for (Int i = 0; i < n; ++i) x[i] = {};
      x[j - 1] = {1.0, 0.0};
      scale = 0.0;
      xmax = 0.0;
    }
  }
};

}  // namespace

void qel_lapack_zlatrs(char uplo, char trans, char diag, char normin, Int n, const zcomplex* a, Int lda,
                       zcomplex* x, double& scale, double* cnorm, Int& info) {
  info = 0;
  const bool upper = qel_serv_lsame(uplo, 'U'), notran = qel_serv_lsame(trans, 'N');
  const bool conjugate = qel_serv_lsame(trans, 'C'), nounit = qel_serv_lsame(diag, 'N');
  Int bad = 0;
  if (!upper && !qel_serv_lsame(uplo, 'L')) {
    bad = 1;
  } else if (!notran && !qel_serv_lsame(trans, 'T') && !conjugate) {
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
    qel_serv_xerbla("ZLATRS", bad);
    return;
  }
  if (n == 0) return;
  const MatrixView<const zcomplex> A{a, lda};
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  smlnum /= qel_lapack_dlamch('P');
  bignum = 1.0 / smlnum;
  scale = 1.0;
  if (qel_serv_lsame(normin, 'N')) {
    if (upper) {
      for (Int j = 1; j <= n; ++j) cnorm[j - 1] = qel_blas_xdzasum(j - 1, A.at(1, j), 1);
    } else {
      for (Int j = 1; j < n; ++j) cnorm[j - 1] = qel_blas_xdzasum(n - j, A.at(j + 1, j), 1);
      cnorm[n - 1] = 0.0;
    }
  }
  // Column norms beyond half of bignum are scaled down by tscal, and the diagonal with them.
  const double tmax = cnorm[qel_blas_xidamax(n, cnorm, 1) - 1];
  double tscal = 1.0;
  if (tmax > bignum * 0.5) {
    tscal = 0.5 / (smlnum * tmax);
    qel_blas_xdscal(n, tscal, cnorm, 1);
  }
  double xmax = 0.0;
  for (Int j = 0; j < n; ++j) xmax = std::max(xmax, cabs2(x[j]));
  const Walk w = (upper == notran) ? Walk{n, 1, -1} : Walk{1, n, 1};
  const double grow = tscal != 1.0 ? 0.0 : growth(notran, nounit, w, A, cnorm, xmax, smlnum);
  const Op op = notran ? Op::NoTrans : (conjugate ? Op::ConjTrans : Op::Trans);

  if (grow * tscal > smlnum) {
    qel_blas_xztrsv(upper ? Uplo::Upper : Uplo::Lower, op, nounit ? Diag::NonUnit : Diag::Unit, n, a, lda, x,
                    1);
  } else {
    Careful c{n, x, 1.0, xmax, smlnum, bignum};
    if (c.xmax > bignum * 0.5) {
      c.scale = (bignum * 0.5) / c.xmax;
      qel_blas_xzdscal(n, c.scale, x, 1);
      c.xmax = bignum;
    } else {
      c.xmax *= 2.0;
    }
    // The scaled diagonal entry of op(A) in column j.
    const auto diagonal = [&](Int j) -> zcomplex {
      if (!nounit) return {tscal, 0.0};
      const zcomplex d = conjugate ? conj(A(j, j)) : A(j, j);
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
            qel_blas_xzdscal(n, rec, x, 1);
            c.scale *= rec;
          }
        } else if (xj * cnorm[j - 1] > bignum - c.xmax) {
          qel_blas_xzdscal(n, 0.5, x, 1);
          c.scale *= 0.5;
        }
        const zcomplex alpha = -(x[j - 1] * tscal);
        if (upper) {
          if (j > 1) {
            qel_blas_xzaxpy(j - 1, alpha, A.at(1, j), 1, x, 1);
            c.xmax = abs1(x[qel_blas_xizamax(j - 1, x, 1) - 1]);
          }
        } else if (j < n) {
          qel_blas_xzaxpy(n - j, alpha, A.at(j + 1, j), 1, x + j, 1);
          c.xmax = abs1(x[j + qel_blas_xizamax(n - j, x + j, 1) - 1]);
        }
        return true;
      });
    } else {
      w.each([&](Int j) {
        const double xj = abs1(x[j - 1]);
        zcomplex uscal{tscal, 0.0}, tjjs = diagonal(j);
        double rec = 1.0 / std::max(c.xmax, 1.0);
        if (cnorm[j - 1] > (bignum - xj) * rec) {
          rec *= 0.5;
          const double tjj = abs1(tjjs);
          if (tjj > 1.0) {
            rec = std::min(1.0, rec * tjj);
            uscal = qel_lapack_zladiv(uscal, tjjs);
          }
          if (rec < 1.0) c.rescale(rec);
        }
        // The dot product of the off-diagonal part of column j of op(A) with x.
        const Int len = upper ? j - 1 : n - j;
        const zcomplex* col = upper ? A.at(1, j) : A.at(j + 1, j);
        const zcomplex* xs = upper ? x : x + j;
        zcomplex sumj{};
        if (uscal == zcomplex{1.0, 0.0}) {
          (conjugate ? qel_blas_xzdotc : qel_blas_xzdotu)(&sumj, len, col, 1, xs, 1);
        } else {
          for (Int i = 0; i < len; ++i) sumj += ((conjugate ? conj(col[i]) : col[i]) * uscal) * xs[i];
        }
        if (uscal == zcomplex{tscal, 0.0}) {
          x[j - 1] -= sumj;
          if (nounit || tscal != 1.0) c.divide(j, tjjs, 0.0);
        } else {
          x[j - 1] = qel_lapack_zladiv(x[j - 1], tjjs) - sumj;
        }
        c.xmax = std::max(c.xmax, abs1(x[j - 1]));
        return true;
      });
    }
    scale = c.scale / tscal;
  }
  if (tscal != 1.0) qel_blas_xdscal(n, 1.0 / tscal, cnorm, 1);
}

}  // namespace qel
