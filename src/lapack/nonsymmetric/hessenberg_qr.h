// The front door of the Hessenberg QR algorithm: eigenvalues, and on request the Schur form and
// the Schur vectors, of a real or complex upper Hessenberg matrix.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"
#include "lapack/nonsymmetric/spectrum.h"

namespace qel {

/// job "E" (eigenvalues) or "S" (and the Schur form in H); compz "N", "I" (Z := I first) or "V"
/// (Z := Q Z). Blocks up to the crossover order 75 go to the double-shift QR (a failure is
/// retried by the multishift QR), larger ones to the multishift QR. lwork >= max(1, n), or -1 for
/// a query. info: 0, i > 0 when eigenvalues i+1..ihi are all that converged, or -1, -2, -3, -4,
/// -5, -7, -11, -13 (reported as "DHSEQR").
void qel_lapack_dhseqr(char job, char compz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, double* z, Int ldz, double* work, Int lwork, Int& info);

/// The complex twin: eigenvalues into w, the complex Schur form (upper triangular) in H, a
/// unitary Z. Blocks up to order 11 go to the single-shift QR, larger ones to the multishift QR.
/// info: 0, i > 0 as above, or -1, -2, -3, -4, -5, -7, -10, -12 (reported as "ZHSEQR").
void qel_lapack_zhseqr(char job, char compz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       zcomplex* z, Int ldz, zcomplex* work, Int lwork, Int& info);

/// Either routine with job and compz parsed and the arguments trusted, lwork included; work(1)
/// answers as above, info 0 or the count of unconverged eigenvalues.
template <Scalar T>
void hessenberg_qr(SchurJob job, VectorJob compz, Int n, Int ilo, Int ihi, T* h, Int ldh, Spectrum<T> w, T* z,
                   Int ldz, T* work, Int lwork, Int& info);

}  // namespace qel
