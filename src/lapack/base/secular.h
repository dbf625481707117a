// The small secular-equation solvers under the divide-and-conquer root finders.
//
// `qel_lapack_dlasd5` solves the two-pole secular equation of the singular values in closed
// form; `qel_lapack_dlaed6` finds the root of the three-pole rational model next to d(2) by its
// own safeguarded iteration, rescaling when the root lies very close to a pole. Both compute in
// double precision throughout.
#pragma once

#include "core/types.h"

namespace qel {

/// The i-th (1 or, for any other value, 2) root sigma of the two-pole equation
/// 1 + rho*(z(1)^2/(d(1)^2 - s^2) + z(2)^2/(d(2)^2 - s^2)) = 0: delta(j) = d(j) - sigma,
/// work(j) = d(j) + sigma.
void qel_lapack_dlasd5(Int i, const double* d, const double* z, double* delta, double rho, double& dsigma,
                       double* work);

/// The root tau of rho + z(1)/(d(1)-t) + z(2)/(d(2)-t) + z(3)/(d(3)-t) between d(2) and d(3)
/// (orgati) or d(1) and d(2), given finit, the value of the caller's full secular function at 0.
/// kniter = 2 asks for an initial guess of its own. info = 1 when 49 steps did not converge, tau
/// then being the last iterate; 0 otherwise.
void qel_lapack_dlaed6(Int kniter, bool orgati, double rho, const double* d, const double* z, double finit,
                       double& tau, Int& info);

}  // namespace qel
