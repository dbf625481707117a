// The BLAS calls of the orthogonal factorizations, by element type, so that one template body
// serves a real routine and its complex twin. Level 1 and 2 go to the single-thread dispatchers of
// the CPU type, level 3 to the threaded fronts (which run on the calling thread inside a region).
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "core/types.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/copy.h"
#include "lapack/base/norms.h"

namespace qel::orth {

using typed::axpy;
using typed::copy;
using typed::gemm;
using typed::gemv;
using typed::one;
using typed::op_c;
using typed::scal;
using typed::swap;
using typed::trmm;
using typed::trmv;

template <Scalar T>
inline constexpr T zero = T{};
/// -1 with a positive-zero imaginary part for complex data, unlike `typed::minus_one`.
template <Scalar T>
inline constexpr T minus_one = T{-1.0};

/// The element type's value of a workspace size, as work(1) returns it (complex: imaginary 0).
template <Scalar T>
constexpr T size_value(Int n) {
  return T{static_cast<double>(n)};
}

/// 1 - x, the complex one with the imaginary part negated rather than subtracted from 0.
constexpr double one_minus(double x) { return 1.0 - x; }
constexpr zcomplex one_minus(zcomplex x) { return {1.0 - x.re, -x.im}; }

using qel::is_zero;
using qel::magnitude;

// Level 1.
inline double nrm2(Int n, const double* x, Int incx) { return qel_blas_xdnrm2(n, x, incx); }
inline double nrm2(Int n, const zcomplex* x, Int incx) { return qel_blas_xdznrm2(n, x, incx); }
using qel::lacgv;

// Level 2.
/// A := alpha*x*y^H + A (real: alpha*x*y^T + A).
inline void gerc(Int m, Int n, double alpha, const double* x, Int incx, const double* y, Int incy, double* a,
                 Int lda) {
  qel_blas_xdger(m, n, alpha, x, incx, y, incy, a, lda);
}
inline void gerc(Int m, Int n, zcomplex alpha, const zcomplex* x, Int incx, const zcomplex* y, Int incy,
                 zcomplex* a, Int lda) {
  qel_blas_xzgerc(m, n, alpha, x, incx, y, incy, a, lda);
}

// Level 3.

}  // namespace qel::orth
