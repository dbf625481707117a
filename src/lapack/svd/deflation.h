// The deflation scan that the two merge steps of the divide and conquer share.
//
// The merged values d(2..n) are sorted increasingly, with their entries z(2..n) of the secular
// equation's vector. A value whose z entry is at most tol deflates: its index goes to the back of
// idxp. A value within tol of the previous kept one is combined with it by a rotation that zeroes
// the previous z entry, which then deflates in its turn. The others are kept: their z entries,
// values and indices go to the front of zkeep, dsigma and idxp, from position 2 on. The deflated
// indices fill idxp from the back in decreasing order of their values, which the merge of the
// deflated and the new values into one sorted list relies on.
#pragma once

#include <cmath>

#include "core/types.h"
#include "core/view.h"
#include "lapack/base/norms.h"

namespace qel::svd {

/// Returns k, the number of kept values plus one. deflated(j) is told of each value that
/// deflates by its z entry; rotated(jprev, j, c, s) applies the rotation that combines jprev into
/// j (z(j) := tau and z(jprev) := 0 are already stored).
template <class Deflated, class Rotated>
Int deflation_scan(Int n, double tol, VectorView<const double> d, VectorView<double> z,
                   VectorView<double> zkeep, VectorView<double> dsigma, VectorView<Int> idxp,
                   const Deflated& deflated, const Rotated& rotated) {
  Int k = 1, k2 = n + 1, jprev = 0;
  for (Int j = 2; j <= n; ++j) {
    if (std::fabs(z(j)) <= tol) {
      k2 -= 1;
      idxp(k2) = j;
      deflated(j);
      if (j == n) return k;
    } else {
      jprev = j;
      break;
    }
  }
  for (Int j = jprev + 1; j <= n; ++j) {
    if (std::fabs(z(j)) <= tol) {
      k2 -= 1;
      idxp(k2) = j;
      deflated(j);
    } else if (std::fabs(d(j) - d(jprev)) <= tol) {
      const double tau = qel_lapack_dlapy2(z(j), z(jprev));
      const double c = z(j) / tau, s = -z(jprev) / tau;
      z(j) = tau;
      z(jprev) = 0.0;
      rotated(jprev, j, c, s);
      // The deflated list runs from its largest value down, and values deflated since jprev
      // was kept lie above it: jprev goes behind them, so that the list stays ordered.
      k2 -= 1;
      Int pos = k2;
      while (pos < n && d(idxp(pos + 1)) > d(jprev)) {
        idxp(pos) = idxp(pos + 1);
        ++pos;
      }
      idxp(pos) = jprev;
      jprev = j;
    } else {
      k += 1;
      zkeep(k) = z(jprev);
      dsigma(k) = d(jprev);
      idxp(k) = jprev;
      jprev = j;
    }
  }
  k += 1;
  zkeep(k) = z(jprev);
  dsigma(k) = d(jprev);
  idxp(k) = jprev;
  return k;
}

}  // namespace qel::svd
