// The implicit double-shift QR iteration for small real Hessenberg matrices, and the standard
// form of a real 2 x 2 block.
//
// `qel_lapack_dlahqr` is the small-matrix engine of the real eigensolvers: it chases one bulge of
// two shifts at a time down the active block, splits off converged 1 x 1 and 2 x 2 blocks from the
// bottom and, on request, completes the real Schur form and accumulates the similarities into Z.
#pragma once

#include "core/types.h"

namespace qel {

/// Eigenvalues of H(ilo:ihi, ilo:ihi) into wr, wi (a complex pair positive imaginary part
/// first); wantt completes the Schur form over rows and columns 1..n, wantz applies every
/// similarity to rows iloz..ihiz of Z. info = 0, or i > 0 when the block ending at row i did not
/// split within 31 sweeps (everything done so far stays applied). Checks nothing.
void qel_lapack_dlahqr(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, Int& info);

/// The Schur factorization of [a b; c d] in standard form: on return c = 0, or a = d and
/// b*c < 0; input = [cs -sn; sn cs] * output * [cs sn; -sn cs]. (rt1r, rt1i), (rt2r, rt2i) are the
/// eigenvalues, a complex pair positive imaginary part first.
void qel_lapack_dlanv2(double& a, double& b, double& c, double& d, double& rt1r, double& rt1i, double& rt2r,
                       double& rt2i, double& cs, double& sn);

}  // namespace qel
