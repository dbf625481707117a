// The merge of two solved halves with full eigenvectors: z from the rows at the cut, deflation
// and compression, the secular equation and the eigenvector update.
#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/merge_steps.h"
#include "service/error.h"

namespace qel {

using dc::inv_sqrt2;

// cutpnt may not exceed n/2 and must be at least 1 from n = 2 on; for n = 1 it has to be 0. On
// entry indxq orders each half by itself, on success it orders the whole of d.
void qel_lapack_dlaed1(Int n, double* d, double* q, Int ldq, Int* indxq, double& rho, Int cutpnt,
                       double* work, Int* iwork, Int& info) {
  info = 0;
  if (n < 0) {
    info = -1;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -4;
  } else if (cutpnt < std::min<Int>(1, n / 2) || cutpnt > n / 2) {
    info = -7;
  }
  if (info != 0) {
    qel_serv_xerbla("DLAED1", -info);
    return;
  }
  if (n == 0) return;
  double* const z = work;
  double* const dlamda = work + n;
  double* const w = work + 2 * n;
  double* const q2 = work + 3 * n;
  Int* const indx = iwork;
  Int* const indxc = iwork + n;
  Int* const coltyp = iwork + 2 * n;
  Int* const indxp = iwork + 3 * n;
  // Both rows are read across q with stride ldq. Each is taken over its own half's columns, the
  // diagonal blocks of q.
  qel_blas_xdcopy(cutpnt, q + (cutpnt - 1), ldq, z, 1);
  qel_blas_xdcopy(n - cutpnt, q + cutpnt + cutpnt * ldq, ldq, z + cutpnt, 1);
  Int k = 0;
  qel_lapack_dlaed2(k, n, cutpnt, d, q, ldq, indxq, rho, z, dlamda, w, q2, indx, indxc, indxp, coltyp, info);
  if (info != 0) return;
  if (k != 0) {
    // Finds the end of the packed kept columns in q2, where the scratch s begins. With cutpnt = 3,
    // n = 7 and counts 2, 1, 3 it is 3*3 + 4*4 = 25. The deflated columns stored from there on are
    // already back in q, so they may be overwritten.
    const Int offset = (coltyp[0] + coltyp[1]) * cutpnt + (coltyp[1] + coltyp[2]) * (n - cutpnt);
    qel_lapack_dlaed3(k, n, cutpnt, d, q, ldq, rho, dlamda, q2, indxc, coltyp, w, q2 + offset, info);
    if (info != 0) return;
    // The deflated d(k+1..n) is non-increasing only up to rounding (see dc::deflate_poles),
    // so indxq orders d to within a few units, not exactly.
    qel_lapack_dlamrg(k, n - k, d, 1, -1, indxq);
  } else {
    for (Int i = 0; i < n; ++i) indxq[i] = i + 1;
  }
}

// Deflates and sorts the kept columns by shape so that the products can skip zero blocks: type 1
// is nonzero in the top n1 rows, type 3 in the bottom n2, type 2 in both, and type 4 is deflated.
void qel_lapack_dlaed2(Int& k, Int n, Int n1, double* d, double* q, Int ldq, Int* indxq, double& rho,
                       double* z, double* dlamda, double* w, double* q2, Int* indx, Int* indxc, Int* indxp,
                       Int* coltyp, Int& info) {
  info = 0;
  if (n < 0) {
    info = -2;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -6;
  } else if (std::min<Int>(1, n / 2) > n1 || n / 2 < n1) {
    info = -3;
  }
  if (info != 0) {
    qel_serv_xerbla("DLAED2", -info);
    return;
  }
  if (n == 0) return;
  // 1-based views.
  double* const D = d - 1;
  double* const Z = z - 1;
  double* const DL = dlamda - 1;
  double* const W = w - 1;
  Int* const IQ = indxq - 1;
  Int* const IX = indx - 1;
  Int* const IC = indxc - 1;
  Int* const IP = indxp - 1;
  Int* const CT = coltyp - 1;
  const auto Q = [&](Int i, Int j) { return q + (i - 1) + (j - 1) * ldq; };
  const Int n2 = n - n1, n1p1 = n1 + 1;

  if (rho < 0.0) qel_blas_xdscal(n2, -1.0, &Z[n1p1], 1);
  qel_blas_xdscal(n, inv_sqrt2, z, 1);
  rho = std::fabs(2.0 * rho);

  for (Int i = n1p1; i <= n; ++i) IQ[i] += n1;
  for (Int i = 1; i <= n; ++i) DL[i] = D[IQ[i]];
  qel_lapack_dlamrg(n1, n2, dlamda, 1, 1, indxc);
  // d and z stay in column order here, unlike in the logged deflation, so IX maps each sorted
  // position to its column and is handed to deflate_poles as the index map.
  for (Int i = 1; i <= n; ++i) IX[i] = IQ[IC[i]];

  const Int imax = qel_blas_xidamax(n, z, 1), jmax = qel_blas_xidamax(n, d, 1);
  const double eps = qel_lapack_dlamch('E');
  const double tol = 8.0 * eps * std::max(std::fabs(D[jmax]), std::fabs(Z[imax]));

  if (rho * std::fabs(Z[imax]) <= tol) {
    k = 0;
    for (Int j = 1; j <= n; ++j) {
      const Int i = IX[j];
      qel_blas_xdcopy(n, Q(1, i), 1, q2 + (j - 1) * n, 1);
      DL[j] = D[i];
    }
    qel_lapack_dlacpy(Region::Full, n, n, q2, n, q, ldq);
    qel_blas_xdcopy(n, dlamda, 1, d, 1);
    return;
  }

  for (Int i = 1; i <= n1; ++i) CT[i] = 1;
  for (Int i = n1p1; i <= n; ++i) CT[i] = 3;
  k = 0;
  Int k2 = n + 1;
  dc::deflate_poles(
      n, rho, tol, D, Z, IP, k2, [&](Int j) { return IX[j]; }, [&](Int p) { CT[p] = 4; },
      [&](Int p, Int r, double c, double s) {
        // Rotating a top column with a bottom one fills both halves: types 1 and 3 leave r as 2
        // and p as 4. The comparison must come before p is retagged.
        if (CT[r] != CT[p]) CT[r] = 2;
        CT[p] = 4;
        qel_blas_xdrot(n, Q(1, p), 1, Q(1, r), 1, c, s);
      },
      [&](Int p) {
        ++k;
        DL[k] = D[p];
        W[k] = Z[p];
        IP[k] = p;
      });

  Int ctot[4] = {0, 0, 0, 0};
  for (Int jj = 1; jj <= n; ++jj) ++ctot[CT[jj] - 1];
  Int psm[4] = {1, 1 + ctot[0], 1 + ctot[0] + ctot[1], 1 + ctot[0] + ctot[1] + ctot[2]};
  k = n - ctot[3];
  // Groups the columns by type, keeping their order within each. Counts 2, 1, 3, 1 start the
  // groups at 1, 3, 4 and 7. indxc records the place each had among the poles, which dlaed3 needs
  // to reorder vector components.
  for (Int jj = 1; jj <= n; ++jj) {
    const Int js = IP[jj], ct = CT[js] - 1;
    IX[psm[ct]] = js;
    IC[psm[ct]] = jj;
    ++psm[ct];
  }

  Int i = 1;
  Int iq1 = 0, iq2 = (ctot[0] + ctot[1]) * n1;
  for (Int jj = 0; jj < ctot[0]; ++jj, ++i, iq1 += n1) {
    const Int js = IX[i];
    qel_blas_xdcopy(n1, Q(1, js), 1, q2 + iq1, 1);
    Z[i] = D[js];
  }
  for (Int jj = 0; jj < ctot[1]; ++jj, ++i, iq1 += n1, iq2 += n2) {
    const Int js = IX[i];
    qel_blas_xdcopy(n1, Q(1, js), 1, q2 + iq1, 1);
    qel_blas_xdcopy(n2, Q(n1p1, js), 1, q2 + iq2, 1);
    Z[i] = D[js];
  }
  for (Int jj = 0; jj < ctot[2]; ++jj, ++i, iq2 += n2) {
    const Int js = IX[i];
    qel_blas_xdcopy(n2, Q(n1p1, js), 1, q2 + iq2, 1);
    Z[i] = D[js];
  }
  iq1 = iq2;
  for (Int jj = 0; jj < ctot[3]; ++jj, ++i, iq2 += n) {
    const Int js = IX[i];
    qel_blas_xdcopy(n, Q(1, js), 1, q2 + iq2, 1);
    Z[i] = D[js];
  }
  // The deflated columns were staged in q2 because their destination in q could still hold kept
  // columns; by now those are packed too.
  qel_lapack_dlacpy(Region::Full, n, ctot[3], q2 + iq1, n, Q(1, k + 1), ldq);
  qel_blas_xdcopy(n - k, &Z[k + 1], 1, &D[k + 1], 1);
  for (Int jj = 0; jj < 4; ++jj) coltyp[jj] = ctot[jj];
}

void qel_lapack_dlaed3(Int k, Int n, Int n1, double* d, double* q, Int ldq, double rho, double* dlamda,
                       const double* q2, const Int* indx, const Int* ctot, double* w, double* s, Int& info) {
  info = 0;
  if (k < 0) {
    info = -1;
  } else if (n < k) {
    info = -2;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -6;
  }
  if (info != 0) {
    qel_serv_xerbla("DLAED3", -info);
    return;
  }
  if (k == 0) return;
  const auto Q = [&](Int i, Int j) -> double& { return q[(i - 1) + (j - 1) * ldq]; };
  dc::secular_roots(k, k, 1, k, dlamda, w, q, ldq, rho, d, info);
  if (info != 0) return;
  if (k == 2) {
    for (Int j = 1; j <= 2; ++j) {
      w[0] = Q(1, j);
      w[1] = Q(2, j);
      Q(1, j) = w[indx[0] - 1];
      Q(2, j) = w[indx[1] - 1];
    }
  } else if (k > 2) {
    dc::secular_weights(k, dlamda, q, ldq, w, s);
    for (Int j = 1; j <= k; ++j) {
      // The components come out in pole order; reading them through indx puts them in the order of
      // the packed columns.
      for (Int i = 1; i <= k; ++i) s[i - 1] = w[i - 1] / Q(i, j);
      const double temp = qel_blas_xdnrm2(k, s, 1);
      for (Int i = 1; i <= k; ++i) Q(i, j) = s[indx[i - 1] - 1] / temp;
    }
  }
  const Int n2 = n - n1, n12 = ctot[0] + ctot[1], n23 = ctot[1] + ctot[2];
  // The bottom product must come first. It writes rows below n1, while the top rows needed next
  // number n12 <= n1 and survive; the top product would overwrite rows this copy needs. s holds
  // the factor because q receives the result.
  qel_lapack_dlacpy(Region::Full, n23, k, &Q(ctot[0] + 1, 1), ldq, s, n23);
  if (n23 != 0) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, n2, k, n23, 1.0, q2 + n1 * n12, n2, s, n23, 0.0, &Q(n1 + 1, 1),
                   ldq);
  } else {
    qel_lapack_dlaset(Region::Full, n2, k, 0.0, 0.0, &Q(n1 + 1, 1), ldq);
  }
  qel_lapack_dlacpy(Region::Full, n12, k, q, ldq, s, n12);
  if (n12 != 0) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, n1, k, n12, 1.0, q2, n1, s, n12, 0.0, q, ldq);
  } else {
    qel_lapack_dlaset(Region::Full, n1, k, 0.0, 0.0, q, ldq);
  }
}

