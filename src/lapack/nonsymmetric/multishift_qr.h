// The multishift QR iteration with aggressive early deflation for real and complex Hessenberg
// matrices.
//
// `dlaqr0` iterates on the active block: each iteration deflates a trailing window (`dlaqr3`)
// and chases a chain of bulges built from the window's undeflated eigenvalues (`dlaqr5`).
// `dlaqr4` and `dlaqr2` are the same with the recursion cut: dlaqr3 hands a wide window to
// dlaqr4, whose own windows go to dlaqr2 and the double-shift QR, so the nesting is two deep.
#pragma once

#include "core/types.h"

namespace qel {

/// Eigenvalues of H(ilo:ihi, ilo:ihi) into wr, wi; wantt completes the Schur form, wantz applies
/// the similarity to rows iloz..ihiz of Z. lwork = -1 is a query. Below the first subdiagonal H
/// is scratch. info = 0, or the row kbot at which the iteration limit was reached.
void qel_lapack_dlaqr0(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork,
                       Int& info);
void qel_lapack_dlaqr4(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork,
                       Int& info);

/// Aggressive early deflation of the trailing window of nw rows of rows ktop..kbot: ns shifts
/// and nd deflated eigenvalues into sr, si; v (jw x jw), t and wv are scratch with their column
/// and row steps nh and nv. lwork = -1 is a query.
void qel_lapack_dlaqr3(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, double* h, Int ldh,
                       Int iloz, Int ihiz, double* z, Int ldz, Int& ns, Int& nd, double* sr, double* si,
                       double* v, Int ldv, Int nh, double* t, Int ldt, Int nv, double* wv, Int ldwv,
                       double* work, Int lwork);
void qel_lapack_dlaqr2(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, double* h, Int ldh,
                       Int iloz, Int ihiz, double* z, Int ldz, Int& ns, Int& nd, double* sr, double* si,
                       double* v, Int ldv, Int nh, double* t, Int ldt, Int nv, double* wv, Int ldwv,
                       double* work, Int lwork);

/// The complex twins, with the eigenvalues and shifts in one array w (sh) and sizes |Re| + |Im|.
void qel_lapack_zlaqr0(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* work, Int lwork, Int& info);
void qel_lapack_zlaqr4(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* work, Int lwork, Int& info);
void qel_lapack_zlaqr3(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, zcomplex* h, Int ldh,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, Int& ns, Int& nd, zcomplex* sh, zcomplex* v,
                       Int ldv, Int nh, zcomplex* t, Int ldt, Int nv, zcomplex* wv, Int ldwv, zcomplex* work,
                       Int lwork);
void qel_lapack_zlaqr2(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, zcomplex* h, Int ldh,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, Int& ns, Int& nd, zcomplex* sh, zcomplex* v,
                       Int ldv, Int nh, zcomplex* t, Int ldt, Int nv, zcomplex* wv, Int ldwv, zcomplex* work,
                       Int lwork);

}  // namespace qel
