// Pivoted QR steps. The norm downdating keeps its two forms: (1 + t)*(1 - t) in the blocked
// step, 1 - t*t in the unblocked step and the older driver.
#include "lapack/orthogonal/pivoted_qr.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/apply_unblocked.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

/// Moves the column of largest partial norm among i..n to position i (1-based, of a).
void pivot(Int m, Int n, Int i, double* a, Int lda, Int* jpvt, double* vn1, double* vn2) {
  const Int pvt = (i - 1) + qel_blas_xidamax(n - i + 1, vn1 + (i - 1), 1);
  if (pvt == i) return;
  qel_blas_xdswap(m, a + (pvt - 1) * lda, 1, a + (i - 1) * lda, 1);
  std::swap(jpvt[pvt - 1], jpvt[i - 1]);
  vn1[pvt - 1] = vn1[i - 1];
  vn2[pvt - 1] = vn2[i - 1];
}

/// The downdating ratio of the unblocked steps; true when the partial norm must be recomputed.
bool downdate_unblocked(double aij, double& vn1j, double vn2j, double& temp) {
  const double t = std::fabs(aij) / vn1j;
  temp = std::max(1.0 - t * t, 0.0);
  const double ratio = vn1j / vn2j;
  const double temp2 = (0.05 * temp) * (ratio * ratio) + 1.0;
  return temp2 == 1.0;
}

}  // namespace

void qel_lapack_dlaqp2(Int m, Int n, Int offset, double* a, Int lda, Int* jpvt, double* tau, double* vn1,
                       double* vn2, double* work) {
  const MatrixView<double> A{a, lda};
  const Int mn = std::min(m - offset, n);
  for (Int i = 1; i <= mn; ++i) {
    const Int offpi = offset + i;
    pivot(m, n, i, a, lda, jpvt, vn1, vn2);
    if (offpi < m) {
      qel_lapack_dlarfg(m - offpi + 1, A(offpi, i), A.at(offpi + 1, i), 1, tau[i - 1]);
    } else {
      qel_lapack_dlarfg(1, A(m, i), A.at(m, i), 1, tau[i - 1]);
    }
    if (i < n) {
      const double aii = A(offpi, i);
      A(offpi, i) = 1.0;
      qel_lapack_dlarf(Side::Left, m - offpi + 1, n - i, A.at(offpi, i), 1, tau[i - 1], A.at(offpi, i + 1),
                       lda, work);
      A(offpi, i) = aii;
    }
    for (Int j = i + 1; j <= n; ++j) {
      if (vn1[j - 1] == 0.0) continue;
      double temp = 0.0;
      if (downdate_unblocked(A(offpi, j), vn1[j - 1], vn2[j - 1], temp)) {
        if (offpi < m) {
          vn1[j - 1] = qel_blas_xdnrm2(m - offpi, A.at(offpi + 1, j), 1);
          vn2[j - 1] = vn1[j - 1];
        } else {
          vn1[j - 1] = vn2[j - 1] = 0.0;
        }
      } else {
        vn1[j - 1] *= std::sqrt(temp);
      }
    }
  }
}

