// One-thread QR: unblocked, recursive panel, blocked.
#include "lapack/orthogonal/qr.h"

#include <algorithm>

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"
#include "service/progress.h"

namespace qel {

void qel_lapack_dgeqr2(Int m, Int n, double* a, Int lda, double* tau, double* work, Int& info) {
  info = 0;
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  }
  if (info != 0) {
    qel_serv_xerbla("DGEQR2", -info);
    return;
  }
  const Int k = std::min(m, n);
  const MatrixView<double> A{a, lda};
  for (Int i = 1; i <= k; ++i) {
    qel_lapack_dlarfg(m - i + 1, A(i, i), A.at(std::min(i + 1, m), i), 1, tau[i - 1]);
    if (i < n) {
      const double aii = A(i, i);
      A(i, i) = 1.0;
      qel_lapack_dlarf(Side::Left, m - i + 1, n - i, A.at(i, i), 1, tau[i - 1], A.at(i, i + 1), lda, work);
      A(i, i) = aii;
    }
  }
}

namespace {

/// The base case's work vector: the panel width is capped so that it always suffices.
constexpr Int panel_cap = 256;

/// T12 := -T11 * (V1^T * V2) * T22 for the block of jb reflectors at column j of the panel.
void merge_factors(Int m, Int j, Int jb, const MatrixView<double>& A, const MatrixView<double>& T) {
  for (Int r = 0; r < jb; ++r) {
    for (Int c = 1; c <= j - 1; ++c) T(c, j + r) = A(j + r, c);
  }
  qel_blas_dtrmm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::Unit, j - 1, jb, 1.0, A.at(j, j), A.ld,
                 T.at(1, j), T.ld);
  qel_blas_dgemm(Op::Trans, Op::NoTrans, j - 1, jb, m - j - jb + 1, 1.0, A.at(j + jb, 1), A.ld,
                 A.at(j + jb, j), A.ld, 1.0, T.at(1, j), T.ld);
  qel_blas_dtrmm(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, j - 1, jb, 1.0, T.data, T.ld,
                 T.at(1, j), T.ld);
  qel_blas_dtrmm(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, j - 1, jb, -1.0, T.at(j, j), T.ld,
                 T.at(1, j), T.ld);
}

}  // namespace

void qel_lapack_dlaqrf(Int m, Int n, double* a, Int lda, double* tau, double* t, Int ldt) {
  const Int nb = std::min(qel_lapack_ilaenv(1, "DLAQRF", " ", m, n, -1, -1), panel_cap);
  const MatrixView<double> A{a, lda};
  const MatrixView<double> T{t, ldt};
  const Int k = std::min(m, n);
  if (n <= nb) {
    double work[panel_cap];
    Int info = 0;
    qel_lapack_dgeqr2(m, n, a, lda, tau, work, info);
    qel_lapack_dlarft_unb(Direct::Forward, Storev::Columnwise, m, k, a, lda, tau, t, ldt);
    return;
  }
  for (Int j = 1; j <= k; j += nb) {
    const Int jb = std::min(nb, k - j + 1);
    qel_lapack_dlaqrf(m - j + 1, jb, A.at(j, j), lda, tau + (j - 1), T.at(j, j), ldt);
    // The rows of T below the new diagonal block serve as the update's scratch.
    qel_lapack_dlarfb(Side::Left, Op::Trans, Direct::Forward, Storev::Columnwise, m - j + 1, n - j - jb + 1,
                      jb, A.at(j, j), lda, T.at(j, j), ldt, A.at(j, j + jb), lda, T.at(j + jb, j), ldt);
    if (j > 1) merge_factors(m, j, jb, A, T);
  }
}

void qel_lapack_dgeqrf_seq(Int m, Int n, double* a, Int lda, double* tau, double* work, Int lwork,
                           Int& info) {
  info = 0;
  const Int k = std::min(m, n);
  Int nb = qel_lapack_ilaenv(1, "DGEQRF", " ", m, k, -1, -1);
  Int lwkopt = n;
  Int nx = 0;
  if (nb < k) {
    nx = std::max(qel_lapack_ilaenv(3, "DGEQRF", " ", m, k, -1, -1), nb);
    if (nx < k) {
      lwkopt = n * nb;
      if (lwork >= 0 && lwork < n * nb) nb = lwork / n;
    }
  }
  if (lwork == -1) {
    work[0] = static_cast<double>(lwkopt);
    return;
  }
  const MatrixView<double> A{a, lda};
  Int i = 1;
  if (nb < k && nx < k) {
    while (nx < k - i + 1) {
      const Int ib = std::min(nb, k - i + 1);
      qel_lapack_dlaqrf(m - i + 1, ib, A.at(i, i), lda, tau + (i - 1), work, n);
      if (qel_serv_progress(0, static_cast<std::int32_t>(i + ib - 1), "DGEQRF") & 1) return;
      qel_lapack_dlarfb(Side::Left, Op::Trans, Direct::Forward, Storev::Columnwise, m - i + 1, n - i - ib + 1,
                        ib, A.at(i, i), lda, work, n, A.at(i, i + ib), lda, work + ib, n);
      i += ib;
      nx = qel_lapack_ilaenv(3, "DGEQRF", " ", m - i + 1, k - i + 1, -1, -1);
      if (nx >= k - i + 1) break;
      nb = std::min(nb, qel_lapack_ilaenv(1, "DGEQRF", " ", m - i + 1, k - i + 1, -1, -1));
    }
  }
  if (i <= k) {
    Int iinfo = 0;
    qel_lapack_dgeqr2(m - i + 1, n - i + 1, A.at(i, i), lda, tau + (i - 1), work, iinfo);
  }
  if (qel_serv_progress(0, static_cast<std::int32_t>(k), "DGEQRF") & 1) return;
  work[0] = static_cast<double>(lwkopt);
}

}  // namespace qel
