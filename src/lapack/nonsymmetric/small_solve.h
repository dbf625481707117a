// The perturbed solve of order 1 or 2 that every back-substitution through a real
// quasi-triangular matrix makes at its diagonal blocks.
#pragma once

#include "core/types.h"

namespace qel {

/// Solves (ca*op(A) - w*D) X = scale*B, op(A) = A or A^T (ltrans), A of order na (1 or 2; any
/// other value means 2), D = diag(d1, d2), w = wr + i*wi (nw = 1: real, X and B one column;
/// otherwise complex, real parts in column 1 and imaginary parts in column 2). Pivots below
/// smin (at least 2^-1021) are raised to it (info = 1); scale <= 1 keeps X from overflowing;
/// xnorm is the largest |re| + |im| of X. Checks nothing.
void qel_lapack_dlaln2(bool ltrans, Int na, Int nw, double smin, double ca, const double* a, Int lda,
                       double d1, double d2, const double* b, Int ldb, double wr, double wi, double* x,
                       Int ldx, double& scale, double& xnorm, Int& info);

}  // namespace qel