void qel_lapack_dlaqps(Int m, Int n, Int offset, Int nb, Int& kb, double* a, Int lda, Int* jpvt, double* tau,
                       double* vn1, double* vn2, double* auxv, double* f, Int ldf) {
  const MatrixView<double> A{a, lda};
  const MatrixView<double> F{f, ldf};
  const Int lastrk = std::min(m, n + offset);
  Int lsticc = 0, k = 0, rk = 0;
  while (k < nb && lsticc == 0) {
    ++k;
    rk = offset + k;
    const Int pvt = (k - 1) + qel_blas_xidamax(n - k + 1, vn1 + (k - 1), 1);
    if (pvt != k) {
      qel_blas_xdswap(m, A.at(1, pvt), 1, A.at(1, k), 1);
      qel_blas_xdswap(k - 1, F.at(pvt, 1), ldf, F.at(k, 1), ldf);
      std::swap(jpvt[pvt - 1], jpvt[k - 1]);
      vn1[pvt - 1] = vn1[k - 1];
      vn2[pvt - 1] = vn2[k - 1];
    }
    // Bring column k up to date with the block's earlier reflectors.
    if (k > 1) {
      qel_blas_xdgemv(Op::NoTrans, m - rk + 1, k - 1, -1.0, A.at(rk, 1), lda, F.at(k, 1), ldf, 1.0,
                      A.at(rk, k), 1);
    }
    if (rk < m) {
      qel_lapack_dlarfg(m - rk + 1, A(rk, k), A.at(rk + 1, k), 1, tau[k - 1]);
    } else {
      qel_lapack_dlarfg(1, A(rk, k), A.at(rk, k), 1, tau[k - 1]);
    }
    const double akk = A(rk, k);
    A(rk, k) = 1.0;
    // Column k of F.
    if (k < n) {
      qel_blas_xdgemv(Op::Trans, m - rk + 1, n - k, tau[k - 1], A.at(rk, k + 1), lda, A.at(rk, k), 1, 0.0,
                      F.at(k + 1, k), 1);
    }
    for (Int j = 1; j <= k; ++j) F(j, k) = 0.0;
    if (k > 1) {
      qel_blas_xdgemv(Op::Trans, m - rk + 1, k - 1, -tau[k - 1], A.at(rk, 1), lda, A.at(rk, k), 1, 0.0, auxv,
                      1);
      qel_blas_xdgemv(Op::NoTrans, n, k - 1, 1.0, f, ldf, auxv, 1, 1.0, F.at(1, k), 1);
    }
    // The pivot row.
    if (k < n) {
      qel_blas_xdgemv(Op::NoTrans, n - k, k, -1.0, F.at(k + 1, 1), ldf, A.at(rk, 1), lda, 1.0,
                      A.at(rk, k + 1), lda);
    }
    if (rk < lastrk) {
      for (Int j = k + 1; j <= n; ++j) {
        if (vn1[j - 1] == 0.0) continue;
        const double t = std::fabs(A(rk, j)) / vn1[j - 1];
        const double temp = std::max((1.0 + t) * (1.0 - t), 0.0);
        const double ratio = vn1[j - 1] / vn2[j - 1];
        const double temp2 = (0.05 * temp) * (ratio * ratio) + 1.0;
        if (temp2 == 1.0) {
          vn2[j - 1] = static_cast<double>(lsticc);
          lsticc = j;
        } else {
          vn1[j - 1] *= std::sqrt(temp);
        }
      }
    }
    A(rk, k) = akk;
  }
  kb = k;
  rk = offset + kb;
  if (kb < std::min(n, m - offset)) {
    qel_blas_dgemm(Op::NoTrans, Op::Trans, m - rk, n - kb, kb, -1.0, A.at(rk + 1, 1), lda, F.at(kb + 1, 1),
                   ldf, 1.0, A.at(rk + 1, kb + 1), lda);
  }
  // Recompute the flagged norms, the most recently flagged first.
  while (lsticc > 0) {
    const Int next = static_cast<Int>(vn2[lsticc - 1]);
    vn1[lsticc - 1] = qel_blas_xdnrm2(m - rk, A.at(rk + 1, lsticc), 1);
    vn2[lsticc - 1] = vn1[lsticc - 1];
    lsticc = next;
  }
}

void qel_lapack_dgeqpf(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int& info) {
  info = 0;
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  }
  if (info != 0) {
    qel_serv_xerbla("DGEQPF", -info);
    return;
  }
  const MatrixView<double> A{a, lda};
  const Int mn = std::min(m, n);
  // Fixed columns to the front, in their order.
  Int itemp = 1;
  for (Int j = 1; j <= n; ++j) {
    if (jpvt[j - 1] != 0) {
      if (j != itemp) {
        qel_blas_xdswap(m, A.at(1, j), 1, A.at(1, itemp), 1);
        jpvt[j - 1] = jpvt[itemp - 1];
        jpvt[itemp - 1] = j;
      } else {
        jpvt[j - 1] = j;
      }
      ++itemp;
    } else {
      jpvt[j - 1] = j;
    }
  }
  --itemp;
  if (itemp > 0) {
    const Int ma = std::min(itemp, m);
    qel_lapack_dgeqr2(m, ma, a, lda, tau, work, info);
    if (ma < n) qel_lapack_dorm2r('L', 'T', m, n - ma, ma, a, lda, tau, A.at(1, ma + 1), lda, work, info);
  }
  if (itemp >= mn) return;
  double* vn1 = work;
  double* vn2 = work + n;
  for (Int i = itemp + 1; i <= n; ++i) {
    vn1[i - 1] = qel_blas_xdnrm2(m - itemp, A.at(itemp + 1, i), 1);
    vn2[i - 1] = vn1[i - 1];
  }
  for (Int i = itemp + 1; i <= mn; ++i) {
    pivot(m, n, i, a, lda, jpvt, vn1, vn2);
    if (i < m) {
      qel_lapack_dlarfg(m - i + 1, A(i, i), A.at(i + 1, i), 1, tau[i - 1]);
    } else {
      qel_lapack_dlarfg(1, A(m, m), A.at(m, m), 1, tau[m - 1]);
    }
    if (i < n) {
      const double aii = A(i, i);
      A(i, i) = 1.0;
      qel_lapack_dlarf(Side::Left, m - i + 1, n - i, A.at(i, i), 1, tau[i - 1], A.at(i, i + 1), lda,
                       work + 2 * n);
      A(i, i) = aii;
    }
    for (Int j = i + 1; j <= n; ++j) {
      if (vn1[j - 1] == 0.0) continue;
      double temp = 0.0;
      if (downdate_unblocked(A(i, j), vn1[j - 1], vn2[j - 1], temp)) {
        if (m - i > 0) {
          vn1[j - 1] = qel_blas_xdnrm2(m - i, A.at(i + 1, j), 1);
          vn2[j - 1] = vn1[j - 1];
        } else {
          vn1[j - 1] = vn2[j - 1] = 0.0;
        }
      } else {
        vn1[j - 1] *= std::sqrt(temp);
      }
    }
  }
}

