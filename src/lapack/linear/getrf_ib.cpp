// The recursive threaded LU.
//
// The first block column is factored by recursion. Then each block step opens one region whose
// nthr slots apply the previous block (interchanges, triangular solve, multiply) to column slabs
// of everything on its right; slot 0, given fewer columns, also factors the next panel at once
// (look-ahead). The slots are dealt to whatever threads the region has, so the result does not
// depend on how many run it. A last region applies the late interchanges to the left blocks; the
// complex factorization shares it.
//
// Every region asks for nthr threads, the count that the level-3 calls between the regions ask
// for too: a runtime whose team size keeps changing ends and creates its pool threads at each
// change, which on 8 threads of a larger machine cost more than the factorization itself.
#include <omp.h>

#include <algorithm>

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/getrf.h"
#include "service/threads.h"

namespace qel {
namespace {

Int round4(Int x) { return x / 4 * 4; }

/// The column slabs of one block step: slot 0 takes w0 columns from j, slots 1..nthr-2 take w each
/// and the last slot takes what is left.
struct Slabs {
  Int nthr, j, nc, w0, w;
  bool lookahead;
  void slab(Int s, Int& col, Int& width) const {
    if (s == 0) {
      col = j;
      width = w0;
    } else if (s < nthr - 1) {
      col = j + w0 + (s - 1) * w;
      width = w;
    } else {
      col = j + w0 + (nthr - 2) * w;
      width = nc - w0 - (nthr - 2) * w;
    }
  }
};

Slabs plan_slabs(Int nthr, Int m, Int n, Int j, Int jb, Int nb) {
  const Int nc = n - j + 1;
  if (nc <= jb) {
    const Int w = round4(nc / nthr);
    return {nthr, j, nc, w, w, false};
  }
  const Int i12 = qel_lapack_ilaenv(12, "DGETRF", "P", m - j + 1, n - j + 1, -1, -1);
  const Int share = round4(nc / nthr);
  const Int v = round4(std::max<Int>(share - (nb * i12) / 32, 0));
  if (v >= jb) return {nthr, j, nc, v, round4((nc - v) / (nthr - 1)), true};
  if (share >= jb || jb <= 8) return {nthr, j, nc, jb, round4((nc - jb) / (nthr - 1)), true};
  return {nthr, j, nc, share, share, false};
}

}  // namespace

Int qel_lapack_dgetrf_ib(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset) {
  if (!shape_args_ok("DGETRF", m, n, lda, info)) return 0;
  if (m == 0 || n == 0) return 0;
  if (qel_lapack_ilaenv(3, "DGETRF", "P", m, n, -1, -1) >= n)
    return qel_lapack_dgetrf_seq_body(m, n, a, lda, ipiv, info, thread, offset);
  const Int nthr = qel_serv_get_max_threads();
  if (nthr < 2) return qel_lapack_dgetrf_seq(m, n, a, lda, ipiv, info);
  const Int nb = qel_lapack_ilaenv(1, "DGETRF", "P", m, n, -1, -1);
  const Int k = std::min(m, n);
  if (nb <= 1 || nb >= k) {
    return getf2_leaf<double>(m, n, a, lda, ipiv, info, thread, offset);
  }

  const MatrixView<double> A{a, lda};
  const VectorView<Int> piv{ipiv};
  if (qel_lapack_dgetrf_ib(m, nb, a, lda, ipiv, info, thread, offset) != 0) return 1;

  const Int kb = (k - 1) / nb;
  Int j = nb + 1, jb = nb;
  for (Int step = 0; step < kb; ++step, j += nb) {
    jb = std::min(k - j + 1, nb);
    const Slabs plan = plan_slabs(nthr, m, n, j, jb, nb);
    Int stop = 0, result = 0, iinfo = 0;
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(nthr))
    for (Int s = 0; s < nthr; ++s) {
      Int col, width;
      plan.slab(s, col, width);
      qel_lapack_dlaswp(width, A.at(1, col), lda, j - nb, j - 1, ipiv, 1);
      qel_blas_dtrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, nb, width, 1.0, A.at(j - nb, j - nb),
                     lda, A.at(j - nb, col), lda);
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, m - j + 1, width, nb, -1.0, A.at(j, j - nb), lda,
                     A.at(j - nb, col), lda, 1.0, A.at(j, col), lda);
      if (s == 0 && plan.lookahead) {
        // The next panel, while the other slots still update.
        if (qel_lapack_dgetrf_seq_body(m - j + 1, jb, A.at(j, j), lda, piv.at(j), iinfo, 0, offset + j - 1) !=
            0) {
          result = 1;
          stop = -1;
        }
      }
    }
    if ((stop & 1) != 0) return result;
    if (!plan.lookahead) {
      if (qel_lapack_dgetrf_ib(m - j + 1, jb, A.at(j, j), lda, piv.at(j), iinfo, thread, offset + j - 1) != 0)
        return 1;
    }
    if (info == 0 && iinfo > 0) info = j + iinfo - 1;
    for (Int i = j; i <= std::min(j + jb - 1, m); ++i) piv(i) += j - 1;
  }

  // Columns right of m lack the last block, which ends at row m.
  if (n > m) {
    qel_lapack_dlaswp(n - m, A.at(1, m + 1), lda, j - nb, m, ipiv, 1);
    qel_blas_dtrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, jb, n - m, 1.0, A.at(j - nb, j - nb),
                   lda, A.at(j - nb, m + 1), lda);
  }

  late_interchanges(nthr, k, nb, a, lda, ipiv, qel_lapack_dlaswp);
  return 0;
}

template <Scalar T>
void late_interchanges(Int nthr, Int k, Int nb, T* a, Int lda, const Int* ipiv, Laswp<T>* swap) {
  const MatrixView<T> A{a, lda};
  const Int slice = nb / nthr;
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(nthr))
  for (Int s = 0; s < nthr; ++s) {
    const Int width = s < nthr - 1 ? slice : nb - slice * (nthr - 1);
    for (Int b = 0; (b + 1) * nb < k; ++b)
      swap(width, A.at(1, b * nb + 1 + s * slice), lda, (b + 1) * nb + 1, k, ipiv, 1);
  }
}

template void late_interchanges<double>(Int, Int, Int, double*, Int, const Int*, Laswp<double>*);
template void late_interchanges<zcomplex>(Int, Int, Int, zcomplex*, Int, const Int*, Laswp<zcomplex>*);

}  // namespace qel