// Solves the order 2 case in closed form, returning root i and its unit vector in delta. It
// divides by d[1] - d[0], so the poles must differ.
void qel_lapack_dlaed5(Int i, const double* d, const double* z, double* delta, double rho, double& dlam) {
  const double del = d[1] - d[0];
  if (i == 1) {
    // w is the secular function at the midpoint of the poles; its sign tells which pole is nearer,
    // and tau is measured from that one. For d = 0, 1, rho = 1 and both z squared 0.5, w = 1, b =
    // 2, c = 0.5 and tau is about 0.293.
    const double w = 1.0 + 2.0 * rho * (z[1] * z[1] - z[0] * z[0]) / del;
    if (w > 0.0) {
      const double b = del + rho * (z[0] * z[0] + z[1] * z[1]);
      const double c = rho * z[0] * z[0] * del;
      const double tau = 2.0 * c / (b + std::sqrt(std::fabs(b * b - 4.0 * c)));
      dlam = d[0] + tau;
      delta[0] = -z[0] / tau;
      delta[1] = z[1] / (del - tau);
    } else {
      const double b = -del + rho * (z[0] * z[0] + z[1] * z[1]);
      const double c = rho * z[1] * z[1] * del;
      const double tau =
          b > 0.0 ? -2.0 * c / (b + std::sqrt(b * b + 4.0 * c)) : (b - std::sqrt(b * b + 4.0 * c)) / 2.0;
      dlam = d[1] + tau;
      delta[0] = -z[0] / (del + tau);
      delta[1] = -z[1] / tau;
    }
  } else {
    // The second root lies above d[1]. Choosing the formula by the sign of b avoids subtracting
    // nearly equal numbers.
    const double b = -del + rho * (z[0] * z[0] + z[1] * z[1]);
    const double c = rho * z[1] * z[1] * del;
    const double tau =
        b > 0.0 ? (b + std::sqrt(b * b + 4.0 * c)) / 2.0 : 2.0 * c / (-b + std::sqrt(b * b + 4.0 * c));
    dlam = d[1] + tau;
    delta[0] = -z[0] / (del + tau);
    delta[1] = -z[1] / tau;
  }
  const double temp = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1]);
  delta[0] /= temp;
  delta[1] /= temp;
}

}  // namespace qel