void qel_lapack_dgeqp3(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int lwork,
                       Int& info) {
  info = 0;
  const Int minmn = std::min(m, n);
  Int iws = 3 * n + 1;
  Int nb = qel_lapack_ilaenv(1, "DLAQPS", " ", m, n, -1, -1);
  const Int lwkopt = 2 * n + (n + 1) * nb;
  work[0] = static_cast<double>(lwkopt);
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  } else if (lwork < 3 * n + 1 && lwork != -1) {
    info = -8;
  }
  if (info != 0) {
    qel_serv_xerbla("DGEQP3", -info);
    return;
  }
  if (lwork == -1) return;
  if (minmn == 0) {
    work[0] = 1.0;
    return;
  }
  const MatrixView<double> A{a, lda};
  // Fixed columns to the front, in their order.
  Int nfxd = 1;
  for (Int j = 1; j <= n; ++j) {
    if (jpvt[j - 1] != 0) {
      if (j != nfxd) {
        qel_blas_xdswap(m, A.at(1, j), 1, A.at(1, nfxd), 1);
        jpvt[j - 1] = jpvt[nfxd - 1];
        jpvt[nfxd - 1] = j;
      } else {
        jpvt[j - 1] = j;
      }
      ++nfxd;
    } else {
      jpvt[j - 1] = j;
    }
  }
  --nfxd;
  if (nfxd > 0) {
    const Int na = std::min(m, nfxd);
    qel_lapack_dgeqrf(m, na, a, lda, tau, work, lwork, info);
    iws = std::max(iws, static_cast<Int>(work[0]));
    if (na < n) {
      qel_lapack_dormqr('L', 'T', m, n - na, na, a, lda, tau, A.at(1, na + 1), lda, work, lwork, info);
      iws = std::max(iws, static_cast<Int>(work[0]));
    }
  }
  if (nfxd < minmn) {
    const Int sm = m - nfxd, sn = n - nfxd, sminmn = minmn - nfxd;
    nb = qel_lapack_ilaenv(1, "DLAQPS", " ", sm, sn, -1, -1);
    Int nbmin = 2, nx = 0;
    if (nb > 1 && nb < sminmn) {
      nx = std::max<Int>(0, qel_lapack_ilaenv(3, "DGEQRF", " ", sm, sn, -1, -1));
      if (nx < sminmn) {
        const Int minws = 2 * sn + (sn + 1) * nb;
        iws = std::max(iws, minws);
        if (lwork < minws) {
          nb = (lwork - 2 * sn) / (sn + 1);
          nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, "DGEQRF", " ", sm, sn, -1, -1));
        }
        // The norms take 2n entries, not 2sn: with fixed columns the test above would let the
        // blocks write past the caller's workspace.
        if (lwork < 2 * n + (sn + 1) * nb) nb = (lwork - 2 * n) / (sn + 1);
      }
    }
    for (Int j = nfxd + 1; j <= n; ++j) {
      work[j - 1] = qel_blas_xdnrm2(sm, A.at(nfxd + 1, j), 1);
      work[n + j - 1] = work[j - 1];
    }
    Int j = nfxd + 1;
    if (nb >= nbmin && nb < sminmn && nx < sminmn) {
      const Int topbmn = minmn - nx;
      while (j <= topbmn) {
        const Int jb = std::min(nb, topbmn - j + 1);
        Int fjb = 0;
        qel_lapack_dlaqps(m, n - j + 1, j - 1, jb, fjb, A.at(1, j), lda, jpvt + (j - 1), tau + (j - 1),
                          work + (j - 1), work + (n + j - 1), work + 2 * n, work + 2 * n + jb, n - j + 1);
        j += fjb;
      }
    }
    if (j <= minmn) {
      qel_lapack_dlaqp2(m, n - j + 1, j - 1, A.at(1, j), lda, jpvt + (j - 1), tau + (j - 1), work + (j - 1),
                        work + (n + j - 1), work + 2 * n);
    }
  }
  work[0] = static_cast<double>(iws);
}

}  // namespace qel
