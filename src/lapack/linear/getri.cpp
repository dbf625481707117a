// Inverse from LU factors: invert U, then solve inv(A)*L = inv(U) for inv(A) block column by
// block column from the right, with the columns of L copied to the workspace, and finally undo
// the column interchanges.
#include "lapack/linear/getri.h"

#include <algorithm>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/trtri.h"
#include "service/error.h"

namespace qel {

void qel_lapack_dgetri(Int n, double* a, Int lda, const Int* ipiv, double* work, Int lwork, Int& info) {
  info = 0;
  Int nb = qel_lapack_ilaenv(1, "DGETRI", " ", n, -1, -1, -1);
  work[0] = static_cast<double>(n * nb);
  Int bad = 0;
  if (n < 0) {
    bad = 1;
  } else if (lda < std::max<Int>(1, n)) {
    bad = 3;
  } else if (lwork < std::max<Int>(1, n) && lwork != -1) {
    bad = 6;
  }
  if (bad != 0) {
    info = -bad;
    qel_serv_xerbla("DGETRI", bad);
    return;
  }
  if (lwork == -1 || n == 0) return;
  qel_lapack_dtrtri('U', 'N', n, a, lda, info);
  if (info > 0) return;

  const MatrixView<double> A{a, lda};
  const Int ldwork = n;
  const MatrixView<double> W{work, ldwork};
  Int nbmin = 2, iws = n;
  if (nb > 1 && nb < n) {
    iws = std::max<Int>(ldwork * nb, 1);
    if (lwork < iws) {
      nb = lwork / ldwork;
      nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, "DGETRI", " ", n, -1, -1, -1));
    }
  }
  if (nb < nbmin || nb >= n) {
    for (Int j = n; j >= 1; --j) {
      for (Int i = j + 1; i <= n; ++i) {
        work[i - 1] = A(i, j);
        A(i, j) = 0.0;
      }
      if (j < n)
        qel_blas_xdgemv(Op::NoTrans, n, n - j, -1.0, A.at(1, j + 1), lda, work + j, 1, 1.0, A.at(1, j), 1);
    }
  } else {
    const Int nn = (n - 1) / nb * nb + 1;
    for (Int j = nn; j >= 1; j -= nb) {
      const Int jb = std::min(nb, n - j + 1);
      for (Int jj = j; jj <= j + jb - 1; ++jj)
        for (Int i = jj + 1; i <= n; ++i) {
          W(i, jj - j + 1) = A(i, jj);
          A(i, jj) = 0.0;
        }
      if (j + jb <= n)
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, n, jb, n - j - jb + 1, -1.0, A.at(1, j + jb), lda,
                       W.at(j + jb, 1), ldwork, 1.0, A.at(1, j), lda);
      qel_blas_dtrsm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::Unit, n, jb, 1.0, W.at(j, 1), ldwork,
                     A.at(1, j), lda);
    }
  }
  for (Int j = n - 1; j >= 1; --j) {
    const Int jp = ipiv[j - 1];
    if (jp != j) qel_blas_xdswap(n, A.at(1, j), 1, A.at(1, jp), 1);
  }
  work[0] = static_cast<double>(iws);
}

}  // namespace qel
