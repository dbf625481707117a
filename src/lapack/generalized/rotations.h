// The plane rotations of the generalized family for real and complex data alike: generating
// (cs, sn, r) with cs*f + sn*g = r and applying (cs, sn) to two vectors through the CPU-type
// dispatchers, x := cs*x + sn*y, y := cs*y - conj(sn)*x.
#pragma once

#include "blas/dispatch/level1.h"
#include "core/types.h"
#include "lapack/base/rotation.h"
#include "lapack/base/zrot.h"

namespace qel::generalized {

/// The type of a rotation's sine: the data type itself.
template <Scalar T>
inline void lartg(T f, T g, double& cs, T& sn, T& r) {
  if constexpr (is_complex<T>)
    qel_lapack_zlartg(f, g, cs, sn, r);
  else
    qel_lapack_dlartg(f, g, cs, sn, r);
}

template <Scalar T>
inline void rot(Int n, T* x, Int incx, T* y, Int incy, double cs, T sn) {
  if constexpr (is_complex<T>)
    qel_lapack_xzrot(n, x, incx, y, incy, cs, sn);
  else
    qel_blas_xdrot(n, x, incx, y, incy, cs, sn);
}

}  // namespace qel::generalized
