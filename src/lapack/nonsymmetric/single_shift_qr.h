// The implicit single-shift QR iteration for small complex Hessenberg matrices.
//
// `qel_lapack_zlahqr` is the small-matrix engine of the complex eigensolvers: it makes the
// subdiagonal real, chases one shift at a time down the active block with order-2 reflectors,
// splits off converged eigenvalues from the bottom and, on request, completes the complex Schur
// form and accumulates the unitary similarities into Z.
#pragma once

#include "core/types.h"

namespace qel {

/// Eigenvalues of H(ilo:ihi, ilo:ihi) into w; wantt completes the Schur form over rows and
/// columns 1..n, wantz applies every similarity to rows iloz..ihiz of Z. info = 0, or i > 0 when
/// the eigenvalue at row i did not converge within 31 sweeps (everything done so far stays
/// applied, and the subdiagonal of the block stays real). Checks nothing.
void qel_lapack_zlahqr(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, Int& info);

}  // namespace qel
