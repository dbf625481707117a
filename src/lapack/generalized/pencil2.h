// Eigenvalues of a real 2-by-2 pencil (A, B) with B upper triangular, every intermediate guarded
// against overflow and underflow. The QZ iteration takes its shifts from here, the eigenvector
// and reordering routines their 2-by-2 eigenvalues.
#pragma once

#include "core/types.h"

namespace qel {

/// The generalized eigenvalues (wr1 + i*wi)/scale1 and (wr2 - i*wi)/scale2 of the pencil at a
/// (lda) and b (ldb); b(2,1) is not read. wi = 0: two real eigenvalues, wr1 the one nearer the
/// (2,2) entry of A*inv(B); wi > 0: a complex pair with wr1 = wr2 and scale1 = scale2. A
/// diagonal entry of B below sqrt(safmin)*max|B| is raised to that bound with its sign.
void qel_lapack_dlag2(const double* a, Int lda, const double* b, Int ldb, double safmin, double& scale1,
                      double& scale2, double& wr1, double& wr2, double& wi);

}  // namespace qel
