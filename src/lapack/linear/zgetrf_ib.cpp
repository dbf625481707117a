// The complex recursive threaded LU.
//
// The first block column is factored by recursion. Each later block step opens one region whose
// nthr slots apply the previous block (interchanges, triangular solve, multiply) to column slabs
// of everything on its right; slot 0, given nb/4 fewer columns than an even share, also factors
// the next panel (look-ahead). The slots are dealt to whatever threads the region has, so the
// result does not depend on how many run it. A last region applies the late interchanges. Each
// region asks for nthr threads, as the level-3 calls between them do, so that the runtime keeps
// one team size and does not end and create pool threads at every step.
#include <omp.h>

#include <algorithm>

#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/linear/getrf.h"
#include "service/threads.h"

namespace qel {
namespace {

/// The first width of 8192, 4096, 2048, 1024, 128, 32, 8 below n; 0 makes n a leaf.
Int block_width(Int n) {
  for (const Int w : {8192, 4096, 2048, 1024, 128, 32, 8})
    if (w < n) return w;
  return 0;
}

constexpr zcomplex minus_one{-1.0, 0.0}, one{1.0, 0.0};

}  // namespace

Int qel_lapack_zgetrf_ib(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset) {
  if (!shape_args_ok("ZGETRF", m, n, lda, info)) return 0;
  if (m == 0 || n == 0) return 0;
  const std::int32_t nthr = qel_serv_get_max_threads();
  if (nthr > 1) return qel_lapack_zgetrf_ib_omp(nthr, m, n, a, lda, ipiv, info, thread, offset);
  qel_lapack_zgetrf_seq(m, n, a, lda, ipiv, info);
  return 0;
}

Int qel_lapack_zgetrf_ib_omp(Int nthr, Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info, Int thread,
                             Int offset) {
  const Int nb = block_width(n);
  if (nb == 0) {
    return getf2_leaf<zcomplex>(m, n, a, lda, ipiv, info, thread, offset);
  }
  const MatrixView<zcomplex> A{a, lda};
  const VectorView<Int> piv{ipiv};
  const Int k = std::min(m, n);
  Int jb = std::min(k, nb);
  if (qel_lapack_zgetrf_ib_omp(nthr, m, jb, a, lda, ipiv, info, thread, offset) != 0) return 1;

  // The panel's info and pivots, made relative to the whole matrix.
  const auto merge = [&](Int j, Int width, Int iinfo) {
    if (info == 0 && iinfo > 0) info = j + iinfo - 1;
    for (Int i = j; i <= std::min(j + width - 1, m); ++i) piv(i) += j - 1;
  };
  for (Int j = 1 + nb; j <= k; j += nb) {
    jb = std::min(k - j + 1, nb);
    const Int nc = n - j + 1, share = nc / nthr, q = nb / 4;
    const bool lookahead = share >= jb;
    const Int w0 = share >= jb + q ? share - q : (share >= jb ? jb : share);
    const Int w = (nc - w0) / (nthr - 1);
    Int stop = 0, iinfo = 0;
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(nthr))
    for (Int s = 0; s < nthr; ++s) {
      const Int col = s == 0 ? j : j + w0 + (s - 1) * w;
      const Int width = s == 0 ? w0 : (s < nthr - 1 ? w : nc - w0 - (nthr - 2) * w);
      qel_lapack_zlaswp(width, A.at(1, col), lda, j - nb, j - 1, ipiv, 1);
      qel_blas_ztrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, nb, width, one, A.at(j - nb, j - nb),
                     lda, A.at(j - nb, col), lda);
      qel_blas_zgemm(Op::NoTrans, Op::NoTrans, m - j + 1, width, nb, minus_one, A.at(j, j - nb), lda,
                     A.at(j - nb, col), lda, one, A.at(j, col), lda);
      // The next panel, while the other slots still update.
      if (s == 0 && lookahead &&
          qel_lapack_zgetrf_seq_body(m - j + 1, jb, A.at(j, j), lda, piv.at(j), iinfo, 0, offset + j - 1) !=
              0)
        stop = 1;
    }
    if (stop != 0) return 1;
    if (!lookahead && qel_lapack_zgetrf_ib_omp(nthr, m - j + 1, jb, A.at(j, j), lda, piv.at(j), iinfo, thread,
                                               offset + j - 1) != 0)
      return 1;
    merge(j, jb, iinfo);
  }

  // Columns right of m lack the last block, which ends at row m.
  if (m < n) {
    const Int j0 = m - jb + 1;
    qel_lapack_zlaswp(n - m, A.at(1, m + 1), lda, j0, m, ipiv, 1);
    qel_blas_ztrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, jb, n - m, one, A.at(j0, j0), lda,
                   A.at(j0, m + 1), lda);
  }

  late_interchanges(nthr, k, nb, a, lda, ipiv, qel_lapack_zlaswp);
  return 0;
}

}  // namespace qel
