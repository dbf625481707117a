// The triangular factor of a block reflector, blocked and one reflector at a time.
//
// Both storages are handled by one accessor, `Reflectors`, that names entry p of reflector q and
// turns "Y(rows, reflectors)^T times a vector" into the matching matrix-vector call, so each
// direction is written once for columnwise and rowwise V.
#include <algorithm>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/block_reflector.h"

namespace qel {

namespace {

/// The reflector vectors as an n x k matrix Y, whatever their storage.
template <class T>
struct Reflectors {
  T* v;
  Int ldv;
  bool col;

  /// Entry p of reflector q.
  T* at(Int p, Int q) const { return col ? v + (p - 1) + (q - 1) * ldv : v + (q - 1) + (p - 1) * ldv; }
  /// Stride along one reflector, and across reflectors at one position.
  Int along() const { return col ? 1 : ldv; }
  Int across() const { return col ? ldv : 1; }

  /// y := alpha * Y(p:p+np-1, q:q+nq-1)^T * x + beta * y.
  void tgemv(Int np, Int nq, double alpha, Int p, Int q, const double* x, Int incx, double beta,
             double* y) const {
    if (col) {
      qel_blas_xdgemv(Op::Trans, np, nq, alpha, at(p, q), ldv, x, incx, beta, y, 1);
    } else {
      qel_blas_xdgemv(Op::NoTrans, nq, np, alpha, at(p, q), ldv, x, incx, beta, y, 1);
    }
  }
  /// C := Y(p:p+np-1, qa:qa+na-1)^T * Y(p:p+np-1, qb:qb+nb-1), stored with beta = 0.
  void tgemm(Int na, Int nb, Int np, Int p, Int qa, Int qb, double* c, Int ldc) const {
    if (col) {
      qel_blas_dgemm(Op::Trans, Op::NoTrans, na, nb, np, 1.0, at(p, qa), ldv, at(p, qb), ldv, 0.0, c, ldc);
    } else {
      qel_blas_dgemm(Op::NoTrans, Op::Trans, na, nb, np, 1.0, at(p, qa), ldv, at(p, qb), ldv, 0.0, c, ldc);
    }
  }
};

void zero_column(Int count, double* x) { std::fill(x, x + std::max<Int>(count, 0), 0.0); }

}  // namespace

void qel_lapack_dlarft(Direct direct, Storev storev, Int n, Int k, const double* v, Int ldv,
                       const double* tau, double* t, Int ldt) {
  if (n == 0 || k == 0) return;
  const Int nb = qel_lapack_ilaenv(1, "DLARFT", " ", n, k, -1, -1);
  const Reflectors<const double> Y{v, ldv, storev == Storev::Columnwise};
  const MatrixView<double> T{t, ldt};

  if (direct == Direct::Forward) {
    for (Int i = 1; i <= k; i += nb) {
      const Int ib = std::min(nb, k - i + 1), e = i + ib - 1, p = i - 1;
      // 1. Coupling of the block with the earlier reflectors below the block's triangle.
      Y.tgemm(p, ib, n - e, e + 1, 1, i, T.at(1, i), ldt);
      // 2. The rest of each column: the rows inside the triangle and the unit entries.
      for (Int j = i; j <= e; ++j) {
        const double s = -tau[j - 1];
        Y.tgemv(e - j, p, s, j + 1, 1, Y.at(j + 1, j), Y.along(), s, T.at(1, j));
        if (j == e) qel_blas_xdscal(p, s, T.at(1, j), 1);
        qel_blas_xdaxpy(p, s, Y.at(j, 1), Y.across(), T.at(1, j), 1);
        Y.tgemv(n - j, j - i, s, j + 1, i, Y.at(j + 1, j), Y.along(), 0.0, T.at(i, j));
        if (j == n && j > i) zero_column(j - i, T.at(i, j));
        qel_blas_xdaxpy(j - i, s, Y.at(j, i), Y.across(), T.at(i, j), 1);
      }
      // 3. Fold in the earlier part of T.
      qel_blas_dtrmm(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, p, ib, 1.0, t, ldt, T.at(1, i),
                     ldt);
      // 4. Finish the block's columns left to right.
      for (Int j = i; j <= e; ++j) {
        if (tau[j - 1] != 0.0) {
          qel_blas_xdgemv(Op::NoTrans, p, j - i, 1.0, T.at(1, i), ldt, T.at(i, j), 1, 1.0, T.at(1, j), 1);
          qel_blas_xdtrmv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, j - i, T.at(i, i), ldt, T.at(i, j), 1);
        }
        T(j, j) = tau[j - 1];
      }
    }
    return;
  }

