// Element-type functions of the generalized family, so that one template body serves a real
// routine and its complex twin: the |re| + |im| measure of the complex tests and scaling by a
// real factor through the CPU-type dispatchers.
#pragma once

#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/types.h"

namespace qel::generalized {

/// |x| for real data, |re| + |im| for complex data.
inline double abs1(double x) { return std::fabs(x); }
inline double abs1(zcomplex x) { return std::fabs(x.re) + std::fabs(x.im); }

/// x := alpha*x over n elements at increment incx, alpha real.
inline void scal_real(Int n, double alpha, double* x, Int incx) { qel_blas_xdscal(n, alpha, x, incx); }
inline void scal_real(Int n, double alpha, zcomplex* x, Int incx) { qel_blas_xzdscal(n, alpha, x, incx); }

}  // namespace qel::generalized
