// The Hessenberg QR iterations by element type, with the eigenvalues as a Spectrum, so that one
// template body serves a real routine and its complex twin: the small-matrix iteration (double
// shift for real data, single shift for complex data) and the two multishift levels.
#pragma once

#include "core/types.h"
#include "lapack/nonsymmetric/double_shift_qr.h"
#include "lapack/nonsymmetric/multishift_qr.h"
#include "lapack/nonsymmetric/single_shift_qr.h"
#include "lapack/nonsymmetric/spectrum.h"

namespace qel::hqr {

inline void lahqr(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, Spectrum<double> w,
                  Int iloz, Int ihiz, double* z, Int ldz, Int& info) {
  qel_lapack_dlahqr(wantt, wantz, n, ilo, ihi, h, ldh, w.re, w.im, iloz, ihiz, z, ldz, info);
}
inline void lahqr(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, Spectrum<zcomplex> w,
                  Int iloz, Int ihiz, zcomplex* z, Int ldz, Int& info) {
  qel_lapack_zlahqr(wantt, wantz, n, ilo, ihi, h, ldh, w.w, iloz, ihiz, z, ldz, info);
}

inline void laqr0(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, Spectrum<double> w,
                  Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork, Int& info) {
  qel_lapack_dlaqr0(wantt, wantz, n, ilo, ihi, h, ldh, w.re, w.im, iloz, ihiz, z, ldz, work, lwork, info);
}
inline void laqr0(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, Spectrum<zcomplex> w,
                  Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* work, Int lwork, Int& info) {
  qel_lapack_zlaqr0(wantt, wantz, n, ilo, ihi, h, ldh, w.w, iloz, ihiz, z, ldz, work, lwork, info);
}

}  // namespace qel::hqr