  const auto r = [&](Int j) { return n - k + j; };
  for (Int h = k; h >= 1; h -= nb) {
    const Int ib = std::min(nb, h), l = h - ib + 1, q = k - h;
    Y.tgemm(q, ib, n - k + l - 1, 1, h + 1, l, T.at(h + 1, l), ldt);
    for (Int j = h; j >= l; --j) {
      const double s = -tau[j - 1];
      Y.tgemv(j - l, q, s, r(l), h + 1, Y.at(r(l), j), Y.along(), s, T.at(h + 1, j));
      if (j == l) qel_blas_xdscal(q, s, T.at(h + 1, j), 1);
      qel_blas_xdaxpy(q, s, Y.at(r(j), h + 1), Y.across(), T.at(h + 1, j), 1);
      Y.tgemv(r(j) - 1, h - j, s, 1, j + 1, Y.at(1, j), Y.along(), 0.0, T.at(j + 1, j));
      if (r(j) == 1 && j < h) zero_column(h - j, T.at(j + 1, j));
      qel_blas_xdaxpy(h - j, s, Y.at(r(j), j + 1), Y.across(), T.at(j + 1, j), 1);
    }
    qel_blas_dtrmm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit, q, ib, 1.0, T.at(h + 1, h + 1), ldt,
                   T.at(h + 1, l), ldt);
    for (Int j = h; j >= l; --j) {
      if (tau[j - 1] != 0.0) {
        qel_blas_xdgemv(Op::NoTrans, q, h - j, 1.0, T.at(h + 1, j + 1), ldt, T.at(j + 1, j), 1, 1.0,
                        T.at(h + 1, j), 1);
        qel_blas_xdtrmv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, h - j, T.at(j + 1, j + 1), ldt,
                        T.at(j + 1, j), 1);
      }
      T(j, j) = tau[j - 1];
    }
  }
}

void qel_lapack_dlarft_unb(Direct direct, Storev storev, Int n, Int k, double* v, Int ldv, const double* tau,
                           double* t, Int ldt) {
  if (n == 0) return;
  const Reflectors<double> Y{v, ldv, storev == Storev::Columnwise};
  const MatrixView<double> T{t, ldt};
  if (direct == Direct::Forward) {
    for (Int i = 1; i <= k; ++i) {
      if (tau[i - 1] == 0.0) {
        zero_column(i, T.at(1, i));
        continue;
      }
      double* unit = Y.at(i, i);
      const double saved = *unit;
      *unit = 1.0;
      Y.tgemv(n - i + 1, i - 1, -tau[i - 1], i, 1, unit, Y.along(), 0.0, T.at(1, i));
      *unit = saved;
      qel_blas_xdtrmv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, i - 1, t, ldt, T.at(1, i), 1);
      T(i, i) = tau[i - 1];
    }
    return;
  }
  for (Int i = k; i >= 1; --i) {
    if (tau[i - 1] == 0.0) {
      zero_column(k - i + 1, T.at(i, i));
      continue;
    }
    if (i < k) {
      double* unit = Y.at(n - k + i, i);
      const double saved = *unit;
      *unit = 1.0;
      Y.tgemv(n - k + i, k - i, -tau[i - 1], 1, i + 1, Y.at(1, i), Y.along(), 0.0, T.at(i + 1, i));
      *unit = saved;
      qel_blas_xdtrmv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, k - i, T.at(i + 1, i + 1), ldt, T.at(i + 1, i),
                      1);
    }
    T(i, i) = tau[i - 1];
  }
}

}  // namespace qel
