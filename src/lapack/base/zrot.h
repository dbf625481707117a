// The complex plane rotation with a real cosine and a complex sine, one kernel per CPU type.
//
// For each of n pairs, x := c*x + s*y and y := c*y - conj(s)*x (with the old x). A negative
// increment walks its vector from the far end; a zero increment reuses one element.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

using zrot_fn = void(Int n, zcomplex* cx, Int incx, zcomplex* cy, Int incy, double c, zcomplex s);

extern Dispatcher<zrot_fn> qel_lapack_xzrot;

zrot_fn qel_lapack_zrot_def, qel_lapack_zrot_sse3, qel_lapack_zrot_ssse3, qel_lapack_zrot_sse42;

}  // namespace qel
