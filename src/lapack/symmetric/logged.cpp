// The logged merges: one merge that keeps only the small matrix updating its eigenvectors, with
// its deflation permutation and rotations logged for the next level, in real and complex form.
//
// The log's pointer arrays count from 1 at their start: entry c of PRMPTR, GIVPTR and QPTR is
// prmptr[c - 1] and so on; entry c + 1 ends entry c.
#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/drivers/dgemm_omp.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/mixed_product.h"
#include "lapack/base/norms.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/merge_steps.h"
#include "lapack/symmetric/tree_steps.h"
#include "service/error.h"

namespace qel {

namespace {

using dc::inv_sqrt2;
using dc::level_start;

/// The order of a stored square matrix from its element count.
// NOLINTNEXTLINE(bugprone-incorrect-roundings): a square root of a whole square, never near a tie
Int stored_order(Int count) { return static_cast<Int>(0.5 + std::sqrt(static_cast<double>(count))); }

inline void rot(Int n, double* x, double* y, double c, double s) { qel_blas_xdrot(n, x, 1, y, 1, c, s); }
inline void rot(Int n, zcomplex* x, zcomplex* y, double c, double s) { qel_blas_xzdrot(n, x, 1, y, 1, c, s); }
inline void copy(Int n, const double* x, double* y) { qel_blas_xdcopy(n, x, 1, y, 1); }
inline void copy(Int n, const zcomplex* x, zcomplex* y) { qel_blas_xzcopy(n, x, 1, y, 1); }

/// The deflation of a logged merge; with_vectors rotates and permutes the columns of q.
template <Scalar T>
void deflate(bool with_vectors, Int& k, Int n, Int qsiz, double* d, T* q, Int ldq, Int* indxq, double& rho,
             Int cutpnt, double* z, double* dlamda, T* q2, Int ldq2, double* w, Int* perm, Int& givptr,
             Int* givcol, double* givnum, Int* indxp, Int* indx) {
  double* const D = d - 1;
  double* const Z = z - 1;
  double* const DL = dlamda - 1;
  double* const W = w - 1;
  Int* const IQ = indxq - 1;
  Int* const IX = indx - 1;
  Int* const IP = indxp - 1;
  Int* const PM = perm - 1;
  const auto Q = [&](Int j) { return q + (j - 1) * ldq; };
  const auto Q2 = [&](Int j) { return q2 + (j - 1) * ldq2; };
  const Int n1 = cutpnt, n2 = n - n1;
  // Flipping the second half of z while rho turns positive keeps the coupling term rho*z1*z2^T
  // between the halves unchanged. The scaling by inv_sqrt2 gives z, two joined unit rows, length
  // 1, and the factor 2 pays it back: rho = -0.5 ends as 1.0.
  if (rho < 0.0) qel_blas_xdscal(n2, -1.0, &Z[n1 + 1], 1);
  qel_blas_xdscal(n, inv_sqrt2, z, 1);
  rho = std::fabs(2.0 * rho);
  // The second half's sort order counts from 1 within that half; adding cutpnt makes it address
  // columns of the whole, so with cutpnt = 3 an entry 1 becomes 4.
  for (Int i = cutpnt + 1; i <= n; ++i) IQ[i] += cutpnt;
  for (Int i = 1; i <= n; ++i) {
    DL[i] = D[IQ[i]];
    W[i] = Z[IQ[i]];
  }
  // Both halves are now ascending, hence the strides 1, 1. From here position i of the sorted d
  // and z belongs to column IQ[IX[i]] of q, the double lookup used below.
  qel_lapack_dlamrg(n1, n2, dlamda, 1, 1, indx);
  for (Int i = 1; i <= n; ++i) {
    D[i] = DL[IX[i]];
    Z[i] = W[IX[i]];
  }
  const Int imax = qel_blas_xidamax(n, z, 1), jmax = qel_blas_xidamax(n, d, 1);
  const double eps = qel_lapack_dlamch('E');
  const double tol = 8.0 * eps * std::fabs(D[jmax]);
  // When the whole update falls below the tolerance, k is 0, no rotation is logged and the merge
  // reduces to the sort recorded in perm. The columns pass through q2 because copying them in
  // place would overwrite ones still to be read.
  if (rho * std::fabs(Z[imax]) <= tol) {
    k = 0;
    for (Int j = 1; j <= n; ++j) {
      PM[j] = IQ[IX[j]];
      if (with_vectors) copy(qsiz, Q(PM[j]), Q2(j));
    }
    if (with_vectors) lacpy<T>(Region::Full, qsiz, n, q2, ldq2, q, ldq);
    return;
  }
  k = 0;
  Int k2 = n + 1;
  // D and Z are already sorted, so the index map is the identity. Kept poles fill indxp from the
  // front, and the loop after this call reads all n slots, so the deflated ones must occupy
  // k+1..n.
  dc::deflate_poles(
      n, rho, tol, D, Z, IP, k2, [](Int j) { return j; }, [](Int) {},
      [&](Int p, Int r, double c, double s) {
        // Rotation g of this merge fills slots 2(g-1) and 2(g-1)+1, the third one slots 4 and 5.
        // Columns are logged by their number before the sort, which is why dlaeda replays the
        // rotations before it applies perm.
        ++givptr;
        givcol[2 * (givptr - 1)] = IQ[IX[p]];
        givcol[2 * (givptr - 1) + 1] = IQ[IX[r]];
        givnum[2 * (givptr - 1)] = c;
        givnum[2 * (givptr - 1) + 1] = s;
        if (with_vectors) rot(qsiz, Q(IQ[IX[p]]), Q(IQ[IX[r]]), c, s);
      },
      [&](Int p) {
        ++k;
        W[k] = Z[p];
        DL[k] = D[p];
        IP[k] = p;
      });
  for (Int jj = 1; jj <= n; ++jj) {
    const Int jp = IP[jj];
    DL[jj] = D[jp];
    PM[jj] = IQ[IX[jp]];
    if (with_vectors) copy(qsiz, Q(PM[jj]), Q2(jj));
  }
  // The deflated pairs are final and go back at once; columns 1..k of q wait for the product,
  // which reads them from q2.
  if (k < n) {
    qel_blas_xdcopy(n - k, &DL[k + 1], 1, &D[k + 1], 1);
    if (with_vectors) lacpy<T>(Region::Full, qsiz, n - k, Q2(k + 1), ldq2, Q(k + 1), ldq);
  }
}

/// A logged merge of order n as log entry curr of level curlvl: z rebuilt from the log, the
/// deflation deflate(k, z, dlamda, w, perm, givptr, givcol, givnum) into k secular roots and the
/// merge's log, and with k > 0 the roots into the k x k block of the Q store (s scratch), the
/// product vectors(block) of the eigenvector columns and indxq ordering d. A failed root stops the
/// merge before the product, or after it with vectors_on_failure.
template <class Deflate, class Vectors>
void logged_merge(bool vectors_on_failure, Int n, Int tlvls, Int curlvl, Int curpbm, double* d, Int* indxq,
                  double& rho, double* qstore, Int* qptr, Int* prmptr, Int* perm, Int* givptr, Int* givcol,
                  double* givnum, double* dwork, double* s, Int& info, Deflate&& deflate, Vectors&& vectors) {
  double* const z = dwork;
  double* const dlamda = dwork + n;
  double* const w = dwork + 2 * n;
  const Int curr = level_start(tlvls, curlvl) + curpbm;
  // dlamda is lent to dlaeda as scratch and receives the poles in the deflation afterwards, so
  // this call has to come first.
  qel_lapack_dlaeda(n, tlvls, curlvl, curpbm, prmptr, perm, givptr, givcol, givnum, qstore, qptr, z, dlamda,
                    info);
  // The last merge has no later level to serve, so its entry restarts at 1 and overwrites the log.
  // This must follow dlaeda, which still reads the older entries.
  if (curlvl == tlvls) {
    qptr[curr - 1] = 1;
    prmptr[curr - 1] = 1;
    givptr[curr - 1] = 1;
  }
  Int k = 0;
  deflate(k, z, dlamda, w, perm + (prmptr[curr - 1] - 1), givptr[curr], givcol + 2 * (givptr[curr - 1] - 1),
          givnum + 2 * (givptr[curr - 1] - 1));
  // The deflation leaves a bare count in givptr[curr]; adding this entry's start turns it into the
  // next entry's start, so start 5 with 3 rotations gives 8.
  prmptr[curr] = prmptr[curr - 1] + n;
  givptr[curr] += givptr[curr - 1];
  // Complete deflation stores an empty block, which stored_order reads back as order 0. d is
  // already ascending, so indxq is the identity.
  if (k == 0) {
    qptr[curr] = qptr[curr - 1];
    for (Int i = 0; i < n; ++i) indxq[i] = i + 1;
    return;
  }
  double* const block = qstore + (qptr[curr - 1] - 1);
  // s takes the raw secular output and block the normalised vectors. The leading dimension k packs
  // the block into k*k elements, from which stored_order later recovers k.
  qel_lapack_dlaed9(k, 1, k, n, d, s, k, rho, dlamda, w, block, k, info);
  if (info != 0 && !vectors_on_failure) return;
  vectors(k, block);
  qptr[curr] = qptr[curr - 1] + k * k;
  if (info != 0) return;
  // The deflated d(k+1..n) is non-increasing only up to rounding (see dc::deflate_poles), so
  // indxq orders d to within a few units, not exactly.
  qel_lapack_dlamrg(k, n - k, d, 1, -1, indxq);
}

}  // namespace

// Rebuilds z, the last row of the left half's eigenvectors followed by the first row of the right
// half's, without needing those eigenvectors: it starts from the two leaf blocks at the cut and
// replays the rotations, permutation and stored block of each lower level on the two pieces.
void qel_lapack_dlaeda(Int n, Int tlvls, Int curlvl, Int curpbm, const Int* prmptr, const Int* perm,
                       const Int* givptr, const Int* givcol, const double* givnum, const double* q,
                       const Int* qptr, double* z, double* ztemp, Int& info) {
  info = 0;
  if (n < 0) {
    info = -1;
    qel_serv_xerbla("DLAEDA", 1);
    return;
  }
  if (n == 0) return;
  // 1-based views of the log.
  const auto QP = [&](Int c) { return qptr[c - 1]; };
  const auto PP = [&](Int c) { return prmptr[c - 1]; };
  const auto GP = [&](Int c) { return givptr[c - 1]; };
  double* const Z = z - 1;
  double* const ZT = ztemp - 1;
  const Int mid = n / 2 + 1;
  // Picks the two leaves that meet at the cut: for curlvl = 2 and curpbm = 1 the problem spans
  // leaves 5 to 8, and curr = 4 + 2 = 6 pairs leaf 6 with leaf 7.
  Int curr = curpbm * (Int{1} << curlvl) + (Int{1} << (curlvl - 1));
  Int bsiz1 = stored_order(QP(curr + 1) - QP(curr)), bsiz2 = stored_order(QP(curr + 2) - QP(curr + 1));
  for (Int k = 1; k <= mid - bsiz1 - 1; ++k) Z[k] = 0.0;
  // Takes the last row of the left block, stepping by its order: pointer 17 and order 4 read
  // q[19], q[23], q[27] and q[31]. The next copy takes the first row of the right block.
  qel_blas_xdcopy(bsiz1, q + (QP(curr) + bsiz1 - 2), bsiz1, &Z[mid - bsiz1], 1);
  qel_blas_xdcopy(bsiz2, q + (QP(curr + 1) - 1), bsiz2, &Z[mid], 1);
  for (Int k = mid + bsiz2; k <= n; ++k) Z[k] = 0.0;
  Int ptr = (Int{1} << tlvls) + 1;
  for (Int k = 1; k <= curlvl - 1; ++k) {
    // ptr is the first entry of level k. With tlvls = curlvl = 3 and curpbm = 0, k = 1 gives curr
    // = 9 + 0 + 2 - 1 = 10, so entries 10 and 11, the middle pair of 9 to 12.
    curr = ptr + curpbm * (Int{1} << (curlvl - k)) + (Int{1} << (curlvl - k - 1)) - 1;
    const Int psiz1 = PP(curr + 1) - PP(curr), psiz2 = PP(curr + 2) - PP(curr + 1);
    const Int zptr1 = mid - psiz1;
    for (Int i = GP(curr); i <= GP(curr + 1) - 1; ++i) {
      qel_blas_xdrot(1, &Z[zptr1 + givcol[2 * (i - 1)] - 1], 1, &Z[zptr1 + givcol[2 * (i - 1) + 1] - 1], 1,
                     givnum[2 * (i - 1)], givnum[2 * (i - 1) + 1]);
    }
    for (Int i = GP(curr + 1); i <= GP(curr + 2) - 1; ++i) {
      qel_blas_xdrot(1, &Z[mid - 1 + givcol[2 * (i - 1)]], 1, &Z[mid - 1 + givcol[2 * (i - 1) + 1]], 1,
                     givnum[2 * (i - 1)], givnum[2 * (i - 1) + 1]);
    }
    for (Int i = 0; i < psiz1; ++i) ZT[i + 1] = Z[zptr1 + perm[PP(curr) + i - 1] - 1];
    for (Int i = 0; i < psiz2; ++i) ZT[psiz1 + i + 1] = Z[mid + perm[PP(curr + 1) + i - 1] - 1];
    bsiz1 = stored_order(QP(curr + 1) - QP(curr));
    bsiz2 = stored_order(QP(curr + 2) - QP(curr + 1));
    // The row times the block is formed as the transposed block times the leading bsiz1 entries.
    // The deflated entries behind them carry over unchanged, and an entry with order 0 skips the
    // product.
    if (bsiz1 > 0) {
      qel_blas_xdgemv(Op::Trans, bsiz1, bsiz1, 1.0, q + (QP(curr) - 1), bsiz1, &ZT[1], 1, 0.0, &Z[zptr1], 1);
    }
    qel_blas_xdcopy(psiz1 - bsiz1, &ZT[bsiz1 + 1], 1, &Z[zptr1 + bsiz1], 1);
    if (bsiz2 > 0) {
      qel_blas_xdgemv(Op::Trans, bsiz2, bsiz2, 1.0, q + (QP(curr + 1) - 1), bsiz2, &ZT[psiz1 + 1], 1, 0.0,
                      &Z[mid], 1);
    }
    qel_blas_xdcopy(psiz2 - bsiz2, &ZT[psiz1 + bsiz2 + 1], 1, &Z[mid + bsiz2], 1);
    ptr += Int{1} << (tlvls - k);
  }
}

// With icompq = 0 neither q nor q2 is touched, yet ldq and ldq2 must still be at least max(1, n).
// The log is written in both modes.
void qel_lapack_dlaed8(Int icompq, Int& k, Int n, Int qsiz, double* d, double* q, Int ldq, Int* indxq,
                       double& rho, Int cutpnt, double* z, double* dlamda, double* q2, Int ldq2, double* w,
                       Int* perm, Int& givptr, Int* givcol, double* givnum, Int* indxp, Int* indx,
                       Int& info) {
  info = 0;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (n < 0) {
    info = -3;
  } else if (icompq == 1 && qsiz < n) {
    info = -4;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -7;
  } else if (cutpnt < std::min<Int>(1, n) || cutpnt > n) {
    info = -10;
  } else if (ldq2 < std::max<Int>(1, n)) {
    info = -14;
  }
  if (info != 0) {
    qel_serv_xerbla("DLAED8", -info);
    return;
  }
  // The rotation count starts at 0 on every path, the complete deflation included.
  givptr = 0;
  if (n == 0) return;
  deflate<double>(icompq == 1, k, n, qsiz, d, q, ldq, indxq, rho, cutpnt, z, dlamda, q2, ldq2, w, perm,
                  givptr, givcol, givnum, indxp, indx);
}

// The complex form always updates the vectors. Its arguments stand in another order, so a bad
// cutpnt gives info = -8 here and -10 in dlaed8.
void qel_lapack_zlaed8(Int& k, Int n, Int qsiz, zcomplex* q, Int ldq, double* d, double& rho, Int cutpnt,
                       double* z, double* dlamda, zcomplex* q2, Int ldq2, double* w, Int* indxp, Int* indx,
                       Int* indxq, Int* perm, Int& givptr, Int* givcol, double* givnum, Int& info) {
  info = 0;
  if (n < 0) {
    info = -2;
  } else if (qsiz < n) {
    info = -3;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -5;
  } else if (cutpnt < std::min<Int>(1, n) || cutpnt > n) {
    info = -8;
  } else if (ldq2 < std::max<Int>(1, n)) {
    info = -12;
  }
  if (info != 0) {
    qel_serv_xerbla("ZLAED8", -info);
    return;
  }
  givptr = 0;
  if (n == 0) return;
  deflate<zcomplex>(true, k, n, qsiz, d, q, ldq, indxq, rho, cutpnt, z, dlamda, q2, ldq2, w, perm, givptr,
                    givcol, givnum, indxp, indx);
}

void qel_lapack_dlaed9(Int k, Int kstart, Int kstop, Int n, double* d, double* q, Int ldq, double rho,
                       double* dlamda, double* w, double* s, Int lds, Int& info) {
  info = 0;
  if (k < 0) {
    info = -1;
  } else if (kstart < 1 || kstart > std::max<Int>(1, k)) {
    info = -2;
  } else if (kstop < std::max<Int>(1, kstart) || kstop > std::max<Int>(1, k)) {
    info = -3;
  } else if (n < k) {
    info = -4;
  } else if (ldq < std::max<Int>(1, k)) {
    info = -7;
  } else if (lds < std::max<Int>(1, k)) {
    info = -12;
  }
  if (info != 0) {
    qel_serv_xerbla("DLAED9", -info);
    return;
  }
  if (k == 0) return;
  const auto Q = [&](Int i, Int j) -> double& { return q[(i - 1) + (j - 1) * ldq]; };
  const auto S = [&](Int i, Int j) -> double& { return s[(i - 1) + (j - 1) * lds]; };
  dc::secular_roots(k, n, kstart, kstop, dlamda, w, q, ldq, rho, d, info);
  if (info != 0) return;
  // For k up to 2 the root finder leaves finished vectors in q, as dlaed5 does for order 2, so
  // they are copied without new weights.
  if (k <= 2) {
    for (Int i = 1; i <= k; ++i)
      for (Int j = 1; j <= k; ++j) S(j, i) = Q(j, i);
    return;
  }
  // The weights are computed from q before the loop overwrites it, and s is free as scratch until
  // then. Component i of vector j is w(i) over the stored difference; an unscaled column 2, 3, 6
  // has norm 7 and is multiplied by 1/7.
  dc::secular_weights(k, dlamda, q, ldq, w, s);
  for (Int j = 1; j <= k; ++j) {
    for (Int i = 1; i <= k; ++i) Q(i, j) = w[i - 1] / Q(i, j);
    const double scale = 1.0 / qel_blas_xdnrm2(k, &Q(1, j), 1);
    for (Int i = 1; i <= k; ++i) S(i, j) = Q(i, j) * scale;
  }
}

void qel_lapack_dlaed7(Int icompq, Int n, Int qsiz, Int tlvls, Int curlvl, Int curpbm, double* d, double* q,
                       Int ldq, Int* indxq, double& rho, Int cutpnt, double* qstore, Int* qptr, Int* prmptr,
                       Int* perm, Int* givptr, Int* givcol, double* givnum, double* work, Int* iwork,
                       Int& info) {
  info = 0;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (icompq == 1 && qsiz < n) {
    info = -4;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -9;
  } else if (std::min<Int>(1, n) > cutpnt || n < cutpnt) {
    info = -12;
  }
  if (info != 0) {
    qel_serv_xerbla("DLAED7", -info);
    return;
  }
  if (n == 0) return;
  // dlaed8 requires ldq2 >= n, which qsiz meets because qsiz >= n was checked for icompq = 1.
  // Behind the 3n merge vectors, work holds q2 and then the secular scratch.
  const Int ldq2 = icompq == 1 ? qsiz : n;
  double* const q2 = work + 3 * n;
  Int* const indx = iwork;
  Int* const indxp = iwork + 3 * n;
  logged_merge(
      false, n, tlvls, curlvl, curpbm, d, indxq, rho, qstore, qptr, prmptr, perm, givptr, givcol, givnum,
      work, q2 + n * ldq2, info,
      [&](Int& k, double* z, double* dlamda, double* w, Int* mperm, Int& mgivptr, Int* mgivcol,
          double* mgivnum) {
        qel_lapack_dlaed8(icompq, k, n, qsiz, d, q, ldq, indxq, rho, cutpnt, z, dlamda, q2, ldq2, w, mperm,
                          mgivptr, mgivcol, mgivnum, indxp, indx, info);
      },
      [&](Int k, const double* block) {
        if (icompq == 1)
          qel_blas_dgemm(Op::NoTrans, Op::NoTrans, qsiz, k, k, 1.0, q2, ldq2, block, k, 0.0, q, ldq);
      });
}

void qel_lapack_zlaed7(Int n, Int cutpnt, Int qsiz, Int tlvls, Int curlvl, Int curpbm, double* d, zcomplex* q,
                       Int ldq, double& rho, Int* indxq, double* qstore, Int* qptr, Int* prmptr, Int* perm,
                       Int* givptr, Int* givcol, double* givnum, zcomplex* work, double* rwork, Int* iwork,
                       Int& info) {
  info = 0;
  if (n < 0) {
    info = -1;
  } else if (std::min<Int>(1, n) > cutpnt || n < cutpnt) {
    info = -2;
  } else if (qsiz < n) {
    info = -3;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla("ZLAED7", -info);
    return;
  }
  if (n == 0) return;
  // This space serves twice: as scratch for the secular vectors and, once the block is complete,
  // as the work array of zlacrm, which multiplies the complex columns by the real block.
  double* const rest = rwork + 3 * n;
  Int* const indx = iwork;
  Int* const indxp = iwork + 3 * n;
  logged_merge(
      true, n, tlvls, curlvl, curpbm, d, indxq, rho, qstore, qptr, prmptr, perm, givptr, givcol, givnum,
      rwork, rest, info,
      [&](Int& k, double* z, double* dlamda, double* w, Int* mperm, Int& mgivptr, Int* mgivcol,
          double* mgivnum) {
        qel_lapack_zlaed8(k, n, qsiz, q, ldq, d, rho, cutpnt, z, dlamda, work, qsiz, w, indxp, indx, indxq,
                          mperm, mgivptr, mgivcol, mgivnum, info);
      },
      [&](Int k, const double* block) { qel_lapack_zlacrm(qsiz, k, work, qsiz, block, k, q, ldq, rest); });
}

}  // namespace qel
