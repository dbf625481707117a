// The compact divide and conquer: its merges, its tree, and the application of the tree to a
// block of right-hand sides. Arrays are viewed from 1 as in the formulas.
#include "lapack/svd/compact.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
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
#include "lapack/svd/merge.h"
#include "lapack/svd/secular_root.h"
#include "lapack/svd/tree_walk.h"
#include "service/error.h"

namespace qel {

namespace {

/// x := c*x + s*y, y := c*y - s*x for one pair.
void rotate1(double& x, double& y, double c, double s) { qel_blas_xdrot(1, &x, 1, &y, 1, c, s); }

}  // namespace

// Prepares a merge: joins the two halves' singular values and the row between them into one
// secular problem and deflates it. On return dsigma(1..k) and z(1..k) describe what is left to
// solve, and d(k+1..n) holds values that are already final. On entry idxq must sort each half
// ascending, numbered from 1 within that half. The rotations and the permutation are recorded only
// with icompq 1.
void qel_lapack_dlasd7(Int icompq, Int nl, Int nr, Int sqre, Int& k, double* dp, double* zp, double* zwp,
                       double* vfp, double* vfwp, double* vlp, double* vlwp, double alpha, double beta,
                       double* dsp, Int* idxp_, Int* idxpp, Int* idxqp, Int* permp, Int& givptr, Int* givcol,
                       Int ldgcol, double* givnum, Int ldgnum, double& c, double& s, Int& info) {
  info = 0;
  const Int n = nl + nr + 1, m = n + sqre;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (nl < 1) {
    info = -2;
  } else if (nr < 1) {
    info = -3;
  } else if (sqre < 0 || sqre > 1) {
    info = -4;
  } else if (ldgcol < n) {
    info = -22;
  } else if (ldgnum < n) {
    info = -24;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASD7", -info);
    return;
  }
  const VectorView<double> d{dp};
  const VectorView<double> z{zp};
  const VectorView<double> zw{zwp};
  const VectorView<double> vf{vfp};
  const VectorView<double> vfw{vfwp};
  const VectorView<double> vl{vlp};
  const VectorView<double> vlw{vlwp};
  const VectorView<double> dsigma{dsp};
  const VectorView<Int> idx{idxp_};
  const VectorView<Int> idxp{idxpp};
  const VectorView<Int> idxq{idxqp};
  const VectorView<Int> perm{permp};
  const MatrixView<Int> GC{givcol, ldgcol};
  const MatrixView<double> GN{givnum, ldgnum};
  const Int nlp1 = nl + 1, nlp2 = nl + 2;
  if (icompq == 1) givptr = 0;

  // z is the coupling row expressed in the halves' right vectors: alpha times the last entries on
  // the left, beta times the first entries on the right. The centre's own term is held in z1 until
  // z(1) can be formed.
  const double z1 = alpha * vl(nlp1);
  vl(nlp1) = 0.0;
  const double tau0 = vf(nlp1);
  // The left half moves down one place to free slot 1 for the centre. The loop runs downwards so
  // that no entry is overwritten before it is moved, and idxq is raised to match.
  for (Int i = nl; i >= 1; --i) {
    z(i + 1) = alpha * vl(i);
    vl(i) = 0.0;
    vf(i + 1) = vf(i);
    d(i + 1) = d(i);
    idxq(i + 1) = idxq(i) + 1;
  }
  vf(1) = tau0;
  // In the joined matrix the right half's vectors have no part in the first column and the left
  // half's none in the last, hence the zeros in vf here and in vl above. The loop runs to m so
  // that the extra column's z(m) is also set.
  for (Int i = nlp2; i <= m; ++i) {
    z(i) = beta * vf(i);
    vf(i) = 0.0;
  }
  for (Int i = nlp2; i <= n; ++i) idxq(i) += nlp1;
  // Gathers each half in ascending order, since the merge below needs two sorted runs. Slot 1
  // stays out of the sort.
  for (Int i = 2; i <= n; ++i) {
    dsigma(i) = d(idxq(i));
    zw(i) = z(idxq(i));
    vfw(i) = vf(idxq(i));
    vlw(i) = vl(idxq(i));
  }
  // idx counts from 1 at dsigma(2), so its entries need one added before they index the full
  // arrays.
  qel_lapack_dlamrg(nl, nr, dsigma.at(2), 1, 1, idx.at(2));
  for (Int i = 2; i <= n; ++i) {
    const Int idxi = 1 + idx(i);
    d(i) = dsigma(idxi);
    z(i) = zw(idxi);
    vf(i) = vfw(idxi);
    vl(i) = vlw(idxi);
  }
  const double eps = qel_lapack_dlamch('E');
  // After sorting, d(n) is the largest value. dlasd6 scales the largest of these three magnitudes
  // to 1, so tol is 64*eps when called from there.
  const double tol = (64.0 * eps) * std::max(std::fabs(d(n)), std::max(std::fabs(alpha), std::fabs(beta)));

  // Turns a place in the merged order into a row of the caller's block. Left rows were shifted
  // down by one, so that is taken back: with nl = 2, shifted row 3 becomes row 2, while row 4,
  // from the right half, stays 4.
  const auto source = [&](Int j) {
    Int v = idxq(idx(j) + 1);
    if (v <= nlp1) v -= 1;
    return v;
  };
  // The callback receives each rotation that combines a pair during the scan. c and s serve as
  // temporaries in it and get their lasting values further down, only when there is an extra
  // column.
  k = svd::deflation_scan(
      n, tol, VectorView<const double>{d.data}, z, zw, dsigma, idxp, [](Int) {},
      [&](Int jprev, Int j, double cj, double sj) {
        c = cj;
        s = sj;
        if (icompq == 1) {
          givptr += 1;
          // Column 2 takes the first row of the pair and the cosine, column 1 the second row and
          // the sine. dlals0 replays the rotations in this layout, so the two must change
          // together.
          GC(givptr, 2) = source(jprev);
          GC(givptr, 1) = source(j);
          GN(givptr, 2) = c;
          GN(givptr, 1) = s;
        }
        rotate1(vf(jprev), vf(j), c, s);
        rotate1(vl(jprev), vl(j), c, s);
      });

  // idxp lists the k surviving entries first and the deflated ones after them; vf and vl follow
  // the same order so that they keep matching their values.
  for (Int j = 2; j <= n; ++j) {
    dsigma(j) = d(idxp(j));
    vfw(j) = vf(idxp(j));
    vlw(j) = vl(idxp(j));
  }
  if (icompq == 1)
    for (Int j = 2; j <= n; ++j) perm(j) = source(idxp(j));
  // Only the deflated values go back to d; places 1 to k are filled when the secular equation is
  // solved.
  qel_blas_xdcopy(n - k, dsigma.at(k + 1), 1, d.at(k + 1), 1);
  dsigma(1) = 0.0;
  const double hlftol = tol * 0.5;
  // The centre's pole is exactly 0, so the next one is kept at least tol/2 away; otherwise the
  // secular equation could have two coinciding poles.
  if (std::fabs(dsigma(2)) <= hlftol) dsigma(2) = hlftol;
  if (m > n) {
    // Folds the extra column into column 1. With z1 = 3 and z(m) = 4, z(1) becomes 5, c = 0.6 and
    // s = -0.8, and the call below gives vf(1) := 0.6*vf(1) + 0.8*vf(m). The floor at tol keeps
    // z(1) nonzero, so z can be normalised later.
    z(1) = qel_lapack_dlapy2(z1, z(m));
    if (z(1) <= tol) {
      c = 1.0;
      s = 0.0;
      z(1) = tol;
    } else {
      c = z1 / z(1);
      s = -z(m) / z(1);
    }
    rotate1(vf(m), vf(1), c, s);
    rotate1(vl(m), vl(1), c, s);
  } else {
    z(1) = std::fabs(z1) <= tol ? tol : z1;
  }
  // The scan left the surviving z entries in zw, so only k - 1 are copied, while vf and vl need
  // all their places, deflated ones included.
  qel_blas_xdcopy(k - 1, zw.at(2), 1, z.at(2), 1);
  qel_blas_xdcopy(n - 1, vfw.at(2), 1, vf.at(2), 1);
  qel_blas_xdcopy(n - 1, vlw.at(2), 1, vl.at(2), 1);
}

// Solves the secular equation for the k surviving values, rebuilds z from the roots, and updates
// vf and vl with the new right vectors, which are formed one at a time and not kept. difl and difr
// keep the distances from roots to poles, with which dlals0 can rebuild the vectors accurately.
void qel_lapack_dlasd8(Int icompq, Int k, double* dp, double* zp, double* vfp, double* vlp, double* diflp,
                       double* difr, Int lddifr, double* dsp, double* work, Int& info) {
  info = 0;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (k < 1) {
    info = -2;
  } else if (lddifr < k) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASD8", -info);
    return;
  }
  const VectorView<double> d{dp};
  const VectorView<double> z{zp};
  const VectorView<double> difl{diflp};
  const VectorView<double> dsigma{dsp};
  const MatrixView<double> DR{difr, lddifr};
  // With one entry the singular value is |z(1)| and the vector has length one, so vf and vl stay
  // as they are. The sign of z(1) is dealt with when the factor is applied.
  if (k == 1) {
    d(1) = std::fabs(z(1));
    difl(1) = d(1);
    if (icompq == 1) {
      difl(2) = 1.0;
      DR(1, 2) = 1.0;
    }
    return;
  }
  // Guards against arithmetic without a guard digit; under IEEE rules the value comes back
  // unchanged.
  for (Int i = 1; i <= k; ++i) dsigma(i) = qel_lapack_dlamc3(dsigma(i), dsigma(i)) - dsigma(i);
  // Three pieces of k entries: differences, sums, products for the new z.
  const VectorView<double> w{work};
  const Int iwk1 = 1, iwk2 = 1 + k, iwk3 = 1 + 2 * k;
  const VectorView<double> w1{w.at(iwk1)}, w2{w.at(iwk2)}, w3{w.at(iwk3)};
  // The root finder expects a z of unit length, so the squared length moves into rho.
  double rho = qel_blas_xdnrm2(k, z.at(1), 1);
  lascl<double>(MatrixKind::General, 0, 0, rho, 1.0, k, 1, z.at(1), k, info);
  rho = rho * rho;
  qel_lapack_dlaset(Region::Full, k, 1, 1.0, 1.0, w3.at(1), k);
  for (Int j = 1; j <= k; ++j) {
    // For root j this leaves dsigma(i) - d(j) in w1 and dsigma(i) + d(j) in w2. Taking the
    // differences from here avoids subtracting two nearly equal numbers later.
    qel_lapack_dlasd4(k, j, dsigma.at(1), z.at(1), w1.at(1), rho, d(j), w2.at(1), info);
    if (info != 0) return;
    // w3(i) gathers, over all roots, (dsigma(i)^2 - d(j)^2)/(dsigma(i)^2 - dsigma(j)^2). The term
    // i = j has no denominator, so it is taken here and left out of the two loops.
    w3(j) = w3(j) * w1(j) * w2(j);
    difl(j) = -w1(j);
    // This is d(j) - dsigma(j+1), the signed gap to the next pole. It has a meaning only for j <
    // k, and later steps read it only there.
    DR(j, 1) = -w1(j + 1);
    for (Int i = 1; i <= j - 1; ++i)
      w3(i) = w3(i) * w1(i) * w2(i) / (dsigma(i) - dsigma(j)) / (dsigma(i) + dsigma(j));
    for (Int i = j + 1; i <= k; ++i)
      w3(i) = w3(i) * w1(i) * w2(i) / (dsigma(i) - dsigma(j)) / (dsigma(i) + dsigma(j));
  }
  // The rebuilt z makes the computed roots exact for a slightly changed problem, which keeps the
  // vectors orthogonal even when roots lie close together. The signs come from the old z.
  for (Int i = 1; i <= k; ++i) z(i) = fsign(std::sqrt(std::fabs(w3(i))), z(i));
  for (Int j = 1; j <= k; ++j) {
    const double diflj = difl(j), dj = d(j), dsigj = -dsigma(j);
    double difrj = 0.0, dsigjp = 0.0;
    if (j < k) {
      difrj = -DR(j, 1);
      dsigjp = -dsigma(j + 1);
    }
    // Builds the right vector z(i)/(dsigma(i)^2 - d(j)^2). The difference is formed from pole
    // gaps: with dsigma(i) = 1, dsigma(j) = 2 and d(j) = 2.1 it is (1 - 2) - 0.1 = -1.1, so the
    // small distance 0.1 enters at full accuracy.
    w1(j) = -z(j) / diflj / (dsigma(j) + dj);
    for (Int i = 1; i <= j - 1; ++i)
      w1(i) = z(i) / (qel_lapack_dlamc3(dsigma(i), dsigj) - diflj) / (dsigma(i) + dj);
    for (Int i = j + 1; i <= k; ++i)
      w1(i) = z(i) / (qel_lapack_dlamc3(dsigma(i), dsigjp) + difrj) / (dsigma(i) + dj);
    const double temp = qel_blas_xdnrm2(k, w1.at(1), 1);
    // The results wait in w2 and w3 because the old vf and vl are still needed for the remaining
    // j. The vector's length goes to column 2 of DR so that dlals0 need not recompute it.
    w2(j) = qel_blas_xddot(k, w1.at(1), 1, vfp, 1) / temp;
    w3(j) = qel_blas_xddot(k, w1.at(1), 1, vlp, 1) / temp;
    if (icompq == 1) DR(j, 2) = temp;
  }
  qel_blas_xdcopy(k, w2.at(1), 1, vfp, 1);
  qel_blas_xdcopy(k, w3.at(1), 1, vlp, 1);
}

