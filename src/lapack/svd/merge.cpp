// The explicit divide-and-conquer tree: the tree itself, the leaves by the small solver, and the
// merges (scale, deflate, solve, rebuild the vectors, unscale).
#include "lapack/svd/merge.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/fsign.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/base/sort.h"
#include "lapack/svd/deflation.h"
#include "lapack/svd/lasdq.h"
#include "lapack/svd/secular_root.h"
#include "lapack/svd/tree_walk.h"
#include "service/error.h"

namespace qel {

// Splits n rows into a binary tree numbered level by level, the children of node j at 2j and 2j +
// 1. Each node gives up its centre row and halves the rest. For n = 10 and msub = 3, log2(10 / 4)
// is about 1.32, so lvl = 2: the root has centre 6 with 5 rows left and 4 right, its children have
// centres 3 and 9, and nd = 3.
void qel_lapack_dlasdt(Int n, Int& lvl, Int& nd, Int* inodep, Int* ndimlp, Int* ndimrp, Int msub) {
  const VectorView<Int> inode{inodep}, ndiml{ndimlp}, ndimr{ndimrp};
  const Int maxn = std::max<Int>(1, n);
  const double temp =
      std::log(static_cast<double>(maxn) / static_cast<double>(msub + 1)) / 0.6931471805599453;
  lvl = static_cast<Int>(temp) + 1;
  const Int half = n / 2;
  inode(1) = half + 1;
  ndiml(1) = half;
  ndimr(1) = n - half - 1;
  Int il = 0, ir = 1, llst = 1;
  for (Int level = 1; level <= lvl - 1; ++level) {
    for (Int i = 0; i <= llst - 1; ++i) {
      il += 2;
      ir += 2;
      const Int ncrnt = llst + i;
      ndiml(il) = ndiml(ncrnt) / 2;
      ndimr(il) = ndiml(ncrnt) - ndiml(il) - 1;
      inode(il) = inode(ncrnt) - ndimr(il) - 1;
      ndiml(ir) = ndimr(ncrnt) / 2;
      ndimr(ir) = ndimr(ncrnt) - ndiml(ir) - 1;
      inode(ir) = inode(ncrnt) + ndiml(ir) + 1;
    }
    llst *= 2;
  }
  nd = 2 * llst - 1;
}

// Turns two solved children and the row between them into a secular problem of size k. Kept poles
// go to dsigma, their weights to z and their vectors to U2 and VT2, while deflated values and
// vectors go straight back to the end of d, U and VT.
void qel_lapack_dlasd2(Int nl, Int nr, Int sqre, Int& k, double* dp, double* zp, double alpha, double beta,
                       double* u, Int ldu, double* vt, Int ldvt, double* dsp, double* u2p, Int ldu2,
                       double* vt2p, Int ldvt2, Int* idxpp, Int* idxp_, Int* idxcp, Int* idxqp, Int* coltypp,
                       Int& info) {
  info = 0;
  const Int n = nl + nr + 1, m = n + sqre;
  if (nl < 1) {
    info = -1;
  } else if (nr < 1) {
    info = -2;
  } else if (sqre != 1 && sqre != 0) {
    info = -3;
  }
  if (ldu < n) {
    info = -10;
  } else if (ldvt < m) {
    info = -12;
  } else if (ldu2 < n) {
    info = -15;
  } else if (ldvt2 < m) {
    info = -17;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASD2", -info);
    return;
  }
  const VectorView<double> d{dp};
  const VectorView<double> z{zp};
  const VectorView<double> dsigma{dsp};
  const VectorView<Int> idxp{idxpp};
  const VectorView<Int> idx{idxp_};
  const VectorView<Int> idxc{idxcp};
  const VectorView<Int> idxq{idxqp};
  const VectorView<Int> coltyp{coltypp};
  const MatrixView<double> U{u, ldu}, VT{vt, ldvt}, U2{u2p, ldu2}, VT2{vt2p, ldvt2};
  const Int nlp1 = nl + 1, nlp2 = nl + 2;

  // The z-vector: the centre row in the children's right vectors.
  const double z1 = alpha * VT(nlp1, nlp1);
  z(1) = z1;
  // Runs downwards because d and idxq shift up one place within themselves; upwards, entries would
  // be overwritten before they were read. Place 1 is freed for the centre row.
  for (Int i = nl; i >= 1; --i) {
    z(i + 1) = alpha * VT(i, nlp1);
    d(i + 1) = d(i);
    idxq(i + 1) = idxq(i) + 1;
  }
  for (Int i = nlp2; i <= m; ++i) z(i) = beta * VT(i, nlp2);
  // The type tells where a column of U can be nonzero: 1 in the left child's rows, 2 in the right
  // child's, 3 in both. Type 4 marks a deflated column.
  for (Int i = 2; i <= nlp1; ++i) coltyp(i) = 1;
  for (Int i = nlp2; i <= n; ++i) coltyp(i) = 2;
  for (Int i = nlp2; i <= n; ++i) idxq(i) += nlp1;

  // One increasing list of the children's values.
  for (Int i = 2; i <= n; ++i) {
    dsigma(i) = d(idxq(i));
    U2(i, 1) = z(idxq(i));
    idxc(i) = coltyp(idxq(i));
  }
  qel_lapack_dlamrg(nl, nr, dsigma.at(2), 1, 1, idx.at(2));
  for (Int i = 2; i <= n; ++i) {
    const Int idxi = 1 + idx(i);
    d(i) = dsigma(idxi);
    z(i) = U2(idxi, 1);
    coltyp(i) = idxc(idxi);
  }

  const double eps = qel_lapack_dlamch('E');
  const double tol = (8.0 * eps) * std::max(std::fabs(d(n)), std::max(std::fabs(alpha), std::fabs(beta)));

  // Deflation: tiny z entries, and close pairs combined by a rotation.
  // The vector's column of U (row of VT) before the permutation.
  const auto source = [&](Int j) {
    // Goes from merged position to sorted child position to stored place, then undoes the shift
    // made for the left child. With nl = 2, place 3 is column 2, while places from 4 up are
    // unchanged.
    Int s = idxq(idx(j) + 1);
    if (s <= nlp1) s -= 1;
    return s;
  };
  k = svd::deflation_scan(
      n, tol, VectorView<const double>{d.data}, z, VectorView<double>{u2p}, dsigma, idxp,
      [&](Int j) { coltyp(j) = 4; },
      [&](Int jprev, Int j, double c, double s) {
        const Int idxjp = source(jprev), idxj = source(j);
        qel_blas_xdrot(n, U.at(1, idxjp), 1, U.at(1, idxj), 1, c, s);
        qel_blas_xdrot(m, VT.at(idxjp, 1), ldvt, VT.at(idxj, 1), ldvt, c, s);
        // Combining a left column with a right one fills both parts, so the survivor j becomes
        // type 3 and jprev is deflated.
        if (coltyp(j) != coltyp(jprev)) coltyp(j) = 3;
        coltyp(jprev) = 4;
      });

  // Group the columns by type.
  Int ctot[5] = {0, 0, 0, 0, 0};
  for (Int j = 2; j <= n; ++j) ctot[coltyp(j)] += 1;
  // Column 1 is reserved for the centre row, so type 1 starts at 2. With counts 2, 1, 1, 1 the
  // four types start at 2, 4, 5 and 6.
  Int psm[5] = {0, 2, 0, 0, 0};
  psm[2] = 2 + ctot[1];
  psm[3] = psm[2] + ctot[2];
  psm[4] = psm[3] + ctot[3];
  for (Int j = 2; j <= n; ++j) {
    const Int ct = coltyp(idxp(j));
    idxc(psm[ct]) = j;
    psm[ct] += 1;
  }
  for (Int j = 2; j <= n; ++j) {
    // dsigma follows the order of idxp, but the columns of U2 and rows of VT2 follow the type
    // groups. idxc links the two orders, and dlasd3 uses it to reorder its vectors.
    dsigma(j) = d(idxp(j));
    Int idxj = idxq(idx(idxp(idxc(j))) + 1);
    if (idxj <= nlp1) idxj -= 1;
    qel_blas_xdcopy(n, U.at(1, idxj), 1, U2.at(1, j), 1);
    qel_blas_xdcopy(m, VT.at(idxj, 1), ldvt, VT2.at(j, 1), ldvt2);
  }

  dsigma(1) = 0.0;
  const double hlftol = tol * 0.5;
  // Keeps the second pole away from the zero pole just set, since dlasd3 divides by differences of
  // poles.
  if (std::fabs(dsigma(2)) <= hlftol) dsigma(2) = hlftol;
  double c = 1.0, s = 0.0;
  if (m > n) {
    // One rotation gathers both centre weights into z(1): 3 and 4 give 5 with c = 0.6 and s = 0.8.
    // The floor at tol keeps z(1) from vanishing.
    z(1) = qel_lapack_dlapy2(z1, z(m));
    if (z(1) <= tol) {
      c = 1.0;
      s = 0.0;
      z(1) = tol;
    } else {
      c = z1 / z(1);
      s = z(m) / z(1);
    }
  } else {
    z(1) = std::fabs(z1) <= tol ? tol : z1;
  }
  // The kept weights sit in the first column of U2, which the next step clears, so they are
  // fetched first.
  qel_blas_xdcopy(k - 1, U2.at(2, 1), 1, z.at(2), 1);

  qel_lapack_dlaset(Region::Full, n, 1, 0.0, 0.0, u2p, ldu2);
  U2(nlp1, 1) = 1.0;
  // The same rotation acts on the rows: VT2's first row takes the combination belonging to z(1),
  // and row m of VT the one orthogonal to it. In the second loop VT2 must be filled before VT(m,
  // i) is scaled.
  if (m > n) {
    for (Int i = 1; i <= nlp1; ++i) {
      VT(m, i) = -s * VT(nlp1, i);
      VT2(1, i) = c * VT(nlp1, i);
    }
    for (Int i = nlp2; i <= m; ++i) {
      VT2(1, i) = s * VT(m, i);
      VT(m, i) = c * VT(m, i);
    }
  } else {
    qel_blas_xdcopy(m, VT.at(nlp1, 1), ldvt, VT2.at(1, 1), ldvt2);
  }
  if (m > n) qel_blas_xdcopy(m, VT.at(m, 1), ldvt, VT2.at(m, 1), ldvt2);

  if (n > k) {
    qel_blas_xdcopy(n - k, dsigma.at(k + 1), 1, d.at(k + 1), 1);
    qel_lapack_dlacpy(Region::Full, n, n - k, U2.at(1, k + 1), ldu2, U.at(1, k + 1), ldu);
    qel_lapack_dlacpy(Region::Full, n - k, m, VT2.at(k + 1, 1), ldvt2, VT.at(k + 1, 1), ldvt);
  }
  // From here coltyp holds the four counts instead of types; dlasd1 hands it to dlasd3 as ctotp.
  for (Int t = 1; t <= 4; ++t) coltyp(t) = ctot[t];
}

// Solves the reduced problem and multiplies its vectors into those of the node. U and VT serve
// first as scratch for the root solver, then receive the products. Q holds in turn the original z,
// the left vectors and the right vectors, so the left product must finish before Q is refilled.
void qel_lapack_dlasd3(Int nl, Int nr, Int sqre, Int k, double* dp, double* qp, Int ldq, double* dsp,
                       double* u, Int ldu, const double* u2p, Int ldu2, double* vt, Int ldvt, double* vt2p,
                       Int ldvt2, const Int* idxcp, const Int* ctotp, double* zp, Int& info) {
  info = 0;
  const Int n = nl + nr + 1, m = n + sqre;
  const Int nlp1 = nl + 1, nlp2 = nl + 2;
  if (nl < 1) {
    info = -1;
  } else if (nr < 1) {
    info = -2;
  } else if (sqre != 1 && sqre != 0) {
    info = -3;
  }
  if (k < 1 || k > n) {
    info = -4;
  } else if (ldq < k) {
    info = -7;
  } else if (ldu < n) {
    info = -10;
  } else if (ldu2 < n) {
    info = -12;
  } else if (ldvt < m) {
    info = -14;
  } else if (ldvt2 < m) {
    info = -16;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASD3", -info);
    return;
  }
  const VectorView<double> d{dp};
  const VectorView<double> z{zp};
  const VectorView<double> dsigma{dsp};
  const VectorView<const Int> idxc{idxcp};
  const VectorView<const Int> ctot{ctotp};
  const MatrixView<double> U{u, ldu}, VT{vt, ldvt}, Q{qp, ldq}, VT2{vt2p, ldvt2};
  const MatrixView<const double> U2{u2p, ldu2};

  if (k == 1) {
    d(1) = std::fabs(z(1));
    qel_blas_xdcopy(m, VT2.at(1, 1), ldvt2, VT.at(1, 1), ldvt);
    if (z(1) > 0.0) {
      qel_blas_xdcopy(n, U2.at(1, 1), 1, U.at(1, 1), 1);
    } else {
      for (Int i = 1; i <= n; ++i) U(i, 1) = -U2(i, 1);
    }
    return;
  }
  for (Int i = 1; i <= k; ++i) dsigma(i) = qel_lapack_dlamc3(dsigma(i), dsigma(i)) - dsigma(i);

  qel_blas_xdcopy(k, z.at(1), 1, Q.at(1, 1), 1);
  // The root solver expects z of unit length, so its norm moves into rho, squared. Q's first
  // column keeps the unscaled z for its signs.
  double rho = qel_blas_xdnrm2(k, z.at(1), 1);
  lascl<double>(MatrixKind::General, 0, 0, rho, 1.0, k, 1, z.at(1), k, info);
  rho = rho * rho;

  for (Int j = 1; j <= k; ++j) {
    // Column j of U receives dsigma(i) - d(j) and column j of VT dsigma(i) + d(j). The formulas
    // below use these rather than subtracting rounded values.
    qel_lapack_dlasd4(k, j, dsigma.at(1), z.at(1), U.at(1, j), rho, d(j), VT.at(1, j), info);
    if (info != 0) return;
  }

  // The z-vector that makes the computed values exact (Loewner), signed as the original.
  for (Int i = 1; i <= k; ++i) {
    // With poles 0, 2 and values 1, 3, z(1)^2 is |(0 - 9) * (0 - 1) / (0 - 4)| = 2.25, so z(1) is
    // 1.5. The second loop reads pole j + 1, which keeps pole i from being subtracted from itself.
    z(i) = U(i, k) * VT(i, k);
    for (Int j = 1; j <= i - 1; ++j)
      z(i) *= (U(i, j) * VT(i, j) / (dsigma(i) - dsigma(j))) / (dsigma(i) + dsigma(j));
    for (Int j = i; j <= k - 1; ++j)
      z(i) *= (U(i, j) * VT(i, j) / (dsigma(i) - dsigma(j + 1))) / (dsigma(i) + dsigma(j + 1));
    z(i) = fsign(std::sqrt(std::fabs(z(i))), Q(i, 1));
  }

  // Left vectors of the reduced problem.
  for (Int i = 1; i <= k; ++i) {
    // This is z(1) / (dsigma(1)^2 - d(i)^2) in two divisions, and it must read the stored
    // difference before U(1, i) is overwritten.
    VT(1, i) = z(1) / U(1, i) / VT(1, i);
    U(1, i) = -1.0;
    for (Int j = 2; j <= k; ++j) {
      VT(j, i) = z(j) / U(j, i) / VT(j, i);
      U(j, i) = dsigma(j) * VT(j, i);
    }
    const double temp = qel_blas_xdnrm2(k, U.at(1, i), 1);
    Q(1, i) = U(1, i) / temp;
    for (Int j = 2; j <= k; ++j) Q(j, i) = U(idxc(j), i) / temp;
  }

  // Left vectors of the node, the zero blocks skipped.
  if (k == 2) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, n, k, k, 1.0, U2.at(1, 1), ldu2, Q.at(1, 1), ldq, 0.0,
                   U.at(1, 1), ldu);
  } else {
    // The top nl rows get contributions only from types 1 and 3, so the first product present
    // overwrites U and a second one adds. With neither type, the copied U2 rows are zero and clear
    // U.
    if (ctot(1) > 0) {
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, nl, k, ctot(1), 1.0, U2.at(1, 2), ldu2, Q.at(2, 1), ldq, 0.0,
                     U.at(1, 1), ldu);
      if (ctot(3) > 0) {
        const Int ktemp = 2 + ctot(1) + ctot(2);
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, nl, k, ctot(3), 1.0, U2.at(1, ktemp), ldu2, Q.at(ktemp, 1),
                       ldq, 1.0, U.at(1, 1), ldu);
      }
    } else if (ctot(3) > 0) {
      const Int ktemp = 2 + ctot(1) + ctot(2);
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, nl, k, ctot(3), 1.0, U2.at(1, ktemp), ldu2, Q.at(ktemp, 1),
                     ldq, 0.0, U.at(1, 1), ldu);
    } else {
      qel_lapack_dlacpy(Region::Full, nl, k, U2.at(1, 1), ldu2, U.at(1, 1), ldu);
    }
    // Row nlp1 of U2 is 1 in column 1 and zero elsewhere, so its product is simply Q's first row.
    qel_blas_xdcopy(k, Q.at(1, 1), ldq, U.at(nlp1, 1), ldu);
    const Int ktemp = 2 + ctot(1);
    const Int ctemp = ctot(2) + ctot(3);
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, nr, k, ctemp, 1.0, U2.at(nlp2, ktemp), ldu2, Q.at(ktemp, 1), ldq,
                   0.0, U.at(nlp2, 1), ldu);
  }

  // Right vectors of the reduced problem.
  for (Int i = 1; i <= k; ++i) {
    const double temp = qel_blas_xdnrm2(k, VT.at(1, i), 1);
    Q(i, 1) = VT(1, i) / temp;
    for (Int j = 2; j <= k; ++j) Q(i, j) = VT(idxc(j), i) / temp;
  }
  if (k == 2) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, k, m, k, 1.0, Q.at(1, 1), ldq, VT2.at(1, 1), ldvt2, 0.0,
                   VT.at(1, 1), ldvt);
    return;
  }
  Int ktemp = 1 + ctot(1);
  qel_blas_dgemm(Op::NoTrans, Op::NoTrans, k, nlp1, ktemp, 1.0, Q.at(1, 1), ldq, VT2.at(1, 1), ldvt2, 0.0,
                 VT.at(1, 1), ldvt);
  ktemp = 2 + ctot(1) + ctot(2);
  // Without type 3 columns ktemp can be one past the last row of VT2, for example n + 1 with ldvt2
  // = n. The product would be empty, so it is skipped.
  if (ktemp <= ldvt2)
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, k, nlp1, ctot(3), 1.0, Q.at(1, ktemp), ldq, VT2.at(ktemp, 1),
                   ldvt2, 1.0, VT.at(1, 1), ldvt);
  ktemp = ctot(1) + 1;
  const Int nrp1 = nr + sqre;
  // The right-hand columns need row 1 and types 2 and 3, but type 1 lies between. Copying row 1
  // into the last type 1 slot makes them adjacent: counts 2, 1, 1 give rows 3 to 5. This destroys
  // a column of Q, so the left-hand product must come first.
  if (ktemp > 1) {
    for (Int i = 1; i <= k; ++i) Q(i, ktemp) = Q(i, 1);
    for (Int i = nlp2; i <= m; ++i) VT2(ktemp, i) = VT2(1, i);
  }
  const Int ctemp = 1 + ctot(2) + ctot(3);
  qel_blas_dgemm(Op::NoTrans, Op::NoTrans, k, nrp1, ctemp, 1.0, Q.at(1, ktemp), ldq, VT2.at(ktemp, nlp2),
                 ldvt2, 0.0, VT.at(1, nlp2), ldvt);
}

