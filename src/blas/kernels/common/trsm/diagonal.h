// The diagonal elements whose reciprocal overflows, for the real triangular solve's kernels.
//
// Most kernels multiply by 1.0 / A(j,j), formed once. For 0 < |A(j,j)| <= 2^-1024 that reciprocal
// is infinite although the quotients B(i,j) / A(j,j) may all fit: multiplying would give
// infinities or NaN for a solution that is finite. Such a diagonal is divided by instead. Every
// other diagonal keeps its reciprocal, and its results keep their rounding.
#pragma once

#include <cmath>

#include "core/types.h"

namespace qel::trsm {

/// True when d is not zero and 1.0 / d overflows (a zero keeps the reciprocal path: it gives
/// infinities or NaN either way).
inline bool reciprocal_overflows(double d) { return d != 0.0 && std::isinf(1.0 / d); }

/// True when the order-n triangle at a has a non-unit diagonal with an element of that kind.
inline bool any_reciprocal_overflows(Diag diag, Int n, const double* a, Int lda) {
  if (diag == Diag::Unit) return false;
  for (Int i = 0; i < n; ++i)
    if (reciprocal_overflows(a[i + i * lda])) return true;
  return false;
}

/// x := x / d on m elements.
inline void column_divide(Int m, double d, double* x) {
  for (Int i = 0; i < m; ++i) x[i] = x[i] / d;
}

}  // namespace qel::trsm