// Carries out one merge: scales, deflates with dlasd7, solves with dlasd8, scales back, and leaves
// in idxq the ascending order that the next merge up requires. alpha and beta come back scaled.
void qel_lapack_dlasd6(Int icompq, Int nl, Int nr, Int sqre, double* dp, double* vf, double* vl,
                       double& alpha, double& beta, Int* idxq, Int* perm, Int& givptr, Int* givcol,
                       Int ldgcol, double* givnum, Int ldgnum, double* poles, double* difl, double* difr,
                       double* z, Int& k, double& c, double& s, double* work, Int* iwork, Int& info) {
  info = 0;
  const Int n = nl + nr + 1, m = n + sqre;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (nl < 1) {
    info = -2;
  } else if (nr < 1) {
    info = -3;
  } else if (sqre < 0 || sqre > 1) {
    info = -4;
  } else if (ldgcol < n) {
    info = -14;
  } else if (ldgnum < n) {
    info = -16;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASD6", -info);
    return;
  }
  // work: the poles (n), z's copy and later the secular work (m), the copies of vf and vl (m
  // each); iwork: the merge's permutation (n) and, 2n on, the deflation's (n).
  const Int isigma = 1, iw = isigma + n, ivfw = iw + m, ivlw = ivfw + m;
  const Int idx = 1, idxp = 1 + 2 * n;
  const VectorView<double> w{work};
  const VectorView<Int> iwv{iwork};
  double* const dsigma = w.at(isigma);
  double* const zw = w.at(iw);
  double* const vfw = w.at(ivfw);
  double* const vlw = w.at(ivlw);
  const VectorView<double> d{dp};
  const MatrixView<double> POLES{poles, ldgnum};

  double orgnrm = std::max(std::fabs(alpha), std::fabs(beta));
  // The centre's diagonal entry arrives separately as alpha, so its place in d is cleared before
  // the norm is taken.
  d(nl + 1) = 0.0;
  for (Int i = 1; i <= n; ++i) orgnrm = std::max(orgnrm, std::fabs(d(i)));
  lascl<double>(MatrixKind::General, 0, 0, orgnrm, 1.0, n, 1, dp, n, info);
  alpha = alpha / orgnrm;
  beta = beta / orgnrm;
  qel_lapack_dlasd7(icompq, nl, nr, sqre, k, dp, z, zw, vf, vfw, vl, vlw, alpha, beta, dsigma, iwv.at(idx),
                    iwv.at(idxp), idxq, perm, givptr, givcol, ldgcol, givnum, ldgnum, c, s, info);
  // zw is passed as scratch for 3*k entries and runs on into the copies of vf and vl, which dlasd7
  // has finished with by now.
  qel_lapack_dlasd8(icompq, k, dp, z, vf, vl, difl, difr, ldgnum, dsigma, zw, info);
  // After a failed root d is still scaled and only partly replaced, so it is not a usable result.
  if (info != 0) return;
  if (icompq == 1) {
    // The poles are saved before d is scaled back, because z, difl and difr belong to the scaled
    // problem.
    qel_blas_xdcopy(k, dp, 1, POLES.at(1, 1), 1);
    qel_blas_xdcopy(k, dsigma, 1, POLES.at(1, 2), 1);
  }
  lascl<double>(MatrixKind::General, 0, 0, 1.0, orgnrm, n, 1, dp, n, info);
  // The first k values ascend and the deflated ones descend, hence the stride of -1 for the second
  // run.
  qel_lapack_dlamrg(k, n - k, dp, 1, -1, idxq);
}

