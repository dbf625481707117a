// The small bidiagonal SVD: rotations to square upper form, the QR iteration, an increasing sort.
#include "lapack/svd/lasdq.h"

#include <algorithm>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/machine.h"
#include "lapack/base/rotation.h"
#include "lapack/svd/bdsqr.h"
#include "lapack/svd/bidiagonal_rotation.h"
#include "lapack/symmetric/lasr.h"
#include "service/error.h"

namespace qel {

// Checks the arguments before any data is touched. The first failing test sets info to minus the
// argument's position, for example -12 for ldu, and xerbla receives that position as a positive
// number. ldvt and ldc need only be 1 when their matrices have no columns.
void qel_lapack_dlasdq(char uplo, Int sqre, Int n, Int ncvt, Int nru, Int ncc, double* dp, double* ep,
                       double* vt, Int ldvt, double* u, Int ldu, double* c, Int ldc, double* work,
                       Int& info) {
  info = 0;
  Uplo ul;
  if (!read_uplo(uplo, ul)) {
    info = -1;
  } else if (sqre < 0 || sqre > 1) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ncvt < 0) {
    info = -4;
  } else if (nru < 0) {
    info = -5;
  } else if (ncc < 0) {
    info = -6;
  } else if ((ncvt == 0 && ldvt < 1) || (ncvt > 0 && ldvt < std::max<Int>(1, n))) {
    info = -10;
  } else if (ldu < std::max<Int>(1, nru)) {
    info = -12;
  } else if ((ncc == 0 && ldc < 1) || (ncc > 0 && ldc < std::max<Int>(1, n))) {
    info = -14;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASDQ", -info);
    return;
  }
  small_bidiag_svd(ul, sqre, n, ncvt, nru, ncc, dp, ep, vt, ldvt, u, ldu, c, ldc, work, info);
}

void small_bidiag_svd(Uplo uplo, Int sqre, Int n, Int ncvt, Int nru, Int ncc, double* dp, double* ep,
                      double* vt, Int ldvt, double* u, Int ldu, double* c, Int ldc, double* work, Int& info) {
  info = 0;
  if (n == 0) return;
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  // The cosines of the conversion's rotations from 1 in work, their sines from n + 1.
  const VectorView<double> w{work};
  const MatrixView<double> VT{vt, ldvt}, U{u, ldu}, C{c, ldc};
  const bool rotate = ncvt > 0 || nru > 0 || ncc > 0;
  const Int np1 = n + 1;
  Int sqre1 = sqre;
  // The rotation of rows (or columns) i, i+1 that zeroes e(i) against d(i).
  const auto chase = [&](Int i) {
    double cs, sn;
    svd::bidiagonal_rotation(d, e, i, cs, sn);
    if (rotate) {
      w(i) = cs;
      w(n + i) = sn;
    }
  };
  bool lower = uplo == Uplo::Lower;
  // The last rotation folds the extra entry into the diagonal: d(n) = 3 and e(n) = 4 give r = 5
  // with cs = 0.6 and sn = 0.8. What remains is n x n and lower, so sqre1 drops to 0 and the lower
  // branch runs next.
  if (uplo == Uplo::Upper && sqre1 == 1) {
    // The extra column rotated in from the right: lower and square.
    for (Int i = 1; i <= n - 1; ++i) chase(i);
    double cs, sn, r;
    qel_lapack_dlartg(d(n), e(n), cs, sn, r);
    d(n) = r;
    e(n) = 0.0;
    if (rotate) {
      w(n) = cs;
      w(2 * n) = sn;
    }
    lower = true;
    sqre1 = 0;
    // VT takes n rotations, hence n + 1 rows, and must take them now: the lower pass writes its
    // own rotations over the same places in w.
    if (ncvt > 0)
      lasr_apply<double>(Side::Left, RotationPivot::Variable, Direct::Forward, np1, ncvt, w.at(1),
                         w.at(n + 1), vt, ldvt);
  }
  if (lower) {
    // Rotations from the left make it upper.
    for (Int i = 1; i <= n - 1; ++i) chase(i);
    // With sqre1 still 1 the extra entry e(n) lies below d(n). One more rotation, of rows n and n
    // + 1, folds it in, so U takes part with n + 1 columns and C with n + 1 rows.
    if (sqre1 == 1) {
      double cs, sn, r;
      qel_lapack_dlartg(d(n), e(n), cs, sn, r);
      d(n) = r;
      if (rotate) {
        w(n) = cs;
        w(2 * n) = sn;
      }
    }
    const Int ncols = sqre1 == 0 ? n : n + 1;
    if (nru > 0)
      lasr_apply<double>(Side::Right, RotationPivot::Variable, Direct::Forward, nru, ncols, w.at(1),
                         w.at(n + 1), u, ldu);
    if (ncc > 0)
      lasr_apply<double>(Side::Left, RotationPivot::Variable, Direct::Forward, ncols, ncc, w.at(1),
                         w.at(n + 1), c, ldc);
  }
  // The rotations in work have been applied by now, so the iteration can be given the same space.
  bidiag_qr(Uplo::Upper, n, ncvt, nru, ncc, dp, ep, vt, ldvt, u, ldu, c, ldc, work, info);

  // Increasing order, at most one exchange per position.
  for (Int i = 1; i <= n; ++i) {
    // The search ends before anything moves, so the costly vector swaps come at most once per
    // position: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3. The strict comparison means equal values
    // cause no exchange.
    Int isub = i;
    double smin = d(i);
    for (Int j = i + 1; j <= n; ++j) {
      if (d(j) < smin) {
        isub = j;
        smin = d(j);
      }
    }
    if (isub != i) {
      d(isub) = d(i);
      d(i) = smin;
      if (ncvt > 0) qel_blas_xdswap(ncvt, VT.at(isub, 1), ldvt, VT.at(i, 1), ldvt);
      if (nru > 0) qel_blas_xdswap(nru, U.at(1, isub), 1, U.at(1, i), 1);
      if (ncc > 0) qel_blas_xdswap(ncc, C.at(isub, 1), ldc, C.at(i, 1), ldc);
    }
  }
}

}  // namespace qel
