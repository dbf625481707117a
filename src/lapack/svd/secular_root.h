// One root of the secular equation of a rank-one update of singular values:
// 1/rho + sum z(j)^2 / ((d(j) - s)(d(j) + s)) = 0, by rational interpolation in s^2.
#pragma once

#include "core/types.h"

namespace qel {

/// The i-th smallest root sigma (between d(i) and d(i+1), or above d(n) for i = n) for sorted
/// distinct poles 0 <= d(1) < ... < d(n), z without zeros and rho > 0; delta(j) = d(j) - sigma
/// and work(j) = d(j) + sigma, each kept accurate from the nearer pole. info: 0; 1 after 80
/// iterations without convergence. Computed in double.
void qel_lapack_dlasd4(Int n, Int i, const double* d, const double* z, double* delta, double rho,
                       double& sigma, double* work, Int& info);

}  // namespace qel
