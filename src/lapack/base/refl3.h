// The order-3 reflector applied from the right to three contiguous columns, H = I - tau*v*v^T
// with v = (1, v2, v3): for each row s = tau*(x + v2*y + v3*z); x -= s, y -= v2*s, z -= v3*s.
// The bulge chases of the QZ and Hessenberg QR iterations update their columns through it.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// The increments are accepted and not read: the three vectors are always walked with unit
/// stride, so callers pass contiguous columns.
using drefl3_fn = void(Int n, double* x, Int incx, double* y, Int incy, double* z, Int incz, double tau,
                       double v2, double v3);

extern Dispatcher<drefl3_fn> qel_lapack_xdrefl3;

drefl3_fn qel_lapack_drefl3_def, qel_lapack_drefl3_sse3, qel_lapack_drefl3_ssse3, qel_lapack_drefl3_sse42;

}  // namespace qel