// Solves the leaves of the tree and merges them upwards. Matrices at lower levels share rows with
// those above, so the data is kept apart by column: one column a level, or two where a merge needs
// a pair.
void qel_lapack_dlasda(Int icompq, Int smlsiz, Int n, Int sqre, double* dp, double* ep, double* u, Int ldu,
                       double* vt, Int* k, double* difl, double* difr, double* z, double* poles, Int* givptr,
                       Int* givcol, Int ldgcol, Int* perm, double* givnum, double* c, double* s, double* work,
                       Int* iwork, Int& info) {
  info = 0;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (smlsiz < 3) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (sqre < 0 || sqre > 1) {
    info = -4;
  } else if (ldu < n + sqre) {
    info = -8;
  } else if (ldgcol < n) {
    info = -17;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASDA", -info);
    return;
  }
  const Int m = n + sqre;
  // A matrix that fits in one leaf needs no tree, so the merge arrays are left untouched.
  if (n <= smlsiz) {
    if (icompq == 0) {
      small_bidiag_svd(Uplo::Upper, sqre, n, 0, 0, 0, dp, ep, vt, ldu, u, ldu, u, ldu, work, info);
    } else {
      small_bidiag_svd(Uplo::Upper, sqre, n, m, n, 0, dp, ep, vt, ldu, u, ldu, u, ldu, work, info);
    }
    return;
  }
  // work: vf and vl, the first and last entries of the right vectors (m each); nwork1, the
  // scratch of the leaves and the merges; nwork2, behind a square of smlsiz+1 at nwork1, the
  // leaves' scratch when no vectors are kept.
  const Int smlszp = smlsiz + 1;
  const Int ivf = 1, ivl = 1 + m, inwork1 = 1 + 2 * m, inwork2 = inwork1 + smlszp * smlszp;
  const VectorView<double> w{work};
  const VectorView<double> vf{w.at(ivf)}, vl{w.at(ivl)};
  double* const nwork1 = w.at(inwork1);
  double* const nwork2 = w.at(inwork2);
  // Without vectors kept, a leaf's right vectors go to the square of smlsiz+1 rows at nwork1.
  const MatrixView<double> LEAF{nwork1, smlszp};
  const VectorView<Int> K{k}, GIVPTR{givptr};
  const VectorView<double> C{c}, S{s};
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  const MatrixView<double> U{u, ldu}, VT{vt, ldu}, DIFL{difl, ldu}, DIFR{difr, ldu}, Z{z, ldu},
      POLES{poles, ldu}, GIVNUM{givnum, ldu};
  const MatrixView<Int> PERM{perm, ldgcol}, GIVCOL{givcol, ldgcol};

  // A leaf part keeps the first and last entries of its right vectors in vf and vl; with icompq 1
  // also its vectors, from column 1 of U and VT.
  const auto leaf = [&](Int first, Int rows, Int sqrei) {
    const Int cols = rows + sqrei;
    double* const vfi = vf.at(first);
    double* const vli = vl.at(first);
    if (icompq == 0) {
      // Even without vectors kept, the merges need the first and last entries of each right
      // vector, so the leaf's vectors are built from an identity in scratch.
      qel_lapack_dlaset(Region::Full, cols, cols, 0.0, 1.0, nwork1, smlszp);
      small_bidiag_svd(Uplo::Upper, sqrei, rows, cols, 0, 0, d.at(first), e.at(first), nwork1, smlszp, nwork2,
                       rows, nwork2, rows, nwork2, info);
      // Rows of the square are the right vectors, so its first column holds their first entries
      // and its last column their last.
      qel_blas_xdcopy(cols, LEAF.at(1, 1), 1, vfi, 1);
      qel_blas_xdcopy(cols, LEAF.at(1, cols), 1, vli, 1);
    } else {
      qel_lapack_dlaset(Region::Full, rows, rows, 0.0, 1.0, U.at(first, 1), ldu);
      qel_lapack_dlaset(Region::Full, cols, cols, 0.0, 1.0, VT.at(first, 1), ldu);
      small_bidiag_svd(Uplo::Upper, sqrei, rows, cols, rows, 0, d.at(first), e.at(first), VT.at(first, 1),
                       ldu, U.at(first, 1), ldu, U.at(first, 1), ldu, nwork1, info);
      // The two end columns are copied because the merges overwrite vf and vl, while VT must keep
      // the leaf's vectors.
      qel_blas_xdcopy(cols, VT.at(first, 1), 1, vfi, 1);
      qel_blas_xdcopy(cols, VT.at(first, cols), 1, vli, 1);
    }
  };
  // Without vectors every merge overwrites the first entries of the node arrays; with them the
  // merge keeps its data in its level's columns and at its merge number.
  const auto merge = [&](const svd::TreeNode& node) {
    // Where a level takes two columns, level 3 uses columns 5 and 6.
    const Int nlf = node.nlf, lvl = node.lvl, lvl2 = 2 * lvl - 1, j = node.j;
    // The centre row couples the two parts through its diagonal and superdiagonal entries. They
    // are copied because dlasd6 scales its arguments in place.
    double alpha = d(node.ic), beta = e(node.ic);
    double* const vfi = vf.at(nlf);
    double* const vli = vl.at(nlf);
    if (icompq == 0) {
      qel_lapack_dlasd6(0, node.nl, node.nr, node.sqrei, d.at(nlf), vfi, vli, alpha, beta, node.idxq, perm,
                        GIVPTR(1), givcol, ldgcol, givnum, ldu, poles, difl, difr, z, K(1), C(1), S(1),
                        nwork1, node.iwk, info);
    } else {
      qel_lapack_dlasd6(1, node.nl, node.nr, node.sqrei, d.at(nlf), vfi, vli, alpha, beta, node.idxq,
                        PERM.at(nlf, lvl), GIVPTR(j), GIVCOL.at(nlf, lvl2), ldgcol, GIVNUM.at(nlf, lvl2), ldu,
                        POLES.at(nlf, lvl2), DIFL.at(nlf, lvl), DIFR.at(nlf, lvl2), Z.at(nlf, lvl), K(j),
                        C(j), S(j), nwork1, node.iwk, info);
    }
  };
  svd::walk_tree(n, sqre, smlsiz, iwork, leaf, merge, info);
}

