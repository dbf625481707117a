// Element-type functions of the generalized family, so that one template body serves a real
// routine and its complex twin: scaling by a real factor through the CPU-type dispatchers (the
// |re| + |im| measure of the complex tests is the LAPACK base's abs1).
#pragma once

#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/types.h"
#include "lapack/base/norms.h"

namespace qel::generalized {

/// x := alpha*x over n elements at increment incx, alpha real.
inline void scal_real(Int n, double alpha, double* x, Int incx) { qel_blas_xdscal(n, alpha, x, incx); }
inline void scal_real(Int n, double alpha, zcomplex* x, Int incx) { qel_blas_xzdscal(n, alpha, x, incx); }

}  // namespace qel::generalized
