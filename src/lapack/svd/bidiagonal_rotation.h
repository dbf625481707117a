// The plane rotation that the bidiagonal solvers use to turn a lower bidiagonal into an upper one
// (from the left) or to fold an extra column in (from the right): it zeroes e(i) against d(i) and
// leaves its weight in e(i) on the other side of the diagonal.
#pragma once

#include "core/types.h"
#include "core/view.h"
#include "lapack/base/rotation.h"

namespace qel::svd {

/// Rotates rows (or columns) i and i+1 of the bidiagonal d, e: d(i) := r, e(i) := sn*d(i+1),
/// d(i+1) := cs*d(i+1), with (cs, sn, r) from dlartg(d(i), e(i)).
inline void bidiagonal_rotation(VectorView<double> d, VectorView<double> e, Int i, double& cs, double& sn) {
  double r;
  qel_lapack_dlartg(d(i), e(i), cs, sn, r);
  d(i) = r;
  e(i) = sn * d(i + 1);
  d(i + 1) = cs * d(i + 1);
}

}  // namespace qel::svd