// Applies one merge to the rows of B without forming its vectors as a matrix: the transposed left
// factor with icompq 0, the right factor with 1. The second runs the first one's stages backwards.
// The result is in b, and bx is scratch.
void qel_lapack_dlals0(Int icompq, Int nl, Int nr, Int sqre, Int nrhs, double* b, Int ldb, double* bx,
                       Int ldbx, const Int* permp, Int givptr, const Int* givcol, Int ldgcol,
                       const double* givnum, Int ldgnum, const double* poles, const double* diflp,
                       const double* difr, const double* zp, Int k, double c, double s, double* work,
                       Int& info) {
  info = 0;
  const Int n = nl + nr + 1, m = n + sqre;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (nl < 1) {
    info = -2;
  } else if (nr < 1) {
    info = -3;
  } else if (sqre < 0 || sqre > 1) {
    info = -4;
  }
  if (nrhs < 1) {
    info = -5;
  } else if (ldb < n) {
    info = -7;
  } else if (ldbx < n) {
    info = -9;
  } else if (givptr < 0) {
    info = -11;
  } else if (ldgcol < n) {
    info = -13;
  } else if (ldgnum < n) {
    info = -15;
  } else if (k < 1) {
    info = -20;
  }
  if (info != 0) {
    qel_serv_xerbla("DLALS0", -info);
    return;
  }
  const VectorView<const Int> perm{permp};
  const VectorView<const double> difl{diflp};
  const VectorView<const double> z{zp};
  const VectorView<double> w{work};
  const MatrixView<double> B{b, ldb}, BX{bx, ldbx};
  const MatrixView<const Int> GC{givcol, ldgcol};
  const MatrixView<const double> GN{givnum, ldgnum}, PO{poles, ldgnum}, DR{difr, ldgnum};
  if (icompq == 0) {
    // The rotations come first and in recorded order, because the deflation applied them before
    // the permutation.
    for (Int i = 1; i <= givptr; ++i)
      qel_blas_xdrot(nrhs, B.at(GC(i, 2), 1), ldb, B.at(GC(i, 1), 1), ldb, GN(i, 2), GN(i, 1));
    // The centre row goes to slot 1, as in dlasd7; perm covers only the slots from 2 on.
    qel_blas_xdcopy(nrhs, B.at(nl + 1, 1), ldb, BX.at(1, 1), ldbx);
    for (Int i = 2; i <= n; ++i) qel_blas_xdcopy(nrhs, B.at(perm(i), 1), ldb, BX.at(i, 1), ldbx);
    if (k == 1) {
      qel_blas_xdcopy(nrhs, BX.at(1, 1), ldbx, B.at(1, 1), ldb);
      if (z(1) < 0.0) qel_blas_xdscal(nrhs, -1.0, B.at(1, 1), ldb);
    } else {
      for (Int j = 1; j <= k; ++j) {
        const double diflj = difl(j), dj = PO(j, 1), dsigj = -PO(j, 2);
        double difrj = 0.0, dsigjp = 0.0;
        if (j < k) {
          difrj = -DR(j, 1);
          dsigjp = -PO(j + 1, 2);
        }
        // A zero z(j) or a zero pole gives a zero component; setting it directly avoids a possible
        // 0/0.
        if (z(j) == 0.0 || PO(j, 2) == 0.0) {
          w(j) = 0.0;
        } else {
          w(j) = -((z(j) * PO(j, 2)) / diflj) / (PO(j, 2) + dj);
        }
        for (Int i = 1; i <= j - 1; ++i) {
          if (z(i) == 0.0 || PO(i, 2) == 0.0) {
            w(i) = 0.0;
          } else {
            w(i) = (z(i) * PO(i, 2)) / (qel_lapack_dlamc3(PO(i, 2), dsigj) - diflj) / (PO(i, 2) + dj);
          }
        }
        for (Int i = j + 1; i <= k; ++i) {
          if (z(i) == 0.0 || PO(i, 2) == 0.0) {
            w(i) = 0.0;
          } else {
            w(i) = (z(i) * PO(i, 2)) / (qel_lapack_dlamc3(PO(i, 2), dsigjp) + difrj) / (PO(i, 2) + dj);
          }
        }
        // The left vector's first component is -1, whatever the loops stored there for the zero
        // pole.
        w(1) = -1.0;
        const double temp = qel_blas_xdnrm2(k, w.at(1), 1);
        // Row j of the result is the vector times rows 1 to k of BX, divided by the vector's
        // length afterwards. BX stays intact, since later rows need it too.
        qel_blas_xdgemv(Op::Trans, k, nrhs, 1.0, BX.at(1, 1), ldbx, w.at(1), 1, 0.0, B.at(j, 1), ldb);
        lascl<double>(MatrixKind::General, 0, 0, temp, 1.0, 1, nrhs, B.at(j, 1), ldb, info);
      }
    }
    // Deflated rows skip the secular vectors. When k = n the copy has no rows.
    if (k < std::max(m, n))
      qel_lapack_dlacpy(Region::Full, n - k, nrhs, BX.at(k + 1, 1), ldbx, B.at(k + 1, 1), ldb);
    return;
  }
  if (k == 1) {
    qel_blas_xdcopy(nrhs, B.at(1, 1), ldb, BX.at(1, 1), ldbx);
  } else {
    for (Int j = 1; j <= k; ++j) {
      const double dsigj = PO(j, 2);
      if (z(j) == 0.0) {
        for (Int i = 1; i <= k; ++i) w(i) = 0.0;
      } else {
        // Here w runs across the vectors: w(i) is component j of right vector i, divided by the
        // length stored in DR(i, 2). The product with B therefore applies the right factor itself,
        // not its transpose.
        w(j) = -((z(j) / difl(j)) / (dsigj + PO(j, 1))) / DR(j, 2);
        for (Int i = 1; i <= j - 1; ++i)
          w(i) = z(j) / (qel_lapack_dlamc3(dsigj, -PO(i + 1, 2)) - DR(i, 1)) / (dsigj + PO(i, 1)) / DR(i, 2);
        for (Int i = j + 1; i <= k; ++i)
          w(i) = z(j) / (qel_lapack_dlamc3(dsigj, -PO(i, 2)) - difl(i)) / (dsigj + PO(i, 1)) / DR(i, 2);
      }
      qel_blas_xdgemv(Op::Trans, k, nrhs, 1.0, B.at(1, 1), ldb, w.at(1), 1, 0.0, BX.at(j, 1), ldbx);
    }
  }
  // Undoes the fold of the extra column: rows 1 and m are turned back with the c and s from
  // dlasd7, before row 1 returns to the centre.
  if (sqre == 1) {
    qel_blas_xdcopy(nrhs, B.at(m, 1), ldb, BX.at(m, 1), ldbx);
    qel_blas_xdrot(nrhs, BX.at(1, 1), ldbx, BX.at(m, 1), ldbx, c, s);
  }
  if (k < std::max(m, n))
    qel_lapack_dlacpy(Region::Full, n - k, nrhs, B.at(k + 1, 1), ldb, BX.at(k + 1, 1), ldbx);
  qel_blas_xdcopy(nrhs, BX.at(1, 1), ldbx, B.at(nl + 1, 1), ldb);
  if (sqre == 1) qel_blas_xdcopy(nrhs, BX.at(m, 1), ldbx, B.at(m, 1), ldb);
  for (Int i = 2; i <= n; ++i) qel_blas_xdcopy(nrhs, BX.at(i, 1), ldbx, B.at(perm(i), 1), ldb);
  // Undoes the rotations last to first, with the sine negated. Rotations that share a row do not
  // commute, so the order matters.
  for (Int i = givptr; i >= 1; --i)
    qel_blas_xdrot(nrhs, B.at(GC(i, 2), 1), ldb, B.at(GC(i, 1), 1), ldb, GN(i, 2), -GN(i, 1));
}

