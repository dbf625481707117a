// The complex sequential LU: a left-looking (Crout) recursion over blocks whose widths come from
// a fixed table by the number of columns.
//
// Each block column first receives every update from the finished columns on its left in one
// multiply, is then factored by the recursion, and its interchanges reach the columns on both
// sides at once. The rows of U right of the block are brought up to date by one multiply and one
// triangular solve; the rows below wait for the update of their own block.
#include <algorithm>

#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "core/view.h"
#include "lapack/linear/getrf.h"

namespace qel {
namespace {

/// The first width of 8192, 4096, 2048, 1024, 128, 64, 32, 16 below n; 0 makes n a leaf.
Int crout_width(Int n) {
  for (const Int w : {8192, 4096, 2048, 1024, 128, 64, 32, 16})
    if (w < n) return w;
  return 0;
}

constexpr zcomplex minus_one{-1.0, 0.0}, one{1.0, 0.0};

}  // namespace

Int qel_lapack_zgetrf_seq(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info) {
  return qel_lapack_zgetrf_seq_body(m, n, a, lda, ipiv, info, 0, 0);
}

Int qel_lapack_zgetrf_seq_body(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info, Int thread,
                               Int offset) {
  const Int nb = crout_width(n);
  if (nb == 0) {
    return getf2_leaf<zcomplex>(m, n, a, lda, ipiv, info, thread, offset);
  }
  const MatrixView<zcomplex> A{a, lda};
  const VectorView<Int> piv{ipiv};
  const Int k = std::min(m, n);
  for (Int j = 1; j <= k; j += nb) {
    const Int jb = std::min(k - j + 1, nb);
    // The block column from every finished column on its left.
    if (j > 1)
      qel_blas_zgemm(Op::NoTrans, Op::NoTrans, m - j + 1, jb, j - 1, minus_one, A.at(j, 1), lda, A.at(1, j),
                     lda, one, A.at(j, j), lda);
    Int iinfo = 0;
    if (qel_lapack_zgetrf_seq_body(m - j + 1, jb, A.at(j, j), lda, piv.at(j), iinfo, thread,
                                   offset + j - 1) != 0)
      return 1;
    if (info == 0 && iinfo > 0) info = iinfo + j - 1;
    for (Int i = j; i <= j + jb - 1; ++i) piv(i) += j - 1;
    if (j > 1) qel_lapack_zlaswp(j - 1, a, lda, j, j + jb - 1, ipiv, 1);
    if (j + jb <= n) {
      const Int nr = n - j - jb + 1;
      qel_lapack_zlaswp(nr, A.at(1, j + jb), lda, j, j + jb - 1, ipiv, 1);
      // The block row of U: its updates from the left, then the solve with the unit triangle.
      if (j > 1)
        qel_blas_zgemm(Op::NoTrans, Op::NoTrans, jb, nr, j - 1, minus_one, A.at(j, 1), lda, A.at(1, j + jb),
                       lda, one, A.at(j, j + jb), lda);
      qel_blas_ztrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, jb, nr, one, A.at(j, j), lda,
                     A.at(j, j + jb), lda);
    }
  }
  return 0;
}

}  // namespace qel
