// The bulge reflector kernels of the QR and QZ sweeps: one elementary reflector of order 3 or 2
// applied from the right to three or two contiguous columns, I - tau*w*w^T (real) or
// I - tau*w*w^H (complex), w = (1, w2[, w3]). One variant per CPU type behind each dispatcher;
// the increments are accepted and not read (the vectors are always contiguous).
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// Per row: s = tau*((w2*y + x) + w3*z); x -= s; y -= w2*s; z -= s*w3.
using drefl3_fn = void(Int n, double* x, Int incx, double* y, Int incy, double* z, Int incz, double tau,
                       double w2, double w3);
/// Per row: s = (w2*y + x)*tau; x -= s; y -= s*w2.
using drefl2_fn = void(Int n, double* x, Int incx, double* y, Int incy, double tau, double w2);
/// Per row: s = tau*((w2*y + x) + w3*z); x -= s; y -= s*conj(w2); z -= s*conj(w3).
using zrefl3_fn = void(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy, zcomplex* z, Int incz,
                       zcomplex tau, zcomplex w2, zcomplex w3);
/// Per row: s = tau*(w2*y + x); x -= s; y -= s*conj(w2).
using zrefl2_fn = void(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy, zcomplex tau, zcomplex w2);

extern Dispatcher<drefl3_fn> qel_lapack_xdrefl3;
extern Dispatcher<drefl2_fn> qel_lapack_xdrefl2;
extern Dispatcher<zrefl3_fn> qel_lapack_xzrefl3;
extern Dispatcher<zrefl2_fn> qel_lapack_xzrefl2;

drefl3_fn qel_lapack_drefl3_def, qel_lapack_drefl3_sse3, qel_lapack_drefl3_ssse3, qel_lapack_drefl3_sse42;
drefl2_fn qel_lapack_drefl2_def, qel_lapack_drefl2_sse3, qel_lapack_drefl2_ssse3, qel_lapack_drefl2_sse42;
zrefl3_fn qel_lapack_zrefl3_def, qel_lapack_zrefl3_sse3, qel_lapack_zrefl3_ssse3, qel_lapack_zrefl3_sse42;
zrefl2_fn qel_lapack_zrefl2_def, qel_lapack_zrefl2_sse3, qel_lapack_zrefl2_ssse3, qel_lapack_zrefl2_sse42;

}  // namespace qel
