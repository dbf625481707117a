// One sweep of the small-bulge multishift QR on the active block of a real or complex Hessenberg
// matrix, and the first column of a two-shift polynomial that starts each bulge.
#pragma once

#include "core/types.h"

namespace qel {

/// v := a multiple of the first column of (H - s1 I)(H - s2 I) for the leading n x n block of H
/// (n = 2, any other value 3); both shifts real or a conjugate pair. Zero when the scale is zero
/// or not a number.
void qel_lapack_dlaqr1(Int n, const double* h, Int ldh, double sr1, double si1, double sr2, double si2,
                       double* v);

/// Chases a chain of nshfts/2 bulges through rows ktop..kbot of H, applying the similarity to the
/// rest of H (wantt) and to rows iloz..ihiz of Z (wantz). kacc22 1 or 2 accumulates each chain
/// step's reflections in U (kdu x kdu, kdu = 3 ns - 3) and applies them by multiplies in slabs of
/// nv rows (through WV) and nh columns (through WH); 2 uses the block structure of U. The shifts
/// are reordered in place so that each bulge gets a real pair or a conjugate pair.
void qel_lapack_dlaqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, double* sr,
                       double* si, double* h, Int ldh, Int iloz, Int ihiz, double* z, Int ldz, double* v,
                       Int ldv, double* u, Int ldu, Int nv, double* wv, Int ldwv, Int nh, double* wh,
                       Int ldwh);

/// The complex twins: the same with the shifts in one complex array s, sizes |Re| + |Im|, and no
/// reordering of the shifts.
void qel_lapack_zlaqr1(Int n, const zcomplex* h, Int ldh, zcomplex s1, zcomplex s2, zcomplex* v);
void qel_lapack_zlaqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, zcomplex* s,
                       zcomplex* h, Int ldh, Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* v, Int ldv,
                       zcomplex* u, Int ldu, Int nv, zcomplex* wv, Int ldwv, Int nh, zcomplex* wh, Int ldwh);

}  // namespace qel