// Merges one node: scales so that no entry exceeds 1 in size, deflates with dlasd2, solves with
// dlasd3 and unscales d. On entry idxq sorts each child separately; on exit it sorts the whole
// node, ready for its parent.
void qel_lapack_dlasd1(Int nl, Int nr, Int sqre, double* dp, double& alpha, double& beta, double* u, Int ldu,
                       double* vt, Int ldvt, Int* idxq, Int* iwork, double* work, Int& info) {
  info = 0;
  if (nl < 1) {
    info = -1;
  } else if (nr < 1) {
    info = -2;
  } else if (sqre < 0 || sqre > 1) {
    info = -3;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASD1", -info);
    return;
  }
  const Int n = nl + nr + 1, m = n + sqre;
  // work: z (m), the poles (n), U2 (n x n), VT2 (m x m), the reduced problem's Q (k x k); iwork:
  // the four permutations and the column types, n each.
  const Int iz = 1, isigma = iz + m, iu2 = isigma + n, ivt2 = iu2 + n * n, iq = ivt2 + m * m;
  const Int idx = 1, idxc = 1 + n, coltyp = 1 + 2 * n, idxp = 1 + 3 * n;
  const VectorView<double> w{work};
  const VectorView<Int> iw{iwork};
  double* const z = w.at(iz);
  double* const dsigma = w.at(isigma);
  double* const u2 = w.at(iu2);
  double* const vt2 = w.at(ivt2);
  double* const q = w.at(iq);
  const VectorView<double> d{dp};

  double orgnrm = std::max(std::fabs(alpha), std::fabs(beta));
  // The centre entry travels in alpha, so its place in d is cleared before the maximum and the
  // scaling read it.
  d(nl + 1) = 0.0;
  for (Int i = 1; i <= n; ++i) orgnrm = std::max(orgnrm, std::fabs(d(i)));
  lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, n, 1, dp, n, info);
  alpha = alpha / orgnrm;
  beta = beta / orgnrm;

  Int k = 0;
  qel_lapack_dlasd2(nl, nr, sqre, k, dp, z, alpha, beta, u, ldu, vt, ldvt, dsigma, u2, n, vt2, m, iw.at(idxp),
                    iw.at(idx), iw.at(idxc), idxq, iw.at(coltyp), info);
  qel_lapack_dlasd3(nl, nr, sqre, k, dp, q, k, dsigma, u, ldu, u2, n, vt, ldvt, vt2, m, iw.at(idxc),
                    iw.at(coltyp), z, info);
  if (info != 0) return;
  lascl<double>(MatrixKind::General, 0, 0, 1.0, orgnrm, n, 1, dp, n, info);
  // d itself stays unsorted: its first k values ascend and the deflated rest descend, hence the
  // strides 1 and -1. With k = 3 and d = 1, 4, 6, 5, 2, idxq becomes 1, 5, 2, 4, 3.
  qel_lapack_dlamrg(k, n - k, dp, 1, -1, idxq);
}

