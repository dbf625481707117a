// Eigenvectors of a complex upper triangular matrix. For the eigenvalue T(ki, ki) the right vector
// solves (T(1:ki-1, 1:ki-1) - T(ki, ki)) x = -T(1:ki-1, ki), the left one the conjugate transposed
// system of the trailing block; the shift is made on T's own diagonal, whose tiny entries are
// raised to smin, and undone from a saved copy. The triangular solver keeps the vector finite by a
// scale factor, stored as the vector's entry ki so that it stays an exact multiple of the
// solution. The column norms it reads are computed once for all vectors.
#include "lapack/nonsymmetric/complex_eigenvectors.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/zlevel2.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/selection.h"
#include "lapack/linear/latrs.h"
#include "lapack/nonsymmetric/arguments.h"
#include "service/error.h"

namespace qel {

namespace {

/// Scales x(1:len) so that its entry of largest |re| + |im| becomes 1 in that measure.
void normalize(Int len, zcomplex* x) {
  const Int ii = qel_blas_xizamax(len, x, 1);
  const double remax = 1.0 / abs1(x[ii - 1]);
  qel_blas_xzdscal(len, remax, x, 1);
}

}  // namespace

void qel_lapack_ztrevc(char side, char howmny, const Int* select, Int n, zcomplex* t, Int ldt, zcomplex* vl,
                       Int ldvl, zcomplex* vr, Int ldvr, Int mm, Int& m, zcomplex* work, double* rwork,
                       Int& info) {
  EigenvectorSide parsed_side = EigenvectorSide::Both;
  EigenvectorSet parsed_howmny = EigenvectorSet::All;
  info = schur::eigenvector_error(side, howmny, n, ldt, ldvl, ldvr, parsed_side, parsed_howmny);
  m = wanted_columns(parsed_howmny, select, n);
  if (info == 0 && mm < m) info = -11;
  if (info != 0) {
    qel_serv_xerbla("ZTREVC", -info);
    return;
  }
  schur_eigenvectors(parsed_side, parsed_howmny, select, n, t, ldt, vl, ldvl, vr, ldvr, m, work, rwork);
}

void schur_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, const Int* select, Int n, zcomplex* t,
                        Int ldt, zcomplex* vl, Int ldvl, zcomplex* vr, Int ldvr, Int& m, zcomplex* work,
                        double* rwork) {
  const bool rightv = wants_right(side), leftv = wants_left(side);
  const bool over = howmny == EigenvectorSet::BackTransformed, somev = howmny == EigenvectorSet::Selected;
  m = wanted_columns(howmny, select, n);
  if (n == 0) return;

  double unfl = qel_lapack_dlamch('S'), ovfl = 1.0 / unfl;
  qel_lapack_dlabad(unfl, ovfl);
  const double ulp = qel_lapack_dlamch('P');
  const double smlnum = unfl * (static_cast<double>(n) / ulp);
  const MatrixView<zcomplex> T{t, ldt}, VL{vl, ldvl}, VR{vr, ldvr};
  zcomplex* x = work;         // the vector under construction, work(1..n)
  zcomplex* diag = work + n;  // the saved diagonal of T, work(n+1..2n)

  for (Int i = 1; i <= n; ++i) diag[i - 1] = T(i, i);
  rwork[0] = 0.0;
  for (Int j = 2; j <= n; ++j) rwork[j - 1] = qel_blas_xdzasum(j - 1, T.at(1, j), 1);

  // Shifts rows first..last of T's diagonal by -T(ki, ki), raising entries below smin.
  const auto shift = [&](Int first, Int last, Int ki, double smin) {
    for (Int k = first; k <= last; ++k) {
      T(k, k) = T(k, k) - T(ki, ki);
      if (abs1(T(k, k)) < smin) T(k, k) = zcomplex{smin, 0.0};
    }
  };
  const auto restore = [&](Int first, Int last) {
    for (Int k = first; k <= last; ++k) T(k, k) = diag[k - 1];
  };

  if (rightv) {
    Int is = m;
    for (Int ki = n; ki >= 1; --ki) {
      if (somev && !(select[ki - 1] & 1)) continue;
      const double smin = std::max(ulp * abs1(T(ki, ki)), smlnum);
      x[0] = zcomplex{1.0, 0.0};
      for (Int k = 1; k <= ki - 1; ++k) x[k - 1] = -T(k, ki);
      shift(1, ki - 1, ki, smin);
      double scale = 1.0;
      if (ki > 1) {
        scaled_triangular_solve<zcomplex>(Uplo::Upper, Op::NoTrans, Diag::NonUnit, ColumnNorms::Given, ki - 1,
                                          t, ldt, x, scale, rwork);
        x[ki - 1] = zcomplex{scale, 0.0};
      }
      if (!over) {
        qel_blas_xzcopy(ki, x, 1, VR.at(1, is), 1);
        normalize(ki, VR.at(1, is));
        for (Int k = ki + 1; k <= n; ++k) VR(k, is) = zcomplex{};
      } else {
        if (ki > 1) {
          qel_blas_xzgemv(Op::NoTrans, n, ki - 1, zcomplex{1.0, 0.0}, vr, ldvr, x, 1, zcomplex{scale, 0.0},
                          VR.at(1, ki), 1);
        }
        normalize(n, VR.at(1, ki));
      }
      restore(1, ki - 1);
      --is;
    }
  }

  if (leftv) {
    Int is = 1;
    for (Int ki = 1; ki <= n; ++ki) {
      if (somev && !(select[ki - 1] & 1)) continue;
      const double smin = std::max(ulp * abs1(T(ki, ki)), smlnum);
      x[n - 1] = zcomplex{1.0, 0.0};
      for (Int k = ki + 1; k <= n; ++k) x[k - 1] = -conj(T(ki, k));
      shift(ki + 1, n, ki, smin);
      double scale = 1.0;
      if (ki < n) {
        // The trailing block's column norms start at column ki+1 of T: entry j of the norms passed
        // must belong to column ki+j, or the solver underestimates the growth and overflows.
        scaled_triangular_solve<zcomplex>(Uplo::Upper, Op::ConjTrans, Diag::NonUnit, ColumnNorms::Given,
                                          n - ki, T.at(ki + 1, ki + 1), ldt, x + ki, scale, rwork + ki);
        x[ki - 1] = zcomplex{scale, 0.0};
      }
      if (!over) {
        qel_blas_xzcopy(n - ki + 1, x + ki - 1, 1, VL.at(ki, is), 1);
        normalize(n - ki + 1, VL.at(ki, is));
        for (Int k = 1; k <= ki - 1; ++k) VL(k, is) = zcomplex{};
      } else {
        if (ki < n) {
          qel_blas_xzgemv(Op::NoTrans, n, n - ki, zcomplex{1.0, 0.0}, VL.at(1, ki + 1), ldvl, x + ki, 1,
                          zcomplex{scale, 0.0}, VL.at(1, ki), 1);
        }
        normalize(n, VL.at(1, ki));
      }
      restore(ki + 1, n);
      ++is;
    }
  }
}

}  // namespace qel
