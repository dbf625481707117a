// Triangular inverse. The blocked routine walks the block columns in dependency order (upper left
// to right, lower right to left): each block column is multiplied by the inverse already formed
// on its one side and solved with its diagonal block, which the unblocked routine then inverts.
#include "lapack/linear/trtri.h"

#include <algorithm>
#include <string_view>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {
namespace {

/// The position of the first bad argument, 0 when all are good.
Int check(char uplo, char diag, Int n, Int lda) {
  if (!qel_serv_lsame(uplo, 'U') && !qel_serv_lsame(uplo, 'L')) return 1;
  if (!qel_serv_lsame(diag, 'N') && !qel_serv_lsame(diag, 'U')) return 2;
  if (n < 0) return 3;
  if (lda < std::max<Int>(1, n)) return 5;
  return 0;
}

}  // namespace

void qel_lapack_dtrti2(char uplo, char diag, Int n, double* a, Int lda, Int& info) {
  info = 0;
  if (const Int bad = check(uplo, diag, n, lda); bad != 0) {
    info = -bad;
    qel_serv_xerbla("DTRTI2", bad);
    return;
  }
  const MatrixView<double> A{a, lda};
  const bool nounit = qel_serv_lsame(diag, 'N');
  const Diag d = nounit ? Diag::NonUnit : Diag::Unit;
  // The diagonal entry's reciprocal, and the factor that turns the product into the new column.
  const auto diagonal = [&](Int j) {
    if (!nounit) return -1.0;
    A(j, j) = 1.0 / A(j, j);
    return -A(j, j);
  };
  if (qel_serv_lsame(uplo, 'U')) {
    for (Int j = 1; j <= n; ++j) {
      const double ajj = diagonal(j);
      qel_blas_xdtrmv(Uplo::Upper, Op::NoTrans, d, j - 1, a, lda, A.at(1, j), 1);
      qel_blas_xdscal(j - 1, ajj, A.at(1, j), 1);
    }
  } else {
    for (Int j = n; j >= 1; --j) {
      const double ajj = diagonal(j);
      if (j < n) {
        qel_blas_xdtrmv(Uplo::Lower, Op::NoTrans, d, n - j, A.at(j + 1, j + 1), lda, A.at(j + 1, j), 1);
        qel_blas_xdscal(n - j, ajj, A.at(j + 1, j), 1);
      }
    }
  }
}

void qel_lapack_dtrtri(char uplo, char diag, Int n, double* a, Int lda, Int& info) {
  info = 0;
  if (const Int bad = check(uplo, diag, n, lda); bad != 0) {
    info = -bad;
    qel_serv_xerbla("DTRTRI", bad);
    return;
  }
  if (n == 0) return;
  const MatrixView<double> A{a, lda};
  const bool nounit = qel_serv_lsame(diag, 'N');
  if (nounit) {
    for (Int i = 1; i <= n; ++i) {
      if (A(i, i) == 0.0) {
        info = i;
        return;
      }
    }
  }
  const char opts[2] = {uplo, diag};
  const Int nb = qel_lapack_ilaenv(1, "DTRTRI", std::string_view(opts, 2), n, -1, -1, -1);
  if (nb <= 1 || nb >= n) {
    qel_lapack_dtrti2(uplo, diag, n, a, lda, info);
    return;
  }
  const Diag d = nounit ? Diag::NonUnit : Diag::Unit;
  if (qel_serv_lsame(uplo, 'U')) {
    for (Int j = 1; j <= n; j += nb) {
      const Int jb = std::min(nb, n - j + 1);
      qel_blas_dtrmm(Side::Left, Uplo::Upper, Op::NoTrans, d, j - 1, jb, 1.0, a, lda, A.at(1, j), lda);
      qel_blas_dtrsm(Side::Right, Uplo::Upper, Op::NoTrans, d, j - 1, jb, -1.0, A.at(j, j), lda, A.at(1, j),
                     lda);
      qel_lapack_dtrti2('U', diag, jb, A.at(j, j), lda, info);
    }
  } else {
    const Int nn = (n - 1) / nb * nb + 1;
    for (Int j = nn; j >= 1; j -= nb) {
      const Int jb = std::min(nb, n - j + 1);
      if (j + jb <= n) {
        const Int rows = n - j - jb + 1;
        qel_blas_dtrmm(Side::Left, Uplo::Lower, Op::NoTrans, d, rows, jb, 1.0, A.at(j + jb, j + jb), lda,
                       A.at(j + jb, j), lda);
        qel_blas_dtrsm(Side::Right, Uplo::Lower, Op::NoTrans, d, rows, jb, -1.0, A.at(j, j), lda,
                       A.at(j + jb, j), lda);
      }
      qel_lapack_dtrti2('L', diag, jb, A.at(j, j), lda, info);
    }
  }
}

}  // namespace qel