// Solves the leaves, then merges them up the tree, or calls the small solver directly when n is at
// most smlsiz. U and VT are not initialised here and the leaves multiply into them, so they must
// enter as identities to come out as the singular vectors.
void qel_lapack_dlasd0(Int n, Int sqre, double* dp, double* ep, double* u, Int ldu, double* vt, Int ldvt,
                       Int smlsiz, Int* iwork, double* work, Int& info) {
  info = 0;
  if (n < 0) {
    info = -1;
  } else if (sqre < 0 || sqre > 1) {
    info = -2;
  }
  const Int m = n + sqre;
  if (ldu < n) {
    info = -6;
  } else if (ldvt < m) {
    info = -8;
  } else if (smlsiz < 3) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASD0", -info);
    return;
  }
  if (n <= smlsiz) {
    // ncc is 0, so U stands in the place of C only to fill the argument.
    small_bidiag_svd(Uplo::Upper, sqre, n, m, n, 0, dp, ep, vt, ldvt, u, ldu, u, ldu, work, info);
    return;
  }
  const MatrixView<double> U{u, ldu}, VT{vt, ldvt};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  // Each leaf part is solved in place on its diagonal blocks of U and VT.
  const auto leaf = [&](Int first, Int rows, Int sqrei) {
    small_bidiag_svd(Uplo::Upper, sqrei, rows, rows + sqrei, rows, 0, d.at(first), e.at(first),
                     VT.at(first, first), ldvt, U.at(first, first), ldu, U.at(first, first), ldu, work, info);
  };
  const auto merge = [&](const svd::TreeNode& node) {
    // These are copies because dlasd1 leaves its alpha and beta scaled. d(ic) and e(ic) are the
    // centre row's entries towards the left and right child.
    double alpha = d(node.ic), beta = e(node.ic);
    qel_lapack_dlasd1(node.nl, node.nr, node.sqrei, d.at(node.nlf), alpha, beta, U.at(node.nlf, node.nlf),
                      ldu, VT.at(node.nlf, node.nlf), ldvt, node.idxq, node.iwk, work, info);
  };
  svd::walk_tree(n, sqre, smlsiz, iwork, leaf, merge, info);
}

}  // namespace qel
