// Plane rotations that annihilate the second component of a 2-vector, and complex division
// without avoidable overflow.
#pragma once

#include "core/types.h"

namespace qel {

/// cs, sn, r with cs*f + sn*g = r and -sn*f + cs*g = 0; r takes the sign that keeps cs >= 0 when
/// |f| > |g|.
void qel_lapack_dlartg(double f, double g, double& cs, double& sn, double& r);
/// [cs, sn; -conj(sn), cs] * [f; g] = [r; 0] with a real cs.
void qel_lapack_zlartg(zcomplex f, zcomplex g, double& cs, zcomplex& sn, zcomplex& r);

/// p + i*q = (a + i*b) / (c + i*d), scaled by the larger of |c| and |d|.
void qel_lapack_dladiv(double a, double b, double c, double d, double& p, double& q);
/// x / y by the same rule.
zcomplex qel_lapack_zladiv(zcomplex x, zcomplex y);

}  // namespace qel