// Applies the left or right factors of the whole tree to B. In both modes the result ends in BX
// and B is overwritten along the way.
void qel_lapack_dlalsa(Int icompq, Int smlsiz, Int n, Int nrhs, double* b, Int ldb, double* bx, Int ldbx,
                       const double* u, Int ldu, const double* vt, const Int* k, const double* difl,
                       const double* difr, const double* z, const double* poles, const Int* givptr,
                       const Int* givcol, Int ldgcol, const Int* perm, const double* givnum, const double* c,
                       const double* s, double* work, Int* iwork, Int& info) {
  info = 0;
  if (icompq < 0 || icompq > 1) {
    info = -1;
  } else if (smlsiz < 3) {
    info = -2;
  } else if (n < smlsiz) {
    info = -3;
  } else if (nrhs < 1) {
    info = -4;
  } else if (ldb < n) {
    info = -6;
  } else if (ldbx < n) {
    info = -8;
  } else if (ldu < n) {
    info = -10;
  } else if (ldgcol < n) {
    info = -19;
  }
  if (info != 0) {
    qel_serv_xerbla("DLALSA", -info);
    return;
  }
  // iwork: the tree's centre rows and its left and right part sizes, n each.
  const Int inode = 1, ndiml = inode + n, ndimr = ndiml + n;
  const VectorView<Int> iw{iwork};
  const VectorView<const Int> INODE{iw.at(inode)}, NDIML{iw.at(ndiml)}, NDIMR{iw.at(ndimr)};
  const VectorView<const Int> K{k}, GIVPTR{givptr};
  const VectorView<const double> C{c}, S{s};
  const MatrixView<double> B{b, ldb}, BX{bx, ldbx};
  const MatrixView<const double> U{u, ldu}, VT{vt, ldu}, DIFL{difl, ldu}, DIFR{difr, ldu}, Z{z, ldu},
      POLES{poles, ldu}, GIVNUM{givnum, ldu};
  const MatrixView<const Int> PERM{perm, ldgcol}, GIVCOL{givcol, ldgcol};
  Int nlvl = 0, nd = 0;
  // Rebuilds the tree from n and smlsiz, so both must equal the values given to dlasda; otherwise
  // the stored columns would not fit the nodes.
  qel_lapack_dlasdt(n, nlvl, nd, iw.at(inode), iw.at(ndiml), iw.at(ndimr), smlsiz);
  const auto node = [&](Int i, Int& ic, Int& nl, Int& nr, Int& nlf) {
    ic = INODE(i);
    nl = NDIML(i);
    nr = NDIMR(i);
    nlf = ic - nl;
  };
  const auto merge = [&](Int mode, Int lvl, Int i, Int sqrei, Int j, MatrixView<double> from,
                         MatrixView<double> to) {
    Int ic, nl, nr, nlf;
    node(i, ic, nl, nr, nlf);
    const Int lvl2 = 2 * lvl - 1;
    Int inf = 0;
    qel_lapack_dlals0(mode, nl, nr, sqrei, nrhs, from.at(nlf, 1), from.ld, to.at(nlf, 1), to.ld,
                      PERM.at(nlf, lvl), GIVPTR(j), GIVCOL.at(nlf, lvl2), ldgcol, GIVNUM.at(nlf, lvl2), ldu,
                      POLES.at(nlf, lvl2), DIFL.at(nlf, lvl), DIFR.at(nlf, lvl2), Z.at(nlf, lvl), K(j), C(j),
                      S(j), work, inf);
  };
  if (icompq == 0) {
    // The second half of the nodes forms the bottom level, each with two leaves: with nd = 7,
    // nodes 4 to 7 hold eight leaves.
    for (Int i = (nd + 1) / 2; i <= nd; ++i) {
      Int ic, nl, nr, nlf;
      node(i, ic, nl, nr, nlf);
      const Int nrf = ic + 1;
      qel_blas_dgemm(Op::Trans, Op::NoTrans, nl, nrhs, nl, 1.0, U.at(nlf, 1), ldu, B.at(nlf, 1), ldb, 0.0,
                     BX.at(nlf, 1), ldbx);
      qel_blas_dgemm(Op::Trans, Op::NoTrans, nr, nrhs, nr, 1.0, U.at(nrf, 1), ldu, B.at(nrf, 1), ldb, 0.0,
                     BX.at(nrf, 1), ldbx);
    }
    // Centre rows belong to no leaf here, so they are copied to make BX complete before the
    // merges.
    for (Int i = 1; i <= nd; ++i) {
      const Int ic = INODE(i);
      qel_blas_xdcopy(nrhs, B.at(ic, 1), ldb, BX.at(ic, 1), ldbx);
    }
    // Merge numbers count down while climbing, so that each node meets the number it has on the
    // way down. With two levels, nodes 2, 3 and 1 get j = 3, 2 and 1.
    Int j = Int{1} << nlvl;
    for (Int lvl = nlvl; lvl >= 1; --lvl) {
      const Int lf = lvl == 1 ? 1 : (Int{1} << (lvl - 1));
      const Int ll = 2 * lf - 1;
      for (Int i = lf; i <= ll; ++i) {
        j -= 1;
        merge(0, lvl, i, 0, j, BX, B);
      }
    }
    return;
  }
  Int j = 0;
  for (Int lvl = 1; lvl <= nlvl; ++lvl) {
    const Int lf = lvl == 1 ? 1 : (Int{1} << (lvl - 1));
    const Int ll = 2 * lf - 1;
    for (Int i = ll; i >= lf; --i) {
      // Every node but the last of its level has an extra column, shared with the centre to its
      // right.
      const Int sqrei = i == ll ? 0 : 1;
      j += 1;
      merge(1, lvl, i, sqrei, j, B, BX);
    }
  }
  for (Int i = (nd + 1) / 2; i <= nd; ++i) {
    Int ic, nl, nr, nlf;
    node(i, ic, nl, nr, nlf);
    const Int nrf = ic + 1;
    // A right-hand leaf block is square in its columns, so the left one takes in the centre row as
    // well: with nl = nr = 3 and ic = 4 it covers rows 1 to 4. The right one covers rows 5 to 8,
    // or 5 to 7 at the last node. No centre rows need copying.
    const Int nlp1 = nl + 1, nrp1 = i == nd ? nr : nr + 1;
    qel_blas_dgemm(Op::Trans, Op::NoTrans, nlp1, nrhs, nlp1, 1.0, VT.at(nlf, 1), ldu, B.at(nlf, 1), ldb, 0.0,
                   BX.at(nlf, 1), ldbx);
    qel_blas_dgemm(Op::Trans, Op::NoTrans, nrp1, nrhs, nrp1, 1.0, VT.at(nrf, 1), ldu, B.at(nrf, 1), ldb, 0.0,
                   BX.at(nrf, 1), ldbx);
  }
}

}  // namespace qel
