// Substitution through the blocks of X = X(K, L), K a diagonal block of A and L one of B, in an
// order in which every block it depends on is already solved: rows from the bottom when op(A) =
// A, columns from the left when op(B) = B. The solved blocks live in C, so the known part of each
// block's equation is a pair of dot products per entry. A block solve that would overflow
// rescales all of C and multiplies into scale.
#include "lapack/nonsymmetric/sylvester.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/nonsymmetric/arguments.h"
#include "lapack/nonsymmetric/hessenberg_norm.h"
#include "lapack/nonsymmetric/schur_swap.h"
#include "lapack/nonsymmetric/small_solve.h"

namespace qel {

namespace {

/// The diagonal blocks of a quasi-triangular matrix in the order of a walk, first to last row.
struct Blocks {
  MatrixView<const double> M;
  Int n;
  bool up;  // ascending walk

  /// Calls f(first, last) for every block in walk order.
  template <class F>
  void each(F&& f) const {
    if (up) {
      for (Int k = 1; k <= n; ++k) {
        const Int k2 = k < n && M(k + 1, k) != 0.0 ? k + 1 : k;
        f(k, k2);
        k = k2;
      }
    } else {
      for (Int k = n; k >= 1; --k) {
        const Int k1 = k > 1 && M(k, k - 1) != 0.0 ? k - 1 : k;
        f(k1, k);
        k = k1;
      }
    }
  }
};

}  // namespace

void qel_lapack_dtrsyl(char trana, char tranb, Int isgn, Int m, Int n, const double* a, Int lda,
                       const double* b, Int ldb, double* c, Int ldc, double& scale, Int& info) {
  Op opa = Op::NoTrans, opb = Op::NoTrans;
  if (!schur::trsyl_args_ok<double>(trana, tranb, isgn, m, n, lda, ldb, ldc, opa, opb, info)) return;
  qel_lapack_dtrsyl(opa, opb, isgn, m, n, a, lda, b, ldb, c, ldc, scale, info);
}

void qel_lapack_dtrsyl(Op trana, Op tranb, Int isgn, Int m, Int n, const double* a, Int lda, const double* b,
                       Int ldb, double* c, Int ldc, double& scale, Int& info) {
  const bool notrna = trana == Op::NoTrans, notrnb = tranb == Op::NoTrans;
  info = 0;
  if (m == 0 || n == 0) return;
  const double eps = qel_lapack_dlamch('P');
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  smlnum = smlnum * static_cast<double>(m * n) / eps;
  bignum = 1.0 / smlnum;
  // smin from the entries the solve reads (on and above the first subdiagonal), so that whatever
  // lies below cannot perturb the pivots.
  const double smin = std::max({smlnum, eps * qel_lapack_dlanhs(Norm::Max, m, a, lda, nullptr),
                                eps * qel_lapack_dlanhs(Norm::Max, n, b, ldb, nullptr)});
  scale = 1.0;
  const double sgn = static_cast<double>(isgn);
  const MatrixView<const double> A{a, lda}, B{b, ldb};
  const MatrixView<double> C{c, ldc};

  // The known part of entry (i, j) of the block (k1..k2, l1..l2): its right-hand side less R.
  const auto rhs = [&](Int i, Int j, Int k1, Int k2, Int l1, Int l2) {
    const double suml =
        notrna ? qel_blas_xddot(m - k2, A.at(i, std::min(k2 + 1, m)), lda, C.at(std::min(k2 + 1, m), j), 1)
               : qel_blas_xddot(k1 - 1, A.at(1, i), 1, C.at(1, j), 1);
    const double sumr =
        notrnb ? qel_blas_xddot(l1 - 1, C.at(i, 1), ldc, B.at(1, j), 1)
               : qel_blas_xddot(n - l2, C.at(i, std::min(l2 + 1, n)), ldc, B.at(j, std::min(l2 + 1, n)), ldb);
    return C(i, j) - (suml + sgn * sumr);
  };
  const auto rescale = [&](double scaloc) {
    if (scaloc == 1.0) return;
    for (Int j = 1; j <= n; ++j) qel_blas_xdscal(m, scaloc, C.at(1, j), 1);
    scale *= scaloc;
  };

  const Blocks rows{A, m, !notrna}, cols{B, n, notrnb};
  cols.each([&](Int l1, Int l2) {
    rows.each([&](Int k1, Int k2) {
      double x[4] = {}, vec[4], scaloc = 1.0, xnorm = 0.0;
      Int ierr = 0;
      if (k1 == k2 && l1 == l2) {
        const double v = rhs(k1, l1, k1, k2, l1, l2);
        double a11 = A(k1, k1) + sgn * B(l1, l1);
        const double da11 = std::fabs(a11);
        if (da11 <= smin) a11 = smin, info = 1;
        const double db = std::fabs(v);
        if (std::fabs(a11) < 1.0 && db > 1.0 && db > bignum * std::fabs(a11)) scaloc = 1.0 / db;
        x[0] = (v * scaloc) / a11;
        rescale(scaloc);
        C(k1, l1) = x[0];
      } else if (l1 == l2) {  // 2 x 1
        vec[0] = rhs(k1, l1, k1, k2, l1, l2);
        vec[1] = rhs(k2, l1, k1, k2, l1, l2);
        qel_lapack_dlaln2(!notrna, 2, 1, smin, 1.0, A.at(k1, k1), lda, 1.0, 1.0, vec, 2, -sgn * B(l1, l1),
                          0.0, x, 2, scaloc, xnorm, ierr);
        if (ierr != 0) info = 1;
        rescale(scaloc);
        C(k1, l1) = x[0], C(k2, l1) = x[1];
      } else if (k1 == k2) {  // 1 x 2
        vec[0] = sgn * rhs(k1, l1, k1, k2, l1, l2);
        vec[1] = sgn * rhs(k1, l2, k1, k2, l1, l2);
        qel_lapack_dlaln2(notrnb, 2, 1, smin, 1.0, B.at(l1, l1), ldb, 1.0, 1.0, vec, 2, -sgn * A(k1, k1), 0.0,
                          x, 2, scaloc, xnorm, ierr);
        if (ierr != 0) info = 1;
        rescale(scaloc);
        C(k1, l1) = x[0], C(k1, l2) = x[1];
      } else {  // 2 x 2
        vec[0] = rhs(k1, l1, k1, k2, l1, l2);
        vec[2] = rhs(k1, l2, k1, k2, l1, l2);
        vec[1] = rhs(k2, l1, k1, k2, l1, l2);
        vec[3] = rhs(k2, l2, k1, k2, l1, l2);
        qel_lapack_dlasy2(!notrna, !notrnb, isgn, 2, 2, A.at(k1, k1), lda, B.at(l1, l1), ldb, vec, 2, scaloc,
                          x, 2, xnorm, ierr);
        if (ierr != 0) info = 1;
        rescale(scaloc);
        C(k1, l1) = x[0], C(k1, l2) = x[2], C(k2, l1) = x[1], C(k2, l2) = x[3];
      }
    });
  });
}

}  // namespace qel
